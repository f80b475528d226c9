#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"
#include "scene/ZuMoxNodeReference.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxDeformer;
class ZuMoxNode;

// One cluster of a skin as the geometry keeps it: the bone that drives a
// set of control points, their weights, and the bind matrices, each held
// as translation, rotation (Euler XYZ degrees) and scaling. The nodes are
// not owned: a node going away leaves the link without it and with its
// name. Links are made and destroyed by the manager.
class ZuMoxLink
{
public:
    enum ELinkMode : int
    {
        eLinkModeNone = 0,
        eAdditive = 1,
        eTotal1 = 2,
    };

    ZuMoxLink();
    ZuMoxLink(const ZuMoxLink&) = delete;
    virtual ~ZuMoxLink();

    // Reset, then everything of the other; onto itself nothing changes.
    ZuMoxLink& operator=(const ZuMoxLink& other);
    // No nodes, empty names and user data, zero translations and rotations,
    // unit scalings, no TransformParent, no control points, mode 1.
    void Reset();

    // Ignored for null; the node's full name is copied.
    void SetLink(ZuMoxNode* node);
    ZuMoxNode* GetLink() const { return m_link.Get(); }
    // The name copied when the node was set (not refreshed).
    const ZuString& GetLinkName() const { return m_linkName; }
    // The text only, for readers that name the bone before any node exists.
    void SetLinkName(const char* name) { m_linkName = name; }

    void SetAssociateModel(ZuMoxNode* node);
    ZuMoxNode* GetAssociateModel() const { return m_associateModel.Get(); }
    // Refreshed from the node while one is set; its last name once it is
    // gone.
    ZuString GetAssociateModelName() const;
    void SetAssociateModelName(const char* name) { m_associateModelName = name; }

    void SetLinkMode(int mode) { m_linkMode = mode; }
    int GetLinkMode() const { return m_linkMode; }

    void SetUserData(const ZuString& id, const ZuString& data);
    ZuString GetUserDataID() const { return m_userDataId; }
    ZuString GetUserData() const { return m_userData; }
    // The user data when the id equals the stored one ignoring case, else "".
    ZuString GetUserDataByID(const ZuString& id) const;

    // The four bind matrices, as parts and as matrices. Every TransformParent
    // setter marks it present.
#define ZU_LINK_TRANSFORM(Name)                                                                                    \
    void Set##Name##Translation(const ZugeTVector& t) { m_##Name.mT = t; }                                        \
    void Set##Name##Rotation(const ZugeTVector& r) { m_##Name.mR = r; }                                           \
    void Set##Name##Scaling(const ZugeTVector& s) { m_##Name.mS = s; }                                            \
    ZugeTVector Get##Name##Translation() const { return m_##Name.mT; }                                             \
    ZugeTVector Get##Name##Rotation() const { return m_##Name.mR; }                                                \
    ZugeTVector Get##Name##Scaling() const { return m_##Name.mS; }                                                 \
    void Set##Name##Matrix(const ZugeAffineMatrix& m) { m_##Name.Set(m); }                                         \
    ZugeAffineMatrix Get##Name##Matrix() const { return m_##Name.Get(); }
    ZU_LINK_TRANSFORM(Transform)
    ZU_LINK_TRANSFORM(TransformLink)
    ZU_LINK_TRANSFORM(TransformAssociateModel)
#undef ZU_LINK_TRANSFORM
    void SetTransformParentTranslation(const ZugeTVector& t);
    void SetTransformParentRotation(const ZugeTVector& r);
    void SetTransformParentScaling(const ZugeTVector& s);
    ZugeTVector GetTransformParentTranslation() const { return m_TransformParent.mT; }
    ZugeTVector GetTransformParentRotation() const { return m_TransformParent.mR; }
    ZugeTVector GetTransformParentScaling() const { return m_TransformParent.mS; }
    void SetTransformParentMatrix(const ZugeAffineMatrix& m);
    ZugeAffineMatrix GetTransformParentMatrix() const { return m_TransformParent.Get(); }
    bool HasTransformParent() const { return m_hasTransformParent; }

    // A negative index is ignored, and so is a pair memory refuses: the two
    // arrays always grow together. False when nothing was added.
    bool AddControlPointIndex(int index, double weight);
    int GetControlPointIndicesCount() const { return m_indices.GetCount(); }
    int* GetControlPointIndices() const { return m_indices.GetArray(); }
    double* GetControlPointWeights() const { return m_weights.GetArray(); }
    // Room for count pairs without a move; false when memory refuses.
    bool ReserveControlPoints(int count);
    // Keeps the first count pairs.
    void TruncateControlPoints(int count);
    // The indices and weights as arrays, for the mesh operations that
    // rewrite them in place.
    ZuArrayTemplate<int>& ControlPointIndices() { return m_indices; }
    ZuArrayTemplate<double>& ControlPointWeights() { return m_weights; }

    // Reset, then, for a cluster, its mode, user data, control points and
    // matrices; a skin leaves the link reset. The nodes are not touched.
    void CopyFromClusterDeformer(const ZuMoxDeformer* deformer);

private:
    struct Transform
    {
        void Reset();
        void Set(const ZugeAffineMatrix& m);
        ZugeAffineMatrix Get() const { return ZugeAffineMatrix(mT, mR, mS); }

        ZugeTVector mT;
        ZugeTVector mR;
        ZugeTVector mS;
    };

    // Keeps the name the model had when it goes away.
    class AssociateModel : public ZuMoxNodeReference
    {
    public:
        explicit AssociateModel(ZuString* name) : m_name(name) {}

    private:
        void NodeGoing(const ZuMoxNode* node) override;

        ZuString* m_name;
    };

    ZuMoxNodeReference m_link;
    ZuString m_linkName;
    int m_linkMode;
    ZuString m_associateModelName;
    AssociateModel m_associateModel;
    ZuString m_userDataId;
    ZuString m_userData;
    Transform m_Transform;
    Transform m_TransformLink;
    Transform m_TransformAssociateModel;
    bool m_hasTransformParent;
    Transform m_TransformParent;
    ZuArrayTemplate<int> m_indices;
    ZuArrayTemplate<double> m_weights;
};

// Appends one pair to both arrays or to neither; false when memory refuses
// or the index is negative.
bool ZuAppendWeightedIndex(ZuArrayTemplate<int>& indices, ZuArrayTemplate<double>& weights, int index,
                           double weight);
// Count pairs replace both arrays; both stay empty when memory refuses.
bool ZuCopyWeightedIndices(ZuArrayTemplate<int>& indices, ZuArrayTemplate<double>& weights, const int* fromIndices,
                           const double* fromWeights, int count);

} // namespace moxsdk_2005_08_beta1
