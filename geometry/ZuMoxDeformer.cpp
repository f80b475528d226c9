/*
 * Implements a skin or cluster as a take-node container that owns a property holder and carries
 * the cluster data of a link. The constructor chooses the holder by kind and creates the default
 * take only afterwards, because InitTakeNode builds its curve nodes from the holder's properties.
 * Changes travel the other way too: the holder reports a changed property to its deformer, which
 * updates the curve defaults.
 */
#include "geometry/ZuMoxDeformer.h"

#include "geometry/ZuMoxGeometryKinds.h"
#include "geometry/ZuMoxLink.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kDeformerErrorTexts[] = {"Error"};

bool IsClusterKind(const char* kind)
{
    // A null kind is no cluster, so the constructor makes a skin of it.
    return kind && ZuString(kind).CompareNoCase("cluster") == 0;
}

} // namespace

void ZuMoxDeformerProperties::OnCustomPropertyChanged(ZuMoxCustomProperty* handle)
{
    if (m_owner)
        m_owner->UpdatePropertyCurveDefaults(handle);
}

ZuMoxTakeNodeContainer* ZuMoxDeformerProperties::GetTakeNodeContainer()
{
    return m_owner;
}

ZuMoxClusterDeformerProperties::ZuMoxClusterDeformerProperties(ZuMoxDeformer* owner) : ZuMoxDeformerProperties(owner)
{
    m_srcModel.Declare("SrcModel", this, ZuMoxNode::GetClassId(), 0);
    m_srcModelReference.Declare("SrcModelReference", this, ZuMoxNode::GetClassId(), 0);
}

ZuMoxDeformer::ZuMoxDeformer(ZuMoxSdkManager* manager, const char* name, const char* kind)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_error(kDeformerErrorTexts, 1), m_content(nullptr),
      m_holder(nullptr), m_multiLayer(false), m_type(IsClusterKind(kind) ? eCluster : eSkin), m_accuracy(50.0),
      m_linkMode(0), m_indices(256), m_weights(256), m_hasTransformParent(false)
{
    ZuRegisterGeometryKinds();
    // Either allocation may leave m_holder null, so the methods below test it before use.
    if (m_type == eCluster)
        m_holder = new (std::nothrow) ZuMoxClusterDeformerProperties(this);
    else
        m_holder = new (std::nothrow) ZuMoxSkinDeformerProperties(this);
    if (m_holder)
        m_holder->SetName(name);
    CreateDefaultTakeNode();
}

ZuMoxDeformer::~ZuMoxDeformer()
{
    // The takes go first, while the holder still has the properties their curve nodes were made
    // from.
    ReleaseTakeNodes();
    if (m_holder)
        m_holder->Destroy();
}

void ZuMoxDeformer::DisconnectAll()
{
    if (m_holder)
        m_holder->DisconnectAll();
}

ZuString ZuMoxDeformer::GetTypeName() const
{
    return ZuString(m_type == eCluster ? "Cluster" : "Skin");
}

ZuStringList ZuMoxDeformer::GetTypeNames() const
{
    ZuStringList names;
    names.Add("Deformer");
    return names;
}

void ZuMoxDeformer::InitTakeNode(ZuMoxTakeNode* take)
{
    if (!m_holder || !take)
        return;
    for (int i = 0; i < m_holder->GetPropertyCount(); ++i) {
        ZuProperty* property = m_holder->GetProperty(i);
        if (property && property->IsAnimatable())
            CreatePropertyCurveNode(property, take);
    }
}

ZuMoxCustomProperty* ZuMoxDeformer::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

ZuMoxClusterDeformerProperties* ZuMoxDeformer::GetClusterProperties() const
{
    // The cast needs no run-time check: m_type is set once, in the constructor, and the same value
    // decided which holder was made. The class identity could not tell them apart, as both kinds
    // share it.
    return m_type == eCluster ? static_cast<ZuMoxClusterDeformerProperties*>(m_holder) : nullptr;
}

bool ZuMoxDeformer::SetSceneContent(ZuMoxSceneContent* content)
{
    if (content == m_content)
        return true;
    if (m_content)
        m_content->RemoveDeformer(this);
    // Set before AddDeformer, so that a call back into this method with the same content would
    // return at once.
    m_content = content;
    if (content)
        content->AddDeformer(this);
    return true;
}

void ZuMoxDeformer::SetUserData(const ZuString& id, const ZuString& data)
{
    m_userDataId = id;
    m_userData = data;
}

bool ZuMoxDeformer::AddControlPointIndex(int index, double weight)
{
    // The helper fills both arrays together: entry i of m_weights belongs to entry i of m_indices.
    return ZuAppendWeightedIndex(m_indices, m_weights, index, weight);
}

void ZuMoxDeformer::SetTransformParentMatrix(const ZugeAffineMatrix& m)
{
    m_transformParent = m;
    m_hasTransformParent = true;
}

void ZuMoxDeformer::CopyFromLink(const ZuMoxLink& link)
{
    // The accuracy, the multi-layer flag and the scene content are not taken from the link, even
    // for a cluster.
    if (m_type != eCluster)
        return;
    m_linkMode = link.GetLinkMode();
    m_userDataId = link.GetUserDataID();
    m_userData = link.GetUserData();
    ZuCopyWeightedIndices(m_indices, m_weights, link.GetControlPointIndices(), link.GetControlPointWeights(),
                          link.GetControlPointIndicesCount());
    // The mark is copied by itself because SetTransformParentMatrix would set it even for a link
    // that has no TransformParent.
    m_hasTransformParent = link.HasTransformParent();
    m_transform = link.GetTransformMatrix();
    m_transformLink = link.GetTransformLinkMatrix();
    m_transformAssociateModel = link.GetTransformAssociateModelMatrix();
    m_transformParent = link.GetTransformParentMatrix();
}

} // namespace moxsdk_2005_08_beta1
