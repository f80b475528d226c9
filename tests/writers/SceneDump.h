/*
 * Turns scene objects into lines of text and compares two such texts. DumpScene walks the node
 * tree and the scene's other object lists, and passes each object to the Dump function of its
 * kind; DumpNode5 is a separate entry for one node in the version 5 layout. The returned dumps end
 * with a newline, so they can be joined end to end and compared line by line. Doubles that pass
 * through Number share one digit count, which AsciiDigits changes for a scope: a scene in memory
 * must be dumped inside that scope to match what an ascii file gives back.
 */
#pragma once
// A scene, or one object of it, as stable text: objects by kind in a fixed
// order, properties by name, numbers in their shortest exact form. Two
// scenes compare by their dumps; a failure shows the first differing line.
//
// What the version 6 layout does not carry is left out:
// - the switcher's own name list: the file holds the scene's camera list in
//   its place, so that index values name the same cameras after a read;
// - patch weights: the patch fields hold no weights;
// - take 0's keys: take 0 stores only its default values;
// - character poses: counted and listed, but no block of the layout holds them;
// - property-to-property connections: the reader passes them over.
// Object references and texts of properties are left out as well: the
// references are connections, and the hierarchy, which arrive with the
// "Connections" section.
//
// The version 5 layout carries less; DumpNode5 leaves out what its model
// blocks do not hold (Version5Exclusions, each with its reason) and shows
// the limits, aim targets and user properties as the layout holds them.
#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "base/ZuStringList.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "base/ZugeMatrix.h"
#include "objects/ZuProperty.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNodeContainer.h"
#include "scene/ZuMoxThumbnail.h"
#include "writers/ZuMoxWriterMox.h"

namespace scenedump {

using namespace moxsdk_2005_08_beta1;

// Significant digits numbers keep, 0 for all: an ascii file keeps 15.
inline int& Digits()
{
    // A static inside an inline function is one object for the whole program, so all source files
    // that include this header read and set the same count.
    static int digits = 0;
    return digits;
}

// Numbers as an ascii file gives them back while in scope.
struct AsciiDigits
{
    // The member initialiser runs before the body, so previous holds the outer setting when the
    // new one goes in. Scopes may nest: AsciiDigits(false) inside AsciiDigits(true) takes the
    // count from 15 to 0 and, when it ends, back to 15.
    explicit AsciiDigits(bool on) : previous(Digits()) { Digits() = on ? 15 : 0; }
    ~AsciiDigits() { Digits() = previous; }
    int previous;
};

// Gives the shortest text that parses back to the same double. With 15 digits set, the value first
// takes a trip through text: 0.30000000000000004 is written as 0.3, read back, and printed as 0.3,
// while with 0 set all its 17 digits stay. Negative zero prints as -0 and so counts as different
// from 0.
inline std::string Number(double value)
{
    char text[64];
    if (Digits() > 0) {
        // to_chars writes no terminating zero; rounded.ptr is the end of the text and bounds the
        // parse, which puts the rounded number back into value.
        auto rounded = std::to_chars(text, text + sizeof text, value, std::chars_format::general, Digits());
        std::from_chars(text, rounded.ptr, value);
    }
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Joins the numbers with single spaces: 1, 0.5 and 0 give "(1 0.5 0)", and a count of 0 gives
// "()". The caller must pass at least count values.
inline std::string Vector(const double* values, int count)
{
    std::string out = "(";
    for (int i = 0; i < count; ++i)
        out += (i ? " " : "") + Number(values[i]);
    return out + ")";
}

// Shows the first three components only. Where the fourth one counts, as for surface control
// points, DumpPoints passes its own array of four.
inline std::string Vector(const ZugeTVector& v)
{
    const double values[3] = {v[0], v[1], v[2]};
    return Vector(values, 3);
}

// A null text and an empty one both come out as a pair of quotes, so the comparison does not tell
// them apart.
inline std::string Text(const char* text)
{
    return std::string("\"") + (text ? text : "") + "\"";
}

// Stored numeric properties, sorted by name, those the filter keeps.
template <class Keep>
void DumpProperties(std::ostringstream& out, ZuMoxObject* object, Keep keep)
{
    ZuArrayTemplate<ZuProperty*> list(64);
    object->FillPropertyList(list);
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        ZuProperty* property = list[i];
        // The order of the tests matters: the null check guards the flag query, and the filter
        // sees only names of properties that are there and stored.
        if (!property || property->IsStateFlagSet(ZuProperty::StateNotStored) || !keep(property->GetName()))
            continue;
        int type = property->GetType();
        // The component count doubles as the type filter. Three and four are for vectors and
        // colours, one for plain numbers, booleans and enums; a type outside this list gets 0 and
        // is left out, which is how texts and references drop away.
        int components = type == ZuPropertyVector3D || type == ZuPropertyColorRGB    ? 3
                         : type == ZuPropertyVector4D || type == ZuPropertyColorRGBA ? 4
                         : type == ZuPropertyInt || type == ZuPropertyBool || type == ZuPropertyDouble ||
                                 type == ZuPropertyFloat || type == ZuPropertyEnum
                             ? 1
                             : 0;
        if (components == 0)
            continue;
        // Zeroed first, so that a component the property does not fill prints as 0 and not as a
        // leftover. Only the first components entries are printed.
        double values[16] = {};
        property->GetDoubleArray(values);
        lines.push_back(std::string("  property ") + Text(property->GetName()) + " " + Vector(values, components));
    }
    // Sorts whole lines. The name stands before the values, so lines fall in name order whatever
    // order the object lists its properties in, and two properties of one name are ordered by
    // their values.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        out << line << "\n";
}

inline void DumpProperties(std::ostringstream& out, ZuMoxObject* object)
{
    DumpProperties(out, object, [](const char*) { return true; });
}

// Names keep their own order here and are not sorted, so a changed order shows as a difference.
inline void DumpTypeNames(std::ostringstream& out, const ZuStringList& names)
{
    out << "  typeNames";
    for (int i = 0; i < names.GetCount(); ++i)
        out << " " << Text(names.GetStringAt(i));
    out << "\n";
}

// The node's own fields and attribute, without its properties.
inline void DumpNodeFields(std::ostringstream& out, ZuMoxNode* node)
{
    out << "Model " << Text(node->GetName()) << " type " << Text(node->GetTypeName()) << "\n";
    // A parent that has no parent itself is the root, and is shown as "(root)" whatever its name,
    // so two scenes with differently named roots still compare equal. A node without a parent gets
    // no line at all.
    if (ZuMoxNode* parent = node->GetParent())
        out << "  parent " << Text(parent->GetParent() ? parent->GetName() : "(root)") << "\n";
    DumpTypeNames(out, node->GetTypeNames());
    out << "  visible " << node->GetVisibility() << " shading " << node->GetShadingMode() << " culling "
        << node->GetCullingMode() << " multiLayer " << node->GetMultiLayer() << " multiTake "
        << node->GetMultiTake() << "\n";
    out << "  T " << Vector(node->GetLocalTranslation()) << " R " << Vector(node->GetLocalRotation()) << " S "
        << Vector(node->GetLocalScaling()) << "\n";
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    // -1 stands for a node without an attribute. The typed lines that follow appear only where the
    // node has an attribute of that type.
    out << "  attribute " << (attribute ? attribute->GetAttributeType() : -1) << "\n";
    if (ZuMoxSkeleton* skeleton = node->GetSkeleton())
        out << "  skeleton " << skeleton->GetSkeletonType() << "\n";
    if (ZuMoxMarker* marker = node->GetMarker<ZuMoxMarker>())
        out << "  marker " << marker->GetType() << "\n";
    if (ZuMoxCamera* camera = node->GetCamera<ZuMoxCamera>()) {
        ZugeRGBVector audio = camera->GetAudioColor();
        // Copies three components of the colour into doubles so that Vector can print them; a
        // fourth is not part of the dump.
        const double color[3] = {audio[0], audio[1], audio[2]};
        out << "  camera position " << Vector(camera->GetPosition()) << " up " << Vector(camera->GetUpVector())
            << " lookAt " << Vector(camera->GetInterestPosition()) << " info " << camera->GetShowInfoOnMoving()
            << " audio " << camera->GetShowAudio() << " " << Vector(color, 3) << "\n";
    }
    if (ZuMoxLight* light = node->GetLight<ZuMoxLight>())
        out << "  light " << light->GetLightType() << "\n";
    if (ZuMoxCameraSwitcher* switcher = node->GetCameraSwitcher())
        out << "  switcher camera " << switcher->GetDefaultCameraIndex() << "\n";
}

// Fields first, then the sorted properties. The text opens with the node's name, which is what
// DumpScene's sort works on first.
inline std::string DumpNode(ZuMoxNode* node)
{
    std::ostringstream out;
    DumpNodeFields(out, node);
    DumpProperties(out, node);
    return out.str();
}

// One reason shared by up to 24 property names. Slots left over in names are null, and a lookup
// has to skip them; a group with more names than slots does not compile.
struct Exclusion
{
    const char* names[24];
    const char* reason;
};

// Node properties outside the version 5 model block.
inline const std::vector<Exclusion>& Version5Exclusions()
{
    // Built on the first call and kept, since the filter in DumpNode5 asks for it once per stored
    // property.
    static const std::vector<Exclusion> exclusions = {
        {{"RotationOffset", "RotationPivot", "ScalingOffset", "ScalingPivot", "GeometricTranslation",
          "GeometricRotation", "GeometricScaling"},
         "the block holds no pivot set"},
        {{"RotationOrder"}, "every node reads back with Euler XYZ order (spheric for rotation limit type 0)"},
        {{"InheritType", "QuaternionInterpolate", "NegativePercentShapeSupport", "Show", "PreferedAngleX",
          "PreferedAngleY", "PreferedAngleZ", "RotationStiffnessX", "RotationStiffnessY", "RotationStiffnessZ",
          "MinDampRangeX", "MinDampRangeY", "MinDampRangeZ", "MaxDampRangeX", "MaxDampRangeY", "MaxDampRangeZ",
          "MinDampStrengthX", "MinDampStrengthY", "MinDampStrengthZ", "MaxDampStrengthX", "MaxDampStrengthY",
          "MaxDampStrengthZ"},
         "node settings the block does not hold"},
        {{"AxisLen"}, "the limits' own axis length is what the block holds (shown with the limits)"},
        {{"IKPivot"}, "a marker's IK pivot is not written"},
        {{"IK Reach Translation", "IK Reach Rotation"},
         "the reader makes these properties of an IK effector; the defaults are shown with the marker"},
        {{"2D Magnifier X", "2D Magnifier Y", "2D Magnifier Zoom", "Use2DMagnifierZoom", "DisplayTurnTableIcon",
          "LockInterestNavigation", "Motion Blur Intensity", "UseMotionBlur", "UseRealTimeMotionBlur",
          "SafeAreaAspectRatio", "ShowOpticalCenter", "ViewFrustum"},
         "camera values the camera fields do not hold"},
        {{"DrawFrontFacingVolumetricLight", "DrawGroundProjection", "DrawVolumetricLight"},
         "light values other than type, cast-light, colour, intensity, cone angle and fog are lost "
         "(the gobo block keeps the drawing values of lights with a gobo file)"},
    };
    return exclusions;
}

// Matches the whole name exactly, with case and spaces: "Show" is excluded, but "ShowName" would
// not be. The null test skips the unused slots of a group.
inline bool IsVersion5Excluded(const std::string& name)
{
    for (const Exclusion& exclusion : Version5Exclusions())
        for (const char* excluded : exclusion.names)
            if (excluded && name == excluded)
                return true;
    return false;
}

// A user property's name as the version 5 reader gives it back: the type
// suffix the writer strips, then " (Type)" added unless the type is Vector.
inline std::string Version5PropertyName(ZuMoxCustomProperty* property)
{
    // Works on a local string because StripTypeSuffix changes its argument in place; the property
    // keeps its name.
    ZuString name = property->GetName();
    moxsdk_2005_08_beta1::ZuMoxWriterMox::StripTypeSuffix(name);
    const char* type = ZuMoxCustomProperty::GetTypeName(property->GetType());
    std::string text = name.Buffer();
    // A stripped name "Speed" of a type named "T" becomes "Speed (T)", while a vector property
    // stays "Speed". A type without a name gives empty brackets instead of a null text.
    return property->GetType() == eCustomVector ? text : text + " (" + (type ? type : "") + ")";
}

// Builds the version 5 view in a fixed order: common fields, limits, reach of an effector marker,
// aim targets, user properties, then what the filter leaves of the stored properties. Values shown
// in one of the special lines are kept out of the last part, where the layout would not hold them
// under the same name.
inline std::string DumpNode5(ZuMoxNode* node)
{
    std::ostringstream out;
    DumpNodeFields(out, node);
    // Limits, pre- and post-rotations as the state holds them; only active
    // kinds travel, and with rotation limits the pre- and post-rotation.
    node->CopyStateToProperties();
    // Taken after the state has been copied, so the limits and the property list further down are
    // both read from the node in the same condition.
    ZuMoxNodeLimitsHelper limits(node->GetLimits());
    // The position in this array is the kind number the limits helper takes: 0 translation, 1
    // rotation, 2 scaling. The words are also used as property name prefixes in the filter below,
    // so neither order nor spelling can change alone.
    const char* const kinds[3] = {"Translation", "Rotation", "Scaling"};
    out << "  limits";
    for (int kind = 0; kind < 3; ++kind) {
        // An auto kind prints just that word. Its enable, default, minimum and maximum values are
        // not shown, so two nodes may differ in them and still compare equal.
        out << " " << kinds[kind] << (limits.GetAuto(kind) ? " auto" : " active");
        if (!limits.GetAuto(kind))
            out << " enable " << limits.GetEnable(kind) << " default " << Vector(limits.GetDefault(kind)) << " min "
                << Vector(limits.GetMin(kind)) << " max " << Vector(limits.GetMax(kind));
    }
    // Kind 1 is rotation. Type, clamp, axis and axis length belong to rotation limits only, so
    // they follow the same condition as the rotation values.
    if (!limits.GetAuto(1))
        out << " type " << limits.GetRotationType() << " clamp " << limits.GetRotationClampType() << " axis "
            << Vector(limits.GetRotationAxis()) << " length " << Number(limits.GetAxisLen());
    out << "\n";
    // Only markers of type 2 get this line. It takes the place of the two "IK Reach" properties
    // that Version5Exclusions drops.
    if (ZuMoxMarker* marker = node->GetMarker<ZuMoxMarker>(); marker && marker->GetType() == 2)
        out << "  reach " << Number(marker->GetDefaultIKReachTranslation()) << " "
            << Number(marker->GetDefaultIKReachRotation()) << "\n";
    // The two target rotations are printed only together with a look-at target; without one, their
    // values do not count.
    if (ZuMoxNode* target = node->GetLookAtTarget())
        out << "  lookAt " << Text(target->GetName()) << " post " << Vector(node->GetPostTargetRotation()) << " up "
            << Vector(node->GetUpTargetRotation()) << "\n";
    if (ZuMoxNode* up = node->GetUpVectorTarget())
        out << "  upVector " << Text(up->GetName()) << "\n";
    // Collected first and sorted afterwards, so that the order in which user properties were added
    // has no effect on the dump.
    std::vector<std::string> custom;
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i) {
        ZuMoxCustomProperty* property = node->GetCustomProperty(i);
        if (!property || !property->GetFlag(ZuMoxCustomProperty::eFlagUser))
            continue;
        std::ostringstream line;
        line << "  user " << Text(Version5PropertyName(property).c_str()) << " type " << property->GetType()
             << " label " << Text(property->GetLabel(true)) << " min " << Number(property->GetMinLimit()) << " max "
             << Number(property->GetMaxLimit());
        // Enum and unidentified properties keep no value.
        double values[3] = {0.0, 0.0, 0.0};
        // Values of all types share one array of three, and slots a type does not use stay 0: true
        // prints as (1 0 0), an integer 7 as (7 0 0). The locals start at false or 0, so a getter
        // that writes nothing also shows as 0.
        switch (property->GetType()) {
        case eCustomBool: {
            bool value = false;
            property->GetBoolValue(value);
            values[0] = value;
            break;
        }
        case eCustomInteger: {
            int value = 0;
            property->GetIntValue(value);
            values[0] = value;
            break;
        }
        case eCustomReal:
            property->GetDoubleValue(values[0]);
            break;
        case eCustomColor: {
            ZugeRGBVector color;
            property->GetColorValue(color);
            for (int c = 0; c < 3; ++c)
                values[c] = color[c];
            break;
        }
        case eCustomVector:
            property->GetVectorValue(values[0], values[1], values[2]);
            break;
        default:
            break;
        }
        line << " value " << Vector(values, 3) << "\n";
        custom.push_back(line.str());
    }
    std::sort(custom.begin(), custom.end());
    for (const std::string& line : custom)
        out << line;
    // Fetched once for the filter, which runs for each stored property. The lambda captures them
    // by reference; that holds because DumpProperties calls it only before it returns.
    bool rotationAuto = limits.GetAuto(1);
    bool autoKinds[3] = {limits.GetAuto(0), rotationAuto, limits.GetAuto(2)};
    // Returns true for the names to keep. Each test drops names for its own reason, and their
    // order does not change the result.
    DumpProperties(out, node, [&](const char* text) {
        std::string name = text;
        if (IsVersion5Excluded(name))
            return false;
        // User properties are shown above under the names the reader gives them.
        for (int i = 0; i < node->GetCustomPropertyCount(); ++i)
            if (ZuMoxCustomProperty* property = node->GetCustomProperty(i))
                if (property->GetFlag(ZuMoxCustomProperty::eFlagUser) && property->GetName() == text)
                    return false;
        // With an auto kind, names that begin with the kind's word go, apart from the one ending
        // in "Active". With translation auto, "TranslationMin" would be dropped and
        // "TranslationActive" kept, so the on or off state itself is still compared.
        for (int kind = 0; kind < 3; ++kind)
            if (autoKinds[kind] && name.compare(0, std::string(kinds[kind]).size(), kinds[kind]) == 0 &&
                name != std::string(kinds[kind]) + "Active")
                return false;
        // These two do not begin with "Rotation", so the prefix test above misses them; they go
        // under the same condition, as they travel only with active rotation limits.
        if (rotationAuto && (name == "PreRotation" || name == "PostRotation"))
            return false;
        return true;
    });
    return out.str();
}

// The shared form for objects that need no fields of their own. The kind word starts the text, so
// objects of different kinds with the same name stay apart.
inline std::string DumpObject(const char* kind, ZuMoxObject* object)
{
    std::ostringstream out;
    out << kind << " " << Text(object->GetName()) << " type " << Text(object->GetTypeName()) << "\n";
    DumpProperties(out, object);
    return out.str();
}

inline std::string DumpPose(ZuMoxPose* pose)
{
    std::ostringstream out;
    out << "Pose " << Text(pose->GetName()) << " bind " << pose->IsBindPose() << "\n";
    // Entries keep the order of the pose, so the same nodes in another order count as different.
    for (int i = 0; i < pose->GetCount(); ++i) {
        const double* matrix = pose->GetMatrix(i);
        out << "  " << Text(pose->GetNodeName(i)) << " " << Vector(matrix, 16);
        // The local flag is shown for other poses only; in a bind pose it does not affect the
        // comparison.
        if (!pose->IsBindPose())
            out << " local " << pose->IsLocalMatrix(i);
        out << "\n";
    }
    return out.str();
}

inline std::string DumpSceneInfo(ZuMoxSceneInfo* info)
{
    std::ostringstream out;
    out << "SceneInfo " << Text(info->mTitle) << " " << Text(info->mSubject) << " " << Text(info->mAuthor) << " "
        << Text(info->mKeywords) << " " << Text(info->mRevision) << " " << Text(info->mComment) << "\n";
    if (ZuMoxThumbnail* thumbnail = info->GetThumbnail()) {
        out << "  thumbnail format " << thumbnail->GetDataFormat() << " size " << thumbnail->GetSize() << " bytes";
        const unsigned char* pixels = thumbnail->GetThumbnailImage();
        // An order-dependent hash stands in for the pixels, to keep the dump short: bytes 1, 2
        // give 1 * 31 + 2 = 33, bytes 2, 1 give 63. Unsigned arithmetic wraps on overflow, which
        // is well defined.
        unsigned long sum = 0;
        // The null test is part of the loop condition: a thumbnail without pixels runs no step and
        // shows hash 0.
        for (int i = 0; pixels && i < thumbnail->GetSizeInBytes(); ++i)
            sum = sum * 31 + pixels[i];
        out << " " << thumbnail->GetSizeInBytes() << " hash " << sum << "\n";
    }
    return out.str();
}

// The constraint's own fields: a character's link records by node id.
inline std::string DumpConstraint(ZuMoxConstraint* constraint)
{
    std::ostringstream out;
    out << DumpObject("Constraint", constraint);
    // Type 7 is the character type here, and this test is what makes the unchecked cast below
    // valid. Other constraints end with their common fields.
    if (constraint->GetConstraintType() != 7)
        return out.str();
    auto* character = static_cast<ZuMoxCharacter*>(constraint);
    // Tries ids 0 to 190 in turn. Ids without a record, or with one that is not set, print
    // nothing, and each line carries its id, so a link that moved to another id shows as a
    // difference.
    for (int id = 0; id < 191; ++id) {
        ZuMoxCharacterLinkRecord record;
        if (!character->GetLinkRecord(id, &record) || !record.IsSet())
            continue;
        out << "  link " << id << " " << Text(record.name) << " T " << Vector(record.translationOffset) << " R "
            << Vector(record.rotationOffset) << " S " << Vector(record.scalingOffset) << " P "
            << Vector(record.parentRotationOffset);
        // Printed only when the record says it has a rotation space; otherwise these members do
        // not take part in the comparison.
        if (record.hasRotationSpace) {
            // The flags are printed as three digits right before the vector: a minimum active on x
            // and z appears as "101(...)".
            bool mn[3], mx[3];
            record.rotationLimits.GetMinActive(mn[0], mn[1], mn[2]);
            record.rotationLimits.GetMaxActive(mx[0], mx[1], mx[2]);
            out << " space pre " << Vector(record.preRotation) << " post " << Vector(record.postRotation)
                << " order " << record.rotationOrder << " axis " << Number(record.axisLength) << " min "
                << mn[0] << mn[1] << mn[2] << Vector(record.rotationLimits.GetMin()) << " max " << mx[0] << mx[1]
                << mx[2] << Vector(record.rotationLimits.GetMax());
        }
        out << "\n";
    }
    return out.str();
}

// Geometry: control points with their w, polygons, surface parameters,
// every layer's elements with modes and arrays, shapes. Materials and
// textures of layer elements are named, not followed.
template <class T>
std::string ElementArrays(const ZuMoxLayerElementTemplate<T>& element, int components)
{
    std::ostringstream out;
    out << " mapping " << element.GetMappingMode() << " reference " << element.GetReferenceMode() << " direct";
    const ZuArrayTemplate<T>& direct = element.GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i) {
        // The branches must be chosen at compile time, since GetName on an int or an index into a
        // pointer would not compile. Pointers show the name of what they point to, ints
        // themselves, other types a vector. The components argument matters for the last case
        // only, so callers pass 0 for the others.
        if constexpr (std::is_pointer_v<T>)
            out << " " << Text(direct[i] ? direct[i]->GetName() : "");
        else if constexpr (std::is_same_v<T, int>)
            out << " " << direct[i];
        else {
            // Four is the limit for components; callers pass 2 for UVs, 3 for normals and 4 for
            // colours.
            double values[4];
            for (int c = 0; c < components; ++c)
                values[c] = direct[i][c];
            out << " " << Vector(values, components);
        }
    }
    out << " index";
    // The index array is printed whatever the reference mode is, so stale or extra entries show up
    // too.
    for (int i = 0; i < element.GetIndexArray().GetCount(); ++i)
        out << " " << element.GetIndexArray()[i];
    return out.str();
}

inline void DumpLayers(std::ostringstream& out, const ZuMoxLayerContainer& layers)
{
    for (int l = 0; l < layers.GetLayerCount(); ++l) {
        ZuMoxLayer* layer = layers.GetLayer(l);
        // An empty slot is skipped without renumbering: with layers 0 and 2 present, the dump says
        // "layer 0" and "layer 2".
        if (!layer)
            continue;
        out << "  layer " << l << "\n";
        if (layer->GetNormals())
            out << "    normals" << ElementArrays(*layer->GetNormals(), 3) << "\n";
        if (layer->GetMaterials())
            out << "    materials" << ElementArrays(*layer->GetMaterials(), 0) << "\n";
        if (ZuMoxLayerElementTexture* textures = layer->GetTextures())
            out << "    textures blend " << textures->GetBlendMode() << " alpha " << Number(textures->GetAlpha())
                << ElementArrays(*textures, 0) << "\n";
        if (layer->GetPolygonGroups())
            out << "    groups" << ElementArrays(*layer->GetPolygonGroups(), 0) << "\n";
        if (layer->GetUVs())
            out << "    uvs" << ElementArrays(*layer->GetUVs(), 2) << "\n";
        if (layer->GetVertexColors())
            out << "    colors" << ElementArrays(*layer->GetVertexColors(), 4) << "\n";
    }
}

// With weights the fourth component is printed as well, so a point gives (x y z w) instead of (x y
// z).
inline void DumpPoints(std::ostringstream& out, const ZuMoxGeometryBase& geometry, bool weights)
{
    out << "  points";
    for (int i = 0; i < geometry.GetControlPointsCount(); ++i) {
        const ZugeTVector& p = geometry.GetControlPoints()[i];
        const double values[4] = {p[0], p[1], p[2], p[3]};
        out << " " << Vector(values, weights ? 4 : 3);
    }
    out << "\n";
}

inline std::string DumpGeometry(ZuMoxGeometry* geometry)
{
    std::ostringstream out;
    int type = geometry->GetAttributeType();
    out << "Geometry " << type << "\n";
    // Only NURBS points show their weight. Meshes and patches print three components, so a w that
    // differs there goes unnoticed.
    DumpPoints(out, *geometry, type == ZuMoxNodeAttribute::eNurb);
    if (type == ZuMoxNodeAttribute::eMesh) {
        auto* mesh = static_cast<ZuMoxMesh*>(geometry);
        out << "  polygons";
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            out << " (";
            // Vertices keep their order within the polygon: a triangle prints as "(0 1 2)", and
            // the same corners started elsewhere, "(1 2 0)", count as different.
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
                out << (k ? " " : "") << mesh->GetPolygonVertex(p, k);
            out << ")";
        }
        out << "\n";
    } else if (type == ZuMoxNodeAttribute::eNurb) {
        auto* nurb = static_cast<ZuMoxNurb*>(geometry);
        out << "  nurb order " << nurb->GetUOrder() << " " << nurb->GetVOrder() << " count " << nurb->GetUCount()
            << " " << nurb->GetVCount() << " type " << nurb->GetUType() << " " << nurb->GetVType() << " step "
            << nurb->GetUStep() << " " << nurb->GetVStep() << " mode " << nurb->GetSurfaceMode() << "\n  knots";
        // The smaller of count and capacity bounds the loops, so a count of 8 with a capacity of 6
        // prints 6 knots and reads nothing past the array.
        int uKnots = std::min(nurb->GetUKnotCount(), nurb->GetUKnotCapacity());
        int vKnots = std::min(nurb->GetVKnotCount(), nurb->GetVKnotCapacity());
        // A null vector prints nothing, and the bar is written in any case, so U and V values
        // cannot be mistaken for each other.
        for (int i = 0; nurb->GetUKnotVector() && i < uKnots; ++i)
            out << " " << Number(nurb->GetUKnotVector()[i]);
        out << " |";
        for (int i = 0; nurb->GetVKnotVector() && i < vKnots; ++i)
            out << " " << Number(nurb->GetVKnotVector()[i]);
        out << "\n  multiplicities";
        for (int i = 0; nurb->GetUMultiplicityVector() && i < nurb->GetUCount(); ++i)
            out << " " << nurb->GetUMultiplicityVector()[i];
        out << " |";
        for (int i = 0; nurb->GetVMultiplicityVector() && i < nurb->GetVCount(); ++i)
            out << " " << nurb->GetVMultiplicityVector()[i];
        out << "\n";
    } else if (type == ZuMoxNodeAttribute::ePatch) {
        auto* patch = static_cast<ZuMoxPatch*>(geometry);
        // The closed flags follow each other without a space, U then V, and so do the four capped
        // flags, both U ends before both V ends. A patch closed in U only shows "closed 10".
        out << "  patch type " << patch->GetUType() << " " << patch->GetVType() << " count " << patch->GetUCount()
            << " " << patch->GetVCount() << " step " << patch->GetUStep() << " " << patch->GetVStep() << " closed "
            << patch->GetUClosed() << patch->GetVClosed() << " capped " << patch->GetUCapped(0)
            << patch->GetUCapped(1) << patch->GetVCapped(0) << patch->GetVCapped(1) << " mode "
            << patch->GetSurfaceMode() << "\n";
    }
    DumpLayers(out, *geometry);
    for (int s = 0; s < geometry->GetShapeCount(); ++s) {
        out << "  shape " << Text(geometry->GetShapeName(s)) << "\n";
        // A shape slot may be empty; its name is still printed, so the number of shapes is
        // compared as well. Shapes have their own points and layers, which go through the same
        // functions as those of the geometry.
        if (ZuMoxShape* shape = geometry->GetShape(s)) {
            DumpPoints(out, *shape, false);
            DumpLayers(out, *shape);
        }
    }
    return out.str();
}

// Every object of the scene: the nodes below the root in depth-first order
// (each dumped alone, so that a flat read compares too), generic nodes,
// scene information, poses, control-set plugs, constraints.
inline std::vector<std::string> DumpScene(ZuMoxSceneContainer* scene)
{
    std::vector<std::string> dumps;
    // An explicit stack replaces recursion. Children are pushed last to first, so the first child
    // is popped first. The root only starts the walk and gets no dump.
    std::vector<ZuMoxNode*> pending;
    ZuMoxNode* root = scene->GetRootNode();
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back(root->GetChild(i));
    std::vector<std::string> nodes;
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        std::string dump = DumpNode(node);
        if (ZuMoxGeometry* geometry = node->GetGeometry<ZuMoxGeometry>())
            dump += DumpGeometry(geometry);
        nodes.push_back(dump);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    // Sorting the finished texts makes the result independent of the order of siblings. Geometry
    // was appended to its node's text beforehand, so it moves with the node. The kinds added below
    // are not sorted: for them the scene's list order is part of the comparison.
    std::sort(nodes.begin(), nodes.end());
    dumps.insert(dumps.end(), nodes.begin(), nodes.end());
    for (int i = 0; i < scene->GetTakeNodeContainerCount(); ++i)
        dumps.push_back(DumpObject("GenericNode", scene->GetTakeNodeContainer(i)));
    if (scene->GetSceneInfo())
        dumps.push_back(DumpSceneInfo(scene->GetSceneInfo()));
    for (int i = 0; i < scene->GetPoseCount(); ++i)
        dumps.push_back(DumpPose(scene->GetPose(i)));
    for (int i = 0; i < scene->GetControlSetPlugCount(); ++i)
        dumps.push_back(DumpObject("ControlSetPlug", scene->GetControlSetPlug(i)));
    for (int i = 0; i < scene->GetConstraintCount(); ++i)
        dumps.push_back(DumpConstraint(scene->GetConstraint(i)));
    return dumps;
}

// Scene-wide settings as text, for the read-back comparison.
inline std::string DumpSettings(ZuMoxSceneContainer* scene)
{
    // Floating-point values go straight to the stream here, with its default of six significant
    // digits, not through Number. AsciiDigits therefore has no effect on this text.
    std::ostringstream out;
    ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings();
    ZugeRGBVector ambient = light->GetAmbientColor();
    ZugeRGBVector fog = light->GetFogColor();
    out << "ambient " << ambient[0] << " " << ambient[1] << " " << ambient[2] << " " << ambient[3] << "\n"
        << "fog " << light->GetFogEnable() << " " << light->GetFogMode() << " " << light->GetFogDensity() << " "
        << light->GetFogStart() << " " << light->GetFogEnd() << " " << fog[0] << " " << fog[1] << " " << fog[2]
        << "\n";
    for (int i = 0; i < light->GetShadowPlaneCount(); ++i) {
        ZuMoxShadowPlane* plane = light->GetShadowPlane(i);
        out << "plane " << plane->mEnable << " " << plane->mOrigin[0] << " " << plane->mOrigin[1] << " "
            << plane->mNormal[2] << "\n";
    }
    out << "shadow " << light->GetShadowEnable() << " " << light->GetShadowIntensity() << "\n";
    ZuMoxGlobalTimeSettings* time = scene->GetGlobalTimeSettings();
    out << "time " << time->GetTimeMode() << " " << time->GetTimeProtocol() << " " << time->GetSnapOnFrames()
        << " marker " << time->GetCurrentTimeMarker() << "\n";
    for (int i = 0; i < time->GetTimeMarkerCount(); ++i) {
        ZuMoxTimeMarker* marker = time->GetTimeMarker(i);
        out << "marker " << marker->mName.Buffer() << " " << marker->mTime.Get() << " " << marker->mLoop << "\n";
    }
    return out.str();
}

// The first line where the texts differ, with its number.
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        bool hasLeft = static_cast<bool>(std::getline(left, l));
        bool hasRight = static_cast<bool>(std::getline(right, r));
        if (!hasLeft && !hasRight)
            return "";
        // The flags come before the strings: what an ended text leaves in its string may equal the
        // other side's line, such as an empty one.
        if (!hasLeft || !hasRight || l != r)
            return "line " + std::to_string(line) + ":\n  expected: " + (hasLeft ? l : "(end)") +
                   "\n  actual:   " + (hasRight ? r : "(end)");
    }
}

// Needs no separator, since the dumps bring their own newline at the end.
inline std::string Joined(const std::vector<std::string>& dumps)
{
    std::string out;
    for (const std::string& dump : dumps)
        out += dump;
    return out;
}

// Returns an assertion result rather than a bool, so EXPECT_TRUE prints the differing line. The
// search for it runs only after the full texts proved unequal.
inline ::testing::AssertionResult SameDump(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FirstDifference(expected, actual);
}

}  // namespace scenedump
