#pragma once
// The base of every host object: class identity, interfaces, custom
// attributes, the animatable flag word, and deletion. A deleted object stays
// in memory as a tombstone until the host scene is reset, so a later call
// through it is reported as a fault and never touches freed memory.
#include "platform/hostsdk/HostTypes.h"

#include <memory>
#include <string>

class CustomAttributeContainer;

// The base of interfaces that objects answer by number or by id.
class HostInterface
{
public:
    virtual ~HostInterface() = default;
};

class Animatable
{
public:
    Animatable(SuperClassId superClass, const ClassId& classId, const char* kind);
    virtual ~Animatable();
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;

    SuperClassId GetSuperClassId() const { return mSuperClass; }
    ClassId GetClassId() const { return mClassId; }
    // What the object is, for the dump and the fault texts ("dummy", ...).
    const char* Kind() const { return mKind; }
    // Creation order number, the object's name in the dump.
    int Serial() const { return mSerial; }

    // Null when the object offers no such interface.
    virtual HostInterface* GetInterface(unsigned long number);
    virtual HostInterface* GetInterface(const InterfaceId& id);

    CustomAttributeContainer* GetCustAttribContainer();
    void AllocCustAttribContainer();

    unsigned long GetAnimatableFlags() const { return mFlags; }
    void SetAnimatableFlags(unsigned long bits);
    void ClearAnimatableFlags(unsigned long bits);

    // Makes the object a tombstone.
    void DeleteThis();
    bool IsDeleted() const { return mDeleted; }

protected:
    // True, and a fault recorded, when the object was deleted.
    bool Dead(const char* operation) const { return mDeleted && DeadCall(operation); }
    // Records that the object does not model the operation.
    void NotModelled(const char* operation) const;
    // What follows "deleted " in a fault text: kind and serial, or a name.
    virtual std::string Describe() const;
    // Lets a subclass drop its links when it becomes a tombstone.
    virtual void OnDelete() {}

private:
    bool DeadCall(const char* operation) const;

    SuperClassId mSuperClass;
    ClassId mClassId;
    const char* mKind;
    int mSerial;
    unsigned long mFlags = 0;
    bool mDeleted = false;
    std::unique_ptr<CustomAttributeContainer> mAttributes;

    friend class HostCore;
};

// Shorthand for asking an object for an interface by number or id.
template <class T>
T* GetInterfaceAs(Animatable* object, unsigned long number)
{
    return object ? dynamic_cast<T*>(object->GetInterface(number)) : nullptr;
}

template <class T>
T* GetInterfaceAs(Animatable* object, const InterfaceId& id)
{
    return object ? dynamic_cast<T*>(object->GetInterface(id)) : nullptr;
}
