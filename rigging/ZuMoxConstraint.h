#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZuStringList.h"
#include "base/ZugeTVector.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <new>
#include <type_traits>

class ZuPropertyObjectList;

namespace moxsdk_2005_08_beta1 {

class ZuMoxConstraint;
class ZuMoxSceneContent;

// The holder base of every constraint kind and of the character: a class
// under which the scene content and the manager's registry tell constraint
// holders apart from the others.
class ZuMoxConstraintProperty : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(ZuMoxConstraintProperty, ZuMoxPropertyHandler)

    // A dynamic property of the named data type, animatable and marked
    // animated; null when the type is unknown or the holder refused it.
    ZuProperty* CreateAnimatedProperty(const char* name, const char* dataTypeName);
    // The same with its value: a "Vector", or a number of the data type.
    void CreateAnimatedVector(const char* name, const ZugeTVector& value);
    void CreateAnimatedNumber(const char* name, const char* dataTypeName, double value);
    // x, y and z of the value, w 1.
    static void WriteVector(ZuProperty* property, const ZugeTVector& value);

protected:
    ~ZuMoxConstraintProperty() override = default;
};

// What the holders of the six kinds share: they belong to their constraint,
// which writes a changed value into the curves of its takes.
class ZuMoxConstraintKindProperties : public ZuMoxConstraintProperty
{
public:
    explicit ZuMoxConstraintKindProperties(ZuMoxConstraint* constraint) : m_constraint(constraint) {}

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;

protected:
    ~ZuMoxConstraintKindProperties() override = default;

private:
    template <class Holder>
    friend class ZuMoxConstraintKindTemplate;

    ZuMoxConstraint* m_constraint;
};

// That one scene object follows weighted sources: the settings, the
// constrained object and the sources are properties of a holder the
// constraint owns, so generic property code stores, reads and animates
// them. A constraint holds data only; it moves nothing.
//
// Object lists hold the holders of the objects; an element that is not a
// property holder (generic connection code may place one) reads as null.
// Per-source properties are named after the source's current name when
// made, and found again by its initial name.
class ZuMoxConstraint : public ZuMoxTakeNodeContainer
{
public:
    ZuMoxConstraint(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraint() override;

    int GetObjectType() const override { return eMoxObjectConstraint; }
    ZuString GetTypeName() const override { return ZuString("Constraint"); }
    // One empty entry.
    ZuStringList GetTypeNames() const override;
    void InitTakeNode(ZuMoxTakeNode*) override {}
    // 1 to 6, the character 7.
    virtual int GetConstraintType() const = 0;
    virtual void SetOffset(ZugeTVector) {}

    // Leaves the current content, then joins the new one; the same content
    // again changes nothing. Always true.
    bool SetSceneContent(ZuMoxSceneContent* content);
    ZuMoxSceneContent* GetSceneContent() const { return m_content; }

    // Written only by the take operations.
    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

    // The constraint a holder belongs to, or null for any other object.
    static ZuMoxConstraint* OwnerOf(ZuObject* holder);

protected:
    // The steps of the kinds' operations.
    ZuProperty* FindHolderProperty(const char* name) const;
    // When a handle wraps the property, its value becomes the default of
    // its curves in the current take.
    void RefreshCurves(ZuProperty* property);
    void SetNumber(const char* name, double value);
    double GetNumber(const char* name, double missing) const;
    // w is always stored as 1.
    void SetVector(const char* name, const ZugeTVector& value, bool refreshCurves);
    ZugeTVector GetVector(const char* name, const ZugeTVector& missing) const;

    // Replaces element 0 by the object's holder; an object without one
    // changes nothing.
    static void SetListObject(ZuPropertyObjectList* list, ZuMoxTakeNodeContainer* object);
    // The object of a holder element; null outside the list.
    static ZuMoxTakeNodeContainer* GetListObject(ZuPropertyObjectList* list, int index);
    static int GetListCount(ZuPropertyObjectList* list);

    // Adds the source's holder to the list and its weight property, with
    // its curves in the current take and its handle; the parent also gets
    // two offsets. The values go into the properties just made, whatever
    // names they had to take. False for a source without a holder.
    bool AddWeightedSource(ZuPropertyObjectList* list, ZuMoxTakeNodeContainer* source, double weight,
                           bool offsets);
    // The per-source property name: the current name without prefix, or
    // the initial name with its first prefix taken out, and the suffix.
    static ZuString SourcePropertyName(ZuMoxTakeNodeContainer* source, const char* suffix, bool initial);
    // 100 for a null source or a missing property.
    double GetSourceWeightOf(ZuMoxTakeNodeContainer* source) const;
    // False when the list removed nothing.
    static bool RemoveListSource(ZuPropertyObjectList* list, ZuMoxTakeNodeContainer* source);
    static bool RemoveListSourceAt(ZuPropertyObjectList* list, int index);

    ZuMoxCustomProperty* CreateManagerCustomProperty(ZuProperty* property);
    // After the holder was made: take "Default", the holder's name, handles.
    void CompleteConstruction();

private:
    ZuMoxSceneContent* m_content;
    ZuError m_error;
};

// The kind side shared by the six kinds: the holder, made first and
// destroyed last, whose properties give the takes their channels. The
// factories hand out no constraint without its holder.
template <class Holder>
class ZuMoxConstraintKindTemplate : public ZuMoxConstraint
{
public:
    // Tears the holder down: its connections and properties go.
    void DisconnectAll() override
    {
        if (m_holder)
            m_holder->PrepareDestroy();
    }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    void InitTakeNode(ZuMoxTakeNode* take) override { CreateHolderCurveNodes(take); }
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override
    {
        return CreateManagerCustomProperty(property);
    }

    // Null only when memory ran out at construction.
    Holder* GetProperties() const { return m_holder; }

protected:
    ZuMoxConstraintKindTemplate(ZuMoxSdkManager* manager, const char* name)
        : ZuMoxConstraint(manager, name), m_holder(new (std::nothrow) Holder(this))
    {
        if (m_holder)
            CompleteConstruction();
    }
    ~ZuMoxConstraintKindTemplate() override
    {
        ReleaseTakeNodes();
        if (Holder* holder = m_holder) {
            // Teardown notifications concern no live constraint.
            m_holder = nullptr;
            holder->m_constraint = nullptr;
            holder->Destroy();
        }
    }

    // Flags and enumerations: stored without notification, read through
    // the property. Members of the holder or of its bases.
    template <class T, class Class>
    void Store(ZuPropertyTemplate<T> Class::*member, std::type_identity_t<T> value)
    {
        if (m_holder)
            (m_holder->*member).SetSilently(value);
    }
    template <class T, class Class>
    T Read(ZuPropertyTemplate<T> Class::*member) const
    {
        return m_holder ? (m_holder->*member).Get() : T();
    }
    template <class List, class Class>
    List* ListOf(List Class::*member) const
    {
        return m_holder ? &(m_holder->*member) : nullptr;
    }

    Holder* m_holder;
};

// The text of an enumeration value; null outside the table.
template <int Count>
const char* ZuConstraintEnumText(const char* const (&texts)[Count], int value)
{
    return value >= 0 && value < Count ? texts[value] : nullptr;
}

// True for kinds 1 to 7.
bool IsValidConstraintType(int kind);
// The class id of the kind's holder class (7 the character's); -1 outside
// 1 to 7.
int GetConstraintClassId(int kind);

} // namespace moxsdk_2005_08_beta1
