#pragma once

#include "base/ZuArrayTemplate.h"
#include "scene/ZuMoxObjectListTemplate.h"

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxObject;
class ZuMoxSdkManager;

// The manager's custom-property handles in creation order, where the
// handles an object has not made yet stand as one block: a node's dozens of
// handles cost nothing until something asks for them.
//
// A block is made when the object makes its handles (they take the block's
// place), or when the list is read by index, searched or asked to remove a
// handle it cannot find otherwise: then every block is made, in order. The
// handles of a block whose object is gone are made as handles wrapping
// nothing, which is what they would have become. The count counts a block
// as the handles it stands for, made or not.
class ZuMoxCustomPropertyList
{
public:
    using Item = ZuMoxCustomProperty;

    struct Block
    {
        // Null once the block is made or its object is gone.
        ZuMoxObject* mObject;
        // The handles the block stands for; those made once it is made.
        int mCount;
        ZuArrayTemplate<ZuMoxCustomProperty*> mMade;
        bool mIsMade;
    };

    explicit ZuMoxCustomPropertyList(ZuMoxSdkManager* manager) : m_manager(manager) {}
    ~ZuMoxCustomPropertyList();
    ZuMoxCustomPropertyList(const ZuMoxCustomPropertyList&) = delete;
    ZuMoxCustomPropertyList& operator=(const ZuMoxCustomPropertyList&) = delete;

    int GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    // While a block is being made its handles go to it.
    bool Append(ZuMoxCustomProperty* handle);
    bool Remove(const ZuMoxCustomProperty* handle);
    ZuMoxCustomProperty* GetAt(int index) const;
    // The first handle, out of the list; a block in front gives its handles
    // one by one, and one not made yet is dropped: its object is told.
    ZuMoxCustomProperty* TakeFirst();
    template <class Match>
    ZuMoxCustomProperty* FindMatch(Match match, int occurrence = 0) const
    {
        MakeBlocks();
        return static_cast<ZuMoxCustomProperty*>(m_core.FindMatch(
            [&match](void* item) { return match(static_cast<ZuMoxCustomProperty*>(item)); }, occurrence));
    }

    // The object's next count handles, at the end; null without memory.
    Block* AppendBlock(ZuMoxObject* object, int count);
    // A block not made yet takes more handles when it is the last item.
    bool ExtendBlock(Block* block, int more);
    // Around the object's making of its block's handles.
    void BeginMaking(Block* block);
    void EndMaking(Block* block);
    // The object goes with its handles not made.
    void Orphan(Block* block);
    // Every block not made whose object is gone leaves the list with the
    // handles it stands for, none of them made.
    void DropOrphanedBlocks();

private:
    static void* AsItem(Block* block) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) | 1); }
    static Block* BlockOf(void* item)
    {
        uintptr_t bits = reinterpret_cast<uintptr_t>(item);
        return bits & 1 ? reinterpret_cast<Block*>(bits & ~uintptr_t(1)) : nullptr;
    }
    // Every block in its place as the handles it stands for.
    void MakeBlocks() const;
    void MakeBlocksNow();
    // The handles of a block not made whose object is gone.
    void MakeOrphaned(Block* block);
    void DeleteBlock(Block* block);

    ZuMoxSdkManager* m_manager;
    ZuMoxObjectListCore m_core;
    int m_blocks = 0;
    int m_blockedHandles = 0;
    Block* m_making = nullptr;
    // The block TakeFirst is giving out.
    Block* m_front = nullptr;
    int m_frontNext = 0;
};

} // namespace moxsdk_2005_08_beta1
