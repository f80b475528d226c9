/*
 * Finds, adds, colours and removes the curves under a take's root, and reads or writes their
 * default values. AddAll drives AddBound and SetCurveLook over a table of Spec rows, while the
 * readers go from the attribute's node to its default take and then through an accessor to the
 * curve. A missing node, take or curve ends the walk with null, a fallback value or no effect.
 */
#include "rigging/ZuMoxAttributeChannels.h"

#include "base/ZuString.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

namespace ZuMoxAttributeChannels {

bool IsDefaultTakeName(const ZuMoxTakeNode* take)
{
    return take && ZuStricmp(take->GetName(), "Default") == 0;
}

ZuFCurve* AddBound(const ZuMoxNodeAttribute& attribute, ZuMoxTakeNode* take, const char* channel,
                   const char* component, ZuProperty* property, int index)
{
    ZuFCurveNode* node = take ? take->GetRootCurveNode() : nullptr;
    // A curve is asked for just at the last node of the path: the channel itself without a
    // component, else the component below it.
    if (node)
        node = node->FindOrAddChild(channel, component == nullptr);
    if (node && component)
        node = node->FindOrAddChild(component, true);
    ZuFCurve* curve = node ? node->GetFCurve() : nullptr;
    ZuMoxTakeNodeContainer* owner = attribute.GetNode();
    if (curve && owner && IsDefaultTakeName(take))
        owner->BindPropertyToCurve(property, index, curve);
    return curve;
}

void SetCurveLook(ZuFCurve* curve, float value, float red, float green, float blue)
{
    if (!curve)
        return;
    curve->SetDefaultValue(value);
    const float color[3] = {red, green, blue};
    curve->SetColor(color);
}

void AddAll(const ZuMoxNodeAttribute& attribute, ZuMoxTakeNode* take, const Spec* specs, int count,
            ZuProperty* const* properties, float (*value)(const ZuMoxNodeAttribute& attribute, const Spec& spec))
{
    // Bounds the array below: rows past the sixteenth are neither added nor given a default.
    constexpr int kMost = 16;
    ZuFCurve* curves[kMost] = {};
    for (int i = 0; i < count && i < kMost; ++i)
        curves[i] = AddBound(attribute, take, specs[i].mName, specs[i].mComponent,
                             properties ? properties[specs[i].mProperty] : nullptr, specs[i].mIndex);
    for (int i = 0; i < count && i < kMost; ++i) {
        const Spec& spec = specs[i];
        SetCurveLook(curves[i], value ? value(attribute, spec) : spec.mDefault, spec.mColor[0], spec.mColor[1],
                     spec.mColor[2]);
    }
}

void RemoveNode(ZuMoxTakeNode* take, ZuFCurveNode* child)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    // A node that is not a direct child of this root gives a negative index and is left alone.
    int index = root && child ? root->Find(child) : -1;
    if (index < 0)
        return;
    // Detached before it is destroyed, so that the root keeps no pointer to freed memory.
    root->Remove(index);
    ZuMoxTakeNode::DestroyTree(child);
}

void RemoveNamed(ZuMoxTakeNode* take, const char* channel)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (root)
        RemoveNode(take, root->Get(root->FindName(channel)));
}

ZuMoxTakeNode* DefaultTake(const ZuMoxNodeAttribute& attribute)
{
    ZuMoxTakeNodeContainer* node = attribute.GetNode();
    return node ? node->GetDefaultTakeNode() : nullptr;
}

ZuFCurve* DefaultCurve(const ZuMoxNodeAttribute& attribute, Accessor channel)
{
    ZuMoxTakeNode* take = DefaultTake(attribute);
    return take ? (take->*channel)() : nullptr;
}

double ReadDefault(const ZuMoxNodeAttribute& attribute, Accessor channel, ZuProperty* property)
{
    // The property is read even when the curve exists, as arguments are evaluated before the call;
    // without both the answer is 0.
    return ValueOr(DefaultCurve(attribute, channel), property ? property->GetDouble() : 0.0);
}

double ValueOr(const ZuFCurve* curve, double fallback)
{
    return curve ? curve->GetValue() : fallback;
}

void WriteDefault(ZuFCurve* curve, double value)
{
    // The narrowing to float shows when read back: 0.1 is held as about 0.100000001.
    if (curve)
        curve->SetDefaultValue(float(value));
}

} // namespace ZuMoxAttributeChannels

} // namespace moxsdk_2005_08_beta1
