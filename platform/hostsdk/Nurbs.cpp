/*
 * Holds the control vertices and knots of NURBS surfaces and turns a set of them into a host
 * object. Counts are set first, which sizes and clears the lists; single values are then stored by
 * index, and a bad count or index records a fault and changes nothing. The finished set is copied
 * surface by surface into the new object.
 */
#include "platform/hostsdk/Nurbs.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"

namespace {

// Applies to each direction separately, so a surface can have up to 4096 x 4096 control vertices.
constexpr int MaxCount = 4096;

bool Counted(int count, const char* what)
{
    if (count >= 0 && count <= MaxCount)
        return true;
    HostCore::Get().Fault(Format("%s %d outside 0 to %d", what, count, MaxCount));
    return false;
}

void SetAt(std::vector<double>& knots, int index, double value, const char* what)
{
    if (index >= 0 && std::size_t(index) < knots.size())
        knots[std::size_t(index)] = value;
    else
        HostCore::Get().Fault(Format("%s %d outside %d knots", what, index, int(knots.size())));
}

}  // namespace

// Both counts are checked before either is stored, so a refusal leaves the surface whole. Success
// resets every control vertex, even when the size is unchanged.
bool NURBSCVSurface::SetNumCVs(int u, int v)
{
    if (!Counted(u, "NURBSCVSurface::SetNumCVs u") || !Counted(v, "NURBSCVSurface::SetNumCVs v"))
        return false;
    uCount = u;
    vCount = v;
    cvs.assign(std::size_t(u) * std::size_t(v), NURBSControlVertex());
    return true;
}

bool NURBSCVSurface::SetNumUKnots(int count)
{
    if (!Counted(count, "NURBSCVSurface::SetNumUKnots"))
        return false;
    uKnots.assign(std::size_t(count), 0.0);
    return true;
}

bool NURBSCVSurface::SetNumVKnots(int count)
{
    if (!Counted(count, "NURBSCVSurface::SetNumVKnots"))
        return false;
    vKnots.assign(std::size_t(count), 0.0);
    return true;
}

void NURBSCVSurface::SetUKnot(int index, double value)
{
    SetAt(uKnots, index, value, "NURBSCVSurface::SetUKnot");
}

void NURBSCVSurface::SetVKnot(int index, double value)
{
    SetAt(vKnots, index, value, "NURBSCVSurface::SetVKnot");
}

void NURBSCVSurface::SetCV(int u, int v, const NURBSControlVertex& cv)
{
    if (u < 0 || v < 0 || u >= uCount || v >= vCount) {
        HostCore::Get().Fault(Format("NURBSCVSurface::SetCV (%d, %d) outside %d x %d", u, v, uCount, vCount));
        return;
    }
    // Rows run along u: with uCount 4, vertex (2, 3) is element 2 + 3 * 4 = 14.
    cvs[std::size_t(u) + std::size_t(v) * std::size_t(uCount)] = cv;
}

// The set takes ownership of the object. Returns its index, or -1 for null.
int NURBSSet::AppendObject(NURBSObject* object)
{
    if (!object)
        return -1;
    objects.emplace_back(object);
    return int(objects.size()) - 1;
}

NurbsObject::NurbsObject() : HostObject(hostid::GeometricObject, hostid::NurbsObject, "NURBS object") {}

// A null set gives an object without surfaces. The first and last arguments are ignored.
HostObject* CreateNURBSObject(void*, NURBSSet* set, const Matrix3&)
{
    NurbsObject* object = HostCore::Get().Make<NurbsObject>();
    if (!set)
        return object;
    // Surfaces are copied, so the set keeps its own. Other kinds of object are left out with a
    // fault, and the rest still go through.
    for (const auto& o : set->objects)
        if (const NURBSCVSurface* s = dynamic_cast<const NURBSCVSurface*>(o.get()))
            object->surfaces.push_back(*s);
        else
            HostCore::Get().Fault("CreateNURBSObject: a NURBS object other than a CV surface is not modelled");
    return object;
}
