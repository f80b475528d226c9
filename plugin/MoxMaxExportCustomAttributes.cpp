// The export direction of custom attributes: the controllers of a host
// node's attribute parameters as curves of its animatable properties.
#include "plugin/MoxMaxAnimationConverter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "plugin/MoxMaxCustomAttributes.h"
#include "plugin/MoxMaxNode.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxTakeNode.h"

#include <vector>

namespace moxsdk_2005_08_beta1 {

// Fills curves only in property channels that already turn up under a property's name; a missing
// host node, node attribute or attribute container ends it with nothing written. The node is cast
// without a check, so it has to be a MoxMaxNode.
void MoxMaxAnimationConverter::ExportCustomAttributeCurves(ZuMoxNode* node)
{
    HostNode* host = node ? static_cast<MoxMaxNode*>(node)->GetHostNode() : nullptr;
    CustomAttributeContainer* container = nullptr;
    if (!host || !node->GetNodeAttribute() || !GetHostCustAttribContainer(host, container, false) || !container)
        return;
    // These pointers stay with the node; the vector only fixes the order in which parameters use
    // them up.
    std::vector<ZuMoxCustomProperty*> properties;
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i)
        if (IsAnimatableUserProperty(node->GetCustomProperty(i)))
            properties.push_back(node->GetCustomProperty(i));
    // Parameters of the attribute types take the properties in order; the
    // walk ends with the list.
    std::size_t next = 0;
    for (int a = 0; a < container->GetNumCustAttribs(); ++a) {
        CustomAttribute* attribute = container->GetCustAttrib(a);
        ParameterBlock* block = attribute ? attribute->GetParamBlock(0) : nullptr;
        for (int p = 0; block && p < block->Count(); ++p) {
            int type = block->GetParameterType(p);
            if (type != eHostParamFloat && type != eHostParamInteger && type != eHostParamColor &&
                type != eHostParamBoolean)
                continue;
            if (next >= properties.size())
                return;
            // The property is used up before the controller is looked at, so a parameter without
            // animation still takes its place. With properties A, B and parameters float without
            // controller, unsupported type, colour with controller, the colour gets B.
            ZuMoxCustomProperty* property = properties[next++];
            Controller* controller = block->GetController(p);
            if (!controller)
                continue;
            // Reached only for a parameter with a controller, so a node without one gets no take.
            // Curves stay out of the default take: "Take 001" is made and selected instead, and if
            // selecting it fails the parameter is skipped.
            ZuMoxTakeNode* take = node->GetCurrentTakeNode();
            if (!take || node->IsDefaultTake(take)) {
                node->CreateTakeNode("Take 001");
                take = node->SetCurrentTakeNode("Take 001") ? node->GetCurrentTakeNode() : nullptr;
            }
            ZuFCurveNode* channel = take ? take->FindPropertyChannel(property->GetName(), false) : nullptr;
            if (!channel)
                continue;
            int kind = property->GetType();
            // Colours and vectors need one curve per component, all read from the one controller.
            // The count is checked first, so no curves are created for a channel that cannot hold
            // three.
            if (kind == eCustomColor || kind == eCustomVector) {
                if (channel->GetCount() < 3)
                    continue;
                ZuFCurve* curves[3];
                for (int k = 0; k < 3; ++k) {
                    curves[k] = ZuFCurve::Create();
                    channel->Get(k)->SetFCurve(curves[k], true);
                }
                if (curves[0] && curves[1] && curves[2])
                    ExportControllerCurves(controller, curves, false, false);
            } else if (ZuFCurve* curve = ZuFCurve::Create()) {
                channel->SetFCurve(curve, true);
                ExportControllerCurve(controller, curve, false);
            }
        }
    }
}

}  // namespace moxsdk_2005_08_beta1
