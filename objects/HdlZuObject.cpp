/*
 * Builds a handle by copying the plug's record and current key; the calls forwarded here fetch the
 * plug through Get, so a stale or empty handle does nothing.
 */
#include "objects/HdlZuObject.h"

#include "objects/ZuPlug.h"

HdlZuObject::HdlZuObject(ZuPlug* object) : m_key(0), m_record(nullptr)
{
    if (!object)
        return;
    if (ZuPlugHandleRecord* record = object->GetHandle()) {
        m_record = record;
        m_key = record->m_key;
    }
}

void HdlZuObject::DestroyObject() const
{
    if (ZuPlug* object = Get())
        object->Destroy();
}

void* HdlZuObject::QueryInterface(int interfaceId, int reserved) const
{
    ZuPlug* object = Get();
    return object ? object->QueryInterface(interfaceId, reserved) : nullptr;
}
