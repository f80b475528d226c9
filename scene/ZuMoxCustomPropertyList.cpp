/*
 * Keeps handle pointers and tagged block pointers mixed in one slot list and puts off turning
 * blocks into handles. An object reserves its place with AppendBlock; when its handles are made,
 * BeginMaking and EndMaking bracket the work and Append routes them into the block. Reading by
 * index, or removing a handle not found directly, expands the blocks through MakeBlocksNow, while
 * TakeFirst empties the list from the front without making anything. Two counters, for blocks and
 * for the handles they stand for, let the count be had without a walk.
 */
#include "scene/ZuMoxCustomPropertyList.h"

#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxObject.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxCustomPropertyList::~ZuMoxCustomPropertyList()
{
    // The manager empties the list first; what is left is only blocks.
    for (int slot = 0; slot < m_core.GetSlotCount(); ++slot)
        if (Block* block = BlockOf(m_core.GetSlot(slot)))
            DeleteBlock(block);
    // The block being given out has already left the core, so the loop above does not meet it.
    if (m_front)
        DeleteBlock(m_front);
}

int ZuMoxCustomPropertyList::GetCount() const
{
    // The core counts a block as one item: 5 items, 2 of them blocks standing for 30 and 12
    // handles, give 5 - 2 + 42 = 45.
    return m_core.GetCount() - m_blocks + m_blockedHandles;
}

bool ZuMoxCustomPropertyList::Append(ZuMoxCustomProperty* handle)
{
    if (!handle)
        return false;
    // The counters stay as they are here: the block's handles were counted when it was appended,
    // and EndMaking settles any difference.
    if (m_making)
        return m_making->mMade.AddDoubling(handle) >= 0;
    return m_core.Append(handle);
}

bool ZuMoxCustomPropertyList::Remove(const ZuMoxCustomProperty* handle)
{
    if (!handle)
        return false;
    if (m_core.Remove(handle))
        return true;
    if (m_front) {
        ZuArrayTemplate<ZuMoxCustomProperty*>& made = m_front->mMade;
        // Handles before m_frontNext have been given out and are no longer the list's.
        for (int i = m_frontNext; i < made.GetCount(); ++i) {
            if (made[i] == handle) {
                made.RemoveAt(i);
                --m_blockedHandles;
                return true;
            }
        }
    }
    if (m_blocks == 0)
        return false;
    // The handle may sit inside a made block, where the core's search cannot see it; expanding
    // gives it a slot of its own.
    MakeBlocksNow();
    return m_core.Remove(handle);
}

ZuMoxCustomProperty* ZuMoxCustomPropertyList::GetAt(int index) const
{
    MakeBlocks();
    void* item = m_core.GetAt(index);
    // A block can still turn up here while another is being made, as MakeBlocksNow then returns at
    // once.
    return BlockOf(item) ? nullptr : static_cast<ZuMoxCustomProperty*>(item);
}

ZuMoxCustomProperty* ZuMoxCustomPropertyList::TakeFirst()
{
    for (;;) {
        if (m_front) {
            if (m_frontNext < m_front->mMade.GetCount()) {
                --m_blockedHandles;
                return m_front->mMade[m_frontNext++];
            }
            DeleteBlock(m_front);
            m_front = nullptr;
        }
        void* item = m_core.TakeFirst();
        if (!item)
            return nullptr;
        Block* block = BlockOf(item);
        if (!block)
            return static_cast<ZuMoxCustomProperty*>(item);
        // Only the block count drops here; the handles of a made block stay counted until they are
        // given out one by one.
        --m_blocks;
        if (!block->mIsMade) {
            // Handles never made go unmade; their object is left without.
            m_blockedHandles -= block->mCount;
            DeleteBlock(block);
            continue;
        }
        m_front = block;
        m_frontNext = 0;
    }
}

ZuMoxCustomPropertyList::Block* ZuMoxCustomPropertyList::AppendBlock(ZuMoxObject* object, int count)
{
    auto* block = new (std::nothrow) Block{object, count, ZuArrayTemplate<ZuMoxCustomProperty*>(16), false};
    if (!block)
        return nullptr;
    if (!m_core.Append(AsItem(block))) {
        // Nothing has been counted yet and the caller learns of the failure from the null, so the
        // object is not told as DeleteBlock would do.
        delete block;
        return nullptr;
    }
    ++m_blocks;
    m_blockedHandles += count;
    return block;
}

bool ZuMoxCustomPropertyList::ExtendBlock(Block* block, int more)
{
    int last = m_core.GetSlotCount() - 1;
    // Only the last item may grow: handles appended after the block would otherwise come behind
    // ones created later.
    if (!block || block->mIsMade || last < 0 || m_core.GetSlot(last) != AsItem(block))
        return false;
    block->mCount += more;
    m_blockedHandles += more;
    return true;
}

void ZuMoxCustomPropertyList::BeginMaking(Block* block)
{
    m_making = block;
}

void ZuMoxCustomPropertyList::EndMaking(Block* block)
{
    m_making = nullptr;
    // Some handles may have found no memory: the block stands for those made.
    m_blockedHandles += block->mMade.GetCount() - block->mCount;
    block->mCount = block->mMade.GetCount();
    block->mIsMade = true;
    block->mObject = nullptr;
}

void ZuMoxCustomPropertyList::Orphan(Block* block)
{
    if (block)
        block->mObject = nullptr;
}

void ZuMoxCustomPropertyList::DropOrphanedBlocks()
{
    if (m_blocks == 0 || m_making)
        return;
    // From the end, where the objects made last have their blocks, until
    // every block is met: the handles listed before the first go unwalked.
    int left = m_blocks;
    m_core.BeginWalk();
    for (int slot = m_core.GetSlotCount() - 1; slot >= 0 && left > 0; --slot) {
        Block* block = BlockOf(m_core.GetSlot(slot));
        if (!block)
            continue;
        // Counts blocks met, not blocks dropped, so made blocks and those with a living object
        // also bring the walk nearer its end.
        --left;
        if (block->mIsMade || block->mObject)
            continue;
        m_core.Remove(AsItem(block));
        --m_blocks;
        m_blockedHandles -= block->mCount;
        DeleteBlock(block);
    }
    m_core.EndWalk();
}

void ZuMoxCustomPropertyList::MakeBlocks() const
{
    const_cast<ZuMoxCustomPropertyList*>(this)->MakeBlocksNow();
}

void ZuMoxCustomPropertyList::MakeOrphaned(Block* block)
{
    BeginMaking(block);
    // A failed allocation passes null, which Append refuses; EndMaking then lowers the block's
    // count.
    for (int i = 0; i < block->mCount; ++i)
        Append(new (std::nothrow) ZuMoxCustomProperty(m_manager, static_cast<ZuProperty*>(nullptr)));
    EndMaking(block);
}

void ZuMoxCustomPropertyList::MakeBlocksNow()
{
    // A block being made is in the middle of its own making.
    if (m_blocks == 0 || m_making)
        return;
    ZuArrayTemplate<void*> items(256);
    for (int slot = 0; slot < m_core.GetSlotCount(); ++slot)
        if (void* item = m_core.GetSlot(slot))
            items.AddDoubling(item);
    m_core.Clear();
    m_blocks = 0;
    // The front block is outside the core and survives the rebuild, so its handles not yet given
    // out stay counted.
    m_blockedHandles = m_front ? m_front->mMade.GetCount() - m_frontNext : 0;
    for (int i = 0; i < items.GetCount(); ++i) {
        Block* block = BlockOf(items[i]);
        if (!block) {
            if (!m_core.Append(items[i]))
                delete static_cast<ZuMoxCustomProperty*>(items[i]);
            continue;
        }
        if (!block->mIsMade && block->mObject)
            block->mObject->MakeDeferredCustomProperties();
        // Also reached when the object was asked but left its block unmade.
        if (!block->mIsMade)
            MakeOrphaned(block);
        for (int k = 0; k < block->mMade.GetCount(); ++k)
            if (!m_core.Append(block->mMade[k]))
                delete block->mMade[k];
        // The handles now belong to the core; left in the array, they would be deleted with the
        // block.
        block->mMade.Clear();
        DeleteBlock(block);
    }
}

void ZuMoxCustomPropertyList::DeleteBlock(Block* block)
{
    // Made handles still in the block belong to nobody else.
    for (int i = block == m_front ? m_frontNext : 0; i < block->mMade.GetCount(); ++i)
        delete block->mMade[i];
    // An object still waiting to make its handles is told before its block is freed.
    if (!block->mIsMade && block->mObject)
        block->mObject->ForgetDeferredCustomProperties();
    delete block;
}

} // namespace moxsdk_2005_08_beta1
