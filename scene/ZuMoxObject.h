#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuObjectName.h"
#include "base/ZuString.h"
#include "base/ZuStringList.h"

class ZuProperty;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxPropertyHandler;
class ZuMoxSdkManager;

// The kinds of scene objects (ZuMoxObject::GetObjectType); each has its
// name prefix (ZuMoxObject::BuildNamePrefix).
enum EMoxObjectType
{
    eMoxObjectNode = 1,
    eMoxObjectTexture = 2,
    eMoxObjectMaterial = 3,
    eMoxObjectVideoKind4 = 4,
    eMoxObjectVideo = 5,
    eMoxObjectConstraintKind6 = 6,
    eMoxObjectMarkerSet = 7,
    eMoxObjectCharacter = 8,
    eMoxObjectCharacterPose = 9,
    // Generic nodes and deformers: no prefix from the kind.
    eMoxObjectGeneric = 10,
    eMoxObjectPose = 11,
    eMoxObjectControlSetPlug = 12,
    eMoxObjectConstraint = 13,
};

// The empty root of the scene classes. Classes that own a property holder
// tear their connections down in DisconnectAll before they are deleted.
class ZuMoxPlug
{
public:
    virtual void PlugHook0() {}
    virtual void DisconnectAll() {}
    virtual ~ZuMoxPlug() = default;
};

// A scene object: its kind, its full name (prefix and plain name), the
// manager that made it and the custom-property handles shown on it.
//
// The handles are not owned. A handle knows the objects that list it, so
// whichever of the two goes first takes itself off the other's records.
class ZuMoxObject : public ZuMoxPlug
{
public:
    // Both names take the text as it is: callers pass the full name.
    ZuMoxObject(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxObject() override;
    ZuMoxObject(const ZuMoxObject&) = delete;
    ZuMoxObject& operator=(const ZuMoxObject&) = delete;

    virtual int GetObjectType() const = 0;
    virtual ZuMoxPropertyHandler* GetPropertyHandler() const { return nullptr; }
    // Appends the object's properties.
    virtual void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list);
    virtual ZuString GetTypeName() const { return ZuString(""); }
    virtual ZuStringList GetTypeNames() const { return ZuStringList(); }
    // After a handle joined, respectively left, the list.
    virtual void PropertyAdded(ZuMoxCustomProperty* handle);
    virtual void PropertyRemoved(ZuMoxCustomProperty* handle);

    // Names. SetName replaces the prefix of the text by the object's own;
    // the initial name stays. SetInitialName sets both names unchanged.
    void SetName(const char* text);
    const char* GetName() const { return m_name.GetCurrentName(); }
    void SetInitialName(const char* text);
    const char* GetInitialName() const { return m_name.GetInitialName(); }
    // Both names of an object of the same kind; nothing otherwise.
    ZuMoxObject* CopyName(const ZuMoxObject* other);
    ZuString GetNamePrefix() const { return BuildNamePrefix(GetObjectType()); }
    static ZuString BuildNamePrefix(int objectType);
    // After the own prefix, else after the first "::", else the whole name.
    ZuString GetNameWithoutPrefix() const;
    // The initial name with the first occurrence of the own prefix taken out.
    ZuString GetInitialNameWithoutPrefix() const;
    // After the last ':'.
    static ZuString GetNameWithoutAnyPrefix(const char* text);

    // Custom-property handles. Handles an object defers are made by the
    // first of these that needs them.
    int GetCustomPropertyCount() const
    {
        MakeDeferred();
        return m_customProperties.GetCount();
    }
    ZuMoxCustomProperty* GetCustomProperty(int index) const;
    ZuMoxCustomProperty* FindCustomPropertyByProperty(const ZuProperty* property) const;
    // By exact name.
    ZuMoxCustomProperty* FindCustomProperty(const char* name) const;
    int GetCustomPropertyCountWithFlag(int flag) const;
    // A null handle, or one listed already, is ignored.
    void AddCustomProperty(ZuMoxCustomProperty* handle);
    // A null handle, or one not listed, is ignored.
    void RemoveCustomProperty(ZuMoxCustomProperty* handle);

    // The handles the object has not made yet are made now; what they
    // stood for in the manager's list is gone without them. Nothing for an
    // object that defers none.
    virtual void MakeDeferredCustomProperties() {}
    virtual void ForgetDeferredCustomProperties() {}
    bool AreCustomPropertiesDeferred() const { return m_customPropertiesDeferred; }

    void SetTag(int tag) { m_tag = tag; }
    int GetTag() const { return m_tag; }
    ZuMoxSdkManager* GetManager() const { return m_manager; }

protected:
    void SetCustomPropertiesDeferred(bool on) { m_customPropertiesDeferred = on; }
    // Lists a handle made for one of the object's own properties, without
    // PropertyAdded: what that does was done when the handle was deferred.
    bool ListDeferredCustomProperty(ZuMoxCustomProperty* handle);

private:
    friend class ZuMoxCustomProperty;

    void MakeDeferred() const
    {
        if (m_customPropertiesDeferred)
            const_cast<ZuMoxObject*>(this)->MakeDeferredCustomProperties();
    }
    // The manager's renaming strategies work on the record itself.
    friend class ZuMoxSdkManager;

    ZuObjectName& NameRecord() { return m_name; }

    // A handle going away leaves the list without PropertyRemoved.
    void ForgetCustomProperty(ZuMoxCustomProperty* handle);

    ZuObjectName m_name;
    ZuArrayTemplate<ZuMoxCustomProperty*> m_customProperties;
    int m_tag;
    bool m_customPropertiesDeferred;
    ZuMoxSdkManager* m_manager;
};

// The name after the first "::" ("Name" when that is empty), behind the
// prefix when it is not empty. A null name counts as empty.
ZuString MakeObjectName(const char* prefix, const char* name);
// "SubDeformer::" for the kind "Cluster" in any case, else "Deformer::".
const char* GetDeformerNamePrefix(const char* kind);
// The text after the first "::", or the whole name when it holds none; a
// null name gives an empty text.
ZuString StripObjectNamePrefix(const char* name);

} // namespace moxsdk_2005_08_beta1
