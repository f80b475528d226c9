#pragma once

// The steps materials, textures and video clips share: the channels they
// build in their takes, the values they keep in the curves of take 0, and
// the scene content a connection of their holder reaches.

class ZuFCurve;
class ZuFCurveNode;
class ZuPlug;
class ZuProperty;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSceneContent;
class ZuMoxTakeNodeContainer;

// A channel of the data type and layer type with the children "X", "Y"
// and "Z", each with a curve whose default is the value (written without
// callbacks) and coloured red, green and blue; added to root. With a
// property (callers pass one in the default take only) each curve is bound
// to its component. Null when memory ran out.
ZuFCurveNode* AddVectorChannel(ZuMoxTakeNodeContainer* container, ZuFCurveNode* root, const char* name,
                               const char* dataType, int layerType, const double values[3], ZuProperty* property);
// A "Number" channel of layer type 1 with one curve, coloured (0.75, 0, 0).
ZuFCurveNode* AddNumberChannel(ZuMoxTakeNodeContainer* container, ZuFCurveNode* root, const char* name, double value,
                               ZuProperty* property);

// The curve of take 0 at the channel and, unless null, its component; null
// when take 0 lacks it (a tree a file made may).
ZuFCurve* DefaultTakeCurve(const ZuMoxTakeNodeContainer* container, const char* channel, const char* component);
// Component 0 to 2 of a vector channel, -1 for a channel's own curve.
const char* ChannelComponentName(int component);

// The curve default of take 0, or, where the curve is missing, that
// component of the property (0 without one).
double ReadChannelValue(const ZuMoxTakeNodeContainer* container, const char* channel, int component, ZuProperty* property);
// The value as the curve default of take 0, with its callbacks, so that a
// bound property follows; where the curve is missing, the property's
// component takes it instead.
void WriteChannelValue(ZuMoxTakeNodeContainer* container, const char* channel, int component, ZuProperty* property,
                       double value);
// Binds the take-0 curves of the channel to the property's components and
// lets the property take their defaults: copied takes drive nothing.
void BindChannel(ZuMoxTakeNodeContainer* container, const char* channel, int components, ZuProperty* property);

// One component of a property, through its numeric access.
double GetPropertyComponent(ZuProperty* property, int component);
void SetPropertyComponent(ZuProperty* property, int component, double value);

// The text of an enumeration value; null outside the texts.
template <int N>
const char* TextOfValue(const char* const (&texts)[N], int value)
{
    return value >= 0 && value < N ? texts[value] : nullptr;
}

// Clamped to [0, 1]; NaN gives 0.
double ClampUnit(double value);

// The node of a node holder, else null.
ZuMoxNode* NodeOfHolder(ZuPlug* plug);
// Whether the connection event tells holder that it became a source of
// another object (event 5 about itself).
bool IsNewDestination(const ZuPlug* holder, int code, const ZuPlug* plug);
// The content of the node a holder became a source of: other itself when
// it is a node's holder, else, with throughOther, the first node with a
// content whose holder has other as a source. No further walk: the
// connections may come from a file and form cycles.
ZuMoxSceneContent* ReachedSceneContent(ZuPlug* other, bool throughOther);

} // namespace moxsdk_2005_08_beta1
