#pragma once

#include "objects/ZuPlugHandleTable.h"

class ZuPlug;

// A weak reference to a plug: valid while its record still carries the key
// it was taken with, so it stays safe to test after the plug has died.
class HdlZuObject
{
public:
    HdlZuObject() : m_key(0), m_record(nullptr) {}
    // From null: the empty handle. Null too when the handle table cannot grow.
    HdlZuObject(ZuPlug* object);

    bool IsValid() const { return m_record && m_record->m_key == m_key; }
    ZuPlug* Get() const { return IsValid() ? static_cast<ZuPlug*>(m_record->m_pointer) : nullptr; }
    // Destroys the object when the handle is valid.
    void DestroyObject() const;
    // The object's interface when the handle is valid, else null.
    void* QueryInterface(int interfaceId, int reserved = 0) const;

    int GetKey() const { return m_key; }
    const ZuPlugHandleRecord* GetRecord() const { return m_record; }

    bool operator==(const HdlZuObject& other) const { return m_key == other.m_key && m_record == other.m_record; }

private:
    int m_key;
    ZuPlugHandleRecord* m_record;
};
