#pragma once

class ZuFCurve;
class ZuFCurveNode;
class ZuProperty;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNodeAttribute;
class ZuMoxTakeNode;

// The steps the attributes of this folder share to build, find and remove
// their channels. The channels of lights and cameras are direct children
// of a take's root; a take counts as a default take by its name, "Default"
// in any case, wherever it stands among the node's takes.
namespace ZuMoxAttributeChannels {

// A channel bound to a component of one of the attribute's properties,
// with the default and the display colour it gets.
struct Spec
{
    int mProperty;
    const char* mName;
    const char* mComponent;
    int mIndex;
    float mDefault;
    float mColor[3];
};

// A take-0 channel accessor of the take node.
using Accessor = ZuFCurve* (ZuMoxTakeNode::*)();

bool IsDefaultTakeName(const ZuMoxTakeNode* take);

// The root's child named channel (and, with component, that child's child)
// with a curve, found or added; in a default take the component of the
// property is bound to the curve through the attribute's node. Null when
// memory ran out.
ZuFCurve* AddBound(const ZuMoxNodeAttribute& attribute, ZuMoxTakeNode* take, const char* channel,
                   const char* component, ZuProperty* property, int index);

// The default value and the display colour of a curve; null is passed over.
void SetCurveLook(ZuFCurve* curve, float value, float red, float green, float blue);

// Every channel (at most 16) found or added and bound to properties[mProperty] first,
// then each given its default, the one read from value when there is such a
// function, and its colour: the bindings carry the defaults to the
// properties.
void AddAll(const ZuMoxNodeAttribute& attribute, ZuMoxTakeNode* take, const Spec* specs, int count,
            ZuProperty* const* properties,
            float (*value)(const ZuMoxNodeAttribute& attribute, const Spec& spec) = nullptr);

// Takes the child out of the root and destroys it with everything below.
void RemoveNamed(ZuMoxTakeNode* take, const char* channel);
void RemoveNode(ZuMoxTakeNode* take, ZuFCurveNode* child);

// Take 0 of the attribute's node; null while detached or without takes.
ZuMoxTakeNode* DefaultTake(const ZuMoxNodeAttribute& attribute);
// Take 0's curve of a channel; null while detached or where it lacks it.
ZuFCurve* DefaultCurve(const ZuMoxNodeAttribute& attribute, Accessor channel);
// Take 0's curve of the channel, or the property where there is none.
double ReadDefault(const ZuMoxNodeAttribute& attribute, Accessor channel, ZuProperty* property);

// The default value of the curve when there is one, else the fallback.
double ValueOr(const ZuFCurve* curve, double fallback);
// Writes the default value (as float) of a curve that exists.
void WriteDefault(ZuFCurve* curve, double value);

} // namespace ZuMoxAttributeChannels

} // namespace moxsdk_2005_08_beta1
