// The body of one "Model" block and its node-level fields: visibility,
// shading, culling, targets, children, limits, pivots, the property block,
// layer flags, default-take channels, custom-property defaults and user
// properties.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

#include "base/ZuString.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxGeometry.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by the limit kind that ReadLimits passes to the helper; the letter starts each field
// name, as in "TAuto" for kind 0 or "SXMin" for kind 2.
const char kKindLetters[3] = {'T', 'R', 'S'};

// The direct child of that exact name: a '/' in a user property's name is
// part of the name, never a path.
ZuFCurveNode* ChildNamed(const ZuFCurveNode* parent, const char* name)
{
    // A null parent is allowed, so a lookup can be chained on the result of another one, as is
    // done for the channels below "Transform".
    if (!parent || !name)
        return nullptr;
    for (int i = 0; i < parent->GetCount(); ++i) {
        ZuFCurveNode* child = parent->Get(i);
        if (child && std::strcmp(child->GetName(), name) == 0)
            return child;
    }
    return nullptr;
}

// A missing node and a node without a curve both give the caller's fallback, which lets scaling
// fall back to 1 and the rest to 0.
double CurveValue(const ZuFCurveNode* node, double missing)
{
    ZuFCurve* curve = node ? node->GetFCurve() : nullptr;
    return curve ? curve->GetValue() : missing;
}

// The three values of a channel with exactly three components.
bool ComponentValues(const ZuFCurveNode* channel, double missing, double out[3])
{
    // On false, out is left untouched, and the caller may try the channel's own curve instead.
    if (!channel || channel->GetCount() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = CurveValue(channel->Get(i), missing);
    return true;
}

// Each call takes one "Channel" field: the fields present bound the loop.
void RetrieveChannelsInto(IZuFieldFile& file, ZuFCurveNode* parent, bool defaultsOnly)
{
    // With a null parent no field is taken.
    if (parent)
        while (ZuFCurveNode::RetrieveChannels(file, parent, defaultsOnly, true, true)) {
        }
}

// Take 0 as the node fills it when first asked for, away from the node.
ZuMoxTakeNode* MadeTake(ZuMoxNode* node)
{
    // The caller owns the result, which is null when memory runs out and may also be a take
    // without a root.
    auto* take = new (std::nothrow) ZuMoxTakeNode("Default");
    if (take && take->GetRootCurveNode())
        node->FillDeferredTakeNode(take);
    return take;
}

// Two missing curves are the same. A curve with any key differs from every other, even from one
// with equal keys, so equality here means a bare default value and color.
bool SameCurve(ZuFCurve* a, ZuFCurve* b)
{
    if (!a || !b)
        return a == b;
    // The values are compared as float bits: 0.0 and -0.0 differ, while two NaNs with the same
    // bits match.
    float valueA = a->GetValue();
    float valueB = b->GetValue();
    return std::memcmp(&valueA, &valueB, sizeof valueA) == 0 && a->KeyGetCount() == 0 && b->KeyGetCount() == 0 &&
           std::memcmp(a->GetColor(), b->GetColor(), 3 * sizeof(float)) == 0;
}

// Take 0 as made holds fifteen channels: walks of more give up.
constexpr int kMaxTrialChannels = 64;

// Everything a read of channels may set, compared to the bit; without
// values, all but the curves' defaults. Trees too large to walk differ.
bool SameChannels(const ZuFCurveNode* a, const ZuFCurveNode* b, bool values = true)
{
    // An explicit stack of node pairs replaces recursion; both trees are walked in step, child i
    // against child i.
    const ZuFCurveNode* pending[kMaxTrialChannels][2] = {{a, b}};
    int count = 1;
    while (count > 0) {
        --count;
        const ZuFCurveNode* x = pending[count][0];
        const ZuFCurveNode* y = pending[count][1];
        // Two null nodes in the same place match; one alone is a difference.
        if (!x || !y) {
            if (x != y)
                return false;
            continue;
        }
        // A time warp or a further layer on either side counts as a difference even when both have
        // one. Whether a curve exists is compared even without values, so CopyDefaults finds
        // curves in matching places.
        if (std::strcmp(x->GetName(), y->GetName()) != 0 || std::strcmp(x->GetUserName(), y->GetUserName()) != 0 ||
            x->GetDataType() != y->GetDataType() || x->GetLayerType() != y->GetLayerType() ||
            x->GetLayerId() != y->GetLayerId() || x->GetTimeWarp() || y->GetTimeWarp() || x->GetNextLayer() ||
            y->GetNextLayer() || x->GetFlags() != y->GetFlags() || x->GetRotationOrder() != y->GetRotationOrder() ||
            x->GetQuaternionInterpolation() != y->GetQuaternionInterpolation() || x->GetCount() != y->GetCount() ||
            !x->GetFCurve() != !y->GetFCurve() || (values && !SameCurve(x->GetFCurve(), y->GetFCurve())))
            return false;
        // The popped pair has left the stack, so count pairs still wait and the children must fit
        // beside them: with 60 waiting, 4 children fit and 5 end the walk as a difference.
        if (x->GetCount() > kMaxTrialChannels - count)
            return false;
        for (int i = 0; i < x->GetCount(); ++i) {
            pending[count][0] = x->Get(i);
            pending[count][1] = y->Get(i);
            ++count;
        }
    }
    return true;
}

// The defaults of one tree's curves given to those of a tree of its shape,
// one SameChannels walked.
void CopyDefaults(const ZuFCurveNode* from, ZuFCurveNode* to)
{
    // Both stacks move together, so a source node and its target are always popped as a pair.
    // Neither root may be null.
    const ZuFCurveNode* pending[kMaxTrialChannels] = {from};
    ZuFCurveNode* targets[kMaxTrialChannels] = {to};
    int count = 1;
    while (count > 0) {
        --count;
        const ZuFCurveNode* x = pending[count];
        ZuFCurveNode* y = targets[count];
        if (x->GetFCurve() && y->GetFCurve())
            y->GetFCurve()->SetDefaultValueSilently(x->GetFCurve()->GetValue());
        for (int i = 0; i < x->GetCount() && count < kMaxTrialChannels; ++i) {
            pending[count] = x->Get(i);
            targets[count] = y->Get(i);
            ++count;
        }
    }
}

}  // namespace

// Scratch state that TryChannels keeps between nodes of one dynamic type: an untouched reference
// take and a second take that receives the channels of a block. The callbacks on the second one
// record which property writes the real take would have caused, so that WriteTrialBindings can
// make them later.
struct ZuMoxReaderMox::MadeTakeTrial
{
    // A curve of the trial take, and the property component the curve of
    // take 0 in its place is bound to.
    struct Slot
    {
        // Record is static and gets only a Slot pointer, so this is its way back to the trial. The
        // curves hold addresses into mSlots, hence the fixed array and a trial that must not be
        // moved.
        MadeTakeTrial* mOwner;
        const char* mProperty;
        // Index of the value within the property, 0 for a channel that carries its curve itself.
        int mComponent;
    };
    struct Write
    {
        const Slot* mSlot;
        double mValue;
    };
    static constexpr int kMaxSlots = 16;
    // A block that writes more through the bindings is read as it is.
    static constexpr int kMaxWrites = 64;

    ~MadeTakeTrial()
    {
        delete mMade;
        DropTrial();
    }

    void DropTrial()
    {
        // Recording stops before the take goes, so a callback fired during its deletion would
        // record nothing. Clearing the slot count lets the next MakeTrial fill mSlots from the
        // start.
        mRecording = false;
        delete mTrial;
        mTrial = nullptr;
        mSlotCount = 0;
    }

    // As a node binds take 0 when filling it: the components of each
    // channel of a data type to the property of that name, and a channel
    // of the root with a type and a curve to its own.
    bool MakeTrial(ZuMoxNode* node)
    {
        // On any false return a partly bound take may remain in mTrial; the caller has to call
        // DropTrial.
        mTrial = MadeTake(node);
        ZuFCurveNode* root = mTrial ? mTrial->GetRootCurveNode() : nullptr;
        if (!root || root->GetCount() > kMaxTrialChannels)
            return false;
        ZuFCurveNode* pending[kMaxTrialChannels] = {root};
        int count = 1;
        while (count > 0) {
            ZuFCurveNode* channel = pending[--count];
            // Guards the pushes below: the waiting channels and these children together must fit
            // in the array.
            if (channel->GetCount() > kMaxTrialChannels - count)
                return false;
            for (int i = 0; i < channel->GetCount(); ++i) {
                ZuFCurveNode* child = channel->Get(i);
                pending[count++] = child;
                ZuFCurve* curve = child->GetFCurve();
                // If the parent has a data type, the child is component i of it: a typed channel
                // with three curves gives components 0, 1 and 2 under one property name. If the
                // parent is an untyped root, the child is its own property with component 0. Other
                // curves get no slot.
                const ZuFCurveNode* typed = channel->GetDataType() ? channel : channel == root ? child : nullptr;
                if (!curve || !typed || !typed->GetDataType())
                    continue;
                // A curve left without a slot would lose its property writes, so too many curves
                // make the whole trial fail.
                if (mSlotCount == kMaxSlots)
                    return false;
                Slot& slot = mSlots[mSlotCount++];
                slot = Slot{this, typed->GetDataTypeName(), typed == channel ? i : 0};
                // An unchanged callback count is how a failed AddCallback is noticed; going on
                // would miss that curve's writes.
                int callbacks = curve->GetCallbackCount();
                curve->AddCallback(&Record, &slot);
                if (curve->GetCallbackCount() == callbacks)
                    return false;
            }
        }
        return true;
    }

    // What the binding in the slot's place would write, in order.
    static void Record(ZuFCurve* curve, ZuFCurveEvent* event, void* data)
    {
        auto* slot = static_cast<Slot*>(data);
        MadeTakeTrial* owner = slot->mOwner;
        // Only changes of a default value count, and only while TryChannels is recording.
        if (!owner->mRecording || !(event->mType & ZuFCurveEvent::eDefaultValue))
            return;
        // The count goes on past the array while the write itself is dropped: a 65th write leaves
        // the count at 65, which TryChannels takes as too many.
        if (owner->mWriteCount < kMaxWrites)
            owner->mWrites[owner->mWriteCount] = Write{slot, curve->GetValue()};
        ++owner->mWriteCount;
    }

    // The reference take, never written to after it is made. It is compared with the trial take
    // and used to reset it.
    ZuMoxTakeNode* mMade = nullptr;
    // Between calls it is equal to mMade or null; TryChannels resets or drops it after each block
    // that changed it.
    ZuMoxTakeNode* mTrial = nullptr;
    // The dynamic node type both takes were made for, or null if making the reference failed, so
    // that the next call tries again.
    const std::type_info* mType = nullptr;
    Slot mSlots[kMaxSlots];
    int mSlotCount = 0;
    Write mWrites[kMaxWrites];
    // May exceed kMaxWrites, and then not all writes are in mWrites.
    int mWriteCount = 0;
    bool mRecording = false;
};

void ZuMoxReaderMox::DeleteTrial(MadeTakeTrial* trial)
{
    // The struct is complete only in this file, so its deletion has to be compiled here for the
    // destructor to run.
    delete trial;
}

// Reads the block's channels into a scratch take to avoid filling take 0 where possible. eAsMade
// means the block changes nothing and take 0 stays unfilled; eDefaults means take 0 was filled and
// given the new defaults. In both cases the channel fields are used up and the recorded property
// writes still have to be made by WriteTrialBindings. After eRead the caller must seed take 0 and
// read the channels itself.
ZuMoxReaderMox::TrialResult ZuMoxReaderMox::TryChannels(ZuMoxNode* node)
{
    // A take that is already filled leaves nothing to save.
    if (!node->IsDefaultTakeDeferred())
        return TrialResult::eRead;
    if (!m_trial)
        m_trial = new (std::nothrow) MadeTakeTrial;
    MadeTakeTrial* trial = m_trial;
    if (!trial)
        return TrialResult::eRead;
    // typeid gives the dynamic type of the node, and its object lives as long as the program, so
    // the pointer can be kept. The same type at another address would only cost a rebuild.
    const std::type_info* type = &typeid(*node);
    if (type != trial->mType) {
        // Both takes depend on the node type, so they are replaced together.
        trial->DropTrial();
        delete trial->mMade;
        trial->mMade = MadeTake(node);
        trial->mType = trial->mMade ? type : nullptr;
    }
    // The trial take is made only when none is left from an earlier node; a partly bound one is
    // dropped here.
    if (!trial->mMade || (!trial->mTrial && !trial->MakeTrial(node))) {
        trial->DropTrial();
        return TrialResult::eRead;
    }
    // What the block would write into take 0 once filled, written into the
    // trial take instead, by the same steps; the property values it seeds
    // from are written silently.
    int first = m_file->GetFieldReadCursor("Channel");
    // Recording covers the seeding too, so that the check after it can tell whether the seeding
    // caused any property write.
    trial->mWriteCount = 0;
    trial->mRecording = true;
    node->UpdateTakeFromProperties(trial->mTrial);
    bool seedsSilent = trial->mWriteCount == 0;
    RetrieveChannelsInto(*m_file, trial->mTrial->GetRootCurveNode(), true);
    trial->mRecording = false;
    // A write during seeding, or more writes than the array holds, means the record cannot stand
    // for the channel read, and the block is read the ordinary way.
    bool kept = seedsSilent && trial->mWriteCount <= MadeTakeTrial::kMaxWrites;
    ZuFCurveNode* tried = trial->mTrial->GetRootCurveNode();
    ZuFCurveNode* made = trial->mMade->GetRootCurveNode();
    if (kept && SameChannels(tried, made))
        return TrialResult::eAsMade;
    // Filled, take 0 is what the made take is, unless room ran out while
    // filling it.
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    // Without values, this asks whether the block changed nothing but defaults; changed flags,
    // names, keys' owners or structure cannot be carried over by CopyDefaults.
    bool defaults = take && kept && SameChannels(tried, made, false);
    ZuFCurveNode* root = defaults ? take->GetRootCurveNode() : nullptr;
    // CopyDefaults pairs curves by position, so the real take must have the shape of the trial
    // take.
    if (root && SameChannels(tried, root, false)) {
        // The order matters: the new defaults go to take 0 first, then the trial take returns to
        // the reference values, ready for the next node of this type.
        CopyDefaults(tried, root);
        CopyDefaults(made, tried);
        return TrialResult::eDefaults;
    }
    // The trial take now holds this block's changes and cannot be reused.
    trial->DropTrial();
    // The trial used up the channel fields, so the cursor goes back to where it stood for the
    // ordinary read. If no channel was left at the start, there is nothing to go back to.
    if (first < m_file->GetFieldInstanceCount("Channel"))
        m_file->FindFieldInstance("Channel", first);
    return TrialResult::eRead;
}

// Needs the trial of the last TryChannels call to be still in place, as each write points to a
// slot in it.
void ZuMoxReaderMox::WriteTrialBindings(ZuMoxNode* node)
{
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    // The components of one property come one after the other.
    const char* name = nullptr;
    ZuProperty* property = nullptr;
    for (int i = 0; i < m_trial->mWriteCount; ++i) {
        const MadeTakeTrial::Write& write = m_trial->mWrites[i];
        // The name pointers are compared, not their text: equal text at another address only costs
        // a second lookup. A name whose property was not found is remembered as well, and its
        // writes are skipped.
        if (write.mSlot->mProperty != name) {
            name = write.mSlot->mProperty;
            property = holder ? holder->FindProperty(name) : nullptr;
        }
        if (property)
            ZuMoxTakeNodeContainer::WriteBoundValue(property, write.mSlot->mComponent, write.mValue);
    }
    // Cleared so that the same writes cannot be made twice.
    m_trial->mWriteCount = 0;
}

bool ZuMoxReaderMox::ReadVectorIfPresent(const char* name, ZugeTVector& out)
{
    // When the field is absent, out stays as it is and false tells the caller to skip the setter.
    if (!m_file->FindField(name))
        return false;
    double values[3] = {0.0, 0.0, 0.0};
    m_file->ReadValueVector3(values);
    m_file->EndReadField();
    // The field has three values; the fourth component is kept from what the caller passed in.
    out = ZugeTVector(values[0], values[1], values[2], out[3]);
    return true;
}

// The order of the steps matters: properties seed take 0 before the channels override its
// defaults, and in the old layout the custom properties and shape channels are handled after the
// channels because they use what those left in the take. A missing node or file counts as success.
bool ZuMoxReaderMox::ReadModel(ZuMoxNode* node)
{
    if (!node || !m_file)
        return true;
    bool oldLayout = m_file->IsOldLayout();
    m_channelsTaken = false;
    // A block without a version reads as 100 and is therefore marked old too.
    if (m_file->ReadFieldInt("Version", 100) < 232)
        node->SetOldModelMark(true);
    ReadVisibilityAndShading(node);
    ReadCulling(node);
    ReadTargets(node);
    ReadChildren(node);
    ReadNodeAttribute(node);
    // The old layout has limits and, if the option is set, pivots as blocks of their own;
    // otherwise the values come from the property block.
    if (oldLayout) {
        ReadLimits(node);
        if (m_options && m_options->GetOption(eMoxOptionVersion5Pivots))
            ReadPivots(node);
    } else
        UpdatePropertiesFromFile(node);
    ReadLayerFlags(node);
    ReadDefaultTakeChannels(node);
    if (oldLayout)
        ReadCustomPropertyDefaults(node);
    AddCustomProperties(node);
    if (oldLayout)
        if (ZuMoxGeometry* geometry = node->GetGeometry<ZuMoxGeometry>())
            geometry->RenameShapeChannelsFromFile(node->GetDefaultTakeNode());
    return true;
}

bool ZuMoxReaderMox::ReadVisibilityAndShading(ZuMoxNode* node)
{
    // The node is visible unless the field says "True" in any letter case; other text leaves it
    // visible.
    node->SetVisibility(true);
    if (m_file->FindField("Hidden")) {
        const char* text = m_file->ReadValueString();
        if (text && ZuStricmp(text, "True") == 0)
            node->SetVisibility(false);
        m_file->EndReadField();
    }
    node->SetShadingMode(0);
    if (m_file->FindField("Shading")) {
        static const char kLetters[] = "WFYTU";
        char letter = m_file->ReadValueChar();
        // The mode is the letter's position plus one: 'W' gives 1, 'U' gives 5, an unknown letter
        // 0. A zero character is kept out because strchr would find the string's terminator and
        // give 6.
        const char* at = letter ? std::strchr(kLetters, letter) : nullptr;
        node->SetShadingMode(at ? static_cast<int>(at - kLetters) + 1 : 0);
        m_file->EndReadField();
    }
    return true;
}

bool ZuMoxReaderMox::ReadCulling(ZuMoxNode* node)
{
    ZuString text(m_file->ReadFieldString("Culling", ""));
    // Mode 0 stands for a missing field and for any text other than the two names below.
    int mode = 0;
    if (text == "CullingOnCCW")
        mode = 1;
    else if (text == "CullingOnCW")
        mode = 2;
    node->SetCullingMode(mode);
    return true;
}

bool ZuMoxReaderMox::ReadTargets(ZuMoxNode* node)
{
    static const double kZero[3] = {0.0, 0.0, 0.0};
    double values[3];
    if (m_file->FindField("LookAtModel")) {
        const char* text = m_file->ReadValueString();
        // Only the target's name is noted beside the node here; a null text is noted as an empty
        // name.
        m_lookAts.Add(text ? text : "", node);
        m_file->EndReadField();
    }
    m_file->ReadVector3Field("PostTargetRotation", values, kZero);
    node->SetPostTargetRotation(ZugeTVector(values[0], values[1], values[2]));
    m_file->ReadVector3Field("UpTargetRotation", values, kZero);
    node->SetUpTargetRotation(ZugeTVector(values[0], values[1], values[2]));
    if (m_file->FindField("UpVectorModel")) {
        const char* text = m_file->ReadValueString();
        m_upVectors.Add(text ? text : "", node);
        m_file->EndReadField();
    }
    return true;
}

bool ZuMoxReaderMox::ReadChildren(ZuMoxNode* node)
{
    if (!m_file->FindField("Children"))
        return true;
    // The values present bound the list, whatever a count may claim.
    while (m_file->GetRemainingValueCount() > 0) {
        const char* name = m_file->ReadValueString();
        // An empty or null name ends the list, even if more values follow.
        if (!name || !*name)
            break;
        node->AddChildName(name);
    }
    m_file->EndReadField();
    return true;
}

bool ZuMoxReaderMox::ReadLimits(ZuMoxNode* node)
{
    if (!m_file->FindField("Limits"))
        return true;
    // Without limits on the node, or when the block cannot be entered, the content is skipped but
    // the field is still closed below.
    if (node->GetLimits() && EnterBlock()) {
        ZuMoxNodeLimitsHelper helper(node->GetLimits());
        char name[16];
        // Joins the kind letter and a suffix, as in "RAuto". Each call overwrites the same buffer,
        // so the result must be used before the next call.
        auto field = [&name](char kind, const char* rest) {
            name[0] = kind;
            std::strncpy(name + 1, rest, sizeof name - 2);
            name[sizeof name - 1] = '\0';
            return name;
        };
        // Reads one field per axis, such as "TXMin", "TYMin" and "TZMin"; an absent axis keeps its
        // own default.
        auto vector = [&](char kind, const char* suffix, const ZugeTVector& defaults) {
            ZugeTVector value = defaults;
            static const char kAxes[3] = {'X', 'Y', 'Z'};
            for (int axis = 0; axis < 3; ++axis) {
                char axisName[16];
                std::snprintf(axisName, sizeof axisName, "%c%c%s", kind, kAxes[axis], suffix);
                value[axis] = m_file->ReadFieldDouble(axisName, defaults[axis]);
            }
            return value;
        };
        for (int kind = 0; kind < 3; ++kind)
            helper.SetAuto(kind, m_file->ReadFieldInt(field(kKindLetters[kind], "Auto"), 1) != 0);
        for (int kind = 0; kind < 3; ++kind)
            helper.SetEnable(kind, m_file->ReadFieldInt(field(kKindLetters[kind], "Enable"), 0) != 0);
        for (int kind = 0; kind < 3; ++kind) {
            // Kind 2 is scaling, whose neutral value is 1 and not 0.
            double base = kind == 2 ? 1.0 : 0.0;
            helper.SetDefault(kind, vector(kKindLetters[kind], "Default", ZugeTVector(base, base, base)));
        }
        // The helper's present minimum is the fallback, so absent fields change nothing; the
        // maximum works the same way.
        for (int kind = 0; kind < 3; ++kind)
            helper.SetMin(kind, vector(kKindLetters[kind], "Min", helper.GetMin(kind)));
        for (int kind = 0; kind < 3; ++kind)
            helper.SetMax(kind, vector(kKindLetters[kind], "Max", helper.GetMax(kind)));
        helper.SetRotationType(m_file->ReadFieldInt("RType", 1));
        helper.SetRotationClampType(m_file->ReadFieldInt("RClampType", 0));
        helper.SetRotationAxis(vector('R', "Axis", ZugeTVector(0.0, 0.0, 0.0)));
        helper.SetAxisLen(m_file->ReadFieldDouble("AxisLen", 1.0));
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return true;
}

bool ZuMoxReaderMox::ReadPivots(ZuMoxNode* node)
{
    if (!m_file->FindField("Pivots"))
        return true;
    if (EnterBlock()) {
        // The value is dropped; none of the reads below depends on it.
        m_file->ReadFieldInt("Version", 0);
        // The position in this array is the pivot set index given to the node: 0 for "Package", 1
        // for "File".
        static const char* const kSets[2] = {"Package", "File"};
        for (int set = 0; set < 2; ++set) {
            if (!m_file->FindField(kSets[set]))
                continue;
            if (EnterBlock()) {
                if (m_file->FindField("PivotEnabled")) {
                    // The state is the reverse of the flag: a nonzero value gives state 0, and
                    // zero gives state 1.
                    node->SetPivotState(set, m_file->ReadValueInt() != 0 ? 0 : 1);
                    m_file->EndReadField();
                }
                // The set has no translation offset of its own: the offset
                // applied before the rotation pivot takes it.
                ZugeTVector value = node->GetRotationOffset(set);
                if (ReadVectorIfPresent("TranslationOffset", value))
                    node->SetRotationOffset(set, value);
                // Starting from the node's present value lets ReadVectorIfPresent keep the fourth
                // component; an absent field leaves the node alone. The values below follow the
                // same pattern.
                value = node->GetRotationPivot(set);
                if (ReadVectorIfPresent("RotationPivot", value))
                    node->SetRotationPivot(set, value);
                value = node->GetPreRotation(set);
                if (ReadVectorIfPresent("PreRotation", value))
                    node->SetPreRotation(set, value);
                value = node->GetPostRotation(set);
                if (ReadVectorIfPresent("PostRotation", value))
                    node->SetPostRotation(set, value);
                value = node->GetScalingPivot(set);
                if (ReadVectorIfPresent("ScalingPivot", value))
                    node->SetScalingPivot(set, value);
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return true;
}

bool ZuMoxReaderMox::UpdatePropertiesFromFile(ZuMoxNode* node)
{
    ZuArrayTemplate<ZuProperty*> list(64);
    node->FillPropertyList(list);
    m_file->FieldReadProperties(list, node->GetPropertyHandler());
    // The values just read become take 0's defaults, which the channels
    // read next may override; take 0 not filled yet stays so when the two
    // leave it as it is made, and takes the defaults they leave at once.
    m_channelsTaken = TryChannels(node) != TrialResult::eRead;
    // After eRead take 0 gets its defaults from the properties here, and ReadDefaultTakeChannels
    // then reads the channels over them.
    if (!m_channelsTaken)
        node->UpdateDefaultTakeFromProperties();
    // Has to come after the property block is read, since it copies those values.
    node->CopyPropertiesToState();
    return true;
}

bool ZuMoxReaderMox::ReadLayerFlags(ZuMoxNode* node)
{
    // An absent "MultiLayer" means on, while an absent "MultiTake" means 0.
    node->SetMultiLayer(m_file->ReadFieldInt("MultiLayer", 1) != 0);
    node->SetMultiTake(m_file->ReadFieldInt("MultiTake", 0));
    return true;
}

bool ZuMoxReaderMox::ReadDefaultTakeChannels(ZuMoxNode* node)
{
    // Asking for the root fills a take not filled yet: only for channels.
    if (m_channelsTaken) {
        // The flag serves one block only. The property writes are made here, not in TryChannels,
        // so they land after CopyPropertiesToState, just where the ordinary channel read would
        // cause them.
        m_channelsTaken = false;
        WriteTrialBindings(node);
        return true;
    }
    if (m_file->GetFieldInstanceCount("Channel") == 0)
        return true;
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    RetrieveChannelsInto(*m_file, take ? take->GetRootCurveNode() : nullptr, true);
    return true;
}

// Unlike the overload for a node, this one passes false for defaultsOnly, so the read is not
// limited to defaults.
bool ZuMoxReaderMox::ReadDefaultTakeChannels(ZuFCurveNode* curveNode)
{
    if (m_file)
        RetrieveChannelsInto(*m_file, curveNode, false);
    return true;
}

bool ZuMoxReaderMox::ReadCustomPropertyDefaults(ZuMoxNode* node)
{
    // Take 0 not filled yet holds the Transform and Visibility channels at
    // the values their properties have, so the copy below would change
    // nothing; handles deferred wrap only holder properties, and no other
    // one meets a channel unless it is named Transform.
    if (node->AreCustomPropertiesDeferred() && node->IsDefaultTakeAsMade() &&
        !node->FindDeferredCustomProperty("Transform"))
        return true;
    // This uses the current take of the node, not take 0 by name.
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (!root)
        return true;
    double values[3];
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i) {
        ZuMoxCustomProperty* handle = node->GetCustomProperty(i);
        ZuFCurveNode* channel = handle ? ChildNamed(root, handle->GetName()) : nullptr;
        if (!channel)
            continue;
        // A channel with exactly three components sets a vector, with 0 for one lacking a curve;
        // any other channel sets a number if it has a curve itself, and otherwise the property
        // keeps its value.
        if (ComponentValues(channel, 0.0, values))
            handle->SetVectorValue(values[0], values[1], values[2]);
        else if (ZuFCurve* curve = channel->GetFCurve())
            handle->SetDoubleValue(curve->GetValue());
    }
    struct Transform
    {
        const char* property;
        const char* channel;
        // Stands in for a component without a curve: a scaling channel with a curve of value 2 on
        // X alone gives (2, 1, 1).
        double missing;
    };
    static const Transform kTransforms[3] = {
        {"Lcl Translation", "T", 0.0}, {"Lcl Rotation", "R", 0.0}, {"Lcl Scaling", "S", 1.0}};
    // If there is no such channel, the lookups below it find nothing and the three properties keep
    // their values.
    ZuFCurveNode* transform = ChildNamed(root, "Transform");
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    for (const Transform& entry : kTransforms) {
        ZuMoxCustomProperty* handle = node->FindCustomProperty(entry.property);
        if (!holder || !holder->FindProperty(entry.property) || !handle)
            continue;
        if (ComponentValues(ChildNamed(transform, entry.channel), entry.missing, values))
            handle->SetVectorValue(values[0], values[1], values[2]);
    }
    return true;
}

bool ZuMoxReaderMox::ReadUserProperties(ZuMoxNode* node)
{
    if (!m_file->IsOldLayout() || !m_manager)
        return true;
    // Each pass takes one field and closes it, so the loop ends when no "UserProperty" is left.
    while (m_file->FindField("UserProperty")) {
        if (EnterBlock()) {
            ZuString name(m_file->ReadFieldString("Name", "UserProp"));
            ZuString type(m_file->ReadFieldString("Type", ""));
            ZuString label(m_file->ReadFieldString("Label", ""));
            // Any type but "Vector" becomes part of the name: "Speed" of type "Real" is created as
            // "Speed (Real)".
            if (ZuStricmp(type, "Vector") != 0)
                name = name + " (" + type + ")";
            // If creation fails, the rest of the block is skipped and the loop goes on to the next
            // property.
            if (ZuMoxCustomProperty* handle = m_manager->CreateNamedCustomProperty(name, type, label)) {
                handle->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
                handle->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
                node->AddCustomProperty(handle);
                ReadUserPropertyValue(handle);
                // Absent limits become minus and plus HUGE_VAL, which leaves the value unbounded.
                handle->SetMinLimit(m_file->ReadFieldDouble("Min", -HUGE_VAL));
                handle->SetMaxLimit(m_file->ReadFieldDouble("Max", HUGE_VAL));
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return true;
}

// The type of the created property decides how "Value" is read, not the type text in the file.
void ZuMoxReaderMox::ReadUserPropertyValue(ZuMoxCustomProperty* handle)
{
    double values[3] = {0.0, 0.0, 0.0};
    static const double kZero[3] = {0.0, 0.0, 0.0};
    switch (handle->GetType()) {
    case eCustomBool:
        handle->SetBoolValue(m_file->ReadFieldInt("Value", 0) != 0);
        break;
    case eCustomReal:
        handle->SetDoubleValue(m_file->ReadFieldDouble("Value", 0.0));
        break;
    case eCustomColor:
        // The color is set only if the field was read, while an absent value sets the other types
        // here to zero or false. Alpha is always 1.
        if (m_file->ReadVector3Field("Value", values, kZero))
            handle->SetColorValue(ZugeRGBVector(values[0], values[1], values[2], 1.0));
        break;
    case eCustomInteger:
        handle->SetIntValue(m_file->ReadFieldInt("Value", 0));
        break;
    case eCustomVector:
        m_file->ReadVector3Field("Value", values, kZero);
        handle->SetVectorValue(values[0], values[1], values[2]);
        break;
    // Other types keep the value they were created with.
    default:
        break;
    }
}

bool ZuMoxReaderMox::AddCustomProperties(ZuMoxObject* object)
{
    // Objects that are no take node container, or have no property handler, are passed over
    // without an error; a null object ends up here as well, since the cast then gives null.
    auto* container = dynamic_cast<ZuMoxTakeNodeContainer*>(object);
    if (container && container->GetPropertyHandler())
        container->CreateCustomPropertyHandles();
    return true;
}

}  // namespace moxsdk_2005_08_beta1
