#pragma once

#include "objects/IZuObject.h"

// One foreign object held by an object holder, owned or not.
class ZuHeldObject
{
public:
    ZuHeldObject() = default;

    // Stores both without releasing what was held before.
    void Set(IZuObject* object, bool owned)
    {
        m_object = object;
        m_owned = owned;
    }
    IZuObject* Get() const { return m_object; }
    bool IsOwned() const { return m_owned; }
    // An owned object is forgotten, then destroyed; one that is not owned
    // stays in the record untouched.
    void Release()
    {
        if (!m_object || !m_owned)
            return;
        IZuObject* object = m_object;
        m_object = nullptr;
        m_owned = false;
        object->Destroy();
    }

private:
    IZuObject* m_object = nullptr;
    bool m_owned = false;
};

// What object holders answer for ZuInterfaceObjectHolder.
class IPTObjectHolder : public IZuObject
{
public:
    virtual ZuHeldObject* GetHeldObjectRecord() = 0;

protected:
    ~IPTObjectHolder() = default;
};
