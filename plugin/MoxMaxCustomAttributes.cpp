/*
 * Carries a scene node's animatable user properties over to custom attributes on a host object.
 * Vectors are first split into three reals, then the properties are collected into definitions,
 * each a named group with parallel arrays holding one entry per property. Definitions are matched
 * by name against attributes already on the object, and properties that found no parameter take
 * their type and name from the scene. Script text is then built that declares an attribute for
 * what is still lacking. The steps rely on that order, since each reads the flags, slots and names
 * left by the one before.
 */
#include "plugin/MoxMaxCustomAttributes.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Modifiers.h"
#include "plugin/MoxMaxScriptText.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

namespace {

// The open limits of a range: the largest float.
constexpr double kOpenLimit = 3.4028234663852886e38;

// Holds the properties whose names carry no group, and every property when the load mode is
// eLoadCreate.
const char* const kDefaultGroup = "Custom_Attributes";

std::string Text(const ZuString& s)
{
    return s.IsValid() ? std::string(s.Buffer(), std::size_t(s.GetLen())) : std::string();
}

// The property type a host parameter type holds; -1 for other types.
int PropertyTypeOfHost(int hostType)
{
    switch (hostType) {
    case eHostParamFloat:
        return eCustomReal;
    case eHostParamInteger:
        return eCustomInteger;
    case eHostParamColor:
        return eCustomColor;
    case eHostParamBoolean:
        return eCustomBool;
    default:
        return -1;
    }
}

// A limit beyond every double, or none at all, stands for the open one.
double Limit(double value, double open)
{
    // The comparison is false for NaN as well as for infinity, so both give the open limit.
    return std::fabs(value) <= DBL_MAX ? value : open;
}

// A finite double can still be too large for a float: a maximum of 1e300 turns infinite when
// narrowed, and the open limit is used instead.
float FloatLimit(double value, double open)
{
    float f = float(value);
    return std::isfinite(f) ? f : float(open);
}

// Clamps before the cast, because converting a double outside the int range is undefined. An open
// maximum of about 3.4e38 becomes INT_MAX, and 2.9 is truncated to 2.
int IntegerLimit(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

// Looks in the node's current take only, by property name and not by label; null when the node has
// no current take.
ZuFCurveNode* PropertyChannel(ZuMoxNode* node, const ZuString& name)
{
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    return take ? take->FindPropertyChannel(name.Buffer(), false) : nullptr;
}

}  // namespace

bool IsAnimatableUserProperty(const ZuMoxCustomProperty* p)
{
    return p && p->GetFlag(ZuMoxCustomProperty::eFlagUser) && p->GetFlag(ZuMoxCustomProperty::eFlagAnimatable);
}

// Inverse of PropertyTypeOfHost. Vectors have no host type and give -1, which is why
// SplitVectorCustomProperties has to run before definitions are collected.
int HostParameterTypeOf(int propertyType)
{
    switch (propertyType) {
    case eCustomBool:
        return eHostParamBoolean;
    case eCustomReal:
        return eHostParamFloat;
    case eCustomColor:
        return eHostParamColor;
    case eCustomInteger:
        return eHostParamInteger;
    default:
        return -1;
    }
}

// Starts with nothing matched: each property is an integer in the slot of its own index, under a
// placeholder name such as "Param 0". Matching or FillUnmatched replaces the placeholders, so one
// of them must have covered each property before a script is built. The properties are held as
// plain pointers and must outlive the definition.
CustAttribDefinition::CustAttribDefinition(const ZuString& groupName, int groupIndex,
                                           const std::vector<ZuMoxCustomProperty*>& members)
    : name(groupName), index(groupIndex), properties(members)
{
    std::size_t n = properties.size();
    matched.assign(n, 0);
    types.assign(n, eHostParamInteger);
    slots.resize(n);
    parameterNames.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        slots[i] = int(i);
        parameterNames[i] = ZuString("Param ") + ZuString(int(i));
    }
}

void CustAttribDefinition::MatchHostAttribute(CustomAttribute* attribute)
{
    matchedAttribute = attribute;
    matchedBlock = attribute ? attribute->GetParamBlock(0) : nullptr;
    int count = matchedBlock ? matchedBlock->Count() : 0;
    for (int b = 0; b < count; ++b) {
        int hostType = matchedBlock->GetParameterType(b);
        const char* local = matchedBlock->GetLocalName(b);
        int expected = PropertyTypeOfHost(hostType);
        if (expected < 0 || !local)
            continue;
        // A parameter goes to the first property with the same type and label; a label match with
        // another type does not count.
        for (std::size_t i = 0; i < properties.size(); ++i) {
            if (properties[i]->GetType() != expected || properties[i]->GetLabel(true) != local)
                continue;
            matched[i] = 1;
            types[i] = hostType;
            slots[i] = b;
            parameterNames[i] = local;
            break;
        }
    }
    // Slots of unmatched properties count positions in the second attribute, whose script declares
    // just these properties in this same order. With properties A, B and C and only B found at
    // host parameter 4, B keeps slot 4 while A gets 0 and C gets 1.
    int next = 0;
    for (std::size_t i = 0; i < properties.size(); ++i)
        if (!matched[i])
            slots[i] = next++;
}

// Run after matching: matched entries keep the host's type and name, the others take theirs from
// the property. A type without a host counterpart leaves the earlier type in place.
void CustAttribDefinition::FillUnmatched()
{
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (matched[i])
            continue;
        int hostType = HostParameterTypeOf(properties[i]->GetType());
        if (hostType >= 0)
            types[i] = hostType;
        parameterNames[i] = properties[i]->GetLabel(true);
    }
}

bool CustAttribDefinition::IsFullyMatched() const
{
    for (unsigned char m : matched)
        if (!m)
            return false;
    return true;
}

void SplitVectorCustomProperties(ZuMoxNode* node, ZuMoxSdkManager* manager)
{
    if (!node || !manager)
        return;
    // Vectors are gathered first because the next loop adds properties to the same node, which
    // would disturb a walk by index.
    std::vector<ZuMoxCustomProperty*> vectors;
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i) {
        ZuMoxCustomProperty* p = node->GetCustomProperty(i);
        if (IsAnimatableUserProperty(p) && p->GetType() == eCustomVector)
            vectors.push_back(p);
    }
    static const char* const suffixes[] = {"X", "Y", "Z"};
    for (ZuMoxCustomProperty* vector : vectors) {
        ZuFCurveNode* source = PropertyChannel(node, vector->GetName());
        ZuString label = vector->GetLabel(true);
        if (label.IsEmpty())
            continue;
        for (int i = 0; i < 3; ++i) {
            ZuString name = vector->GetName() + suffixes[i];
            ZuMoxCustomProperty* part =
                manager->CreateNamedCustomProperty(name.Buffer(), "Real", (label + suffixes[i]).Buffer());
            if (!part)
                continue;
            // Both flags are needed for IsAnimatableUserProperty to accept the new part, and so
            // for it to be collected later.
            part->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
            part->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
            node->AddCustomProperty(part);
            ZuFCurveNode* target = PropertyChannel(node, name);
            ZuFCurveNode* component = source ? source->Get(i) : nullptr;
            if (target && target->GetFCurve() && component && component->GetFCurve())
                target->GetFCurve()->CopyFrom(*component->GetFCurve(), true);
        }
    }
    // Removal waits until the component curves have been copied. The vectors are destroyed here,
    // so a definition list collected earlier would be left with dangling pointers.
    for (ZuMoxCustomProperty* vector : vectors) {
        node->RemoveCustomProperty(vector);
        manager->DestroyCustomProperty(vector);
    }
}

void CollectCustomAttributeDefinitions(CustAttribDefinitionList& list, ZuMoxNode* node)
{
    list.clear();
    if (!node)
        return;
    bool grouped = GetUserParams().GetLoadMode() != eLoadCreate;
    struct Group
    {
        ZuString name;
        std::vector<ZuMoxCustomProperty*> members;
    };
    std::vector<Group> groups{{ZuString(kDefaultGroup), {}}};
    std::unordered_map<std::string, std::size_t> byName;
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i) {
        ZuMoxCustomProperty* p = node->GetCustomProperty(i);
        if (!IsAnimatableUserProperty(p) || p->GetLabel(true).IsEmpty())
            continue;
        // The name is cut at its first and last dots. "Node.Extra.Speed" gives group "Extra" and
        // label "Speed"; "Node.Speed" gives label "Speed" in the default group; a name without a
        // dot keeps its label.
        ZuString name = p->GetName();
        int first = name.Find('.');
        ZuString rest = first >= 0 ? name.Mid(first + 1) : name;
        if (first >= 0)
            p->SetLabel(name.Mid(name.ReverseFind('.') + 1).Buffer());
        std::size_t group = 0;
        int last = rest.ReverseFind('.');
        if (grouped && first >= 0 && last >= 0) {
            ZuString groupName = rest.Left(last);
            // The map stores indices, not pointers, since groups may reallocate as it grows.
            // emplace offers the index a new group would get and leaves an existing entry alone.
            auto [it, added] = byName.emplace(Text(groupName), groups.size());
            if (added)
                groups.push_back({groupName, {}});
            group = it->second;
        }
        groups[group].members.push_back(p);
    }
    // Empty groups are dropped but numbering is not closed up: with no property in the default
    // group, the first named group still has index 1.
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].members.empty())
            list.emplace_back(groups[g].name, int(g), groups[g].members);
}

// For a derived object the attributes are looked up on the object it refers to, one level down.
// The container is null whenever the result is false, which can happen even after allocation was
// requested.
bool GetHostCustAttribContainer(HostNode* hostNode, CustomAttributeContainer*& container, bool allocate)
{
    container = nullptr;
    HostObject* object = hostNode ? hostNode->GetObjectRef() : nullptr;
    if (object && object->GetSuperClassId() == hostid::DerivedObject)
        object = static_cast<DerivedObject*>(object)->GetObjectRef();
    if (!object)
        return false;
    container = object->GetCustAttribContainer();
    if (!container && allocate) {
        object->AllocCustAttribContainer();
        container = object->GetCustAttribContainer();
    }
    return container != nullptr;
}

void MatchDefinitionsToHost(CustomAttributeContainer* container, CustAttribDefinitionList& list)
{
    if (!container)
        return;
    for (CustAttribDefinition& definition : list) {
        // The "_1" suffix must agree with the name BuildCustomAttributeScript gives the attribute
        // that holds the leftovers, or a later run would not find it again.
        ZuString second = definition.name + "_1";
        for (int i = 0; i < container->GetNumCustAttribs(); ++i) {
            CustomAttribute* attribute = container->GetCustAttrib(i);
            if (!attribute)
                continue;
            if (definition.name == attribute->GetName())
                definition.MatchHostAttribute(attribute);
            if (!definition.IsFullyMatched() && second == attribute->GetName())
                definition.secondAttribute = attribute;
        }
    }
}

void FillUnmatchedAll(CustAttribDefinitionList& list)
{
    for (CustAttribDefinition& definition : list)
        definition.FillUnmatched();
}

// Properties already held by the matched attribute are skipped, and the rest go into a second one
// named with "_1". Returns false, leaving script untouched, as soon as a name is not a valid
// script identifier. It does not test for a fully matched definition, which would yield an
// attribute without parameters.
bool BuildCustomAttributeScript(const CustAttribDefinition& definition, int i, const std::string& node,
                                std::string& script)
{
    ZuString d = definition.matchedAttribute ? definition.name + "_1" : definition.name;
    if (!IsScriptIdentifier(d))
        return false;
    std::string name = Text(d);
    std::string parameters, controls;
    for (std::size_t j = 0; j < definition.properties.size(); ++j) {
        if (definition.matchedAttribute && definition.matched[j])
            continue;
        if (!IsScriptIdentifier(definition.parameterNames[j]))
            return false;
        std::string n = Text(definition.parameterNames[j]);
        const ZuMoxCustomProperty* p = definition.properties[j];
        double minimum = Limit(p->GetMinLimit(), -kOpenLimit);
        double maximum = Limit(p->GetMaxLimit(), kOpenLimit);
        std::string control = n + " \"" + n + "\" ";
        switch (definition.types[j]) {
        case eHostParamFloat:
            parameters += n + " type:#float ui:" + n + " default:0.0 ";
            controls += "spinner " + control;
            // Equal limits, such as 0 and 0, mean no range is written. Otherwise the triple is
            // minimum, maximum and starting value, with the minimum repeated as the start: limits
            // 0 and 10 give 0, 10, 0.
            if (minimum != maximum) {
                controls += "range:[";
                ScriptNumber(double(FloatLimit(minimum, -kOpenLimit)), controls);
                controls += ",";
                ScriptNumber(double(FloatLimit(maximum, kOpenLimit)), controls);
                controls += ",";
                ScriptNumber(double(FloatLimit(minimum, -kOpenLimit)), controls);
                controls += "] ";
            }
            controls += "type:#float ";
            break;
        case eHostParamInteger:
            parameters += n + " type:#integer ui:" + n + " default:0 ";
            controls += "spinner " + control;
            if (minimum != maximum) {
                controls += "range:[";
                ScriptNumber(IntegerLimit(minimum), controls);
                controls += ",";
                ScriptNumber(IntegerLimit(maximum), controls);
                controls += ",";
                ScriptNumber(IntegerLimit(minimum), controls);
                controls += "] ";
            }
            controls += "type:#integer ";
            break;
        case eHostParamColor:
            parameters += n + " type:#color ui:" + n + " default:[255,255,255] ";
            controls += "colorpicker " + control + "type:#color ";
            break;
        case eHostParamBoolean:
            parameters += n + " type:#boolean ui:" + n + " default:false ";
            controls += "checkbox " + control + "type:#boolean ";
            break;
        default:
            break;
        }
    }
    // The index keeps the script variables of several definitions apart: i = 3 gives "_ca3", which
    // is assigned the definition and then added to the node in the same script.
    std::string ca = "_ca";
    ScriptNumber(i, ca);
    script = ca + "=attributes " + name + " (parameters main rollout:params (" + parameters + ") rollout params \"" +
             name + "\" (" + controls + "));custAttributes.add " + node + " " + ca + " #unique";
    return true;
}

}  // namespace moxsdk_2005_08_beta1
