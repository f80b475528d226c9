#pragma once

#include "base/ZuArrayTemplate.h"
#include "scene/ZuMoxNameSet.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxNodeAttribute;
class ZuMoxSceneContent;
class ZuMoxTakeNodeContainer;

// Walks a node tree and collects the nodes that pass Check: a node before
// its children, children in order, each node's child count read again
// after each child. The walk keeps its own stack.
class ZuMoxNodeFinder
{
public:
    ZuMoxNodeFinder();
    virtual ~ZuMoxNodeFinder() = default;
    ZuMoxNodeFinder(const ZuMoxNodeFinder&) = delete;
    ZuMoxNodeFinder& operator=(const ZuMoxNodeFinder&) = delete;

    // Forgets what earlier runs collected.
    virtual void Reset() = 0;
    virtual void Apply(ZuMoxNode* node);
    virtual bool Check(ZuMoxNode* node) = 0;

    // Runs Apply from the node; a run without Reset adds to the lists.
    ZuArrayTemplate<ZuMoxNode*>& Find(ZuMoxNode* node);
    ZuMoxNode* GetStartNode() const { return m_start; }
    ZuArrayTemplate<ZuMoxNode*>& GetFound() { return m_found; }

protected:
    void ClearFound() { m_found.Clear(); }

private:
    ZuMoxNode* m_start;
    ZuArrayTemplate<ZuMoxNode*> m_found;
};

// Collects a subtree's nodes, and the materials, textures and videos of
// its geometry, and finds those whose current names clash within what it
// saw or with a scene content.
//
// Names are looked up in hashed sets with the results of a plain search:
// each object meets the names seen before it, its own earlier entry
// included on a second run without Reset, and the content's names as its
// tree holds them below the root. Both are read afresh at the start of
// every run, so a rename between runs is seen.
class ZuMoxNodeFinderDuplicateName : public ZuMoxNodeFinder
{
public:
    enum ECheck : int
    {
        eCheckNodes = 0,
        eCheckMaterials = 1,
        eCheckTextures = 2,
        eCheckVideos = 3,
        eCheckTakeNodeContainers = 4,
        eCheckCount = 5,
    };

    // The content may be null.
    explicit ZuMoxNodeFinderDuplicateName(ZuMoxSceneContent* content);

    void Reset() override;
    void Apply(ZuMoxNode* node) override;
    // Node, then for a geometry its materials, textures and videos; videos
    // are recorded but do not count.
    bool Check(ZuMoxNode* node) override;

    // False, and nothing, outside 0 to 4.
    bool GetCheckFlag(int index) const;
    void SetCheckFlag(int index, bool on);

    ZuArrayTemplate<ZuMoxNode*>& GetNodes() { return m_nodes.mSeen; }
    ZuArrayTemplate<ZuMoxNode*>& GetDuplicateNodes() { return m_nodes.mDuplicates; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetMaterials() { return m_media[0].mSeen; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetDuplicateMaterials() { return m_media[0].mDuplicates; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetTextures() { return m_media[1].mSeen; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetDuplicateTextures() { return m_media[1].mDuplicates; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetVideos() { return m_media[2].mSeen; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetDuplicateVideos() { return m_media[2].mDuplicates; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetTakeNodeContainers() { return m_containers.mSeen; }
    ZuArrayTemplate<ZuMoxTakeNodeContainer*>& GetDuplicateTakeNodeContainers() { return m_containers.mDuplicates; }

    // Each true when it found a duplicate.
    bool CheckNode(ZuMoxNode* node);
    bool CheckMaterials(ZuMoxNodeAttribute* geometry);
    bool CheckTextures(ZuMoxNodeAttribute* geometry);
    bool CheckVideos(ZuMoxNodeAttribute* geometry);
    bool CheckTakeNodeContainerName(const char* name);

    // What a move into a scene refuses: the node error code of the first
    // kind of clash found (nodes, textures, videos, materials), 0 for none.
    int GetClashCode() const;
    // Calls visit (kind, object) for each material, texture and video seen
    // (kinds eCheckMaterials to eCheckVideos), once per use.
    template <class Visit>
    void ForEachMediaUse(Visit visit)
    {
        for (int kind = eCheckMaterials; kind <= eCheckVideos; ++kind) {
            const ZuArrayTemplate<ZuMoxTakeNodeContainer*>& seen = m_media[kind - eCheckMaterials].mSeen;
            for (int i = 0; i < seen.GetCount(); ++i)
                visit(kind, seen[i]);
        }
    }

private:
    // One kind's lists, and their sets for the lookups. What an unchecked
    // run appends enters the sets only when a check needs them, so a walk
    // that only collects costs no lookups.
    template <class T>
    struct Lists
    {
        Lists() : mSeen(64), mDuplicates(16) {}
        void Clear();
        // Appended, even when there already.
        void NoteUnchecked(T* item) { mSeen.AddDoubling(item); }
        // Appended when not there yet; true when its name was seen.
        bool NoteChecked(T* item);
        // The names of what was seen are read again, as they are now.
        void Reindex();

        ZuArrayTemplate<T*> mSeen;
        ZuArrayTemplate<T*> mDuplicates;
        // The items and names of mSeen up to these counts.
        ZuMoxPointerSet mPointers;
        ZuMoxNameSet mNames;
        int mPointed = 0;
        int mNamed = 0;
    };

    // A material, texture or video met in a geometry; kind 1 to 3.
    bool CheckMedia(int kind, ZuMoxTakeNodeContainer* object, bool foundBefore);
    // Material and texture checks share one walk of the layers.
    bool CheckLayerObjects(int kind, ZuMoxNodeAttribute* geometry);
    // The content's names, read once per run.
    void IndexContent();

    bool m_checks[eCheckCount];
    Lists<ZuMoxNode> m_nodes;
    Lists<ZuMoxTakeNodeContainer> m_media[3];
    Lists<ZuMoxTakeNodeContainer> m_containers;
    ZuMoxSceneContent* m_content;
    bool m_contentIndexed;
    // The current names of the content's nodes below its root, and of its
    // materials, textures and videos.
    ZuMoxNameSet m_contentNodes;
    ZuMoxNameSet m_contentMedia[3];
};

} // namespace moxsdk_2005_08_beta1
