#pragma once
// What scripts reach of the host: points, matrices, custom attribute
// definitions, the properties and methods of solver character nodes, the
// character solver's script functions, and the registered superclasses.
#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/script/Script.h"

#include <string>
#include <utility>
#include <vector>

class PointValue : public Value
{
public:
    explicit PointValue(const Point3& p) : Value(ValueKind::Point), point(p) {}
    std::string Print() const override;
    Point3 point;
};

class MatrixValue : public Value
{
public:
    explicit MatrixValue(const Matrix3& m) : Value(ValueKind::Matrix), matrix(m) {}
    std::string Print() const override;
    Matrix3 matrix;
};

struct AttributeDefinition
{
    struct Parameter
    {
        std::string name;
        ParameterType type = kParamFloat;
        std::string ui;
        double initial[3] = {};
    };
    struct Control
    {
        std::string kind, name, label;
        bool range = false;
        double limits[3] = {};
    };
    std::string name, title;
    std::vector<Parameter> parameters;
    std::vector<Control> controls;
};

class AttributeDefinitionValue : public Value
{
public:
    explicit AttributeDefinitionValue(const AttributeDefinition& d)
        : Value(ValueKind::AttributeDefinition), definition(d)
    {
    }
    std::string Print() const override { return "<attributes " + definition.name + ">"; }
    AttributeDefinition definition;
};

namespace sbscript {

using Keywords = std::vector<std::pair<std::string, Value*>>;

// Null with the reason when the node has no such property or method.
Value* GetNodeProperty(HostNode* node, const std::string& property, std::string& error);
bool SetNodeProperty(HostNode* node, const std::string& property, Value* value, std::string& error);
Value* CallNodeMethod(HostNode* node, const std::string& method, const std::vector<Value*>& args,
                      const Keywords& keywords, std::string& error);
// custAttributes.add NODE DEFINITION #unique
Value* AddCustomAttribute(const std::vector<Value*>& args, std::string& error);
// The functions the host offers besides primitives (the solver's, with
// --solver); false when there is none of that name.
bool CallHostFunction(const std::string& name, const std::vector<Value*>& args, Value*& out, std::string& error);
// The first registered superclass of that name (case folded), or null.
MAXSuperClass* FindSuperClass(const std::string& name);
// A property of a value other than a node (a superclass's classes); null
// with the reason when it has none of that name.
Value* GetValueProperty(Value* value, const std::string& property, std::string& error);
void ForgetExtensionEvents();

}  // namespace sbscript
