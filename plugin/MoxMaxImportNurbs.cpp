// A scene NURBS surface, or a patch converted to one, as a host NURBS
// object instead of a tessellated mesh.
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Nurbs.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxMaterial.h"
#include "scene/ZuMoxNode.h"

#include <climits>
#include <cstdio>
#include <new>
#include <string>

namespace moxsdk_2005_08_beta1 {

namespace {

// Periodic and closed directions are treated alike: both repeat points and both close the host
// surface.
bool IsClosed(int type)
{
    return type == ZuMoxNurb::ePeriodic || type == ZuMoxNurb::eClosed;
}

// The host's CVs in one direction: a closed one repeats its first order - 1
// points at the end. -1 when the direction cannot be built.
long long CVCount(int count, int order, int type, int knots, int capacity, const double* vector)
{
    // Knots may be absent, but a positive count needs a vector and must fit its capacity, since
    // CopyKnots reads that many values.
    if (count < 1 || order < 1 || knots < 0 || knots > capacity || (knots > 0 && !vector))
        return -1;
    // Widened before adding so the sum cannot overflow an int. Eight points of order 4 give 11 CVs
    // when closed and 8 when open.
    return IsClosed(type) ? (long long)count + order - 1 : count;
}

// The knot count is set before the knots, so each index written lies within the count the surface
// was given.
void CopyKnots(NURBSCVSurface& s, bool u, const double* knots, int count)
{
    if (u)
        s.SetNumUKnots(count);
    else
        s.SetNumVKnots(count);
    for (int i = 0; i < count; ++i) {
        if (u)
            s.SetUKnot(i, knots[i]);
        else
            s.SetVKnot(i, knots[i]);
    }
}

}  // namespace

// Returns 1 after appending a surface and 0 with the set unchanged. A shape supplies only the
// control points; counts, orders, knots and closure still come from the base surface, so the shape
// needs at least as many points as the base grid.
int AddNurbsSurface(NURBSSet& set, ZuMoxNurb* nurb, const char* name, void*, ZuMoxShape* shape)
{
    if (!nurb)
        return 0;
    int countU = nurb->GetUCount(), countV = nurb->GetVCount();
    int knotsU = nurb->GetUKnotCount(), knotsV = nurb->GetVKnotCount();
    long long cvU = CVCount(countU, nurb->GetUOrder(), nurb->GetUType(), knotsU, nurb->GetUKnotCapacity(),
                            nurb->GetUKnotVector());
    long long cvV = CVCount(countV, nurb->GetVOrder(), nurb->GetVType(), knotsV, nurb->GetVKnotCapacity(),
                            nurb->GetVKnotVector());
    const ZuMoxGeometryBase& source = shape ? static_cast<const ZuMoxGeometryBase&>(*shape) : *nurb;
    const ZugeTVector* points = source.GetControlPoints();
    // Host counts are ints; a surface that does not hold together builds
    // nothing, and the node keeps its object.
    if (cvU < 0 || cvV < 0 || cvU * cvV > INT_MAX || !points ||
        source.GetControlPointsCount() < (long long)countU * countV)
        return 0;

    // The non-throwing form turns a failed allocation into the same 0 as a surface that cannot be
    // built.
    NURBSCVSurface* s = new (std::nothrow) NURBSCVSurface();
    if (!s)
        return 0;
    std::string surfaceName = name ? name : "";
    if (shape)
        surfaceName += "_shape";
    s->SetName(surfaceName.c_str());
    if (IsClosed(nurb->GetVType()))
        s->CloseInV();
    if (IsClosed(nurb->GetUType()))
        s->CloseInU();
    s->FlipNormals(1);
    s->SetNumCVs(int(cvU), int(cvV));
    s->SetUOrder(nurb->GetUOrder());
    s->SetVOrder(nurb->GetVOrder());
    CopyKnots(*s, true, nurb->GetUKnotVector(), knotsU);
    CopyKnots(*s, false, nurb->GetVKnotVector(), knotsV);
    char cvName[32];
    for (int u = 0; u < int(cvU); ++u) {
        for (int v = 0; v < int(cvV); ++v) {
            // Points are stored with u running fastest, and the remainders wrap the repeated ones
            // to the start. With countU = 8 and order 4 closed, u = 8 to 10 read points 0 to 2
            // again; u = 1, v = 2 reads point 17.
            const ZugeTVector& p = points[(u % countU) + (v % countV) * countU];
            NURBSControlVertex cv;
            cv.SetPosition(0, Point3(float(p[0]), float(p[1]), float(p[2])));
            // The fourth component of the control point is its weight.
            cv.SetWeight(0, p[3]);
            std::snprintf(cvName, sizeof cvName, "CV[%d,%d]", u, v);
            cv.SetName(cvName);
            s->SetCV(u, v, cv);
        }
    }
    set.AppendObject(s);
    return 1;
}

// Replaces the host node's object with a NURBS one. Every early return leaves the node's present
// object and material as they were.
void MoxMaxImport::CreateHostNurbsObject(ZuMoxNode* node, HostNode* hostNode, void* parameters)
{
    if (!node || !hostNode)
        return;
    ZuMoxNurb* nurb = node->GetNurb();
    if (!nurb) {
        ZuMoxPatch* patch = node->GetPatch();
        if (!patch)
            return;
        ZuMoxMeshConverter* converter = m_manager.CreateGeometryConverter();
        // The surface is used after its converter has been destroyed, so it must not depend on the
        // converter's lifetime.
        nurb = converter ? converter->ConvertPatchToNurb(patch) : nullptr;
        m_manager.DestroyGeometryConverter(converter);
        if (!nurb)
            return;
    }

    // A material or texture the layer counts but cannot give is none.
    auto* material = nurb->GetMaterialCount(0) > 0 ? static_cast<MoxMaxMaterial*>(nurb->GetMaterial(0, 0)) : nullptr;
    ZuMoxTexture* texture = nurb->GetTextureCount(0) > 0 ? nurb->GetTexture(0, 0) : nullptr;
    // A texture without a material still needs one to be shown through, so a material named after
    // the texture is made for it.
    if (!material && texture)
        material = static_cast<MoxMaxMaterial*>(m_manager.CreateMaterial(texture->GetNameWithoutPrefix().Buffer()));
    Material* hostMaterial = material ? material->GetHostMaterial(texture) : nullptr;

    NURBSSet set;
    // No shape is passed, so the surface takes its own control points and the plain node name.
    if (!AddNurbsSurface(set, nurb, node->GetNameWithoutPrefix().Buffer(), parameters, nullptr))
        return;
    HostObject* object = CreateNURBSObject(parameters, &set, Matrix3(1));
    if (!object)
        return;
    // The material is assigned only once the new object is in place, so a failed build does not
    // leave the old object with a new material.
    hostNode->SetObjectRef(object);
    if (hostMaterial)
        hostNode->SetMaterial(hostMaterial);
}

}  // namespace moxsdk_2005_08_beta1
