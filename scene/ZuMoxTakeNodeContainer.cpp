/*
 * Holds an object's takes, each a tree of curve nodes, and keeps their channels in step with the
 * object's properties. Values flow both ways: property and handle values are written into channels
 * as curve defaults, and the curves of take 0 are bound to properties, so that a changed default
 * goes back into the property through a callback. Later takes are made as copies of take 0, which
 * therefore comes first and cannot be removed singly. Filling take 0 and making property handles
 * can both be put off; code that needs the results must trigger them or pass over what is not
 * there yet. Teardown drops deferred handles first, then takes, then leftover bindings, and last
 * the blocks that hold the binding records.
 */
#include "scene/ZuMoxTakeNodeContainer.h"

#include "base/ZuError.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveTreeStamp.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Most objects hold the default take alone, and every node is such an object.
constexpr int kTakeBlock = 4;

const char kTakeNodeAlreadyExists[] = "Take node already exists";
const char kTakeNodeDoesNotExist[] = "Take node does not exist";
const char kCannotRemoveDefaultTakeNode[] = "Cannot remove default take node";
const char kUnknownTakeNodeName[] = "Unknown take node name";
const char kIndexOutOfRange[] = "Index out of range";

// The children of a vector channel, by component.
const char* const kComponentNames[] = {"X", "Y", "Z", "toto"};
// The length of kComponentNames and of the value buffers below. A larger limit needs more names as
// well, since ComponentChild indexes that table by child position.
constexpr int kMaxChannelComponents = 4;

// The doubles the property's numeric access reads and writes.
int ValueComponents(const ZuProperty* property)
{
    // This is the size of the value itself, by type code. It can differ from the channel's size,
    // which follows the data type: a four-double value whose data type has three components gives
    // 4 here and 3 in ChannelComponents.
    switch (property->GetType()) {
    case ZuPropertyVector3D:
    case ZuPropertyColorRGB:
        return 3;
    case ZuPropertyVector4D:
    case ZuPropertyColorRGBA:
        return 4;
    default:
        return 1;
    }
}

// The components of a property's channel: 1 for a channel with its own
// curve, 2 to 4 for one with a child per component, 0 for none (only four
// component names exist).
int ChannelComponents(const ZuProperty* property)
{
    const ZuDataType* dataType = property->GetDataType();
    if (!dataType)
        return ValueComponents(property);
    int count = dataType->GetComponentCount();
    // Counts of 0 and 1 give 1, 3 stays 3, and 5 gives 0, which callers must treat as "no channel"
    // rather than as an empty one.
    return count > kMaxChannelComponents ? 0 : (count < 2 ? 1 : count);
}

} // namespace

// A handle, or what a handle wrapping the property would answer: the handle
// part of the channel code, for handles made and deferred alike.
struct ZuMoxHandleView
{
    // The property is read from the handle once, here. A view taken before the handle gets its
    // property goes on seeing null, so make the view afterwards.
    static ZuMoxHandleView Of(ZuMoxCustomProperty* handle) { return {handle, handle->GetProperty()}; }
    // The property must not be null: without a handle the getters fall through to it unchecked.
    static ZuMoxHandleView OfProperty(ZuProperty* property) { return {nullptr, property}; }

    ZuString GetName() const { return mHandle ? mHandle->GetName() : ZuString(mProperty->GetName()); }
    int GetType() const { return mHandle ? mHandle->GetType() : ZuMoxCustomProperty::GetTypeOf(mProperty); }
    bool GetFlag(int flag) const
    {
        return mHandle ? mHandle->GetFlag(flag) : ZuMoxCustomProperty::GetFlagOf(mProperty, flag);
    }
    void GetVectorValue(double& x, double& y, double& z) const
    {
        if (mHandle)
            mHandle->GetVectorValue(x, y, z);
        else
            ZuMoxCustomProperty::ReadVector(mProperty, x, y, z);
    }
    void GetDoubleValue(double& value) const
    {
        if (mHandle)
            mHandle->GetDoubleValue(value);
        else
            ZuMoxCustomProperty::ReadDouble(mProperty, value);
    }

    // Null for a handle not made yet. Of and OfProperty fill the two fields by position, so their
    // order matters.
    ZuMoxCustomProperty* mHandle;
    // The wrapped property, or null.
    ZuProperty* mProperty;
};

namespace {

bool IsVectorHandle(const ZuMoxHandleView& handle)
{
    int type = handle.GetType();
    return type == eCustomVector || type == eCustomColor;
}

// The components of a handle's channel: three for a vector or colour
// handle; for any other, those of the property it wraps (four for a
// four-component value), as for any property.
int HandleComponents(const ZuMoxHandleView& handle)
{
    // This comes before the look at the property: a colour handle over a four-component colour
    // still counts three, and WriteHandleValue deals with the fourth.
    if (IsVectorHandle(handle))
        return 3;
    return handle.mProperty ? ChannelComponents(handle.mProperty) : 1;
}

// Used where the value comes from the property's side, so that it is not announced and sent back
// through the binding. The value is narrowed to a float on the way in, and a missing curve is
// passed over.
void WriteSilently(ZuFCurve* curve, double value)
{
    if (curve)
        curve->SetDefaultValueSilently(ZuFCurveToFloat(value));
}

// The parent holds the new node once it is added. The node is returned whether or not it got a
// curve, so its users test GetFCurve() for null.
ZuFCurveNode* AddChild(ZuFCurveNode* parent, const char* name, bool withCurve)
{
    ZuFCurveNode* child = ZuFCurveNode::Create(name, nullptr, 0, 0);
    if (!child)
        return nullptr;
    if (withCurve)
        child->SetFCurve(ZuFCurve::Create(), true);
    parent->Add(child);
    return child;
}

// Child i of a vector channel with a curve; the children up to it are
// made when missing, as files may hold fewer.
ZuFCurveNode* ComponentChild(ZuFCurveNode* channel, int i)
{
    // With only X present and i = 2, this adds Y and then Z, so children stay in component order.
    // The index must be below kMaxChannelComponents, or the name table is overrun.
    while (channel->GetCount() <= i)
        if (!AddChild(channel, kComponentNames[channel->GetCount()], true))
            return nullptr;
    ZuFCurveNode* child = channel->Get(i);
    if (!child->GetFCurve())
        child->SetFCurve(ZuFCurve::Create(), true);
    return child;
}

// The property's value as the defaults of its channel; children without a
// curve, and components the value does not have, are passed over.
void SeedFromProperty(ZuProperty* property, ZuFCurveNode* channel)
{
    double values[kMaxChannelComponents] = {};
    int components = ChannelComponents(property);
    // A property that cannot be read as doubles leaves the channel's defaults as they were,
    // instead of setting them to zero.
    if (components == 0 || !property->GetDoubleArray(values))
        return;
    if (components == 1) {
        WriteSilently(channel->GetFCurve(), values[0]);
        return;
    }
    // The smallest of the three wins: a three-component data type over a three-double value, in a
    // channel with two children, writes X and Y only. Nothing is created here, unlike in
    // WriteHandleValue.
    int count = std::min({components, ValueComponents(property), channel->GetCount()});
    for (int i = 0; i < count; ++i)
        WriteSilently(channel->Get(i)->GetFCurve(), values[i]);
}

// The handle's value as the defaults of the channel: the components of a
// vector, colour or four-component value into its children, the first three
// made when missing; a fourth (a colour's alpha, a quaternion's w) goes to a
// fourth child where the channel has one, so that the property still equals
// its curves. Any other value goes into the channel's own curve.
void WriteHandleValue(const ZuMoxHandleView& handle, ZuFCurveNode* channel)
{
    if (int components = HandleComponents(handle); components > 1) {
        double values[kMaxChannelComponents] = {};
        ZuProperty* property = handle.mProperty;
        // The property is preferred because it can yield a fourth component. The handle's own
        // vector fills only the first three, and the fourth then stays 0.
        if (!property || !property->GetDoubleArray(values))
            handle.GetVectorValue(values[0], values[1], values[2]);
        // A colour handle over a four-component value has components 3 and count 4: indexes 0 to 2
        // get children made when missing, while index 3 is written only if the channel already has
        // a fourth child.
        int count = property ? std::max(components, ValueComponents(property)) : components;
        for (int i = 0; i < count; ++i) {
            ZuFCurveNode* child = i < std::min(components, 3) ? ComponentChild(channel, i)
                                  : i < channel->GetCount()    ? channel->Get(i)
                                                               : nullptr;
            if (child)
                WriteSilently(child->GetFCurve(), values[i]);
        }
        return;
    }
    double value = 0.0;
    handle.GetDoubleValue(value);
    // A channel met here without a curve gets one, since the value would otherwise have nowhere to
    // go.
    if (!channel->GetFCurve())
        channel->SetFCurve(ZuFCurve::Create(), true);
    WriteSilently(channel->GetFCurve(), value);
}

// A curve value into one component of the property, through its numeric
// access only: int, bool and enum values truncate with saturation, NaN
// gives 0, and a component the value or its data type lacks is left alone.
void WriteComponent(ZuProperty* property, int component, double value)
{
    // Without an explicit data type the type code's own has the value's
    // components, so the lookup of it is spared on this path.
    const ZuDataType* dataType = property->GetDefinition().GetDataType();
    int components = ValueComponents(property);
    // Two limits apply: with a three-component data type over a four-double value, component 3
    // stops at the first test; with a plain scalar, component 1 stops at the second.
    if ((dataType && component >= dataType->GetComponentCount()) || component >= components)
        return;
    if (components == 1) {
        property->SetDouble(value);
        return;
    }
    // The whole value is read, changed in one place and written back, so the other components
    // survive: (1, 2, 3) with component 1 set to 5 becomes (1, 5, 3). If the read fails nothing is
    // written, as the zeros in the buffer would wipe the rest.
    double values[kMaxChannelComponents] = {};
    if (!property->GetDoubleArray(values))
        return;
    values[component] = value;
    property->SetDoubleArray(values);
}

// The direct children of a root by name, compared as channel names
// compare, so that a pass over every property stays linear.
class ChannelIndex
{
public:
    // Sorts child positions, not nodes. The index does not own the root and is valid only while
    // the root lives and its children keep their places and names.
    explicit ChannelIndex(const ZuFCurveNode* root) : m_root(root), m_order(16)
    {
        int count = root->GetCount();
        // If there is no room for the positions, the index stays empty and Find uses the root's
        // own linear search: slower, but still able to find the channel.
        if (m_order.AddMultiple(count) != count) {
            m_order.Clear();
            m_sorted = false;
            return;
        }
        for (int i = 0; i < count; ++i)
            m_order[i] = i;
        // Equal names keep their child order: the first is the one found.
        std::sort(m_order.GetArray(), m_order.GetArray() + count, [root](int a, int b) {
            int order = ZuStricmp(root->Get(a)->GetName(), root->Get(b)->GetName());
            return order != 0 ? order < 0 : a < b;
        });
    }

    ZuFCurveNode* Find(const char* name) const
    {
        if (!m_sorted)
            return m_root->Get(m_root->FindName(name));
        const int* first = m_order.GetArray();
        const int* last = first + m_order.GetCount();
        // The lower bound is the first entry not less than the name. For children B, A, A the
        // order is 1, 2, 0, and looking for A gives child 1, the earlier of the two.
        const int* at = std::lower_bound(first, last, name, [this](int index, const char* text) {
            return ZuStricmp(m_root->Get(index)->GetName(), text) < 0;
        });
        return at != last && ZuStricmp(m_root->Get(*at)->GetName(), name) == 0 ? m_root->Get(*at) : nullptr;
    }

private:
    const ZuFCurveNode* m_root;
    ZuArrayTemplate<int> m_order;
    bool m_sorted = true;
};

} // namespace

// Binding records are made sixteen at a time and their blocks are freed only with the container.
// Curves hold the address of a record as callback data, so records must never move; that is why
// blocks are chained instead of kept in one growing array.
struct ZuMoxTakeNodeContainer::BindingBlock
{
    static constexpr int kRecords = 16;

    BindingBlock* mNext;
    ZuMoxPropertyCurveBinding mRecords[kRecords];
};

// A current index of -1 means that there is no current take yet. The error object may be null, in
// which case failures show only in return values.
ZuMoxTakeNodeContainer::ZuMoxTakeNodeContainer(ZuMoxSdkManager* manager, const char* name, ZuError* error)
    : ZuMoxObject(manager, name), m_takes(kTakeBlock), m_bindings(16), m_bindingBlocks(nullptr), m_freeBindings(16),
      m_current(-1), m_error(error), m_takeBeingMade(nullptr), m_deferredBlock(nullptr)
{
}

ZuMoxTakeNodeContainer::~ZuMoxTakeNodeContainer()
{
    // This must come before the blocks are deleted: until their bindings are removed, curves still
    // point into those blocks.
    ReleaseTakeNodes();
    while (BindingBlock* block = m_bindingBlocks) {
        m_bindingBlocks = block->mNext;
        delete block;
    }
}

void ZuMoxTakeNodeContainer::ReleaseTakeNodes()
{
    // The holder goes next: handles not made are made by nobody now.
    OrphanDeferredCustomProperties();
    // Deleting the curves removes their bindings.
    DeleteTakes();
    m_current = -1;
    // What is left belongs to curves that outlived the takes. They are unhooked here, or a later
    // change would call back with a dead record and container. Each pass removes one binding, so
    // the loop ends.
    while (m_bindings.GetCount() > 0)
        RemoveBinding(m_bindings.GetLast());
}

void ZuMoxTakeNodeContainer::Report(const char* text)
{
    if (m_error)
        m_error->SetCodeAndText(0, text);
}

void ZuMoxTakeNodeContainer::DeleteTakes()
{
    // Takes go from last to first, each leaving the array before it is deleted, so the list never
    // holds a dead take. The current index is not touched: callers set it afterwards.
    while (m_takes.GetCount() > 0)
        delete m_takes.RemoveLast();
    // Take 0 is another one from now on: what was read from its channels
    // must be read again.
    ZuFCurveTreeStamp().Touch();
}

// Appends to the list whatever the holder returns, nulls included, so readers of the list test
// each entry. Without a holder the list is left as it is.
void ZuMoxTakeNodeContainer::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    if (ZuMoxPropertyHandler* holder = GetPropertyHandler())
        for (int i = 0; i < holder->GetPropertyCount(); ++i)
            list.Add(holder->GetProperty(i));
}

// Takes

ZuMoxTakeNode* ZuMoxTakeNodeContainer::CurrentTake() const
{
    // The quiet way to ask: a missing current take gives null with no error, whereas
    // GetCurrentTakeNode reports one.
    return m_takes.IsValidIndex(m_current) ? m_takes[m_current] : nullptr;
}

ZuMoxTakeNode* ZuMoxTakeNodeContainer::GetTakeNode(int index)
{
    if (!m_takes.IsValidIndex(index)) {
        Report(kTakeNodeDoesNotExist);
        return nullptr;
    }
    return m_takes[index];
}

const char* ZuMoxTakeNodeContainer::GetTakeNodeName(int index)
{
    ZuMoxTakeNode* take = GetTakeNode(index);
    return take ? take->GetName() : nullptr;
}

ZuMoxTakeNode* ZuMoxTakeNodeContainer::GetCurrentTakeNode()
{
    return GetTakeNode(m_current);
}

const char* ZuMoxTakeNodeContainer::GetCurrentTakeNodeName()
{
    return GetTakeNodeName(m_current);
}

ZuMoxTakeNode* ZuMoxTakeNodeContainer::GetDefaultTakeNode() const
{
    return m_takes.GetCount() > 0 ? m_takes[0] : nullptr;
}

bool ZuMoxTakeNodeContainer::IsDefaultTake(const ZuMoxTakeNode* take) const
{
    if (!take)
        return false;
    // While the first take is being filled it is not in the list yet, so m_takeBeingMade stands in
    // for it. Without that, the channels made during the fill would get no bindings.
    return m_takes.GetCount() > 0 ? take == m_takes[0] : take == m_takeBeingMade;
}

// Names are compared exactly, case included, and a null name counts as an empty one. Null is
// returned for a duplicate name or a failed allocation, but only the duplicate is reported.
ZuMoxTakeNode* ZuMoxTakeNodeContainer::CreateTakeNode(const char* name)
{
    const char* text = name ? name : "";
    for (int i = 0; i < m_takes.GetCount(); ++i) {
        if (std::strcmp(m_takes[i]->GetName(), text) == 0) {
            Report(kTakeNodeAlreadyExists);
            return nullptr;
        }
    }
    ZuMoxTakeNode* take;
    if (m_takes.GetCount() > 0) {
        // A take after the first starts with the channels of take 0 and is then renamed. It is not
        // filled through InitTakeNode.
        take = new (std::nothrow) ZuMoxTakeNode(*m_takes[0]);
        if (take)
            take->SetName(text);
    } else {
        take = new (std::nothrow) ZuMoxTakeNode(text);
        if (take && take->GetRootCurveNode()) {
            // The marker is set only around the fill, so that IsDefaultTake accepts this take
            // while the list is still empty.
            m_takeBeingMade = take;
            InitTakeNode(take);
            m_takeBeingMade = nullptr;
        }
    }
    // A take without a root, or one the list cannot take in, is dropped. Bindings made during the
    // fill go with its curves, through their destroyed event.
    if (take && (!take->GetRootCurveNode() || m_takes.Add(take) < 0)) {
        delete take;
        take = nullptr;
    }
    // It may be take 0.
    if (take)
        ZuFCurveTreeStamp().Touch();
    return take;
}

void ZuMoxTakeNodeContainer::CreateDefaultTakeNode()
{
    // If a take of this name exists, nothing is made and the duplicate is reported. Take 0 becomes
    // current whatever the outcome.
    CreateTakeNode("Default");
    m_current = 0;
}

void ZuMoxTakeNodeContainer::CreateDeferredDefaultTakeNode()
{
    if (m_takes.GetCount() > 0) {
        CreateDefaultTakeNode();
        return;
    }
    auto* take = new (std::nothrow) ZuMoxTakeNode("Default");
    // The root is checked before DeferFill is called, because asking a deferred take for its root
    // is what fills it.
    if (take && (!take->GetRootCurveNode() || m_takes.Add(take) < 0)) {
        delete take;
        take = nullptr;
    }
    if (take) {
        take->DeferFill(this);
        m_constructingDeferredTake = true;
        ZuFCurveTreeStamp().Touch();
    }
    m_current = 0;
}

bool ZuMoxTakeNodeContainer::SkipsTake(const ZuMoxTakeNode* take) const
{
    // Both conditions count: a take already filled is written as usual, even while the flag
    // stands. One passed over loses nothing, since its fill comes later.
    return m_constructingDeferredTake && take->IsFillDeferred();
}

void ZuMoxTakeNodeContainer::FillDefaultTake() const
{
    // The returned root is dropped on purpose; the call is made for its side effect of filling a
    // deferred take.
    if (ZuMoxTakeNode* take = GetDefaultTakeNode())
        take->GetRootCurveNode();
}

void ZuMoxTakeNodeContainer::ResetTakeNodes()
{
    // The list must be empty first: then the new take is filled from scratch, and not made as a
    // copy of the old take 0.
    DeleteTakes();
    CreateDefaultTakeNode();
}

bool ZuMoxTakeNodeContainer::RemoveTakeNode(int index)
{
    // Tested before the range, so index 0 is refused as the default take even when there are no
    // takes.
    if (index == 0) {
        Report(kCannotRemoveDefaultTakeNode);
        return false;
    }
    if (!m_takes.IsValidIndex(index)) {
        Report(kIndexOutOfRange);
        return false;
    }
    DeleteTake(index);
    return true;
}

// The index must be valid and above 0, which both callers ensure, so index - 1 is always a take.
// With take 3 current, removing take 1 makes the current index 2; removing take 3 also gives 2;
// removing take 4 changes nothing. Take 0 stays, so the tree stamp needs no touch.
void ZuMoxTakeNodeContainer::DeleteTake(int index)
{
    delete m_takes.RemoveAt(index);
    // The current take stays current when an earlier one goes; when it goes
    // itself, the one before it becomes current, as a switch to it.
    if (index < m_current)
        --m_current;
    else if (index == m_current)
        SetCurrentTakeNode(index - 1);
}

bool ZuMoxTakeNodeContainer::RemoveTakeNode(const char* name)
{
    // A null name matches nothing and ends as an unknown name. Position 0 is refused after the
    // search, whatever take 0 is called.
    int index = -1;
    for (int i = 0; i < m_takes.GetCount() && index < 0; ++i)
        if (name && std::strcmp(m_takes[i]->GetName(), name) == 0)
            index = i;
    if (index < 0) {
        Report(kUnknownTakeNodeName);
        return false;
    }
    if (index == 0) {
        Report(kCannotRemoveDefaultTakeNode);
        return false;
    }
    DeleteTake(index);
    return true;
}

bool ZuMoxTakeNodeContainer::SetCurrentTakeNode(const char* name)
{
    for (int i = 0; i < m_takes.GetCount(); ++i) {
        if (name && std::strcmp(m_takes[i]->GetName(), name) == 0) {
            m_current = i;
            return true;
        }
    }
    Report(kUnknownTakeNodeName);
    // A failed switch does not keep the old current take but falls back to take 0. The overload by
    // index does the same.
    m_current = 0;
    return false;
}

bool ZuMoxTakeNodeContainer::SetCurrentTakeNode(int index)
{
    if (!m_takes.IsValidIndex(index)) {
        Report(kIndexOutOfRange);
        m_current = 0;
        return false;
    }
    m_current = index;
    return true;
}

void ZuMoxTakeNodeContainer::CopyTakeNodes(ZuMoxTakeNodeContainer* other)
{
    // Copying from itself would delete the source takes before they were read.
    if (!other || other == this)
        return;
    CopyName(other);
    DeleteTakes();
    for (int i = 0; i < other->m_takes.GetCount(); ++i) {
        // A copy that fails is left out without a report, so the ones after it move down a place.
        auto* copy = new (std::nothrow) ZuMoxTakeNode(*other->m_takes[i]);
        if (copy && (!copy->GetRootCurveNode() || m_takes.Add(copy) < 0))
            delete copy;
    }
    ZuFCurveTreeStamp().Touch();
    m_current = other->m_current;
}

bool ZuMoxTakeNodeContainer::GetAnimationInterval(ZuTime* start, ZuTime* stop)
{
    // When there is no current take, start and stop are left untouched.
    ZuMoxTakeNode* take = CurrentTake();
    if (!take) {
        Report(kTakeNodeDoesNotExist);
        return false;
    }
    return take->GetAnimationInterval(start, stop);
}

bool ZuMoxTakeNodeContainer::IsAnimatedInAnyTake(const char* a, const char* b, const char* c)
{
    // Starts at 1: keys that exist in the default take alone do not count as animation.
    for (int i = 1; i < m_takes.GetCount(); ++i)
        if (m_takes[i]->HasKeys(a, b, c))
            return true;
    return false;
}

bool ZuMoxTakeNodeContainer::IsAnimatedInAnyTakeByDataType(const char* a, const char* b,
                                                           const ZuDataType* dataType)
{
    // Take 0 is left out here too, so both queries agree on what an animated take is.
    for (int i = 1; i < m_takes.GetCount(); ++i)
        if (m_takes[i]->HasKeysByDataType(a, b, dataType))
            return true;
    return false;
}

// Properties and curves

void ZuMoxTakeNodeContainer::BindComponents(ZuProperty* property, ZuFCurveNode* channel, int components)
{
    // A single-component channel is bound through its own curve; a larger one through one curve
    // per child, with the child's position as the component.
    if (components == 1) {
        BindPropertyToCurve(property, 0, channel->GetFCurve());
        return;
    }
    for (int i = 0; i < components; ++i)
        if (ZuFCurveNode* child = ComponentChild(channel, i))
            BindPropertyToCurve(property, i, child->GetFCurve());
}

// Adds a channel only where the take has none of that name. An existing channel keeps its values
// and gets no second binding, so repeated calls are harmless to it.
void ZuMoxTakeNodeContainer::CreatePropertyCurveNode(ZuProperty* property, ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (!property || !root)
        return;
    const char* name = property->GetName();
    int components = ChannelComponents(property);
    // The transform channels are the node's own to build.
    if (components == 0 || ZuMoxTakeNode::GetLocalTransformStep(name) || ZuMoxTakeNode::IsTransformChannelName(name) ||
        take->FindPropertyChannel(name))
        return;
    ZuFCurveNode* channel = AddChild(root, name, components == 1);
    if (!channel)
        return;
    if (components > 1)
        for (int i = 0; i < components; ++i)
            ComponentChild(channel, i);
    // Only take 0 drives properties. A binding in another take would let an edit there overwrite
    // the property's value.
    if (IsDefaultTake(take))
        BindComponents(property, channel, components);
    SeedFromProperty(property, channel);
}

void ZuMoxTakeNodeContainer::CreateAnimatableCurveNodes(ZuMoxTakeNode* take)
{
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    // The null tests sit in the loop condition, so a missing take or holder simply gives no
    // passes.
    for (int i = 0; take && holder && i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        if (property && property->IsAnimatable())
            CreatePropertyCurveNode(property, take);
    }
}

void ZuMoxTakeNodeContainer::BindPropertyToCurve(ZuProperty* property, int component, ZuFCurve* curve)
{
    if (!property || !curve || component < 0)
        return;
    // The bindings of take 0 come first, as when its channels were made at once.
    FillDefaultTake();
    // Taken after the fill, which makes bindings of its own and so draws on the same pool and
    // list.
    ZuMoxPropertyCurveBinding* binding = NewBinding();
    if (!binding)
        return;
    *binding = ZuMoxPropertyCurveBinding{HdlZuObject(property), component, curve, this, 0};
    // The index is the record's place in m_bindings, which lets RemoveBinding work without a
    // search. It is negative when the list could not grow, and then no callback is added.
    binding->mIndex = m_bindings.Add(binding);
    // The count before and after tells whether the curve really took the callback.
    int callbacks = curve->GetCallbackCount();
    if (binding->mIndex >= 0)
        curve->AddCallback(&OnBoundCurveChanged, binding);
    // A binding its curve does not call would outlive the curve unseen.
    if (curve->GetCallbackCount() == callbacks) {
        // The record was just appended, so it is the last one and can be taken off without moving
        // others.
        if (binding->mIndex >= 0)
            m_bindings.RemoveLast();
        m_freeBindings.Add(binding);
    }
}

ZuMoxPropertyCurveBinding* ZuMoxTakeNodeContainer::NewBinding()
{
    if (m_freeBindings.GetCount() == 0) {
        auto* block = new (std::nothrow) BindingBlock;
        // Room for all sixteen records is made in the free list before the block is linked in, so
        // a failure leaves no half-registered block behind.
        if (!block || m_freeBindings.AddMultiple(BindingBlock::kRecords) != BindingBlock::kRecords) {
            delete block;
            return nullptr;
        }
        block->mNext = m_bindingBlocks;
        m_bindingBlocks = block;
        // Taken from the end: the records go out in the order they lie.
        for (int i = 0; i < BindingBlock::kRecords; ++i)
            m_freeBindings[i] = &block->mRecords[BindingBlock::kRecords - 1 - i];
    }
    // From a fresh block this hands out record 0 first and record 15 last, as record 0 was put at
    // the end of the list.
    return m_freeBindings.RemoveLast();
}

void ZuMoxTakeNodeContainer::WriteBoundValue(ZuProperty* property, int component, double value)
{
    WriteComponent(property, component, value);
}

void ZuMoxTakeNodeContainer::OnBoundCurveChanged(ZuFCurve* curve, ZuFCurveEvent* event, void* data)
{
    auto* binding = static_cast<ZuMoxPropertyCurveBinding*>(data);
    // The property may have gone before the curve. Its handle then answers null and the new value
    // is dropped.
    if (event->mType & ZuFCurveEvent::eDefaultValue)
        if (auto* property = static_cast<ZuProperty*>(binding->mProperty.Get()))
            WriteBoundValue(property, binding->mComponent, curve->GetValue());
    // Tested last, because the record returns to the free list here and must not be used
    // afterwards. One event may carry both bits.
    if (event->mType & ZuFCurveEvent::eDestroyed)
        binding->mContainer->RemoveBinding(binding);
}

void ZuMoxTakeNodeContainer::RemoveBinding(ZuMoxPropertyCurveBinding* binding)
{
    // The curve must let go before the record is reused, or it would call back with another
    // binding's data. This also runs inside the curve's own destroyed event.
    binding->mCurve->RemoveCallback(&OnBoundCurveChanged, binding);
    ZuMoxPropertyCurveBinding* last = m_bindings.RemoveLast();
    // The last binding fills the gap, so removal takes constant time: of five bindings, removing
    // index 1 moves the one at index 4 there and sets its mIndex to 1. When the removed one is the
    // last, nothing moves.
    if (last != binding) {
        last->mIndex = binding->mIndex;
        m_bindings[binding->mIndex] = last;
    }
    // Room for the record was there when it was taken.
    m_freeBindings.Add(binding);
}

void ZuMoxTakeNodeContainer::UpdatePropertyCurveDefaults(ZuMoxCustomProperty* handle)
{
    if (handle)
        WriteCurveDefaults(ZuMoxHandleView::Of(handle));
}

void ZuMoxTakeNodeContainer::UpdateCurveDefaultsOfProperty(ZuProperty* property)
{
    if (property)
        WriteCurveDefaults(ZuMoxHandleView::OfProperty(property));
}

void ZuMoxTakeNodeContainer::WriteCurveDefaults(const ZuMoxHandleView& handle)
{
    // A property that is not animatable is passed over before the check for a current take, so it
    // raises no error.
    if (!handle.GetFlag(ZuMoxCustomProperty::eFlagAnimatable))
        return;
    ZuMoxTakeNode* current = CurrentTake();
    if (!current)
        Report(kTakeNodeDoesNotExist);
    // Take 0 is written even without a current take: the property already
    // holds the value, and take 0 must agree with it.
    ZuString name = handle.GetName();
    ZuMoxTakeNode* take0 = GetDefaultTakeNode();
    // With take 2 current this writes takes 2 and 0; with take 0 current the second entry is null,
    // so it is written once. Other takes keep their own defaults, and a take without the channel
    // does not get one.
    for (ZuMoxTakeNode* take : {current, take0 != current ? take0 : nullptr})
        if (ZuFCurveNode* channel = take && !SkipsTake(take) ? take->FindPropertyChannel(name) : nullptr)
            WriteHandleValue(handle, channel);
}

// Safe to repeat after properties were added: channels that exist are left alone and only the
// missing ones are made.
void ZuMoxTakeNodeContainer::CreateHolderCurveNodes(ZuMoxTakeNode* take)
{
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    if (!take || !holder)
        return;
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        if (property && property->IsAnimatable())
            CreatePropertyCurveNode(property, take);
    }
}

void ZuMoxTakeNodeContainer::UpdateDefaultTakeFromProperties()
{
    UpdateTakeFromProperties(GetDefaultTakeNode());
}

void ZuMoxTakeNodeContainer::UpdateTakeFromProperties(ZuMoxTakeNode* take)
{
    if (!take)
        return;
    ZuArrayTemplate<ZuProperty*> properties;
    FillPropertyList(properties);
    // Built once for the whole pass, instead of searching the root's children again for each
    // property.
    ChannelIndex index(take->GetRootCurveNode());
    for (int i = 0; i < properties.GetCount(); ++i) {
        ZuProperty* property = properties[i];
        const char* name = property ? property->GetName() : nullptr;
        if (!name || ZuMoxTakeNode::IsTransformChannelName(name))
            continue;
        // The index knows only the root's direct children. Names of local transform steps are
        // therefore looked up through the take itself.
        ZuFCurveNode* channel =
            ZuMoxTakeNode::GetLocalTransformStep(name) ? take->FindPropertyChannel(name) : index.Find(name);
        if (channel)
            SeedFromProperty(property, channel);
    }
}

// The counterpart of CreatePropertyCurveNode for handles, with the component count taken from the
// handle: a colour handle gets three children even over a four-component value. The channel is
// returned without the value; the caller writes it.
ZuFCurveNode* ZuMoxTakeNodeContainer::AddHandleChannel(const ZuMoxHandleView& handle, ZuMoxTakeNode* take)
{
    ZuString name = handle.GetName();
    if (ZuMoxTakeNode::GetLocalTransformStep(name) || ZuMoxTakeNode::IsTransformChannelName(name))
        return nullptr;
    int components = HandleComponents(handle);
    ZuFCurveNode* channel = AddChild(take->GetRootCurveNode(), name, components == 1);
    if (!channel)
        return nullptr;
    for (int i = 0; components > 1 && i < components; ++i)
        ComponentChild(channel, i);
    ZuProperty* property = handle.mProperty;
    if (property && IsDefaultTake(take))
        BindComponents(property, channel, components);
    return channel;
}

void ZuMoxTakeNodeContainer::PropertyAdded(ZuMoxCustomProperty* handle)
{
    if (!handle)
        return;
    // The property is made before the view below is taken, since the view reads it from the handle
    // only once. In the other order take 0 would get an unbound channel.
    if (ZuMoxPropertyHandler* holder = GetPropertyHandler(); holder && !handle->GetProperty())
        CreatePropertyFromCustomProperty(holder, handle);
    AddHandleChannels(ZuMoxHandleView::Of(handle));
}

void ZuMoxTakeNodeContainer::AddHandleChannels(const ZuMoxHandleView& handle)
{
    if (!handle.GetFlag(ZuMoxCustomProperty::eFlagAnimatable))
        return;
    ZuProperty* property = handle.mProperty;
    // A value with more than four components has no channel, so it is not marked as animated
    // either.
    if (property && ChannelComponents(property) == 0)
        return;
    if (property)
        property->SetStateFlag(ZuProperty::StateAnimated, true);
    ZuString name = handle.GetName();
    // Unlike WriteCurveDefaults, this goes through the whole list, so each take that is not
    // skipped gets the channel. One that is already there only receives the value.
    for (int i = 0; i < m_takes.GetCount(); ++i) {
        ZuMoxTakeNode* take = m_takes[i];
        if (SkipsTake(take))
            continue;
        ZuFCurveNode* channel = take->FindPropertyChannel(name);
        if (!channel)
            channel = AddHandleChannel(handle, take);
        if (channel)
            WriteHandleValue(handle, channel);
    }
}

void ZuMoxTakeNodeContainer::PropertyRemoved(ZuMoxCustomProperty* handle)
{
    // Only what a user made goes: the handles of built-in properties must
    // not take their channels or the properties with them.
    if (!handle || !(handle->GetFlag(ZuMoxCustomProperty::eFlagUser) || handle->IsMadeFromHandle()))
        return;
    // The name is fetched while the property still exists, as it is needed for every take.
    ZuString name = handle->GetName();
    for (int i = 0; i < m_takes.GetCount(); ++i) {
        // Deferred takes are not skipped here: asking for the root fills them first, so that the
        // channel can be removed from them as well.
        ZuFCurveNode* root = m_takes[i]->GetRootCurveNode();
        if (ZuFCurveNode* channel = m_takes[i]->FindPropertyChannel(name, false)) {
            // Detached before it is destroyed, so that the root does not keep a pointer to a dead
            // node.
            root->Remove(root->Find(channel));
            ZuMoxTakeNode::DestroyTree(channel);
        }
    }
    ZuProperty* property = handle->GetProperty();
    if (ZuMoxPropertyHandler* holder = GetPropertyHandler(); holder && property)
        ZuObject::DestroyPropertyRef(holder, property);
    // The handle itself is not deleted here. Clearing the pointer keeps it from referring to a
    // destroyed property.
    handle->SetProperty(nullptr);
}

void ZuMoxTakeNodeContainer::CreateCustomPropertyHandles(bool mayDefer)
{
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    if (!holder)
        return;
    int count = holder->GetPropertyCount();
    // A deferred block is extended where possible: with 5 properties covered and 8 in the holder,
    // it grows by 3 and channels are added for positions 5 to 7. If that fails, the code goes on
    // to make handles, since the deferred flag rules out a second block.
    if (m_deferredBlock && GetManager()) {
        int end = m_deferredBlock->mCount;
        if (end >= count)
            return;
        if (GetManager()->GetCustomPropertyList().ExtendBlock(m_deferredBlock, count - end)) {
            AddDeferredChannels(end, count);
            return;
        }
    }
    // Deferring needs an object without handles, because entry i of a block stands for property i
    // of the holder, counted from 0. Handles made already would break that match.
    if (mayDefer && !AreCustomPropertiesDeferred() && GetManager() && GetCustomPropertyCount() == 0 && count > 0) {
        m_deferredBlock = GetManager()->GetCustomPropertyList().AppendBlock(this, count);
        if (m_deferredBlock) {
            SetCustomPropertiesDeferred(true);
            AddDeferredChannels(0, count);
            return;
        }
    }
    // The properties handles wrap already, sorted once: the pass stays
    // linear whatever the number of properties.
    ZuArrayTemplate<ZuProperty*> wrapped;
    for (int i = 0; i < GetCustomPropertyCount(); ++i)
        if (ZuProperty* property = GetCustomProperty(i)->GetProperty())
            wrapped.Add(property);
    ZuProperty** first = wrapped.GetArray();
    ZuProperty** last = first + wrapped.GetCount();
    // std::less gives a total order even for pointers to unrelated objects, which a plain < does
    // not promise. The search below must use the same order.
    std::sort(first, last, std::less<ZuProperty*>());
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        if (!property || std::binary_search(first, last, property, std::less<ZuProperty*>()))
            continue;
        if (ZuMoxCustomProperty* handle = CreateCustomProperty(property)) {
            AddCustomProperty(handle);
            handle->SetPropertyHandler(holder);
        }
    }
}

void ZuMoxTakeNodeContainer::AddDeferredChannels(int first, int end)
{
    // Covers positions from first up to, but not including, end. Handles can wait but their
    // channels cannot, so this does through a view what PropertyAdded does for a made handle.
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    for (int i = first; holder && i < end; ++i)
        if (ZuProperty* property = holder->GetProperty(i); property && property->IsAnimatable())
            AddHandleChannels(ZuMoxHandleView::OfProperty(property));
}

void ZuMoxTakeNodeContainer::MakeDeferredCustomProperties()
{
    ZuMoxCustomPropertyList::Block* block = m_deferredBlock;
    // The block and the flag are cleared before any handle is made, so a call that comes back here
    // during the loop finds nothing to do.
    m_deferredBlock = nullptr;
    SetCustomPropertiesDeferred(false);
    ZuMoxSdkManager* manager = GetManager();
    if (!block || !manager)
        return;
    ZuMoxCustomPropertyList& list = manager->GetCustomPropertyList();
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    // BeginMaking and EndMaking must stay paired, so the loop between them has no early return.
    list.BeginMaking(block);
    // Runs to the block's own count, not the holder's: properties added since the last extension
    // are not part of the block.
    for (int i = 0; holder && i < block->mCount; ++i) {
        ZuProperty* property = holder->GetProperty(i);
        ZuMoxCustomProperty* handle = property ? CreateCustomProperty(property) : nullptr;
        if (handle && ListDeferredCustomProperty(handle))
            handle->SetPropertyHandler(holder);
    }
    list.EndMaking(block);
}

void ZuMoxTakeNodeContainer::ForgetDeferredCustomProperties()
{
    // Only this object's side is cleared; the manager's list is not told. Where the block must be
    // given up there as well, OrphanDeferredCustomProperties is the one to call.
    m_deferredBlock = nullptr;
    SetCustomPropertiesDeferred(false);
}

void ZuMoxTakeNodeContainer::OrphanDeferredCustomProperties()
{
    // The list is told first, because the call below clears the pointer to the block.
    if (m_deferredBlock && GetManager())
        GetManager()->GetCustomPropertyList().Orphan(m_deferredBlock);
    ForgetDeferredCustomProperties();
}

// Answers from the holder's properties without making the handles. Only the positions the block
// covers are searched, and the first match in holder order is returned.
ZuProperty* ZuMoxTakeNodeContainer::FindDeferredCustomProperty(const char* name) const
{
    ZuMoxPropertyHandler* holder = m_deferredBlock && name ? GetPropertyHandler() : nullptr;
    if (!holder)
        return nullptr;
    int end = m_deferredBlock->mCount;
    for (int i = 0; i < end; ++i)
        if (ZuProperty* property = holder->GetProperty(i);
            property && property->GetName()[0] == name[0] && std::strcmp(property->GetName(), name) == 0)
            return property;
    return nullptr;
}

} // namespace moxsdk_2005_08_beta1
