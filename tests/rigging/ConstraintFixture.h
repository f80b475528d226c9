#pragma once

#include "objects/ZuObjectList.h"
#include "objects/ZuPropertyObjectList.h"
#include "rigging/ZuMoxConstraintAim.h"
#include "rigging/ZuMoxConstraintChannel.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "rigging/ZuMoxConstraintSingleChainIK.h"
#include "scene/NodeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A manager with nodes to constrain, for the tests of the constraints.
namespace riggingtest {

using namespace scenetest;

// The holder classes register, and make their filters, before the live
// plugs are counted.
struct ConstraintClasses
{
    ConstraintClasses()
    {
        for (int kind = 1; kind <= 6; ++kind)
            GetConstraintClassId(kind);
        ZuMoxConstraintProperty::ClassId();
        ZuGenericObjectList::ClassId();
        GetClassIdFilter(-1);
    }
};

class ConstraintTest : public ConstraintClasses, public NodeTest
{
protected:
    template <class T = ZuMoxConstraint>
    T* Make(int kind, const char* name = "C")
    {
        auto* constraint = m_manager->CreateConstraint(name, kind);
        EXPECT_NE(constraint, nullptr);
        return static_cast<T*>(constraint);
    }
};

// A scene object without a holder.
class Holderless : public ZuMoxTakeNodeContainer
{
public:
    Holderless() : ZuMoxTakeNodeContainer(nullptr, "Model::Bare", &m_error) {}
    int GetObjectType() const override { return eMoxObjectNode; }
    void InitTakeNode(ZuMoxTakeNode*) override {}
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty*) override { return nullptr; }

    ZuError m_error;
};

// A value as text: numbers with %g, vectors as four numbers, enum values
// with their text, lists by their count.
inline std::string ValueText(ZuProperty* property)
{
    char text[160];
    double values[4] = {0.0, 0.0, 0.0, -7.0};
    switch (property->GetType()) {
    case ZuPropertyBool:
        return property->GetInt() ? "true" : "false";
    case ZuPropertyEnum: {
        const char* name = property->GetEnumText(property->GetInt());
        std::snprintf(text, sizeof text, "%d %s", property->GetInt(), name ? name : "-");
        return text;
    }
    case ZuPropertyVector3D: {
        ZuPropertyTemplate<ZugeTVector>* vector = static_cast<ZuPropertyTemplate<ZugeTVector>*>(property);
        ZugeTVector value = vector->Get();
        std::snprintf(text, sizeof text, "%g %g %g %g", value[0], value[1], value[2], value[3]);
        return text;
    }
    case ZuPropertyObject: {
        auto* list = static_cast<ZuPropertyObjectList*>(property);
        int maximum = 0;
        int classId = 0;
        list->GetClassFilter(maximum, classId);
        std::snprintf(text, sizeof text, "%d of %d, class %d, mode %u", list->GetCount(), maximum, classId,
                      list->GetPlugFlags() & 0x7u);
        return text;
    }
    default:
        property->GetDoubleArray(values);
        std::snprintf(text, sizeof text, "%g", values[0]);
        return text;
    }
}

// "name type flags value": flags "A" when animatable, "M" when animated.
inline std::vector<std::string> PropertyRows(ZuObject* holder)
{
    std::vector<std::string> rows;
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        std::string flags = std::string(property->IsAnimatable() ? "A" : "") + (property->IsAnimated() ? "M" : "");
        rows.push_back(std::string(property->GetName()) + " " + std::to_string(property->GetType()) + " " +
                       (flags.empty() ? "-" : flags) + " " + ValueText(property));
    }
    return rows;
}

inline std::string VectorText(const ZugeTVector& v)
{
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g", v[0], v[1], v[2], v[3]);
    return text;
}

// The names of the channels below a take's root.
inline std::vector<std::string> ChannelNames(ZuMoxTakeNode* take)
{
    std::vector<std::string> names;
    ZuFCurveNode* root = take->GetRootCurveNode();
    for (int i = 0; i < root->GetCount(); ++i)
        names.push_back(root->Get(i)->GetName());
    return names;
}

// The defaults of a property's curves in a take: one, or x, y and z;
// empty when the take has no such channel.
inline std::vector<double> CurveDefaults(ZuMoxTakeNode* take, const char* name)
{
    std::vector<double> values;
    if (ZuFCurve* curve = CurveAt(take, name)) {
        values.push_back(curve->GetValue());
        return values;
    }
    for (const char* component : {"X", "Y", "Z"})
        if (ZuFCurve* curve = CurveAt(take, name, component))
            values.push_back(curve->GetValue());
    return values;
}

} // namespace riggingtest
