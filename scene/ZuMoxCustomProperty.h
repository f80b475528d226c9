#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "objects/HdlZuObject.h"

#include <cmath>

class ZuProperty;
class ZugeRGBVector;

namespace moxsdk_2005_08_beta1 {

class ZuMoxObject;
class ZuMoxPropertyHandler;
class ZuMoxSdkManager;

// The types of user properties, with their texts (GetTypeName).
enum ZuMoxCustomPropertyType
{
    eCustomUnidentified = 0,
    eCustomBool = 1,
    eCustomReal = 2,
    eCustomColor = 3,
    eCustomInteger = 4,
    eCustomVector = 5,
    eCustomEnum = 6,
};

// What a free-standing handle says of the property it stands for.
struct ZuMoxCustomPropertyRecord
{
    ZuString mName;
    int mType = eCustomUnidentified;
    ZuString mLabel;
    double mMinimum = -HUGE_VAL;
    double mMaximum = HUGE_VAL;
    int mFlags = 0;
};

// The handle through which a user property of a scene object is seen. It
// wraps a property of the object's holder, or stands free with a record of
// its own until a holder makes the property from it.
//
// The wrapped property is held weakly: once it is gone the handle answers
// as one with neither property nor record (empty name and label, type 0,
// unbounded limits, flags false) and its setters do nothing. The handle
// knows the objects that list it and takes itself off their lists when it
// is destroyed.
class ZuMoxCustomProperty
{
public:
    // Flags, combinable; each stands for a bit of the property's flag word.
    static constexpr int eFlagAnimatable = 1;
    static constexpr int eFlagUser = 2;
    static constexpr int eFlagThird = 4;

    ZuMoxCustomProperty(ZuMoxSdkManager* manager, ZuProperty* property);
    ZuMoxCustomProperty(ZuMoxSdkManager* manager, const char* name, const char* typeName, const char* label);
    ZuMoxCustomProperty(ZuMoxSdkManager* manager, const char* name, int type, const char* label, int flags);
    ZuMoxCustomProperty(const ZuMoxCustomProperty&) = delete;
    ZuMoxCustomProperty& operator=(const ZuMoxCustomProperty&) = delete;
    ~ZuMoxCustomProperty();

    // The holder told after each value written; held weakly.
    void SetPropertyHandler(ZuMoxPropertyHandler* holder);
    ZuMoxPropertyHandler* GetPropertyHandler() const;
    ZuMoxSdkManager* GetManager() const { return m_manager; }

    // Null for a free-standing handle and once the property is gone.
    ZuProperty* GetProperty() const;
    // Wraps the property from now on; null makes the handle free-standing
    // again (with its record, when it has one).
    void SetProperty(ZuProperty* property);
    bool WrapsProperty(const ZuProperty* property) const;
    // Whether the wrapped property was made from this handle by a holder.
    bool IsMadeFromHandle() const { return m_madeFromHandle && GetProperty(); }
    void SetMadeFromHandle(bool made) { m_madeFromHandle = made; }

    ZuString GetName() const;
    // GetName compared with the text in place, byte for byte.
    bool HasName(const char* name) const;
    ZuString GetLabel(bool orName) const;
    void SetLabel(const char* text);
    int GetType() const;
    // Null for codes outside the table.
    static const char* GetTypeName(int type);
    // Exact texts; 0 for a null text and any other text.
    static int GetTypeFromName(const char* name);
    // The definition flags of a property that the handle flags stand for:
    // 1 animatable 0x2, 2 user 0x40, 4 0x80.
    static unsigned GetPropertyFlagBits(int flags);
    void SetFlag(int flag, bool on);
    bool GetFlag(int flag) const;
    void SetMinLimit(double minimum);
    void SetMaxLimit(double maximum);
    void SetLimits(double minimum, double maximum);
    double GetMinLimit() const;
    double GetMaxLimit() const;

    // Values, of wrapping handles only: setters of a free-standing handle do
    // nothing and getters leave their output as it is.
    void SetBoolValue(bool value);
    void SetIntValue(int value);
    void SetDoubleValue(double value);
    void GetBoolValue(bool& value) const;
    void GetIntValue(int& value) const;
    void GetDoubleValue(double& value) const;
    // Colour properties only: red, green and blue; an RGBA property gets
    // alpha 1. The output's alpha stays as it was.
    void SetColorValue(const ZugeRGBVector& color);
    void GetColorValue(ZugeRGBVector& color) const;
    // A colour (clamped) or a 3-vector.
    void SetVectorValue(double x, double y, double z);
    void GetVectorValue(double& x, double& y, double& z) const;

    // What a handle wrapping the property answers and does, without the
    // handle: the writes say whether the value was written (a handle then
    // tells its holder).
    static int GetTypeOf(const ZuProperty* property);
    static bool GetFlagOf(const ZuProperty* property, int flag);
    static bool WriteDouble(ZuProperty* property, double value);
    static bool WriteColor(ZuProperty* property, const ZugeRGBVector& color);
    static bool WriteVector(ZuProperty* property, double x, double y, double z);
    static void ReadDouble(ZuProperty* property, double& value);
    static void ReadVector(ZuProperty* property, double& x, double& y, double& z);

    // Texts of a wrapped enum property, kept in its own list.
    int AddEnumValue(const char* text);
    void InsertEnumValue(int index, const char* text);
    int GetEnumCount() const;
    void SetEnumValue(int index, const char* text);
    void RemoveEnumValue(int index);
    ZuString GetEnumValue(int index) const;

private:
    friend class ZuMoxObject;

    // The record when the handle stands free; null otherwise.
    ZuMoxCustomPropertyRecord* FreeRecord();
    const ZuMoxCustomPropertyRecord* FreeRecord() const;
    // The wrapped property when it is an enum property.
    ZuProperty* EnumProperty() const;
    static bool IsColorProperty(const ZuProperty* property);
    void Changed();

    void AddListing(ZuMoxObject* object);
    void RemoveListing(ZuMoxObject* object);
    bool IsListedBy(const ZuMoxObject* object) const;

    // What a search by name reads comes first, so that a walk over many
    // handles touches one line of each.
    // Set while the handle stands for a property, also one that is gone.
    bool m_wrapping;
    bool m_madeFromHandle;
    // Only a handle made free-standing has one: most handles wrap a property
    // from the start, one per property of every object of a scene.
    ZuMoxCustomPropertyRecord* m_record;
    HdlZuObject m_property;
    HdlZuObject m_holder;
    ZuMoxSdkManager* m_manager;
    // The objects whose lists hold this handle, in the order they came: the
    // first in place, as nearly every handle has one alone (a scene makes
    // one handle per property of every object), the others after it.
    ZuMoxObject* m_firstLister;
    ZuArrayTemplate<ZuMoxObject*> m_moreListers;
};

} // namespace moxsdk_2005_08_beta1
