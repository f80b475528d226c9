/*
 * Threads unused handle records into a free list through m_pointer: Allocate pops the head,
 * calling Grow for a new block when the list is empty, and Release pushes a record back under the
 * dead key. Both run between Enter and Leave, which do nothing until the first AddRefHandleTable
 * has made a lock.
 */
#include "objects/ZuPlugHandleTable.h"

#include "base/ZuHeap.h"
#include "objects/ZuPlug.h"
#include "platform/os/OsSync.h"

#include <climits>
#include <new>

ZuPlugHandleTable::~ZuPlugHandleTable()
{
    for (int i = 0; i < m_blocks.GetCount(); ++i)
        ZuHeapFree(m_blocks[i]);
    delete m_lock;
}

void ZuPlugHandleTable::EnableLocking()
{
    if (m_lock)
        return;
    m_lock = new (std::nothrow) sbos::CriticalSection;
    m_lockingEnabled = m_lock != nullptr;
}

void ZuPlugHandleTable::Enter()
{
    if (m_lockingEnabled)
        m_lock->Enter();
}

void ZuPlugHandleTable::Leave()
{
    if (m_lockingEnabled)
        m_lock->Leave();
}

bool ZuPlugHandleTable::Grow()
{
    size_t bytes = 0;
    if (!ZuHeapBytes(BlockRecords, sizeof(ZuPlugHandleRecord), 1, &bytes))
        return false;
    auto* block = static_cast<ZuPlugHandleRecord*>(ZuHeapRealloc(nullptr, bytes));
    if (!block)
        return false;
    // A block that cannot be listed is given back, since the destructor finds blocks only through
    // m_blocks.
    if (m_blocks.Add(block) < 0) {
        ZuHeapFree(block);
        return false;
    }
    for (int i = 0; i < BlockRecords; ++i) {
        block[i].m_key = ZuPlugHandleDeadKey;
        // Record 0 leads to record 1 and so on, and the last one leads to the previous free list.
        block[i].m_pointer = i + 1 < BlockRecords ? &block[i + 1] : m_freeList;
    }
    m_freeList = block;
    return true;
}

ZuPlugHandleRecord* ZuPlugHandleTable::Allocate(ZuPlug* plug, int serial)
{
    Enter();
    ZuPlugHandleRecord* record = nullptr;
    if (m_freeList || Grow()) {
        record = m_freeList;
        m_freeList = static_cast<ZuPlugHandleRecord*>(record->m_pointer);
        record->m_key = serial;
        record->m_pointer = plug;
    }
    Leave();
    return record;
}

void ZuPlugHandleTable::Release(ZuPlug* plug)
{
    if (!plug)
        return;
    Enter();
    ZuPlugHandleRecord* record = plug->m_extras ? plug->m_extras->m_handleRecord : nullptr;
    // A record that is dead or belongs to another plug is left alone; pushing one twice would tie
    // the free list into a loop.
    if (record && record->m_key != ZuPlugHandleDeadKey && record->m_pointer == plug) {
        record->m_key = ZuPlugHandleDeadKey;
        record->m_pointer = m_freeList;
        m_freeList = record;
        plug->m_extras->m_handleRecord = nullptr;
    }
    Leave();
}

int ZuPlugHandleTable::NextSerial()
{
    Enter();
    // INT_MAX, zero and negative values step to 1. Landing on the dead key costs one more step,
    // since a live record with that key would look free.
    do
        m_serial = m_serial <= 0 || m_serial == INT_MAX ? 1 : m_serial + 1;
    while (m_serial == ZuPlugHandleDeadKey);
    int serial = m_serial;
    Leave();
    return serial;
}

ZuPlugHandleTable* GetHandleTable()
{
    static ZuPlugHandleTable* table = new ZuPlugHandleTable;
    return table;
}

void AddRefHandleTable()
{
    ZuPlugHandleTable* table = GetHandleTable();
    // EnableLocking returns early once a lock exists, so a count that falls to 0 and rises again
    // keeps the same lock.
    if (table->m_references++ == 0)
        table->EnableLocking();
}

void ReleaseHandleTable()
{
    ZuPlugHandleTable* table = GetHandleTable();
    if (table->m_references > 0)
        --table->m_references;
}
