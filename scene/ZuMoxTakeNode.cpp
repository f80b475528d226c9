/*
 * Holds one take's tree of animation channels and finds curves in it by name, data type or
 * property. Access to the tree goes through Root(), which first lets the container fill a deferred
 * tree. Path lookups descend with Walk and end in Found, which sets the error when no curve was
 * reached, while FindPropertyChannel looks at direct children and leaves the error alone.
 * RotateTranslationCurves rewrites the three translation curves together: it gathers times and
 * values, reserves room, and only then changes keys.
 */
#include "scene/ZuMoxTakeNode.h"

#include "base/ZuArrayTemplate.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError. Both constructors pass a count of 1, so a new text needs a new code and both
// counts raised.
const char* const kTakeNodeErrors[] = {"Curve not found"};

ZuFCurveNode* MakeRoot()
{
    return ZuFCurveNode::Create("Defaults", nullptr, 0, 0);
}

} // namespace

// Bottom up, children last to first, on a stack of its own: a node marked
// as sharing its children only detaches them when it goes, and trees read
// from files may be deep.
void ZuMoxTakeNode::DestroyTree(ZuFCurveNode* root)
{
    if (!root)
        return;
    ZuArrayTemplate<ZuFCurveNode*> stack(16);
    ZuFCurveNode* node = root;
    for (;;) {
        int count = node->GetCount();
        if (count > 0) {
            ZuFCurveNode* child = node->Get(count - 1);
            // With root holding A and B, and A holding a leaf, B goes first; then root is pushed,
            // the leaf is destroyed, root is popped, and A goes as a childless node. If the stack
            // cannot grow, the child is destroyed with its children still attached.
            if (child->GetCount() > 0 && stack.Add(node) >= 0) {
                node = child;
                continue;
            }
            // Taking the child out first keeps the parent from pointing at a destroyed node, and
            // lowers the count that drives the loop.
            node->Remove(count - 1);
            ZuFCurveNode::Destroy(child);
        } else if (stack.GetCount() > 0) {
            node = stack.RemoveLast();
        } else {
            break;
        }
    }
    ZuFCurveNode::Destroy(root);
}

namespace {

// The smallest key time at or after each curve's cursor, over the three.
struct KeyTimeMerge
{
    ZuFCurve* const* curves;
    int next[3] = {};

    // The first pass finds the earliest pending time, the second moves every cursor standing on
    // it, so a shared time comes out once. Keys at 0 and 10, at 0 and 5, and at 10 give 0, 5, 10.
    // This relies on each curve's keys being in time order.
    bool Next(ZuTime* time)
    {
        bool any = false;
        for (int i = 0; i < 3; ++i)
            if (next[i] < curves[i]->KeyGetCount()) {
                ZuTime t = curves[i]->KeyGetTime(next[i]);
                if (!any || t < *time)
                    *time = t;
                any = true;
            }
        if (!any)
            return false;
        for (int i = 0; i < 3; ++i)
            if (next[i] < curves[i]->KeyGetCount() && curves[i]->KeyGetTime(next[i]) == *time)
                ++next[i];
        return true;
    }
};

} // namespace

ZuMoxTakeNode::ZuMoxTakeNode(const char* name)
    : m_name(name ? name : ""), m_root(MakeRoot()), m_error(kTakeNodeErrors, 1)
{
}

// Asking other.Root() fills a deferred tree before it is cloned, so the copy needs no filler. The
// error starts afresh and is not copied.
ZuMoxTakeNode::ZuMoxTakeNode(const ZuMoxTakeNode& other)
    : m_name(other.m_name), m_root(other.Root() ? other.Root()->CloneWithKeys(false) : MakeRoot()),
      m_error(kTakeNodeErrors, 1)
{
}

ZuMoxTakeNode::~ZuMoxTakeNode()
{
    DestroyTree(m_root);
}

void ZuMoxTakeNode::Fill() const
{
    ZuMoxTakeNodeContainer* container = m_filler;
    // Cleared before the call, because Root() would otherwise start another fill whenever the
    // container asks this take for its tree.
    m_filler = nullptr;
    container->FillDeferredTakeNode(const_cast<ZuMoxTakeNode*>(this));
}

void ZuMoxTakeNode::SetName(const char* name)
{
    m_name = name ? name : "";
}

bool ZuMoxTakeNode::GetAnimationInterval(ZuTime* start, ZuTime* stop) const
{
    return Root() && start && stop && Root()->GetAnimationInterval(start, stop);
}

// Lookups

ZuFCurve* ZuMoxTakeNode::Found(ZuFCurve* curve)
{
    if (!curve)
        m_error.SetCode(eCurveNotFound);
    return curve;
}

ZuFCurveNode* ZuMoxTakeNode::Walk(const char* a, const char* b) const
{
    ZuFCurveNode* node = Root();
    // A step that is not found leaves the node null and skips the rest; with both steps null the
    // root itself is returned.
    for (const char* step : {a, b})
        if (node && step)
            node = node->FindChildByStep(step);
    return node;
}

ZuFCurve* ZuMoxTakeNode::GetCurve(const char* a, const char* b, const char* c)
{
    ZuFCurveNode* node = Walk(a, b);
    if (node && c)
        node = node->FindChildByStep(c);
    return Found(node ? node->GetFCurve() : nullptr);
}

ZuFCurve* ZuMoxTakeNode::GetCurveByDataType(const char* a, const char* b, const ZuDataType* dataType)
{
    ZuFCurveNode* node = dataType ? Walk(a, b) : nullptr;
    if (node)
        node = node->FindDataTypeRecursive(dataType);
    return Found(node ? node->GetFCurve() : nullptr);
}

ZuFCurve* ZuMoxTakeNode::GetCurveByTypeName(const char* typeName)
{
    // With no steps the search starts at the root, and a null data type ends as a curve not found.
    return GetCurveByDataType(nullptr, nullptr, FindDataType(typeName));
}

bool ZuMoxTakeNode::HasKeys(const char* a, const char* b, const char* c)
{
    // A missing curve sets the error here, while a curve without keys gives false and leaves the
    // error as it was.
    ZuFCurve* curve = GetCurve(a, b, c);
    return curve && curve->KeyGetCount() > 0;
}

bool ZuMoxTakeNode::HasKeysByDataType(const char* a, const char* b, const ZuDataType* dataType)
{
    ZuFCurve* curve = GetCurveByDataType(a, b, dataType);
    return curve && curve->KeyGetCount() > 0;
}

bool ZuMoxTakeNode::IsTransformChannelName(const char* name)
{
    return name && ZuStricmp(name, "Transform") == 0;
}

const char* ZuMoxTakeNode::GetLocalTransformStep(const char* propertyName)
{
    if (!propertyName)
        return nullptr;
    static const struct
    {
        const char* property;
        const char* step;
    } local[] = {{"Lcl Translation", "T"}, {"Lcl Rotation", "R"}, {"Lcl Scaling", "S"}};
    for (const auto& entry : local)
        if (std::strcmp(propertyName, entry.property) == 0)
            return entry.step;
    return nullptr;
}

ZuFCurveNode* ZuMoxTakeNode::FindPropertyChannel(const char* propertyName, bool mapLocal) const
{
    if (!Root() || !propertyName || IsTransformChannelName(propertyName))
        return nullptr;
    if (const char* step = mapLocal ? GetLocalTransformStep(propertyName) : nullptr) {
        ZuFCurveNode* transform = Root()->Get(Root()->FindName("Transform"));
        if (!transform)
            return nullptr;
        // For "Lcl Rotation" a child named "R" is preferred; failing that, the child is sought by
        // the data type called "Lcl Rotation".
        if (ZuFCurveNode* named = transform->Get(transform->FindName(step)))
            return named;
        return transform->FindDataType(FindDataType(propertyName));
    }
    return Root()->Get(Root()->FindName(propertyName));
}

ZuFCurve* ZuMoxTakeNode::GetPropertyCurve(const ZuMoxCustomProperty* handle, int component)
{
    ZuFCurveNode* channel = handle ? FindPropertyChannel(handle->GetName()) : nullptr;
    ZuFCurve* curve = nullptr;
    if (channel && channel->GetCount() == 0) {
        curve = component == 0 ? channel->GetFCurve() : nullptr;
    } else if (channel) {
        ZuFCurveNode* child = channel->Get(component);
        curve = child ? child->GetFCurve() : nullptr;
    }
    return Found(curve);
}

ZuFCurve* ZuMoxTakeNode::GetConstraintCurve(const ZuMoxObject* source, const char* suffix, const char* component)
{
    if (!source)
        return Found(nullptr);
    // A source named "Hand" with ".Offset T" and "X" walks to "Hand.Offset T" and then "X"; for
    // weights the component is null and that step is passed over.
    return GetCurve(source->GetInitialNameWithoutPrefix() + suffix, component);
}

// Rotation of the translation channel

bool ZuMoxTakeNode::RotateTranslationCurves(const ZugeTVector& angles)
{
    // All three are required because a rotation mixes the axes: a quarter turn about Z carries X
    // movement over to Y.
    ZuFCurve* curves[3] = {GetTransformTX(), GetTransformTY(), GetTransformTZ()};
    if (!curves[0] || !curves[1] || !curves[2])
        return false;
    const ZugeAffineMatrix rotation(angles);

    // Every key time of the three curves once, in order; then the rotated
    // point at each, evaluated before any curve changes.
    int64_t bound = int64_t(curves[0]->KeyGetCount()) + curves[1]->KeyGetCount() + curves[2]->KeyGetCount();
    // There are at most as many distinct times as keys: 2, 2 and 1 keys reserve 5 times and 15
    // values, even if shared times leave fewer in use.
    std::unique_ptr<ZuTime[]> times(new (std::nothrow) ZuTime[size_t(bound > 0 ? bound : 1)]);
    std::unique_ptr<float[]> values(new (std::nothrow) float[size_t(bound > 0 ? 3 * bound : 1)]);
    if (!times || !values)
        return false;
    KeyTimeMerge merge{curves};
    int count = 0;
    while (merge.Next(&times[count]))
        ++count;
    int hints[3] = {};
    for (int k = 0; k < count; ++k) {
        ZugeTVector point(curves[0]->Evaluate(times[k], &hints[0]), curves[1]->Evaluate(times[k], &hints[1]),
                          curves[2]->Evaluate(times[k], &hints[2]));
        ZugeTVector rotated = rotation.TransformPoint(point);
        // Values lie in threes by time, so the Y value at the third time is at index 3 * 2 + 1 =
        // 7.
        for (int i = 0; i < 3; ++i)
            values[3 * k + i] = ZuFCurveToFloat(rotated[i]);
    }
    // Room first, so that either all three curves change or none does.
    for (ZuFCurve* curve : curves)
        if (!curve->ResizeKeyBuffer(count))
            return false;

    // Computed before the loop, since each rotated default depends on the old values of all three
    // curves and the loop overwrites them one by one.
    ZugeTVector defaults =
        rotation.TransformPoint(ZugeTVector(curves[0]->GetValue(), curves[1]->GetValue(), curves[2]->GetValue()));
    for (int i = 0; i < 3; ++i) {
        ZuFCurve& curve = *curves[i];
        curve.KeyModifyBegin();
        curve.KeyBatchBegin(count);
        // Every curve ends up with the same merged times: if X had a key only at 0 and Y only at
        // 10, each now has keys at 0 and 10. Earlier interpolation and tangents are replaced, not
        // carried over.
        for (int k = 0; k < count; ++k) {
            ZuFCurveKey* key = curve.KeyGetPtr(k);
            key->Init();
            key->Set(times[k], values[3 * k + i], ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0.0f,
                     0.0f, 0, ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
        }
        curve.KeyBatchEnd(count);
        curve.CallbackAddEvent(ZuFCurveEvent::eKeyRewritten, -1);
        curve.SetDefaultValue(ZuFCurveToFloat(defaults[i]));
        curve.KeyModifyEnd();
    }
    return true;
}

} // namespace moxsdk_2005_08_beta1
