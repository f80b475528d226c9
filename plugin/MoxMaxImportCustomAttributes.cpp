// The custom attributes of the node-attribute step and their animation.
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeySync.h"
#include "curves/ZuFCurveNode.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/HostObjects.h"
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxCustomAttributes.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxScriptExecutor.h"
#include "plugin/MoxMaxScriptText.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxTakeNode.h"

#include <climits>
#include <cmath>
#include <memory>

namespace moxsdk_2005_08_beta1 {

namespace {

// The cast is unchecked: the nodes passed here must be MoxMaxNode objects.
HostNode* HostOf(ZuMoxNode* node)
{
    return node ? static_cast<MoxMaxNode*>(node)->GetHostNode() : nullptr;
}

// The definitions of the node matched against what its host node holds;
// false when there is nothing to match.
bool MatchedDefinitions(ZuMoxNode* node, CustAttribDefinitionList& list)
{
    // The list is filled before the host is checked, so it may hold unmatched definitions when the
    // answer is false.
    CollectCustomAttributeDefinitions(list, node);
    CustomAttributeContainer* container = nullptr;
    if (list.empty() || !GetHostCustAttribContainer(HostOf(node), container, false))
        return false;
    MatchDefinitionsToHost(container, list);
    FillUnmatchedAll(list);
    return true;
}

// Truncated toward zero within the int range; NaN gives 0.
int TruncatedValue(double value)
{
    // Tested first because NaN fails both range comparisons below and would reach the cast, which
    // is undefined for it. Otherwise 2.9 gives 2, -2.9 gives -2, and 3e9 is held at INT_MAX.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

}  // namespace

// Compares the node's properties with the attributes its host node already has and runs one script
// for each definition that still needs an attribute. It writes no animation;
// ImportAnimatedCustomAttributes later finds the attributes by matching again.
void MoxMaxImport::CreateCustomAttributes(ZuMoxNode* node)
{
    if (IsHostApplication(1) || !node || !node->GetNodeAttribute())
        return;
    // Splitting comes before the count and the collection, so both work on the properties as the
    // split leaves them.
    SplitVectorCustomProperties(node, &m_manager);
    if (node->GetCustomPropertyCount() == 0)
        return;
    CustAttribDefinitionList list;
    CollectCustomAttributeDefinitions(list, node);
    if (list.empty())
        return;
    CustomAttributeContainer* container = nullptr;
    // A host node without a container is no reason to stop here: nothing is matched, and the
    // definitions go on to the scripts as unmatched.
    if (GetHostCustAttribContainer(HostOf(node), container, false))
        MatchDefinitionsToHost(container, list);
    FillUnmatchedAll(list);
    std::string literal;
    // The scripts name the node through this literal, so without one none is run.
    if (!ScriptNameLiteral(node->GetNameWithoutPrefix(), literal))
        return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CustAttribDefinition& definition = list[i];
        // The missing parameters already have their attribute: another one
        // with the same parameters would only shadow it.
        if (definition.IsFullyMatched() || (definition.matchedAttribute && definition.secondAttribute))
            continue;
        std::string script;
        // A definition whose script cannot be built is passed over, and the ones after it still
        // get theirs.
        if (BuildCustomAttributeScript(definition, int(i), literal, script))
            RunScriptText(script.c_str());
    }
}

// Matches the definitions afresh, then takes each property in two stages: its present value is set
// at time 0, and if the channel has keys they are written to a controller on the same parameter. A
// property that fails a check is skipped alone, so the others still arrive.
void MoxMaxAnimationConverter::ImportAnimatedCustomAttributes(ZuMoxNode* node)
{
    HostNode* host = HostOf(node);
    if (IsHostApplication(1) || !host || !node->GetNodeAttribute() || node->GetCustomPropertyCount() == 0)
        return;
    CustAttribDefinitionList list;
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!take || !MatchedDefinitions(node, list))
        return;
    for (const CustAttribDefinition& definition : list) {
        for (std::size_t j = 0; j < definition.properties.size(); ++j) {
            // A property may have no attribute of its own, or one whose
            // parameter is of another layout (an attribute the host had).
            CustomAttribute* attribute = definition.matched[j] ? definition.matchedAttribute : definition.secondAttribute;
            ParameterBlock* block = attribute ? attribute->GetParamBlock(0) : nullptr;
            int slot = definition.slots[j];
            int type = definition.types[j];
            // The slot's range is tested before its type is asked for, and a parameter of another
            // type is left untouched.
            if (!block || slot < 0 || slot >= block->Count() || block->GetParameterType(slot) != type)
                continue;
            ZuMoxCustomProperty* property = definition.properties[j];
            ZuFCurveNode* channel = take->FindPropertyChannel(property->GetName().Buffer(), false);
            if (!channel)
                continue;
            // Decides only about the keys: a property without them still gets its value below, but
            // no controller.
            bool keyed = channel->KeyGetCount(false) > 0;
            ZuFCurve* curves[3] = {nullptr, nullptr, nullptr};
            if (type == eHostParamColor) {
                if (channel->GetCount() < 3)
                    continue;
                for (int c = 0; c < 3; ++c)
                    curves[c] = channel->Get(c) ? channel->Get(c)->GetFCurve() : nullptr;
                // A colour is written whole or not at all; one missing component curve leaves the
                // parameter as it was.
                if (!curves[0] || !curves[1] || !curves[2])
                    continue;
                block->SetValue(slot, 0, Color(curves[0]->GetValue(), curves[1]->GetValue(), curves[2]->GetValue()));
            } else {
                curves[0] = channel->GetFCurve();
                if (!curves[0])
                    continue;
                double value = curves[0]->GetValue();
                // Any nonzero value is true: 0.25 gives 1 here, where the integer branch would
                // truncate it to 0.
                if (type == eHostParamBoolean)
                    block->SetValue(slot, 0, value != 0 ? 1 : 0);
                else if (type == eHostParamInteger)
                    block->SetValue(slot, 0, TruncatedValue(value));
                else
                    block->SetValue(slot, 0, float(value));
            }
            if (!keyed)
                continue;
            bool colour = type == eHostParamColor;
            // The class must fit the parameter: a colour takes a three-component controller, while
            // boolean, integer and float parameters share the float one. The two functions let the
            // helper assign a controller to this slot and read back what the slot then holds.
            Controller* controller = EnsureController(
                block->GetController(slot), colour ? hostid::Point3Controller : hostid::FloatController,
                colour ? hostid::BezierColor : hostid::BezierFloat,
                [block, slot](Controller* c) { return block->SetController(slot, c); },
                [block, slot]() { return block->GetController(slot); });
            bool lossy = false;
            std::unique_ptr<MoxMaxChannel> keys(controller ? MoxMaxChannelFactory(controller, lossy) : nullptr);
            // Without a controller, or a channel for its kind, the parameter keeps the constant
            // value set above.
            if (!keys)
                continue;
            if (colour) {
                // Keys pair by index: the three channels key at the same times
                // first.
                ZuFCurveFilterKeySync sync;
                // With red keyed at 0 and 20 and green at 0 and 10, pairing by index alone would
                // join red's key at 20 to green's at 10. The curves handed over are the take's
                // own, not copies.
                sync.Apply(curves, 3);
                WriteVectorKeys(curves, keys.get());
            } else {
                // A single curve has nothing to pair with, so it is written with its keys as they
                // are.
                WriteKeys(curves[0], keys.get());
            }
        }
    }
}

}  // namespace moxsdk_2005_08_beta1
