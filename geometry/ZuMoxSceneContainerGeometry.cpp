// The members of ZuMoxSceneContainer that reach the deformers, links, layers,
// materials and textures of this folder.

#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "objects/ZuPropertyObjectList.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstdio>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// The name after its first "::", the whole name without one.
const char* NameAfterPrefix(const char* name)
{
    // "Model::Arm" gives "Arm", and "A::B::C" gives "B::C", since only the first prefix goes. Null
    // gives an empty string. The result points into the name passed in, so it lives no longer than
    // that name.
    const char* colons = name ? std::strstr(name, "::") : nullptr;
    return colons ? colons + 2 : (name ? name : "");
}

// Null both for a null node and for a node whose attribute is not a geometry, so callers can pass
// a lookup result straight in.
ZuMoxGeometry* GeometryOf(ZuMoxNode* node)
{
    return node ? dynamic_cast<ZuMoxGeometry*>(node->GetGeometryAttribute()) : nullptr;
}

// The first node among the sources of a plug.
ZuMoxNode* FirstNodeSource(ZuPlug* plug)
{
    // A null plug has no sources, which lets callers pass the result of ObjectListProperty
    // unchecked.
    for (int i = 0; plug && i < plug->GetSrcCount(); ++i)
        if (ZuMoxNode* node = ZuMoxNodeProperties::NodeOf(plug->GetSrc(i)))
            return node;
    return nullptr;
}

ZuPropertyObjectList* ObjectListProperty(ZuObject* holder, const char* name)
{
    return holder ? dynamic_cast<ZuPropertyObjectList*>(holder->FindProperty(name)) : nullptr;
}

// A file may give a cluster points its geometry does not have.
// The count of pairs dropped.
int KeepControlPointsBelow(ZuMoxLink& link, int count)
{
    // Index and weight at one position belong together, so both move down in step. The packing is
    // done in place, as kept never passes i. With a count of 8, the indices 2, 9, -1, 7 become 2,
    // 7 and the result is 2.
    ZuArrayTemplate<int>& indices = link.ControlPointIndices();
    ZuArrayTemplate<double>& weights = link.ControlPointWeights();
    int kept = 0;
    for (int i = 0; i < indices.GetCount(); ++i) {
        if (indices[i] < 0 || indices[i] >= count)
            continue;
        indices[kept] = indices[i];
        weights[kept] = weights[i];
        ++kept;
    }
    // Taken before the truncation, which changes the count it is worked out from.
    int dropped = indices.GetCount() - kept;
    link.TruncateControlPoints(kept);
    return dropped;
}

// The two kinds of layer objects: materials and textures.
template <class Object>
struct LayerObjects;

// Each specialization names the layer element class, how to get it from a layer, and the class id
// its holders are connected under. The templates below use nothing else that depends on the kind,
// and a kind without a specialization does not compile.
template <>
struct LayerObjects<ZuMoxMaterial>
{
    using Element = ZuMoxLayerElementMaterial;
    static Element* Of(const ZuMoxLayer* layer) { return layer->GetMaterials(); }
    static int HolderClassId() { return ZuMoxMaterialProperties::ClassId(); }
};

template <>
struct LayerObjects<ZuMoxTexture>
{
    using Element = ZuMoxLayerElementTexture;
    static Element* Of(const ZuMoxLayer* layer) { return layer->GetTextures(); }
    static int HolderClassId() { return ZuMoxTextureProperties::ClassId(); }
};

// Calls visit (node holder, element) for each layer element of the kind of
// each geometry node of the content.
template <class Object, class Visit>
void ForEachLayerElement(ZuMoxSceneContent* content, Visit visit)
{
    // All layers of one node are visited in a row before the next node; FillLayerObjects relies on
    // this to gather a node's connections once. Nodes without a geometry or a property handler,
    // and layers without an element of the kind, are passed over.
    for (int n = 0; content && n < content->GetNodeCount(); ++n) {
        ZuMoxNode* node = content->GetNode(n);
        ZuMoxGeometry* geometry = GeometryOf(node);
        ZuMoxPropertyHandler* holder = geometry ? node->GetPropertyHandler() : nullptr;
        if (!holder)
            continue;
        for (int l = 0; l < geometry->GetLayerCount(); ++l)
            if (typename LayerObjects<Object>::Element* element = LayerObjects<Object>::Of(geometry->GetLayer(l)))
                visit(node, holder, *element);
    }
}

// Goes from the layers to the connections: whatever an element's direct array holds becomes a
// source of the node's holder. FillLayerObjects goes the other way.
template <class Object>
void ConnectLayerObjects(ZuMoxSceneContent* content)
{
    ForEachLayerElement<Object>(content, [](ZuMoxNode*, ZuMoxPropertyHandler* holder, auto& element) {
        int mode = element.GetReferenceMode();
        if (mode != ZuMoxLayerElement::eDirect && mode != ZuMoxLayerElement::eIndexToDirect)
            return;
        ZuArrayTemplate<Object*>& direct = element.GetDirectArray();
        for (int i = 0; i < direct.GetCount(); ++i) {
            ZuMoxPropertyHandler* source = direct[i] ? direct[i]->GetPropertyHandler() : nullptr;
            // Several layers, or several entries of one array, may name the same object; the test
            // keeps it connected once.
            if (source && !holder->IsConnectedSrc(source))
                holder->ConnectSrc(source);
        }
        if (mode != ZuMoxLayerElement::eIndexToDirect)
            return;
        ZuArrayTemplate<int>& indices = element.GetIndexArray();
        // An index must name an entry of the direct array. With 3 entries, 2 stays and 3 becomes
        // -1; negative indices are left as they are.
        for (int i = 0; i < indices.GetCount(); ++i)
            if (indices[i] >= direct.GetCount())
                indices[i] = -1;
    });
}

// Rebuilds the direct arrays from the objects connected to each node. For indexed elements, the
// indices are read as positions among those connections and rewritten as positions in the direct
// array.
template <class Object>
void FillLayerObjects(ZuMoxSceneContent* content)
{
    const int classId = LayerObjects<Object>::HolderClassId();
    ZuArrayTemplate<Object*> connected(16);
    ZuMoxNode* connectedOf = nullptr;
    ForEachLayerElement<Object>(content, [&](ZuMoxNode* node, ZuMoxPropertyHandler* holder, auto& element) {
        // The list depends on the node alone, so further layers of the same node use it again.
        if (node != connectedOf) {
            connectedOf = node;
            connected.Clear();
            for (int i = 0; i < holder->GetSrcCount(classId); ++i) {
                auto* source = dynamic_cast<ZuMoxPropertyHandler*>(holder->GetSrcObject(i, classId));
                // Sources whose container is not of the wanted class are left out, so positions in
                // this list count only matching objects.
                if (Object* object = source ? dynamic_cast<Object*>(source->GetTakeNodeContainer()) : nullptr)
                    connected.AddDoubling(object);
            }
        }
        ZuArrayTemplate<Object*>& direct = element.GetDirectArray();
        ZuArrayTemplate<int>& indices = element.GetIndexArray();
        switch (element.GetReferenceMode()) {
        case ZuMoxLayerElement::eDirect:
            // Entries already there are kept and the list goes on from their count: with 1 entry
            // and 3 connected objects, objects 1 and 2 are added. The break is needed because a
            // failed add leaves the count, and so the condition, unchanged.
            while (direct.GetCount() < connected.GetCount())
                if (direct.AddDoubling(connected[direct.GetCount()]) < 0)
                    break;
            break;
        case ZuMoxLayerElement::eIndexToDirect: {
            // Each connected object an index names joins the direct array
            // in connection order, and the indices follow it; one pass
            // each, whatever the number of polygons.
            const int count = connected.GetCount();
            if (count == 0)
                break;
            ZuArrayTemplate<int> moved(16);
            // This leaves the visit of one element only; the walk goes on with the next layer or
            // node.
            if (moved.AddMultiple(count) < 0)
                return;
            for (int j = 0; j < count; ++j)
                moved[j] = -1;
            // First pass: marks the connected objects that are in use. Until the next loop, only
            // the sign of an entry matters. For connected A, B, C and indices 2, 0, 2, moved
            // becomes 0, -1, 2.
            for (int i = 0; i < indices.GetCount(); ++i)
                if (indices[i] >= 0 && indices[i] < count)
                    moved[indices[i]] = indices[i];
            for (int j = 0; j < count; ++j) {
                if (moved[j] < 0)
                    continue;
                // Second pass: the mark gives way to the place the object gets in the direct
                // array. In the same example, with an empty array, A goes to 0 and C to 1, B is
                // skipped, and moved is 0, -1, 1.
                moved[j] = direct.GetCount();
                if (direct.AddDoubling(connected[j]) < 0)
                    return;
            }
            // Last pass: 2, 0, 2 turns into 1, 0, 1. The range test is the same as in the first
            // pass, so each index looked up here was marked there and has a place.
            for (int i = 0; i < indices.GetCount(); ++i)
                if (indices[i] >= 0 && indices[i] < count)
                    indices[i] = moved[indices[i]];
            break;
        }
        default:
            break;
        }
    });
}

} // namespace

void ZuMoxSceneContainer::FillMaterialArray(ZuArrayTemplate<ZuMoxMaterial*>& materials) const
{
    // Cleared even without content, so the caller gets an empty array and not its earlier entries.
    materials.Clear();
    for (int i = 0; m_content && i < m_content->GetMaterialCount(); ++i)
        materials.AddDoubling(m_content->GetMaterial(i));
}

void ZuMoxSceneContainer::FillTextureArray(ZuArrayTemplate<ZuMoxTexture*>& textures) const
{
    textures.Clear();
    for (int i = 0; m_content && i < m_content->GetTextureCount(); ++i)
        textures.AddDoubling(m_content->GetTexture(i));
}

// Deformers

int ZuMoxSceneContainer::GetDeformerCount(int kind) const
{
    // 0 without content, so a loop over the count needs no check of its own.
    return m_content ? m_content->GetDeformerCount(kind) : 0;
}

ZuMoxDeformer* ZuMoxSceneContainer::GetDeformer(int index, int kind) const
{
    return m_content ? m_content->GetDeformer(index, kind) : nullptr;
}

ZuMoxDeformer* ZuMoxSceneContainer::FindDeformer(const char* name) const
{
    return m_content ? m_content->FindDeformer(name) : nullptr;
}

bool ZuMoxSceneContainer::AddDeformer(ZuMoxDeformer* deformer)
{
    return deformer && m_content && deformer->SetSceneContent(m_content);
}

bool ZuMoxSceneContainer::RemoveDeformer(ZuMoxDeformer* deformer)
{
    // A deformer that belongs to another content is refused and stays where it is.
    if (!deformer || !m_content || deformer->GetSceneContent() != m_content)
        return false;
    return deformer->SetSceneContent(nullptr);
}

// Runs two passes: clusters first, then deformers of whatever kind is left, since kind 0 matches
// all of them. Each pass works from a copied list, because removing deformers changes the
// content's own while it is being walked.
void ZuMoxSceneContainer::DestroyDeformers()
{
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> listed(64);
    for (int kind : {int(ZuMoxDeformer::eCluster), 0}) {
        // Filled again for the second pass, as the clusters in the first list have been destroyed
        // by then.
        FillListedObjects(listed);
        for (int i = 0; i < listed.GetCount(); ++i) {
            auto* deformer = dynamic_cast<ZuMoxDeformer*>(listed[i]);
            if (!deformer || (kind != 0 && deformer->GetDeformerType() != kind))
                continue;
            // The deformer leaves the content before it is destroyed, so that the content is not
            // left holding a pointer to it.
            deformer->SetSceneContent(nullptr);
            m_content->RemoveDeformer(deformer);
            if (m_manager)
                m_manager->DestroyRegisteredObject(deformer);
        }
        // Memory may have cut the copy short: what is left goes one by one,
        // as long as a pass removes one.
        for (int count = GetDeformerCount(kind); count > 0; --count) {
            ZuMoxDeformer* deformer = GetDeformer(0, kind);
            if (!deformer)
                break;
            deformer->SetSceneContent(nullptr);
            m_content->RemoveDeformer(deformer);
            if (m_manager)
                m_manager->DestroyRegisteredObject(deformer);
            // If the count did not go down, index 0 could give back the deformer just handled, so
            // the pass ends.
            if (GetDeformerCount(kind) >= count)
                break;
        }
    }
}

// Makes one link for each pair of a geometry under a skin and a cluster of that skin: a skin on 2
// geometries with 3 clusters gives 6 links. The skin's destinations are the nodes and its sources
// the clusters. Returns how many index and weight pairs were dropped over all links. The
// geometries need their control points by now, as the links are trimmed to their count.
int ZuMoxSceneContainer::BuildLinksFromClusters()
{
    int dropped = 0;
    if (!m_content || !m_manager)
        return dropped;
    const int nodeClass = ZuMoxNodeProperties::ClassId();
    const int deformerClass = ZuMoxDeformerProperties::ClassId();
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> listed(64);
    FillListedObjects(listed);
    for (int s = 0; s < listed.GetCount(); ++s) {
        auto* skin = dynamic_cast<ZuMoxDeformer*>(listed[s]);
        ZuMoxPropertyHandler* skinHolder = skin && skin->GetDeformerType() == ZuMoxDeformer::eSkin
                                               ? skin->GetPropertyHandler()
                                               : nullptr;
        for (int d = 0; skinHolder && d < skinHolder->GetDstCount(nodeClass); ++d) {
            ZuMoxGeometry* geometry = GeometryOf(ZuMoxNodeProperties::NodeOf(skinHolder->GetDst(d, nodeClass)));
            if (!geometry)
                continue;
            for (int c = 0; c < skinHolder->GetSrcCount(deformerClass); ++c) {
                auto* holder = dynamic_cast<ZuMoxDeformerProperties*>(skinHolder->GetSrcObject(c, deformerClass));
                auto* cluster = holder ? dynamic_cast<ZuMoxDeformer*>(holder->GetTakeNodeContainer()) : nullptr;
                if (!cluster || cluster->GetDeformerType() != ZuMoxDeformer::eCluster)
                    continue;
                ZuMoxLink* link = m_manager->CreateLink();
                if (!link)
                    return dropped;
                link->CopyFromClusterDeformer(cluster);
                // Each geometry gets its own link from a shared cluster, so trimming to one
                // geometry's points does not affect the link of another.
                dropped += KeepControlPointsBelow(*link, geometry->GetControlPointsCount());
                // A cluster without a connected node still yields a link, just one with no bone
                // set.
                if (ZuMoxNode* bone = FirstNodeSource(holder))
                    link->SetLink(bone);
                if (ZuMoxNode* model = FirstNodeSource(ObjectListProperty(holder, "SrcModelReference")))
                    link->SetAssociateModel(model);
                // A negative result means the geometry did not take the link, so it is destroyed
                // here, where the last pointer to it is. Its dropped pairs remain in the count.
                if (geometry->AddLink(link) < 0)
                    m_manager->DestroyLink(link);
            }
        }
    }
    return dropped;
}

// The reverse of BuildLinksFromClusters: each geometry node with links gets one skin, and each
// link with a bone gets one cluster under it. The connections run the way that method reads them:
// skin into node, cluster into skin, bone into cluster. Existing deformers are not looked up for
// reuse, so each call creates new ones.
void ZuMoxSceneContainer::BuildDeformersFromLinks()
{
    if (!m_content || !m_manager)
        return;
    // The names taken, and per cluster name the next number to try: many
    // meshes skinned to one skeleton repeat every name.
    ZuMoxNameSet taken;
    ZuMoxNameSet next;
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> listed(64);
    FillListedObjects(listed);
    for (int i = 0; i < listed.GetCount(); ++i)
        if (auto* deformer = dynamic_cast<ZuMoxDeformer*>(listed[i]))
            taken.Add(deformer->GetName());
    // Records the name as the deformer is entered, so that clusters made later in this run avoid
    // it too.
    auto enter = [this, &taken](ZuMoxDeformer* deformer) {
        taken.Add(deformer->GetName());
        deformer->SetSceneContent(m_content);
    };
    for (int n = 0; n < m_content->GetNodeCount(); ++n) {
        ZuMoxNode* node = m_content->GetNode(n);
        ZuMoxGeometry* geometry = GeometryOf(node);
        ZuMoxPropertyHandler* nodeHolder = geometry ? node->GetPropertyHandler() : nullptr;
        if (!nodeHolder || geometry->GetLinkCount() == 0)
            continue;
        ZuString skinName = ZuString("Skin ") + NameAfterPrefix(node->GetName());
        ZuMoxDeformer* skin = m_manager->CreateDeformer(skinName, "Skin");
        if (!skin)
            return;
        enter(skin);
        ZuMoxPropertyHandler* skinHolder = skin->GetPropertyHandler();
        nodeHolder->ConnectSrc(skinHolder);
        for (int l = 0; l < geometry->GetLinkCount(); ++l) {
            ZuMoxLink* link = geometry->GetLink(l);
            ZuMoxNode* bone = link ? link->GetLink() : nullptr;
            // Without a bone there is neither a name to build from nor a node to connect, so the
            // link gets no cluster.
            if (!bone)
                continue;
            ZuString base = ZuString("Cluster ") + NameAfterPrefix(bone->GetName());
            ZuString candidate = ZuString("SubDeformer::") + base;
            // The plain name is tried first and numbers only on a clash. If "Cluster Arm" is taken
            // along with its numbers 1 and 2, the loop stops at "Cluster Arm 3" and stores 4,
            // where the next clash on that name begins.
            if (taken.Contains(candidate)) {
                bool added = false;
                int slot = next.Insert(base, added);
                // Without a slot, or with no number stored yet, the search starts at 1. It still
                // finds a free name, just with more tries.
                int k = slot >= 0 && next.Value(slot) > 0 ? next.Value(slot) : 1;
                char number[16];
                for (;; ++k) {
                    std::snprintf(number, sizeof number, " %d", k);
                    candidate = ZuString("SubDeformer::") + base + number;
                    if (!taken.Contains(candidate))
                        break;
                }
                if (slot >= 0)
                    next.Value(slot) = k + 1;
            }
            ZuMoxDeformer* cluster = m_manager->CreateDeformer(candidate, "Cluster");
            if (!cluster)
                return;
            enter(cluster);
            cluster->CopyFromLink(*link);
            ZuMoxPropertyHandler* clusterHolder = cluster->GetPropertyHandler();
            // The bone becomes a source of the cluster's holder, which is where FirstNodeSource
            // looks for it when links are built.
            clusterHolder->ConnectSrc(bone->GetPropertyHandler());
            ZuMoxNode* model = link->GetAssociateModel();
            // The model goes into the property's own list and not among the cluster's sources,
            // where it could be mistaken for the bone.
            if (ZuPropertyObjectList* reference = model ? ObjectListProperty(clusterHolder, "SrcModelReference") : nullptr)
                reference->Add(model->GetPropertyHandler());
            skinHolder->ConnectSrc(clusterHolder);
        }
    }
}

// Layers

void ZuMoxSceneContainer::ConnectLayerMaterials()
{
    ConnectLayerObjects<ZuMoxMaterial>(m_content);
}

void ZuMoxSceneContainer::ConnectLayerTextures()
{
    ConnectLayerObjects<ZuMoxTexture>(m_content);
}

// Needs the objects connected to the nodes beforehand; a node with none leaves its layer elements
// unchanged.
void ZuMoxSceneContainer::FillLayerMaterialsFromConnections()
{
    FillLayerObjects<ZuMoxMaterial>(m_content);
}

void ZuMoxSceneContainer::FillLayerTexturesFromConnections()
{
    FillLayerObjects<ZuMoxTexture>(m_content);
}

} // namespace moxsdk_2005_08_beta1
