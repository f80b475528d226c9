// The "Model" blocks of the version 5 layout, one per node below the root,
// and the "Switcher" block of the scene's camera switcher.
#include <cmath>

#include "base/ZuEulerContinuity.h"
#include "base/ZuStringList.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurveNode.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeNode.h"
#include "writers/ZuMoxNodeWalk.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Both tables are indexed by the loop counters in WriteLimits. Kind 0 is T, kind 1 is R and kind 2
// is S, and the same numbers go to the limits helper, so the order here must match the helper's.
const char kKindLetters[3] = {'T', 'R', 'S'};
const char kAxisLetters[3] = {'X', 'Y', 'Z'};

// One row of the animated-channel lists.
struct AnimatedRow
{
    const char* member;
    const char* channel;
    // Keys on any of X, Y and Z of the channel.
    bool components;
};

// Only the color is looked up by component. The other three rows ask for the channel as a whole.
const AnimatedRow kLightRows[] = {
    {"mLightColor", "Color", true},
    {"mIntensity", "Intensity", false},
    {"mConeAngle", "Cone angle", false},
    {"mFog", "Fog", false},
};
const AnimatedRow kSwitcherRows[] = {
    {"mCameraIndexProperty", "Camera Index", false},
};
// These rows are used only for a node that has neither a light nor a camera switcher, because
// WriteAnimatedProperties tests for those first.
const AnimatedRow kCameraRows[] = {
    {"mRollProperty", "Roll", false},
    {"mApertureProperty", "FieldOfView", false},
    {"mFieldOfViewXProperty", "FieldOfViewX", false},
    {"mFieldOfViewYProperty", "FieldOfViewY", false},
    {"mOpticalCenterXProperty", "OpticalCenterX", false},
    {"mOpticalCenterYProperty", "OpticalCenterY", false},
    {"mTurnTableProperty", "TurnTable", false},
    {"mBackColorProperty", "BackgroundColor", true},
};

// Asks the node about the row's channel across its takes. A row without components needs one query
// with a null component. A row with components needs up to three, and the first hit settles it.
bool IsAnimated(ZuMoxNode* node, const AnimatedRow& row)
{
    if (!row.components)
        return node->IsAnimatedInAnyTake(row.channel, nullptr, nullptr);
    for (const char* axis : {"X", "Y", "Z"})
        if (node->IsAnimatedInAnyTake(row.channel, axis, nullptr))
            return true;
    return false;
}

// Looks the channel up by data type instead of by name. A type name that FindDataType does not
// know counts as not animated.
bool IsAnimatedByType(ZuMoxNode* node, const char* typeName)
{
    ZuDataType* type = FindDataType(typeName);
    return type && node->IsAnimatedInAnyTakeByDataType(nullptr, nullptr, type);
}

// The two lists' names, side by side.
struct AnimatedNames
{
    // Entry i of members and entry i of channels describe the same property, so the two must grow
    // together through Add. They hold bare pointers. What is added here comes from string
    // literals, which outlive the lists.
    ZuArrayTemplate<const char*> members{16};
    ZuArrayTemplate<const char*> channels{16};
    // The stripped names, each with its property as reference.
    ZuStringList user;

    void Add(const char* member, const char* channel)
    {
        members.AddDoubling(member);
        channels.AddDoubling(channel);
    }
    // N is deduced from the table, so a row can be added to a table without changing a count
    // anywhere.
    template <std::size_t N>
    void AddRows(ZuMoxNode* node, const AnimatedRow (&rows)[N])
    {
        for (const AnimatedRow& row : rows)
            if (IsAnimated(node, row))
                Add(row.member, row.channel);
    }
};

// Writes one field holding the fixed names first and the user property names after them. It is
// called once with the member names and once with the channel names, so both fields end with the
// same user names and their entries line up by position.
void WriteNameField(IMoxObject& file, const char* name, const AnimatedNames& names,
                    const ZuArrayTemplate<const char*>& fixed)
{
    file.BeginField(name);
    for (int i = 0; i < fixed.GetCount(); ++i)
        file.WriteValueString(fixed[i]);
    for (int i = 0; i < names.user.GetCount(); ++i)
        file.WriteValueString(names.user.GetStringAt(i));
    file.EndField();
}

// The user property's value in the form the reader takes it back.
void WriteUserPropertyValue(IMoxObject& file, ZuMoxCustomProperty& property)
{
    // Each case starts from a zero value, which is what gets written if the getter leaves its
    // argument untouched. The value is read in the property's own type because the field's form
    // depends on it.
    switch (property.GetType()) {
    case eCustomBool: {
        bool value = false;
        property.GetBoolValue(value);
        file.WriteIntField("Value", value ? 1 : 0);
        break;
    }
    case eCustomInteger: {
        int value = 0;
        property.GetIntValue(value);
        file.WriteIntField("Value", value);
        break;
    }
    case eCustomReal: {
        double value = 0.0;
        property.GetDoubleValue(value);
        file.WriteDoubleField("Value", value);
        break;
    }
    case eCustomColor: {
        ZugeRGBVector color(0.0, 0.0, 0.0, 1.0);
        property.GetColorValue(color);
        // Only the first three color components go out; the fourth is dropped because the field is
        // a three-value vector.
        const double values[3] = {color[0], color[1], color[2]};
        file.WriteVector3Field("Value", values);
        break;
    }
    case eCustomVector: {
        double values[3] = {0.0, 0.0, 0.0};
        property.GetVectorValue(values[0], values[1], values[2]);
        file.WriteVector3Field("Value", values);
        break;
    }
    // Any other type gets no Value field. Its block still carries the name, type, label and
    // limits.
    default:
        break;
    }
}

}  // namespace

// Cuts one trailing type name in brackets off a property name, trying each custom type in turn.
// For a type called T, "Speed (T)" has length 9 and the ending " (T)" has length 4, so cut is 5
// and "Speed" remains. A name without such an ending stays as it is. The loop relies on the type
// constants from eCustomBool to eCustomVector being consecutive.
void ZuMoxWriterMox::StripTypeSuffix(ZuString& name)
{
    for (int type = eCustomBool; type <= eCustomVector; ++type) {
        ZuString ending = ZuString(" (") + ZuMoxCustomProperty::GetTypeName(type) + ")";
        int length = name.GetLen();
        int cut = length - ending.GetLen();
        // The test on cut comes first because a name shorter than the ending gives a negative
        // offset, which would point before the buffer.
        if (cut >= 0 && ZuString(name.Buffer() + cut) == ending) {
            name = ZuString(name.Buffer(), cut);
            return;
        }
    }
}

// Visits the tree below the root and writes one block per node. The blocks are not nested: the
// walk supplies the descent, and WriteModel only lists its children by name.
void ZuMoxWriterMox::WriteModels(ZuMoxNode* root)
{
    if (!root)
        return;
    // A percentage before each node's children.
    NotifyProgress();
    WalkTree(root, false, [this](ZuMoxNode* child) {
        WriteModel(child);
        NotifyProgress();
    });
}

// The contents come first, then the channels of the default take, then the names of the children.
// Only the contents are shared with the switcher block.
void ZuMoxWriterMox::WriteModel(ZuMoxNode* node)
{
    OpenNamedBlock("Model", node->GetName());
    WriteModelContents(node);
    WriteDefaultChannels(node);
    WriteChildren(node);
    CloseBlock();
}

// Holds the fields common to a Model block and the Switcher block. The caller must already have
// opened the block and must close it afterwards.
void ZuMoxWriterMox::WriteModelContents(ZuMoxNode* node)
{
    m_file->WriteIntField("Version", kModelVersion);
    WriteModelFlags(node);
    WriteVisibilityAndShading(node);
    WriteCulling(node);
    WriteLimits(node);
    WriteLookAt(node);
    WriteAnimatedProperties(node);
    WriteNodeAttribute(node);
    WriteObjectProperties(node);
}

void ZuMoxWriterMox::WriteModelFlags(ZuMoxNode* node)
{
    m_file->WriteIntField("MultiLayer", node->GetMultiLayer() ? 1 : 0);
    m_file->WriteIntField("MultiTake", node->GetMultiTake());
}

void ZuMoxWriterMox::WriteVisibilityAndShading(ZuMoxNode* node)
{
    // The field is written only for a node that is not visible; a visible node has no Hidden field
    // at all.
    if (!node->GetVisibility())
        m_file->WriteStringField("Hidden", "True");
    // Modes 1 to 5 pick a letter by position, so mode 3 writes Y. Any other mode leaves the field
    // out, which also keeps the index inside the string.
    static const char kShading[] = "WFYTU";
    int shading = node->GetShadingMode();
    if (shading >= 1 && shading <= 5)
        m_file->WriteCharField("Shading", kShading[shading - 1]);
}

void ZuMoxWriterMox::WriteCulling(ZuMoxNode* node)
{
    int culling = node->GetCullingMode();
    // The field is present for every node. Any mode other than 1 or 2 is written as CullingOff.
    m_file->WriteStringField("Culling", culling == 1 ? "CullingOnCCW" : culling == 2 ? "CullingOnCW" : "CullingOff");
}

// Writes the Limits block. A kind marked automatic gets nothing but its Auto flag. For the others,
// values equal to the neutral ones are left out, so a missing field stands for the neutral value.
void ZuMoxWriterMox::WriteLimits(ZuMoxNode* node)
{
    ZuMoxNodeLimitsHelper helper(node->GetLimits());
    bool automatic[3];
    for (int kind = 0; kind < 3; ++kind)
        automatic[kind] = helper.GetAuto(kind);
    // One buffer serves all the field names. The lambda returns a pointer into it, so a name is
    // good only until the next call and must be used at once, as the write calls below do.
    char name[16] = {};
    auto fieldName = [&name](char kind, char axis, const char* suffix) {
        int at = 0;
        name[at++] = kind;
        // An axis of 0 skips the second letter, which gives names such as "TAuto". With an axis
        // the result is like "TXMin".
        if (axis)
            name[at++] = axis;
        // Stopping at 15 leaves the last of the 16 bytes for the terminator.
        for (const char* c = suffix; *c && at < 15; ++c)
            name[at++] = *c;
        name[at] = '\0';
        return name;
    };
    // Components that differ from the kind's neutral value, for active kinds.
    auto vector = [&](const char* suffix, ZugeTVector (ZuMoxNodeLimitsHelper::*get)(int) const) {
        for (int kind = 0; kind < 3; ++kind) {
            if (automatic[kind])
                continue;
            // The getter arrives as a member pointer, so the same loop serves the Default, Min and
            // Max vectors.
            ZugeTVector value = (helper.*get)(kind);
            // Neutral is 1 for scaling and 0 for translation and rotation. A scaling minimum of
            // (1, 0.5, 1) therefore writes just "SYMin" with 0.5. The comparison is exact, so even
            // a tiny deviation is written.
            double neutral = kind == 2 ? 1.0 : 0.0;
            for (int axis = 0; axis < 3; ++axis)
                if (value[axis] != neutral)
                    m_file->WriteDoubleField(fieldName(kKindLetters[kind], kAxisLetters[axis], suffix), value[axis]);
        }
    };

    OpenBlock("Limits");
    // The Auto flags of all three kinds are written before anything that depends on them.
    for (int kind = 0; kind < 3; ++kind)
        m_file->WriteIntField(fieldName(kKindLetters[kind], 0, "Auto"), automatic[kind] ? 1 : 0);
    for (int kind = 0; kind < 3; ++kind)
        if (!automatic[kind])
            m_file->WriteIntField(fieldName(kKindLetters[kind], 0, "Enable"), helper.GetEnable(kind) ? 1 : 0);
    vector("Default", &ZuMoxNodeLimitsHelper::GetDefault);
    vector("Min", &ZuMoxNodeLimitsHelper::GetMin);
    vector("Max", &ZuMoxNodeLimitsHelper::GetMax);
    // The remaining fields belong to rotation, kind 1. Each is left out at its default: type 1,
    // clamp type 0, axis components 0 and axis length 1.
    if (!automatic[1]) {
        if (helper.GetRotationType() != 1)
            m_file->WriteIntField("RType", helper.GetRotationType());
        if (helper.GetRotationClampType() != 0)
            m_file->WriteIntField("RClampType", helper.GetRotationClampType());
        ZugeTVector axis = helper.GetRotationAxis();
        for (int a = 0; a < 3; ++a)
            if (axis[a] != 0.0)
                m_file->WriteDoubleField(fieldName('R', kAxisLetters[a], "Axis"), axis[a]);
        if (helper.GetAxisLen() != 1.0)
            m_file->WriteDoubleField("AxisLen", helper.GetAxisLen());
    }
    CloseBlock();
}

// The two extra rotations are written only along with a look-at target. The up-vector target is
// independent of it and can appear alone.
void ZuMoxWriterMox::WriteLookAt(ZuMoxNode* node)
{
    static const double kZero[3] = {0.0, 0.0, 0.0};
    if (ZuMoxNode* target = node->GetLookAtTarget()) {
        m_file->WriteStringField("LookAtModel", target->GetName());
        const ZugeTVector rotations[2] = {node->GetPostTargetRotation(), node->GetUpTargetRotation()};
        const char* const names[2] = {"PostTargetRotation", "UpTargetRotation"};
        for (int i = 0; i < 2; ++i) {
            const double values[3] = {rotations[i][0], rotations[i][1], rotations[i][2]};
            // Unlike the limits, this comparison allows a tolerance of 1e-6, so rotations that are
            // zero apart from rounding are left out.
            if (ZugeRotationsDiffer(values, kZero, 1e-6))
                m_file->WriteVector3Field(names[i], values);
        }
    }
    if (ZuMoxNode* up = node->GetUpVectorTarget())
        m_file->WriteStringField("UpVectorModel", up->GetName());
}

// Collects the names first, because both name fields must be complete before the user property
// blocks follow. Those blocks then come in the same order as the user names in the two fields.
void ZuMoxWriterMox::WriteAnimatedProperties(ZuMoxNode* node)
{
    AnimatedNames names;
    // The three transforms are listed whether or not they are animated. The built-in names added
    // after them need an animated channel.
    names.Add("mTranslationProperty", "Lcl Translation");
    names.Add("mRotationProperty", "Lcl Rotation");
    names.Add("mScalingProperty", "Lcl Scaling");
    if (IsAnimatedByType(node, "Visibility"))
        names.Add("mVisibilityProperty", "Visibility");
    // The branches exclude one another, so a node contributes the rows of one kind of attribute at
    // most.
    if (node->GetLight<ZuMoxLight>())
        names.AddRows(node, kLightRows);
    else if (node->GetCameraSwitcher())
        names.AddRows(node, kSwitcherRows);
    else if (node->GetCamera<ZuMoxCamera>())
        names.AddRows(node, kCameraRows);
    else if (ZuMoxMarker* marker = node->GetMarker<ZuMoxMarker>()) {
        if (marker->GetType() == ZuMoxMarker::eOptical && IsAnimatedByType(node, "Occlusion"))
            names.Add("Occlusion", "Occlusion");
        // For the two reach types the data type name also serves as member name and channel name.
        if (marker->GetType() == ZuMoxMarker::eIKEffector)
            for (const char* type : {"IK Reach Translation", "IK Reach Rotation"})
                if (IsAnimatedByType(node, type))
                    names.Add(type, type);
    }
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i) {
        ZuMoxCustomProperty* property = node->GetCustomProperty(i);
        // Empty slots and properties without the user flag are skipped, so they appear neither in
        // the name fields nor as blocks.
        if (!property || !property->GetFlag(ZuMoxCustomProperty::eFlagUser))
            continue;
        ZuString name = property->GetName();
        StripTypeSuffix(name);
        // The property pointer travels as the entry's reference, since the stripped name no longer
        // equals the property's own name. The loop below casts it back, so the node must keep the
        // property until then. The list does not own it.
        names.user.Add(name, reinterpret_cast<intptr_t>(property));
    }
    WriteNameField(*m_file, "AnimatedProperty", names, names.members);
    WriteNameField(*m_file, "Animated", names, names.channels);

    for (int i = 0; i < names.user.GetCount(); ++i) {
        ZuMoxCustomProperty& property = *reinterpret_cast<ZuMoxCustomProperty*>(names.user.GetReferenceAt(i));
        OpenBlock("UserProperty");
        m_file->BeginField("Name");
        m_file->WriteValueString(names.user.GetStringAt(i));
        m_file->EndField();
        const char* type = ZuMoxCustomProperty::GetTypeName(property.GetType());
        m_file->WriteStringField("Type", type ? type : "");
        m_file->BeginField("Label");
        m_file->WriteValueZuString(property.GetLabel(true));
        m_file->EndField();
        WriteUserPropertyValue(*m_file, property);
        // An infinite bound means no limit on that side, and its field is left out. A finite bound
        // is written even when it is 0.
        if (property.GetMinLimit() > -HUGE_VAL)
            m_file->WriteDoubleField("Min", property.GetMinLimit());
        if (property.GetMaxLimit() < HUGE_VAL)
            m_file->WriteDoubleField("Max", property.GetMaxLimit());
        CloseBlock();
    }
}

// Chooses the attribute writer by type. With the geometry option off, meshes, NURBS and patches
// are replaced by a null, so the node keeps its place in the hierarchy without its shape data.
void ZuMoxWriterMox::WriteNodeAttribute(ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    bool geometry = m_options->GetOption(eMoxOptionGeometry);
    if (!attribute) {
        WriteNull(nullptr);
        return;
    }
    switch (attribute->GetAttributeType()) {
    case ZuMoxNodeAttribute::eNull:
        WriteNull(node->GetNull());
        break;
    case ZuMoxNodeAttribute::eMarker:
        WriteMarker(node);
        break;
    case ZuMoxNodeAttribute::eSkeleton:
        WriteSkeleton(node);
        break;
    case ZuMoxNodeAttribute::eMesh:
        if (geometry)
            WriteMesh(node);
        else
            WriteNull(nullptr);
        break;
    case ZuMoxNodeAttribute::eNurb:
        if (geometry)
            WriteNurb(node);
        else
            WriteNull(nullptr);
        break;
    case ZuMoxNodeAttribute::ePatch:
        if (geometry)
            WritePatch(node);
        else
            WriteNull(nullptr);
        break;
    case ZuMoxNodeAttribute::eCamera:
        WriteCamera(node->GetCamera<ZuMoxCamera>(), false);
        break;
    case ZuMoxNodeAttribute::eCameraSwitcher:
        // The flag is true for a switcher node written as an ordinary Model and false while
        // WriteCameraSwitcher is writing its own block.
        WriteCameraSwitcherAttribute(node, !m_switcherBlock);
        break;
    case ZuMoxNodeAttribute::eLight:
        WriteLight(node);
        break;
    case ZuMoxNodeAttribute::eOpticalReference:
        WriteOpticalReference();
        break;
    default:
        if (!geometry)
            WriteNull(nullptr);
        break;
    }
}

void ZuMoxWriterMox::WriteObjectProperties(ZuMoxNode* node)
{
    // Files of this layout hold every property as a field of its own.
    if (m_file->IsOldLayout())
        return;
    // The state has to be copied into the properties before the list is filled, so that the fields
    // written from the list show the node's current state.
    node->CopyStateToProperties();
    ZuArrayTemplate<ZuProperty*> list(64);
    node->FillPropertyList(list);
    m_file->FieldWriteProperties(list);
}

// Stores each channel directly under the root curve node of the default take. Without a default
// take or a root curve node the loop does not run and nothing is written.
void ZuMoxWriterMox::WriteDefaultChannels(ZuMoxNode* node)
{
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    for (int i = 0; root && i < root->GetCount(); ++i)
        if (ZuFCurveNode* channel = root->Get(i))
            channel->StoreToFieldFile(*m_file, true, true, true, "Channel", true, m_file->IsOldLayout());
}

// Records the hierarchy by name only; each child has its own Model block. A node without children
// gets no field.
void ZuMoxWriterMox::WriteChildren(ZuMoxNode* node)
{
    if (node->GetChildCount() == 0)
        return;
    m_file->BeginField("Children");
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (ZuMoxNode* child = node->GetChild(i))
            m_file->WriteValueString(child->GetName());
    m_file->EndField();
}

// Writes the block only if the scene has a switcher node and at least one camera. Missing scene
// content leaves the camera list empty and so ends here as well.
void ZuMoxWriterMox::WriteCameraSwitcher(ZuMoxSceneContainer* scene)
{
    ZuMoxSceneContent* content = scene->GetSceneContent();
    ZuMoxNode* switcher = scene->GetCameraSwitcherNode();
    ZuArrayTemplate<ZuMoxNode*> cameras(16);
    if (content)
        content->FillNodeArrayByAttributeType(cameras, ZuMoxNodeAttribute::eCamera, true);
    if (!switcher || cameras.GetCount() == 0)
        return;
    OpenBlock("Switcher");
    // WriteNodeAttribute reads this flag, so it must be set before the contents are written and
    // cleared right after. Left set, it would change how a later switcher attribute is written.
    m_switcherBlock = true;
    WriteModelContents(switcher);
    m_switcherBlock = false;
    m_file->BeginField("CameraIndexName");
    // A null entry is written as an empty name, so the names after it keep their positions in the
    // list.
    for (int i = 0; i < cameras.GetCount(); ++i)
        m_file->WriteValueString(cameras[i] ? cameras[i]->GetName() : "");
    m_file->EndField();
    CloseBlock();
}

}  // namespace moxsdk_2005_08_beta1
