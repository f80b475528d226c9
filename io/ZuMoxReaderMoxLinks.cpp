// Skin clusters: the older layout's "Link" blocks of a geometry, bound to
// their bones once every model is read, and the newer layout's skin and
// cluster deformers.
#include "base/ZuString.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLink.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderGeometry.h"
#include "io/ZuMoxReaderMox.h"
#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// A matrix of 16 values in storage order; the w column stays the
// identity's, as every affine matrix keeps it.
ZugeAffineMatrix ReadMatrixValues(ZuMox& file)
{
    double values[16];
    file.ReadValueDoubles(values, 16);
    ZugeAffineMatrix m;
    ZugeAffineMatrixCopy(m, values);
    return m;
}

// The matrix of the field when it is there.
bool ReadMatrixField(ZuMox& file, const char* name, ZugeAffineMatrix& m)
{
    if (!file.FindField(name))
        return false;
    m = ReadMatrixValues(file);
    file.EndReadField();
    return true;
}

// The matrix rebuilt from its translation, Euler XYZ rotation and scaling:
// shear is lost.
ZugeAffineMatrix Recompose(const ZugeAffineMatrix& m)
{
    double t[3], r[3], s[3];
    ZugeAffineMatrixGetTranslation(t, m);
    ZugeAffineMatrixGetRotation(r, m);
    ZugeAffineMatrixGetScaling(s, m);
    ZugeAffineMatrix out;
    ZugeMatrixFromTRS(out, t, r, s);
    return out;
}

// first, then second.
ZugeAffineMatrix Then(const ZugeAffineMatrix& first, const ZugeAffineMatrix& second)
{
    ZugeAffineMatrix out;
    ZugeAffineMatrixMultiply(out, second, first);
    return out;
}

int ReadLinkMode(ZuMox& file)
{
    if (!file.FindField("Mode"))
        return ZuMoxLink::eLinkModeNone;
    const char* text = file.ReadValueString();
    int mode = ZuStricmp(text, "Additive") == 0 ? ZuMoxLink::eAdditive
               : ZuStricmp(text, "Total1") == 0 ? ZuMoxLink::eTotal1
                                                : ZuMoxLink::eLinkModeNone;
    file.EndReadField();
    return mode;
}

// Mode, user data, and the pairs of "Indexes" and "Weights": as many
// weights as indexes, none without indexes. An index at or past the
// geometry's points (when it is known, pointCount >= 0) goes with its
// weight, and so does a negative one. The count of those dropped.
template <class Cluster>
int ReadClusterFields(ZuMox& file, Cluster* cluster, int pointCount)
{
    cluster->SetLinkMode(ReadLinkMode(file));
    if (file.FindField("UserData")) {
        ZuString id(file.ReadValueString());
        ZuString data(file.ReadValueString());
        cluster->SetUserData(id, data);
        file.EndReadField();
    }
    ZuArrayTemplate<int> indexes(256);
    if (file.FindField("Indexes")) {
        ZuReadIntValues(file, indexes, file.GetFieldValueCount());
        file.EndReadField();
    }
    int count = indexes.GetCount();
    if (count == 0)
        return 0;
    bool weights = file.FindField("Weights");
    int dropped = 0;
    for (int i = 0; i < count; ++i) {
        double weight = weights ? file.ReadValueDouble() : 0.0;
        int index = indexes[i];
        if (index >= 0 && (pointCount < 0 || index < pointCount))
            cluster->AddControlPointIndex(index, weight);
        else
            ++dropped;
    }
    if (weights)
        file.EndReadField();
    return dropped;
}

}  // namespace

bool ZuMoxReaderMox::ReadLink(ZuMoxLink* link, int pointCount)
{
    ZuMox& file = *m_file;
    link->SetLinkName(file.ReadValueString());
    if (!file.EnterFieldBlock())
        return true;
    if (int dropped = ReadClusterFields(file, link, pointCount))
        RecordDamage(ZuString("") + dropped + " of the indexes of the link to " + link->GetLinkName() + " in " +
                     ReadingName() + " (outside its points)");

    ZugeAffineMatrix transform;
    ReadMatrixField(file, "Transform", transform);
    link->SetTransformMatrix(transform);
    ZugeAffineMatrix transformLink;
    if (ReadMatrixField(file, "TransformLink", transformLink)) {
        link->SetTransformLinkMatrix(transformLink);
    } else {
        link->SetTransformLinkTranslation(ZugeTVector(0.0, 0.0, 0.0));
        link->SetTransformLinkRotation(ZugeTVector(0.0, 0.0, 0.0));
        link->SetTransformLinkScaling(ZugeTVector(1.0, 1.0, 1.0));
    }
    // The link keeps each matrix as its parts, so what it gives back is
    // the matrix recomposed.
    ZugeAffineMatrix bone = link->GetTransformLinkMatrix();
    link->SetTransformMatrix(Then(link->GetTransformMatrix(), bone));

    link->SetAssociateModelName("");
    if (file.FindField("AssociateModel")) {
        link->SetAssociateModelName(file.ReadValueString());
        if (file.EnterFieldBlock()) {
            ZugeAffineMatrix associate;
            if (ReadMatrixField(file, "Transform", associate)) {
                link->SetTransformAssociateModelMatrix(associate);
                link->SetTransformAssociateModelMatrix(Then(link->GetTransformAssociateModelMatrix(), bone));
            }
            file.LeaveFieldBlock();
        }
        file.EndReadField();
    }
    ZugeAffineMatrix parent;
    if (ReadMatrixField(file, "TransformParent", parent))
        link->SetTransformParentMatrix(parent);
    file.LeaveFieldBlock();
    return true;
}

bool ZuMoxReaderMox::ReadDeformer(ZuMoxDeformer* deformer)
{
    ZuMox& file = *m_file;
    file.ReadFieldInt("Version", 100);
    deformer->SetMultiLayer(file.ReadFieldInt("MultiLayer", 0) != 0);
    if (ZuMoxPropertyHandler* holder = deformer->GetPropertyHandler())
        m_file->FieldReadProperties(holder, holder);

    ZuString type = deformer->GetTypeName();
    if (ZuStricmp(type, "Skin") == 0) {
        if (file.FindField("Link_DeformAcuracy")) {
            deformer->SetLinkDeformAccuracy(file.ReadValueDouble());
            file.EndReadField();
        }
        return true;
    }
    if (ZuStricmp(type, "Cluster") != 0)
        return true;
    // The geometry is known only once the connections are read: its
    // consumer checks the indexes against its points.
    if (int dropped = ReadClusterFields(file, deformer, -1))
        RecordDamage(ZuString("") + dropped + " of the indexes of " + ReadingName() + " (below 0)");
    ZugeAffineMatrix transform;
    ReadMatrixField(file, "Transform", transform);
    ZugeAffineMatrix transformLink;
    ReadMatrixField(file, "TransformLink", transformLink);
    ZugeAffineMatrix bone = Recompose(transformLink);
    deformer->SetTransformLinkMatrix(transformLink);
    deformer->SetTransformMatrix(Then(Recompose(transform), bone));
    if (file.FindField("AssociateModel")) {
        if (file.EnterFieldBlock()) {
            ZugeAffineMatrix associate;
            if (ReadMatrixField(file, "Transform", associate))
                deformer->SetTransformAssociateModelMatrix(Then(Recompose(associate), bone));
            file.LeaveFieldBlock();
        }
        file.EndReadField();
    }
    ZugeAffineMatrix parent;
    if (ReadMatrixField(file, "TransformParent", parent))
        deformer->SetTransformParentMatrix(parent);
    return true;
}

bool ZuMoxReaderMox::ResolveLinkModels(ZuMoxNode* root)
{
    // A stack of its own: scenes may nest deeper than the call stack.
    ZuArrayTemplate<ZuMoxNode*> pending(256);
    if (root)
        pending.Add(root);
    while (pending.GetCount() > 0) {
        ZuMoxNode* node = pending.RemoveLast();
        if (ZuMoxGeometry* geometry = node->GetGeometry()) {
            for (int i = 0; i < geometry->GetLinkCount(); ++i) {
                ZuMoxLink* link = geometry->GetLink(i);
                if (ZuMoxNode* bone = FindModel(link->GetLinkName()))
                    link->SetLink(bone);
                ZuString associate = link->GetAssociateModelName();
                if (!associate.IsEmpty())
                    if (ZuMoxNode* model = FindModel(associate))
                        link->SetAssociateModel(model);
            }
        }
        // Children last first, so that they come off the stack in order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (ZuMoxNode* child = node->GetChild(i))
                pending.Add(child);
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1
