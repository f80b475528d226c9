#pragma once
// The custom properties of a scene node as scripted custom attributes of
// its host node: groups of properties become attribute definitions, which
// are matched against the attributes the host node already has.
#include "base/ZuString.h"

#include <string>
#include <vector>

class CustomAttribute;
class CustomAttributeContainer;
class HostNode;
class ParameterBlock;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxNode;
class ZuMoxSdkManager;

// The host's parameter types of custom attributes.
enum EHostParameterType : int
{
    eHostParamFloat = 0,
    eHostParamInteger = 1,
    eHostParamColor = 2,
    eHostParamBoolean = 4,
};

// The host parameter type of a custom property type; -1 for types the
// attributes cannot hold (vectors, enums).
int HostParameterTypeOf(int propertyType);
// What the user made and what may be animated: the properties of the
// object's own holder are listed as well, and stay out.
bool IsAnimatableUserProperty(const ZuMoxCustomProperty* p);

// One group of properties, which becomes one attribute.
struct CustAttribDefinition
{
    CustAttribDefinition(const ZuString& name, int index, const std::vector<ZuMoxCustomProperty*>& properties);

    // The attribute is the one of this name: its first parameter block's
    // parameters match properties of their type and label (or name), which
    // take the parameter's slot and name; the unmatched properties then
    // take the slots 0, 1, 2 ... in their order.
    void MatchHostAttribute(CustomAttribute* attribute);
    // Each unmatched property's parameter type from its property type, and
    // its label (or name) as parameter name.
    void FillUnmatched();
    // A definition without properties counts as matched.
    bool IsFullyMatched() const;
    int GetCount() const { return int(properties.size()); }

    ZuString name;
    int index;
    std::vector<unsigned char> matched;
    std::vector<int> types;
    std::vector<int> slots;
    std::vector<ZuString> parameterNames;
    std::vector<ZuMoxCustomProperty*> properties;  // not owned
    ParameterBlock* matchedBlock = nullptr;
    CustomAttribute* matchedAttribute = nullptr;
    // The attribute named name + "_1", which holds what the matched one
    // lacks.
    CustomAttribute* secondAttribute = nullptr;
};

using CustAttribDefinitionList = std::vector<CustAttribDefinition>;

// Each animatable vector property of the node becomes three real ones,
// name + "X", "Y", "Z", with copies of its component curves; the vector
// property is removed and destroyed.
void SplitVectorCustomProperties(ZuMoxNode* node, ZuMoxSdkManager* manager);
// The node's animatable user properties by group: the default group
// "Custom_Attributes" first, then the groups their names give, in the order
// met. Properties whose name holds a "." are labelled with its last part.
void CollectCustomAttributeDefinitions(CustAttribDefinitionList& list, ZuMoxNode* node);
// The container of the host node's object, or of the object below the
// modifiers of a derived object; with allocate, one is made when there is
// none. False without one.
bool GetHostCustAttribContainer(HostNode* hostNode, CustomAttributeContainer*& container, bool allocate);
void MatchDefinitionsToHost(CustomAttributeContainer* container, CustAttribDefinitionList& list);
void FillUnmatchedAll(CustAttribDefinitionList& list);
// The script that defines the definition's missing parameters as an
// attribute and adds it to the node whose name literal is given, as the
// definition's i-th; false when a name of it cannot stand in script text.
bool BuildCustomAttributeScript(const CustAttribDefinition& definition, int i, const std::string& node,
                                std::string& script);

}  // namespace moxsdk_2005_08_beta1
