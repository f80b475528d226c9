#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuOpenHash.h"
#include "base/ZuString.h"
#include "scene/ZuMoxObjectListTemplate.h"

class ZuGenericObjectList;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacter;
class ZuMoxConstraint;
class ZuMoxDeformer;
class ZuMoxMaterial;
class ZuMoxNode;
class ZuMoxSdkManager;
class ZuMoxTakeNodeContainer;
class ZuMoxTexture;
class ZuMoxVideo;

// Objects in the order they joined, each with the number of its uses; an
// object is found in one step, and it leaves when its last use goes.
class ZuMoxUseList
{
public:
    ZuMoxUseList() : m_counts(16), m_free(16) {}
    ZuMoxUseList(const ZuMoxUseList&) = delete;
    ZuMoxUseList& operator=(const ZuMoxUseList&) = delete;

    int GetCount() const { return m_order.GetCount(); }
    // Null outside 0 to count - 1.
    ZuMoxTakeNodeContainer* GetAt(int index) const { return m_order.GetAt(index); }
    // 0 for an object not listed.
    int GetUses(const ZuMoxTakeNodeContainer* object) const;
    // False only when memory ran out.
    bool AddUse(ZuMoxTakeNodeContainer* object);
    // -1 for an object not listed, else the uses left; at 0 it left.
    int RemoveUse(const ZuMoxTakeNodeContainer* object);
    // The first whose current name is the text, with its index; null, -1.
    ZuMoxTakeNodeContainer* FindNamed(const char* name, int* index = nullptr) const;
    void Clear();

private:
    struct Count
    {
        const ZuMoxTakeNodeContainer* mObject;
        int mUses;
    };

    int Place(const ZuMoxTakeNodeContainer* object) const;
    unsigned HashOf(int number) const;

    ZuMoxObjectListTemplate<ZuMoxTakeNodeContainer> m_order;
    ZuArrayTemplate<Count> m_counts;
    ZuArrayTemplate<int> m_free;
    ZuOpenHash m_index;
};

// What belongs to one scene: the root node and every node of its tree, the
// materials, textures and videos the nodes use (counted by use), the
// take-node containers, and the deformers, constraints and characters,
// whose holders are sources of its object list. It owns none of them.
//
// Nodes enter and leave through their own SetSceneContent, a subtree at a
// time; readers and writers walk the lists. Membership is found in one
// step, and a subtree leaves without moving the rest of the list.
class ZuMoxSceneContent
{
public:
    enum EError : int
    {
        eNodeIsNull = 0,
        eNodeAlreadyOwned = 1,
        eNodeNotOwned = 2,
        eOutOfRange = 3,
        eMaterialStillInUse = 4,
        eMaterialNotFound = 5,
        eTextureStillInUse = 6,
        eTextureNotFound = 7,
        eVideoStillInUse = 8,
        eVideoNotFound = 9,
        eVideoNameClash = 10,
        eTakeNodeContainerStillInUse = 11,
        eTakeNodeContainerNotFound = 12,
        eDeformerNotFound = 15,
        eConstraintNotFound = 17,
        eErrorCount = 18,
    };

    // Deformer kinds.
    enum EDeformerKind : int
    {
        eAnyDeformer = 0,
        eSkinDeformer = 1,
        eClusterDeformer = 2,
    };

    // Lists made empty, then the root Model::RootNode made through the
    // manager and entered as root.
    explicit ZuMoxSceneContent(ZuMoxSdkManager* manager);
    ~ZuMoxSceneContent();
    ZuMoxSceneContent(const ZuMoxSceneContent&) = delete;
    ZuMoxSceneContent& operator=(const ZuMoxSceneContent&) = delete;

    // Every node forgets the content; the lists are emptied, the root null.
    void ClearContent();

    ZuMoxNode* GetRootNode() const { return m_root; }
    int GetNodeCount() const { return m_nodes.GetCount(); }
    // Null with code 3 outside 0 to count - 1.
    ZuMoxNode* GetNode(int index);
    bool ContainsNode(const ZuMoxNode* node) const { return node && m_nodes.Contains(node); }
    // The node's content is this one from now on; a node of another
    // content is refused as owned (it moves with its subtree).
    bool AddNode(ZuMoxNode* node);
    // The node belongs to no content afterwards; the root leaves the root
    // slot empty.
    bool RemoveNode(ZuMoxNode* node);
    // The nodes with an attribute of the type: from the root down, a node
    // before its children, or in list order.
    void FillNodeArrayByAttributeType(ZuArrayTemplate<ZuMoxNode*>& nodes, int attributeType, bool walkTree);

    // Materials, textures and videos, counted by use. The getters give
    // code 3 outside the list; the finds by current name give the kind's
    // not-found code.
    int GetMaterialCount() const { return m_materials.GetCount(); }
    template <class T = ZuMoxMaterial>
    T* GetMaterial(int index)
    {
        return static_cast<T*>(ListedAt(m_materials, index));
    }
    template <class T = ZuMoxMaterial>
    T* FindMaterial(const ZuString& name)
    {
        return static_cast<T*>(FindNamed(m_materials, name, eMaterialNotFound, nullptr));
    }
    int FindMaterialIndex(const ZuString& name);
    bool AddMaterial(ZuMoxTakeNodeContainer* material);
    // False with code 4 while uses are left, code 5 when not listed.
    bool RemoveMaterial(ZuMoxTakeNodeContainer* material);

    int GetTextureCount() const { return m_textures.GetCount(); }
    template <class T = ZuMoxTexture>
    T* GetTexture(int index)
    {
        return static_cast<T*>(ListedAt(m_textures, index));
    }
    template <class T = ZuMoxTexture>
    T* FindTexture(const ZuString& name)
    {
        return static_cast<T*>(FindNamed(m_textures, name, eTextureNotFound, nullptr));
    }
    int FindTextureIndex(const ZuString& name);
    bool AddTexture(ZuMoxTakeNodeContainer* texture);
    bool RemoveTexture(ZuMoxTakeNodeContainer* texture);

    int GetVideoCount() const { return m_videos.GetCount(); }
    template <class T = ZuMoxVideo>
    T* GetVideo(int index)
    {
        return static_cast<T*>(ListedAt(m_videos, index));
    }
    template <class T = ZuMoxVideo>
    T* FindVideo(const ZuString& name)
    {
        return static_cast<T*>(FindNamed(m_videos, name, eVideoNotFound, nullptr));
    }
    int FindVideoIndex(const ZuString& name);
    // False with code 10 when another video has its current name.
    bool AddVideo(ZuMoxTakeNodeContainer* video);
    bool RemoveVideo(ZuMoxTakeNodeContainer* video);

    // By the finder's kinds: 1 materials, 2 textures, 3 videos.
    int GetMediaCount(int kind) const;
    ZuMoxTakeNodeContainer* GetMediaObject(int kind, int index) const;
    bool AddMediaUse(int kind, ZuMoxTakeNodeContainer* object);
    bool RemoveMediaUse(int kind, ZuMoxTakeNodeContainer* object);

    // Take-node containers (generic nodes), counted by use.
    int GetTakeNodeContainerCount() const { return m_containers.GetCount(); }
    ZuMoxTakeNodeContainer* GetTakeNodeContainer(int index) { return ListedAt(m_containers, index); }
    // Null without an error.
    ZuMoxTakeNodeContainer* FindTakeNodeContainer(const char* fullName) const;
    bool AddTakeNodeContainer(ZuMoxTakeNodeContainer* container);
    // Codes 11 and 12.
    bool RemoveTakeNodeContainer(ZuMoxTakeNodeContainer* container);

    // Deformers, constraints and characters: their holders are the sources
    // of the object list. Which holders are of which kind is what their
    // folders made known (GetSceneLaterKinds).
    // False for null and for one listed already.
    bool AddDeformer(ZuMoxTakeNodeContainer* deformer);
    // True for null; code 15 when not listed.
    bool RemoveDeformer(ZuMoxTakeNodeContainer* deformer);
    bool AddConstraint(ZuMoxTakeNodeContainer* constraint);
    // True for null; code 17 when not listed.
    bool RemoveConstraint(ZuMoxTakeNodeContainer* constraint);
    // Kind 0 every deformer, 1 skins, 2 clusters; 0 for other kinds.
    int GetDeformerCount(int kind = eAnyDeformer) const;
    // The typed accessors answer null for an object not of the type.
    template <class T = ZuMoxDeformer>
    T* GetDeformer(int index, int kind = eAnyDeformer) const
    {
        return dynamic_cast<T*>(GetDeformerObject(index, kind));
    }
    template <class T = ZuMoxDeformer>
    T* FindDeformer(const char* name) const
    {
        return dynamic_cast<T*>(FindListed(name, true));
    }
    // Characters included.
    int GetConstraintCount() const;
    template <class T = ZuMoxConstraint>
    T* GetConstraint(int index) const
    {
        return dynamic_cast<T*>(GetConstraintObject(index, -1));
    }
    // Kinds 1 to 7 (7 the character); a kind without holder class counts
    // every object of the list, whatever it is: only the typed lookup tells.
    int GetConstraintCountOfType(int kind) const;
    template <class T = ZuMoxConstraint>
    T* GetConstraintOfType(int index, int kind) const
    {
        return dynamic_cast<T*>(GetConstraintObject(index, kind));
    }
    template <class T = ZuMoxConstraint>
    T* FindConstraint(const char* name) const
    {
        return dynamic_cast<T*>(FindListed(name, false));
    }
    // The owners, untyped.
    ZuMoxTakeNodeContainer* GetDeformerObject(int index, int kind) const;
    // Kind -1: every constraint holder.
    ZuMoxTakeNodeContainer* GetConstraintObject(int index, int kind) const;
    ZuGenericObjectList* GetObjectList() const { return m_objects; }

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

private:
    ZuMoxTakeNodeContainer* ListedAt(const ZuMoxUseList& list, int index);
    ZuMoxTakeNodeContainer* FindNamed(const ZuMoxUseList& list, const char* name, int notFound, int* index);
    bool RemoveUse(ZuMoxUseList& list, ZuMoxTakeNodeContainer* object, int stillInUse, int notFound);
    ZuMoxUseList* MediaList(int kind);
    const ZuMoxUseList* MediaList(int kind) const;
    bool AddListed(ZuMoxTakeNodeContainer* object);
    bool RemoveListed(ZuMoxTakeNodeContainer* object, int notFound);
    // The first listed owner of that name, of a deformer or a constraint
    // holder.
    ZuMoxTakeNodeContainer* FindListed(const char* name, bool deformer) const;
    // Calls visit (owner) for each deformer of the kind in list order,
    // until it answers false.
    template <class Visit>
    void ForEachDeformer(int kind, Visit visit) const;
    template <class Visit>
    void ForEachConstraint(int kind, Visit visit) const;

    ZuMoxNode* m_root;
    ZuMoxObjectListTemplate<ZuMoxNode> m_nodes;
    ZuMoxUseList m_materials;
    ZuMoxUseList m_textures;
    ZuMoxUseList m_videos;
    ZuMoxUseList m_containers;
    ZuGenericObjectList* m_objects;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
