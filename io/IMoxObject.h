#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuNameMap.h"
#include "base/ZuSortedPairArray.h"
#include "io/IMoxStorable.h"
#include "io/ZuMox.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuHeldObject.h"

class ZuObject;
class ZuProperty;

namespace moxsdk_2005_08_beta1 {

// The scene file as the MOX reader and writers work on it while it is open:
// the field file itself, an object holder, the maps from the names objects
// stand under in the file to the objects made from them, and the property
// blocks of objects ("Properties" in the version 5 layout, "Properties60"
// in the version 6 layout).
//
// Objects are reached through interface ids: ZuInterfaceObject for their
// ZuObject, ZuInterfaceStorable for their IMoxStorable. Names in the maps
// compare exactly. Nothing here reports an error: what is missing gives
// null or false.
class IMoxObject : public ZuMox, public IPTObjectHolder
{
public:
    // Null without memory.
    static IMoxObject* Create();

    // Ids 0 and 1002 give the object, 51 its holder part; the holder part
    // answers the same, so both reach one object. Destroy deletes it.
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    void Destroy(int reserved = 0) override;
    // Released (an owned object destroyed) when this object goes.
    ZuHeldObject* GetHeldObjectRecord() override { return &m_held; }

    // The file is read or written in the version 5 layout.
    bool IsOldLayout() const { return m_oldLayout; }
    void SetOldLayout(bool oldLayout) { m_oldLayout = oldLayout; }
    // Positions 0 to 3; false outside, and the setter ignores them.
    bool GetOptionFlag(int position) const;
    int SetOptionFlag(int position, bool value);
    bool GetAuxiliaryFlag1() const { return m_auxiliaryFlag1; }
    void SetAuxiliaryFlag1(bool value) { m_auxiliaryFlag1 = value; }
    bool GetAuxiliaryFlag2() const { return m_auxiliaryFlag2; }
    void SetAuxiliaryFlag2(bool value) { m_auxiliaryFlag2 = value; }
    // The nested reads running over the object (pose scenes inside pose
    // scenes): raised around each, lowered on every way out.
    int GetNestedReadCount() const { return m_nestedReads; }
    void RaiseNestedReads() { ++m_nestedReads; }
    void LowerNestedReads()
    {
        if (m_nestedReads > 0)
            --m_nestedReads;
    }

    // Names. A name that joins a kind and a name with "::" may end in an
    // instance suffix, '&', three characters and '&': it is registered and
    // looked up without it. Registering such a name also adds the object's
    // own full name when that is shorter and not registered yet. True when
    // the given name itself was added (a suffixed one never is).
    bool RegisterObject(const char* name, IZuObject* object);
    IZuObject* FindObject(const char* name) const;
    // Removes one entry of the name.
    void UnregisterObject(const char* name);
    // Every name entry of the object, and its first place in the retrieved
    // objects. Linear in the names held.
    void ForgetObject(IZuObject* object);
    // ForgetObject for many objects in one pass over the names.
    void ForgetObjects(IZuObject* const* objects, int count);
    // Every name and handle entry of from[i] names to[i] instead, for
    // objects merged into others before they go; one pass over each map.
    void ReplaceObjects(IZuObject* const* from, IZuObject* const* to, int count);
    int GetRegisteredNameCount() const { return m_names->GetCount(); }
    // Puts the map in the place of the names until it is exchanged again, so
    // that a nested read registers and resolves only its own names; returns
    // the map that was in place. The map must compare exactly; a null map is
    // refused (null). The caller owns both maps' lives: the object's own map
    // must be back before the object goes.
    ZuNameMap* ExchangeNameMap(ZuNameMap* map);
    // The handle entry of the name, made when the name has none, or taken
    // over when the object of the one it has is gone: a handle of the
    // object's ZuObject, empty for an object without one. Null only without
    // memory or for a null name.
    HdlZuObject* RegisterHandle(const char* name, IZuObject* object);
    int GetHandleCount() const { return m_handles.GetCount(); }
    // Room for that many more names and handles, for a reader that knows how
    // many objects follow.
    void ReserveNames(int count);
    // The handle entry of the name, or null.
    const HdlZuObject* FindHandle(const char* name) const;
    // Every name and handle entry, for a read that starts afresh: what an
    // earlier read registered may be gone.
    void ClearNames();

    // Reading, in the current block. The object named by the next string
    // value of the current field, with the suffix appended first.
    IZuObject* FindObjectByValue(const char* suffix = nullptr);
    // The object named by the first value of the field, which is ended.
    IZuObject* FindObjectByField(const char* field, const char* suffix = nullptr);
    // A generic object made by the factory registered under
    // "MoxStorable/<field>" for the block's "Type" ("Default" when empty),
    // with the field's value as its name, and retrieved with the mode. A
    // retrieved object is registered, its handle too, and the field's block
    // stays entered for EndObject. Without one the block is left, the field
    // ended and null returned; an object that fails is destroyed. A "Model"
    // field falls back to the "Null" entry, taken without a retrieve.
    // previous, when given, receives the object registered under the name
    // before, which is then forgotten.
    IZuObject* RetrieveObject(const char* field, int mode, IZuObject** previous = nullptr);
    // As RetrieveObject, with the name the field's value without trailing
    // repetitions of the suffix, registered with one suffix. With found
    // given, an object registered under that name already is returned with
    // found set and the block entered. A retrieved object's name goes into
    // name, cut to its length and terminated; nothing goes into a length
    // below 1.
    IZuObject* RetrieveNamedObject(const char* suffix, const char* field, char* name, int nameLength, int mode,
                                   bool* found);
    IZuObject* RetrieveNamedObject(const char* field, char* name, int nameLength, int mode);
    IZuObject* RetrieveNamedObject(const char* suffix, const char* field, int mode, bool* found = nullptr);
    IZuObject* RetrieveNamedObject(const char* field, int mode);
    // Enters the field's block (left open for the caller) and retrieves the
    // object from it, registering its handle under its storable name on
    // success. False without the field or its block; true for an object
    // that is not storable.
    bool RetrieveReference(IZuObject* object, const char* field, int mode);
    // Version 5 layout only: objects whose retrieve finishes at the end.
    void AddRetrievedObject(IZuObject* object);
    int GetRetrievedObjectCount() const { return m_retrieved.GetCount(); }
    // Retrieves each listed object once more, with mode 8.
    void FinishRetrievedObjects();
    // Leaves the current block and ends the current field.
    void EndObject();

    // Writing. The field named by the storable's type name, the object's
    // name as its value (its ZuObject's full name, else the storable name),
    // its block opened with "Type" when there is a sub-type. False for an
    // object that is not storable.
    bool BeginObject(IZuObject* object);
    // BeginObject, the object's store with mode 3, the block closed and the
    // field ended; the store's result.
    bool StoreObject(IZuObject* object);
    // A field holding the object's name.
    void WriteObjectReference(const char* field, IZuObject* object);
    // The object's name as a further value of the current field.
    void WriteObjectName(IZuObject* object);

    // The reference filter: with restriction only the sources of the
    // reference object are accepted.
    void SetReferenceObject(IZuObject* object, bool restrict);
    bool IsObjectAccepted(IZuObject* object) const;
    const HdlZuObject& GetReferenceObject() const { return m_reference; }

    // Property blocks of the layout IsOldLayout names. Properties with
    // state bit 0x10 are never written or read. A value reaches a property
    // only through its own numeric access (or, for a time or a text, its
    // own storage type), so the type a file names never shapes a buffer.
    //
    // One field of the version 5 block; false for animatable properties and
    // for the types it does not store.
    bool FieldWriteProperty(ZuProperty* property);
    bool FieldReadProperty(ZuProperty* property);
    // The block of the list's properties.
    bool FieldWriteProperties(ZuObject* list);
    // The block of the listed properties, in list order (an object's list
    // with its attribute's, say).
    bool FieldWriteProperties(const ZuArrayTemplate<ZuProperty*>& list);
    // The block into the list's properties; those it lacks are made on the
    // creator, when there is one. True.
    bool FieldReadProperties(ZuObject* list, ZuObject* creator);
    // The block into the listed properties, the first of each name taking
    // the entry (an object's list with its attribute's, say).
    bool FieldReadProperties(const ZuArrayTemplate<ZuProperty*>& list, ZuObject* creator);
    // On the object's own property list, the object being the creator.
    bool WriteObjectProperties(IZuObject* object);
    bool ReadObjectProperties(IZuObject* object);

    // Records each extracted file with the temporary-file manager, to be
    // deleted at the end only when this extraction wrote it.
    bool ExtractEmbeddedMedia(ZuString& fileName, ZuString& relativeName, const char* folder,
                              bool* extracted) override;

protected:
    IMoxObject();
    ~IMoxObject() override;

private:
    static constexpr int OptionFlagCount = 4;

    // The factory's object of the field's group and the type, or null.
    static IZuObject* MakeObject(const char* field, const char* type, const char* name);
    // The made object retrieved; one that fails is destroyed.
    bool RetrieveMade(IZuObject* object, int mode);
    // True when the map took the entry.
    bool AddName(const char* name, IZuObject* object);
    void ForgetRetrieved(IZuObject* object);
    // The map's entries without those whose value is in the set.
    void RemoveNamesOf(const ZuSortedPairArray& objects);
    // The properties a block is read into: an object's, or a list.
    struct PropertyList;
    bool ReadPropertyBlock(const PropertyList& list, ZuObject* creator);
    bool WritePropertyBlock(const PropertyList& list);
    bool ReadPropertyEntry(const char* name, const PropertyList& list, ZuObject* creator);

    ZuHeldObject m_held;
    bool m_optionFlags[OptionFlagCount];
    ZuNameMap m_ownNames;
    ZuNameMap* m_names;
    // Values: owned HdlZuObject records.
    ZuNameMap m_handles;
    HdlZuObject m_reference;
    ZuSortedPairArray m_referenceSet;
    bool m_restrictToReferences;
    ZuArrayTemplate<IZuObject*> m_retrieved;
    bool m_oldLayout;
    bool m_auxiliaryFlag1;
    bool m_auxiliaryFlag2;
    int m_nestedReads = 0;
};

// The name an object is written under: its ZuObject's full name, else its
// storable name, else empty.
ZuString GetMoxObjectName(IZuObject* object);

}  // namespace moxsdk_2005_08_beta1
