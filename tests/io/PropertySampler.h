/*
 * Provides one object whose properties, flags and values are known beforehand. The constructor
 * declares two member properties and makes the others from the Rows table; Fill then gives them
 * values and has to be called before the object is written. Set handles what can be passed as
 * doubles, while times and strings go through SetValue with a pointer to the typed value.
 */
#pragma once
// An object holding a property of every type code, animatable ones with
// their data types and user ones with limits and enumeration texts, and the
// values the property-block tests write.
#include <cmath>
#include <limits>
#include <vector>

#include "base/ZuStringList.h"
#include "base/ZugeRGBVector.h"
#include "objects/ZuDataType.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "objects/ZuPropertyTemplate.h"

namespace moxtest {

// The properties of every type code an object can carry, the kind that
// cannot be made at run time (float) and a four-component one as members.
class Sampler : public ZuObject
{
public:
    struct Row
    {
        const char* name;
        int code;
        // Null makes the property without a data type, as for Loose or PickLoose.
        const char* dataType;
        bool animatable;
        bool user;
    };
    // The table is built once and shared. Fill looks properties up by these names and uses the
    // result unchecked, so a renamed row needs the same change there.
    static const std::vector<Row>& Rows()
    {
        static const std::vector<Row> rows = {
            {"Count", ZuPropertyInt, nullptr, false, false},
            {"Flag", ZuPropertyBool, nullptr, false, false},
            {"Weight", ZuPropertyDouble, nullptr, false, false},
            {"Mode", ZuPropertyEnum, nullptr, false, false},
            {"When", ZuPropertyTime, nullptr, false, false},
            {"Label", ZuPropertyString, nullptr, false, false},
            {"Target", ZuPropertyObject, nullptr, false, false},
            {"Where", ZuPropertyVector3D, nullptr, false, false},
            {"Tint", ZuPropertyColorRGB, nullptr, false, false},
            {"Glow", ZuPropertyColorRGBA, nullptr, false, false},
            {"Fire", ZuPropertyAction, nullptr, false, false},
            {"Intensity", ZuPropertyDouble, "Number", true, false},
            {"Lcl Translation", ZuPropertyVector3D, "Lcl Translation", true, false},
            {"Visible", ZuPropertyBool, "Bool", true, false},
            {"Steps", ZuPropertyInt, "Integer", true, false},
            {"Choice", ZuPropertyEnum, "Enum", true, false},
            {"Shade", ZuPropertyColorRGB, "Color", true, false},
            {"Span", ZuPropertyTime, "Time", true, false},
            {"Loose", ZuPropertyInt, nullptr, true, false},
            {"Custom", ZuPropertyDouble, nullptr, false, true},
            {"Pick", ZuPropertyEnum, "Enum", false, true},
            {"PickLoose", ZuPropertyEnum, nullptr, false, true},
            {"AnimUser", ZuPropertyDouble, "Number", true, true},
            {"Spin", ZuPropertyVector4D, "Quaternion", true, false},
            {"Lcl Quaternion", ZuPropertyVector4D, "Lcl Quaternion", true, false},
            {"Axis", ZuPropertyVector4D, "Vector4", true, false},
            {"Pose", ZuPropertyVector4D, nullptr, false, true},
            {"Hidden", ZuPropertyInt, nullptr, false, false},
        };
        return rows;
    }

    Sampler()
    {
        m_ratio.Declare("Ratio", this, nullptr, nullptr);
        m_corner.Declare("Corner", this, nullptr, nullptr);
        for (const Row& row : Rows())
            CreateDynamicProperty(row.name, row.code, row.dataType ? FindDataType(row.dataType) : nullptr,
                                  row.animatable, row.user, nullptr, false);
        // Kept out of what is stored. That fits the 28 properties the mutation test expects: 28
        // rows less Hidden, plus Corner, with the float Ratio not made.
        FindProperty("Hidden")->SetStateFlag(ZuProperty::StateNotStored, true);
    }

    // The values written in the round trips.
    void Fill()
    {
        // Target is given no value here, and PickLoose gets its texts only.
        Set("Count", {7});
        Set("Flag", {1});
        Set("Weight", {-2.5});
        Set("Mode", {2});
        ZuTime when;
        when.SetFromSeconds(1.5);
        FindProperty("When")->SetValue(&when);
        // Holds a blank, a comma and the tilde that separates enumeration texts below, so a writer
        // or reader that splits on them damages the label.
        ZuString label("a b~c, d");
        FindProperty("Label")->SetValue(&label);
        Set("Where", {1, -2, 3});
        Set("Tint", {0.25, 0.5, 0.75});
        Set("Glow", {0.125, 0.25, 0.5, 0.75});
        Set("Fire", {1});
        Set("Intensity", {0.75});
        FindProperty("Intensity")->SetStateFlag(ZuProperty::StateAnimated, true);
        Set("Lcl Translation", {10, 20, -30});
        Set("Visible", {1});
        Set("Steps", {-4});
        Set("Choice", {1});
        Set("Shade", {1, 0.5, 0});
        ZuTime span;
        span.SetFromSeconds(-0.25);
        FindProperty("Span")->SetValue(&span);
        Set("Loose", {9});
        Set("Custom", {3.25});
        // Limited on one side only: the upper limit is infinite. AnimUser below has NaN as its
        // lower limit and an ordinary upper one.
        FindProperty("Custom")->SetLimits(-1.5, std::numeric_limits<double>::infinity());
        Set("Pick", {1});
        FindProperty("Pick")->GetEnumList(true)->SetText("Off~On~Blink");
        FindProperty("PickLoose")->GetEnumList(true)->SetText("A~B");
        Set("AnimUser", {5});
        FindProperty("AnimUser")->SetLimits(std::nan(""), 10);
        // A unit quaternion, as 0.36 + 0.64 is 1; the next one is too, with four times 0.25.
        Set("Spin", {0, 0.6, 0, 0.8});
        FindProperty("Spin")->SetStateFlag(ZuProperty::StateAnimated, true);
        Set("Lcl Quaternion", {0.5, -0.5, 0.5, -0.5});
        Set("Axis", {1, 2, 3, 4});
        Set("Pose", {-1, 0.25, 8, 16});
        FindProperty("Pose")->SetLimits(-2, 32);
        Set("Hidden", {11});
        m_ratio.Set(0.5f);
        m_corner.Set(ZugeVector4(1, 2, 3, 4));
    }
    void Set(const char* name, std::vector<double> values)
    {
        // Pads with zeros, so {7} is passed as 7, 0, 0, 0 and a four-component property never
        // reads past the array. Values after the fourth are dropped.
        values.resize(4);
        FindProperty(name)->SetDoubleArray(values.data());
    }

private:
    ZuPropertyTemplate<float> m_ratio;
    ZuPropertyTemplate<ZugeVector4> m_corner;
};

}  // namespace moxtest
