/*
 * Ties a node to weighted control points and keeps the transforms, names and user data that belong
 * to the tie. Indices and weights live in two parallel arrays that must stay the same length, so
 * changes to them go through helpers that treat both alike. Reset gives the neutral state from
 * which assignment and copying from a cluster deformer start. Matrices are stored split into
 * translation, rotation and scaling.
 */
#include "geometry/ZuMoxLink.h"

#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxDeformer.h"
#include "scene/ZuMoxNode.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

bool ZuAppendWeightedIndex(ZuArrayTemplate<int>& indices, ZuArrayTemplate<double>& weights, int index, double weight)
{
    if (index < 0)
        return false;
    int count = indices.GetCount();
    // Both arrays get their room before either is added to; otherwise a failure on the second
    // would leave an index without a weight. The INT_MAX test keeps count + 1 from overflowing.
    if (count == INT_MAX || !ZuReserveGrowth(indices, count + 1) || !ZuReserveGrowth(weights, count + 1))
        return false;
    indices.Add(index);
    weights.Add(weight);
    return true;
}

// The source must not lie in the destination arrays, which are emptied and may be reallocated
// before it is read.
bool ZuCopyWeightedIndices(ZuArrayTemplate<int>& indices, ZuArrayTemplate<double>& weights, const int* fromIndices,
                           const double* fromWeights, int count)
{
    indices.ResetCount();
    weights.ResetCount();
    // With nothing to copy the source pointers are not touched, so they may be null.
    if (count <= 0)
        return true;
    // On failure both arrays stay empty and thus still match.
    if (indices.SetCapacity(count) < count || weights.SetCapacity(count) < count)
        return false;
    for (int i = 0; i < count; ++i) {
        indices.Add(fromIndices[i]);
        weights.Add(fromWeights[i]);
    }
    return true;
}

// The identity: no translation, no rotation, scaling of 1 on each axis.
void ZuMoxLink::Transform::Reset()
{
    mT = ZugeTVector(0.0, 0.0, 0.0, 0.0);
    mR = ZugeTVector(0.0, 0.0, 0.0, 0.0);
    mS = ZugeTVector(1.0, 1.0, 1.0, 0.0);
}

void ZuMoxLink::Transform::Set(const ZugeAffineMatrix& m)
{
    mT = m.GetTranslation();
    mR = m.GetRotation();
    mS = m.GetScaling();
}

// Saves the model's name while the node can still be read, so GetAssociateModelName can fall back
// on it later.
void ZuMoxLink::AssociateModel::NodeGoing(const ZuMoxNode* node)
{
    *m_name = node->GetName();
}

// The model reference is given the address of this link's own name string, which NodeGoing writes
// to.
ZuMoxLink::ZuMoxLink() : m_associateModel(&m_associateModelName), m_indices(256), m_weights(256)
{
    Reset();
}

ZuMoxLink::~ZuMoxLink() = default;

void ZuMoxLink::Reset()
{
    m_link.Set(nullptr);
    m_linkName.Empty();
    m_linkMode = eAdditive;
    m_associateModel.Set(nullptr);
    m_associateModelName.Empty();
    m_userDataId.Empty();
    m_userData.Empty();
    m_Transform.Reset();
    m_TransformLink.Reset();
    m_TransformAssociateModel.Reset();
    m_hasTransformParent = false;
    m_TransformParent.Reset();
    m_indices.Clear();
    m_weights.Clear();
}

ZuMoxLink& ZuMoxLink::operator=(const ZuMoxLink& other)
{
    // Reset would otherwise wipe the source.
    if (&other == this)
        return *this;
    Reset();
    // The link name is taken only together with a node; without one both stay empty from Reset.
    if (other.m_link.Get()) {
        m_link.Set(other.m_link.Get());
        m_linkName = other.m_linkName;
    }
    // Set through the node rather than by assigning the reference object, whose name pointer
    // belongs to its own link.
    m_associateModel.Set(other.m_associateModel.Get());
    m_associateModelName = other.m_associateModelName;
    m_userDataId = other.m_userDataId;
    m_userData = other.m_userData;
    m_linkMode = other.m_linkMode;
    m_Transform = other.m_Transform;
    m_TransformLink = other.m_TransformLink;
    m_TransformAssociateModel = other.m_TransformAssociateModel;
    m_TransformParent = other.m_TransformParent;
    m_hasTransformParent = other.m_hasTransformParent;
    ZuCopyWeightedIndices(m_indices, m_weights, other.GetControlPointIndices(), other.GetControlPointWeights(),
                          other.GetControlPointIndicesCount());
    return *this;
}

// A null node is ignored and leaves the present link alone; Reset is what clears it.
void ZuMoxLink::SetLink(ZuMoxNode* node)
{
    if (!node)
        return;
    m_link.Set(node);
    m_linkName = node->GetName();
}

// Unlike SetLink, null is accepted here and clears both the model and its name.
void ZuMoxLink::SetAssociateModel(ZuMoxNode* node)
{
    m_associateModel.Set(node);
    m_associateModelName = node ? node->GetName() : "";
}

ZuString ZuMoxLink::GetAssociateModelName() const
{
    // A live node is asked for its current name, which may have changed since it was stored.
    const ZuMoxNode* model = m_associateModel.Get();
    return model ? ZuString(model->GetName()) : m_associateModelName;
}

void ZuMoxLink::SetUserData(const ZuString& id, const ZuString& data)
{
    m_userDataId = id;
    m_userData = data;
}

ZuString ZuMoxLink::GetUserDataByID(const ZuString& id) const
{
    // The id is compared without regard to case.
    return m_userDataId.CompareNoCase(id) == 0 ? m_userData : ZuString("");
}

// Setting any one part marks the parent transform as present; parts not set keep their values, the
// identity after Reset.
void ZuMoxLink::SetTransformParentTranslation(const ZugeTVector& t)
{
    m_TransformParent.mT = t;
    m_hasTransformParent = true;
}

void ZuMoxLink::SetTransformParentRotation(const ZugeTVector& r)
{
    m_TransformParent.mR = r;
    m_hasTransformParent = true;
}

void ZuMoxLink::SetTransformParentScaling(const ZugeTVector& s)
{
    m_TransformParent.mS = s;
    m_hasTransformParent = true;
}

void ZuMoxLink::SetTransformParentMatrix(const ZugeAffineMatrix& m)
{
    m_TransformParent.Set(m);
    m_hasTransformParent = true;
}

bool ZuMoxLink::AddControlPointIndex(int index, double weight)
{
    return ZuAppendWeightedIndex(m_indices, m_weights, index, weight);
}

bool ZuMoxLink::ReserveControlPoints(int count)
{
    return ZuReserveGrowth(m_indices, count) && ZuReserveGrowth(m_weights, count);
}

// Only shortens, and both arrays alike: 10 points truncated to 4 leave 4, while a negative count
// or one of 10 or more changes nothing.
void ZuMoxLink::TruncateControlPoints(int count)
{
    if (count >= 0 && count < m_indices.GetCount()) {
        m_indices.Resize(count);
        m_weights.Resize(count);
    }
}

// For a null deformer or one of another type the link ends up merely reset. The link node and
// associate model are not taken from the deformer and stay null.
void ZuMoxLink::CopyFromClusterDeformer(const ZuMoxDeformer* deformer)
{
    Reset();
    if (!deformer || deformer->GetDeformerType() != ZuMoxDeformer::eCluster)
        return;
    m_linkMode = deformer->GetLinkMode();
    m_userDataId = deformer->GetUserDataID();
    m_userData = deformer->GetUserData();
    ZuCopyWeightedIndices(m_indices, m_weights, deformer->GetControlPointIndices(),
                          deformer->GetControlPointWeights(), deformer->GetControlPointIndicesCount());
    SetTransformMatrix(deformer->GetTransformMatrix());
    SetTransformLinkMatrix(deformer->GetTransformLinkMatrix());
    SetTransformAssociateModelMatrix(deformer->GetTransformAssociateModelMatrix());
    SetTransformParentMatrix(deformer->GetTransformParentMatrix());
    // Has to follow SetTransformParentMatrix, which sets the flag to true regardless of what the
    // deformer says.
    m_hasTransformParent = deformer->HasTransformParent();
}

} // namespace moxsdk_2005_08_beta1
