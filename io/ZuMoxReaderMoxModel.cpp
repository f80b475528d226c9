// The body of one "Model" block and its node-level fields: visibility,
// shading, culling, targets, children, limits, pivots, the property block,
// layer flags, default-take channels, custom-property defaults and user
// properties.
#include <cmath>
#include <cstdio>
#include <cstring>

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

const char kKindLetters[3] = {'T', 'R', 'S'};

// The direct child of that exact name: a '/' in a user property's name is
// part of the name, never a path.
ZuFCurveNode* ChildNamed(const ZuFCurveNode* parent, const char* name)
{
    if (!parent || !name)
        return nullptr;
    for (int i = 0; i < parent->GetCount(); ++i) {
        ZuFCurveNode* child = parent->Get(i);
        if (child && std::strcmp(child->GetName(), name) == 0)
            return child;
    }
    return nullptr;
}

double CurveValue(const ZuFCurveNode* node, double missing)
{
    ZuFCurve* curve = node ? node->GetFCurve() : nullptr;
    return curve ? curve->GetValue() : missing;
}

// The three values of a channel with exactly three components.
bool ComponentValues(const ZuFCurveNode* channel, double missing, double out[3])
{
    if (!channel || channel->GetCount() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = CurveValue(channel->Get(i), missing);
    return true;
}

// Each call takes one "Channel" field: the fields present bound the loop.
void RetrieveChannelsInto(IZuFieldFile& file, ZuFCurveNode* parent, bool defaultsOnly)
{
    if (parent)
        while (ZuFCurveNode::RetrieveChannels(file, parent, defaultsOnly, true, true)) {
        }
}

}  // namespace

bool ZuMoxReaderMox::ReadVectorIfPresent(const char* name, ZugeTVector& out)
{
    if (!m_file->FindField(name))
        return false;
    double values[3] = {0.0, 0.0, 0.0};
    m_file->ReadValueVector3(values);
    m_file->EndReadField();
    out = ZugeTVector(values[0], values[1], values[2], out[3]);
    return true;
}

bool ZuMoxReaderMox::ReadModel(ZuMoxNode* node)
{
    if (!node || !m_file)
        return true;
    bool oldLayout = m_file->IsOldLayout();
    if (m_file->ReadFieldInt("Version", 100) < 232)
        node->SetOldModelMark(true);
    ReadVisibilityAndShading(node);
    ReadCulling(node);
    ReadTargets(node);
    ReadChildren(node);
    ReadNodeAttribute(node);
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
        const char* at = letter ? std::strchr(kLetters, letter) : nullptr;
        node->SetShadingMode(at ? static_cast<int>(at - kLetters) + 1 : 0);
        m_file->EndReadField();
    }
    return true;
}

bool ZuMoxReaderMox::ReadCulling(ZuMoxNode* node)
{
    ZuString text(m_file->ReadFieldString("Culling", ""));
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
    if (node->GetLimits() && EnterBlock()) {
        ZuMoxNodeLimitsHelper helper(node->GetLimits());
        char name[16];
        auto field = [&name](char kind, const char* rest) {
            name[0] = kind;
            std::strncpy(name + 1, rest, sizeof name - 2);
            name[sizeof name - 1] = '\0';
            return name;
        };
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
            double base = kind == 2 ? 1.0 : 0.0;
            helper.SetDefault(kind, vector(kKindLetters[kind], "Default", ZugeTVector(base, base, base)));
        }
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
        m_file->ReadFieldInt("Version", 0);
        static const char* const kSets[2] = {"Package", "File"};
        for (int set = 0; set < 2; ++set) {
            if (!m_file->FindField(kSets[set]))
                continue;
            if (EnterBlock()) {
                if (m_file->FindField("PivotEnabled")) {
                    node->SetPivotState(set, m_file->ReadValueInt() != 0 ? 0 : 1);
                    m_file->EndReadField();
                }
                // The set has no translation offset of its own: the offset
                // applied before the rotation pivot takes it.
                ZugeTVector value = node->GetRotationOffset(set);
                if (ReadVectorIfPresent("TranslationOffset", value))
                    node->SetRotationOffset(set, value);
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
    // read next may override.
    node->UpdateDefaultTakeFromProperties();
    node->CopyPropertiesToState();
    return true;
}

bool ZuMoxReaderMox::ReadLayerFlags(ZuMoxNode* node)
{
    node->SetMultiLayer(m_file->ReadFieldInt("MultiLayer", 1) != 0);
    node->SetMultiTake(m_file->ReadFieldInt("MultiTake", 0));
    return true;
}

bool ZuMoxReaderMox::ReadDefaultTakeChannels(ZuMoxNode* node)
{
    // Asking for the root fills a take not filled yet: only for channels.
    if (m_file->GetFieldInstanceCount("Channel") == 0)
        return true;
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    RetrieveChannelsInto(*m_file, take ? take->GetRootCurveNode() : nullptr, true);
    return true;
}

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
        if (ComponentValues(channel, 0.0, values))
            handle->SetVectorValue(values[0], values[1], values[2]);
        else if (ZuFCurve* curve = channel->GetFCurve())
            handle->SetDoubleValue(curve->GetValue());
    }
    struct Transform
    {
        const char* property;
        const char* channel;
        double missing;
    };
    static const Transform kTransforms[3] = {
        {"Lcl Translation", "T", 0.0}, {"Lcl Rotation", "R", 0.0}, {"Lcl Scaling", "S", 1.0}};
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
    while (m_file->FindField("UserProperty")) {
        if (EnterBlock()) {
            ZuString name(m_file->ReadFieldString("Name", "UserProp"));
            ZuString type(m_file->ReadFieldString("Type", ""));
            ZuString label(m_file->ReadFieldString("Label", ""));
            if (ZuStricmp(type, "Vector") != 0)
                name = name + " (" + type + ")";
            if (ZuMoxCustomProperty* handle = m_manager->CreateNamedCustomProperty(name, type, label)) {
                handle->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
                handle->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
                node->AddCustomProperty(handle);
                ReadUserPropertyValue(handle);
                handle->SetMinLimit(m_file->ReadFieldDouble("Min", -HUGE_VAL));
                handle->SetMaxLimit(m_file->ReadFieldDouble("Max", HUGE_VAL));
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return true;
}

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
    default:
        break;
    }
}

bool ZuMoxReaderMox::AddCustomProperties(ZuMoxObject* object)
{
    auto* container = dynamic_cast<ZuMoxTakeNodeContainer*>(object);
    if (container && container->GetPropertyHandler())
        container->CreateCustomPropertyHandles();
    return true;
}

}  // namespace moxsdk_2005_08_beta1
