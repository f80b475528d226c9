#pragma once

#include "base/ZuArrayTemplate.h"

namespace sbos {
class CriticalSection;
}

class ZuPlug;

// Key of a free record. No serial ever takes this value.
inline constexpr int ZuPlugHandleDeadKey = 0x5a5a5a5a;

// A live record holds its plug's serial and the plug; a free record holds
// the dead key and the next free record.
struct ZuPlugHandleRecord
{
    int m_key;
    void* m_pointer;
};

// Hands out the records behind weak handles, from blocks of BlockRecords so
// that a handle costs no allocation of its own. Records outlive their plugs:
// a dead plug's record is stamped with the dead key and reused later under a
// new serial, so an old handle stays invalid.
class ZuPlugHandleTable
{
public:
    static constexpr int BlockRecords = 10240;

    ZuPlugHandleTable() = default;
    ~ZuPlugHandleTable();
    ZuPlugHandleTable(const ZuPlugHandleTable&) = delete;
    ZuPlugHandleTable& operator=(const ZuPlugHandleTable&) = delete;

    void EnableLocking();
    // Null when a needed block cannot be allocated.
    ZuPlugHandleRecord* Allocate(ZuPlug* plug, int serial);
    // Stamps plug's record dead and forgets it in the plug.
    void Release(ZuPlug* plug);
    // 1, 2, ... up to INT_MAX, then 1 again; never 0, negative or the dead key.
    int NextSerial();
    // The next serial follows this one (used to resume a sequence).
    void SetLastSerial(int serial) { m_serial = serial; }

    int GetBlockCount() const { return m_blocks.GetCount(); }
    int GetReferenceCount() const { return m_references; }

private:
    friend void AddRefHandleTable();
    friend void ReleaseHandleTable();

    bool Grow();
    void Enter();
    void Leave();

    ZuArrayTemplate<ZuPlugHandleRecord*> m_blocks{16};
    ZuPlugHandleRecord* m_freeList = nullptr;
    sbos::CriticalSection* m_lock = nullptr;
    bool m_lockingEnabled = false;
    int m_references = 0;
    int m_serial = 0;
};

// The process table, made empty on first use. It keeps its blocks for the
// life of the process: handles may be kept past the last plug, and testing
// them must read a dead record, never freed memory.
ZuPlugHandleTable* GetHandleTable();
// The first reference turns locking on.
void AddRefHandleTable();
void ReleaseHandleTable();
