/*
 * Builds the curve channels that materials, textures and clips keep in their takes, and reads and
 * writes their values through the curves of take 0. The two Add functions finish a channel's tree
 * before attaching it to root, so a failure on the way leaves root untouched. Reads and writes
 * look for the take-0 curve first and turn to the property only when there is none. Component -1
 * stands for the channel's own curve, or for the property's single number.
 */
#include "geometry/ZuMoxAppearanceKit.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveMath.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kComponentNames[] = {"X", "Y", "Z"};
const float kComponentColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
const float kNumberColor[3] = {0.75f, 0.0f, 0.0f};

// A node with a curve whose default is the value, written silently.
ZuFCurveNode* CurveNode(const char* name, ZuDataType* dataType, int layerType, double value, const float* color)
{
    ZuFCurveNode* node = ZuFCurveNode::Create(name, dataType, layerType, 0);
    if (!node)
        return nullptr;
    // The curve is read back from the node rather than kept from Create, so the one test below
    // covers both a curve that could not be made and one the node does not hold.
    node->SetFCurve(ZuFCurve::Create(), true);
    ZuFCurve* curve = node->GetFCurve();
    if (!curve) {
        ZuMoxTakeNode::DestroyTree(node);
        return nullptr;
    }
    curve->SetDefaultValueSilently(ZuFCurveToFloat(value));
    curve->SetColor(color);
    return node;
}

} // namespace

ZuFCurveNode* AddVectorChannel(ZuMoxTakeNodeContainer* container, ZuFCurveNode* root, const char* name,
                               const char* dataType, int layerType, const double values[3], ZuProperty* property)
{
    ZuFCurveNode* channel = root ? ZuFCurveNode::Create(name, FindDataType(dataType), layerType, 0) : nullptr;
    if (!channel)
        return nullptr;
    for (int i = 0; i < 3; ++i) {
        ZuFCurveNode* child = CurveNode(kComponentNames[i], nullptr, 0, values[i], kComponentColors[i]);
        // A child the channel refused is in no tree yet and has to be destroyed on its own; the
        // children added before it go with the channel.
        if (!child || channel->Add(child) < 0) {
            if (child)
                ZuMoxTakeNode::DestroyTree(child);
            ZuMoxTakeNode::DestroyTree(channel);
            return nullptr;
        }
    }
    if (root->Add(channel) < 0) {
        ZuMoxTakeNode::DestroyTree(channel);
        return nullptr;
    }
    // Binding waits until root has taken the channel, so no failure path destroys a curve that a
    // property is already bound to. The children were added in order, so child i is component i.
    for (int i = 0; property && container && i < 3; ++i)
        container->BindPropertyToCurve(property, i, channel->Get(i)->GetFCurve());
    return channel;
}

ZuFCurveNode* AddNumberChannel(ZuMoxTakeNodeContainer* container, ZuFCurveNode* root, const char* name, double value,
                               ZuProperty* property)
{
    // The curve sits on the channel node itself, with no child below it, which is why it is bound
    // as component 0 but looked up without a component name.
    ZuFCurveNode* channel = root ? CurveNode(name, FindDataType("Number"), 1, value, kNumberColor) : nullptr;
    if (!channel)
        return nullptr;
    if (root->Add(channel) < 0) {
        ZuMoxTakeNode::DestroyTree(channel);
        return nullptr;
    }
    if (property && container)
        container->BindPropertyToCurve(property, 0, channel->GetFCurve());
    return channel;
}

const char* ChannelComponentName(int component)
{
    // Component -1 gives null, which the curve lookup takes to mean the channel's own curve.
    return component >= 0 && component < 3 ? kComponentNames[component] : nullptr;
}

ZuFCurve* DefaultTakeCurve(const ZuMoxTakeNodeContainer* container, const char* channel, const char* component)
{
    ZuMoxTakeNode* take = container ? container->GetDefaultTakeNode() : nullptr;
    return take ? take->GetCurve(channel, component) : nullptr;
}

double GetPropertyComponent(ZuProperty* property, int component)
{
    if (!property)
        return 0.0;
    if (component < 0)
        return property->GetDouble();
    double values[4] = {};
    // Indices 0 to 3 are read here, one more than the channels have names for; a higher index, or
    // a property that gives no array, reads as 0.
    return component < 4 && property->GetDoubleArray(values) ? values[component] : 0.0;
}

void SetPropertyComponent(ZuProperty* property, int component, double value)
{
    if (!property)
        return;
    if (component < 0) {
        property->SetDouble(value);
        return;
    }
    double values[4] = {};
    // The whole array is read first so that the other components keep their values when it is
    // written back; if the read fails, nothing is written.
    if (component < 4 && property->GetDoubleArray(values)) {
        values[component] = value;
        property->SetDoubleArray(values);
    }
}

double ReadChannelValue(const ZuMoxTakeNodeContainer* container, const char* channel, int component, ZuProperty* property)
{
    if (ZuFCurve* curve = DefaultTakeCurve(container, channel, ChannelComponentName(component)))
        return curve->GetValue();
    return GetPropertyComponent(property, component);
}

void WriteChannelValue(ZuMoxTakeNodeContainer* container, const char* channel, int component, ZuProperty* property,
                       double value)
{
    if (ZuFCurve* curve = DefaultTakeCurve(container, channel, ChannelComponentName(component)))
        curve->SetDefaultValue(ZuFCurveToFloat(value));
    else
        SetPropertyComponent(property, component, value);
}

void BindChannel(ZuMoxTakeNodeContainer* container, const char* channel, int components, ZuProperty* property)
{
    if (!property)
        return;
    for (int i = 0; i < components; ++i) {
        // A single-component channel is looked up and copied as -1 but bound as index 0. With
        // three components, i = 1 finds "Y", binds index 1 and sets values[1].
        int component = components == 1 ? -1 : i;
        if (ZuFCurve* curve = DefaultTakeCurve(container, channel, ChannelComponentName(component))) {
            container->BindPropertyToCurve(property, i, curve);
            SetPropertyComponent(property, component, curve->GetValue());
        }
    }
}

double ClampUnit(double value)
{
    // Written so that NaN fails the first test.
    if (!(value > 0.0))
        return 0.0;
    // -0.2 gives 0, 0.25 stays as it is, and 7 gives 1.
    return value < 1.0 ? value : 1.0;
}

ZuMoxNode* NodeOfHolder(ZuPlug* plug)
{
    return ZuMoxNodeProperties::NodeOf(plug);
}

bool IsNewDestination(const ZuPlug* holder, int code, const ZuPlug* plug)
{
    return code == ZuConnectDestinationAfter && plug == holder;
}

ZuMoxSceneContent* ReachedSceneContent(ZuPlug* other, bool throughOther)
{
    // A node's answer is final: if it has no content the result is null, and its destinations are
    // not searched.
    if (ZuMoxNode* node = NodeOfHolder(other))
        return node->GetSceneContent();
    if (!throughOther || !other)
        return nullptr;
    for (int i = 0; i < other->GetDstCount(); ++i)
        if (ZuMoxNode* node = NodeOfHolder(other->GetDst(i)))
            if (ZuMoxSceneContent* content = node->GetSceneContent())
                return content;
    return nullptr;
}

} // namespace moxsdk_2005_08_beta1
