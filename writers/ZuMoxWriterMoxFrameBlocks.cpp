// The blocks both MOX layouts write alike: scene-wide settings, scene
// information and thumbnails, the take loop and the Summary section.
#include <cstring>

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"
#include "base/ZugeRGBVector.h"
#include "curves/ZuFCurveNode.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxConstraint.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"
#include "scene/ZuMoxThumbnail.h"
#include "writers/ZuMoxNodeWalk.h"
#include "writers/ZuMoxWriterMoxFrame.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Writes the blocks that both file layouts have in common, and drives the loop over the scene's
// takes. Everything goes to m_file, which must be set before a block is written; the Summary also
// uses m_options. WriteTakeSection makes one take after another current while it computes time
// spans and writes curves, and leaves the object blocks of a take to WriteTakeObjects, which can
// use WriteTakeBlock for each object. Since this changes the scene's state, CurrentTakes records
// it beforehand and puts it back at the end. The spans computed on the way stay in the take
// records, where WriteSummarySection finds them.
const char* const kShortDashes = "----------------------------------------------------";
constexpr int kBlockVersion = 100;

// Must be paired with CloseBlock. For a block whose name is followed by values, the callers write
// out these two calls and put the values between them.
void OpenBlock(IMoxObject& file, const char* name)
{
    file.BeginField(name);
    file.OpenFieldBlock();
}

// Closes in the reverse order of opening: the block first, then the field that holds it.
void CloseBlock(IMoxObject& file)
{
    file.CloseFieldBlock();
    file.EndField();
}

void WriteTimeSpanField(IMoxObject& file, const char* name, const ZuTimeSpan& span)
{
    file.BeginField(name);
    file.WriteValueTimeSpan(span.GetStart(), span.GetStop());
    file.EndField();
}

void WriteTextField(IMoxObject& file, const char* name, const ZuString& text)
{
    file.BeginField(name);
    file.WriteValueZuString(text);
    file.EndField();
}

// The name after the last ':' is exactly the template mark.
bool IsTemplateName(const char* name)
{
    // Compares what follows the last colon, or the whole name without one. "a:b:~moxexport~"
    // matches, "~moxexport~2" does not, and a null name gives false.
    const char* colon = name ? std::strrchr(name, ':') : nullptr;
    return name && std::strcmp(colon ? colon + 1 : name, "~moxexport~") == 0;
}

bool IsSet(const ZuTimeSpan& span)
{
    // Zero at both ends means that the span was never filled in. A span from 0 to one second
    // counts as set, because its stop is not zero.
    return span.GetStart().Get() != 0 || span.GetStop().Get() != 0;
}

// Each object a take switch reaches, with the take it is at: a scene's
// objects need not all be at its current take.
class CurrentTakes
{
public:
    // Has to be built before the first take switch, since it records the take each object is at
    // right now. The objects are not owned, so they must outlive this one.
    explicit CurrentTakes(ZuMoxSceneContainer* scene) : m_kept(256)
    {
        Keep(scene->GetCameraSwitcherNode());
        if (ZuMoxNode* root = scene->GetRootNode())
            WalkTree(root, true, [this](ZuMoxNode* node) { Keep(node); });
        if (ZuMoxSceneContent* content = scene->GetSceneContent()) {
            for (int i = 0; i < content->GetTextureCount(); ++i)
                Keep(content->GetTexture<ZuMoxTakeNodeContainer>(i));
            for (int i = 0; i < content->GetMaterialCount(); ++i)
                Keep(content->GetMaterial<ZuMoxTakeNodeContainer>(i));
            for (int i = 0; i < content->GetDeformerCount(); ++i)
                Keep(content->GetDeformer<ZuMoxTakeNodeContainer>(i));
        }
        // An object can be reached by more than one of these loops. The second entry does no harm,
        // because it holds the same take index as the first.
        for (int i = 0; i < scene->GetTakeNodeContainerCount(); ++i)
            Keep(scene->GetTakeNodeContainer(i));
        for (int i = 0; i < scene->GetConstraintCount(); ++i)
            Keep(scene->GetConstraint(i));
        for (int i = 0; i < scene->GetCharacterCount(); ++i)
            Keep(scene->GetCharacter(i));
    }

    void Restore()
    {
        // Objects already at their recorded take are left alone, so only the ones that a switch
        // really moved are set again.
        for (int i = 0; i < m_kept.GetCount(); ++i)
            if (m_kept[i].object->GetCurrentTakeNodeIndex() != m_kept[i].take)
                m_kept[i].object->SetCurrentTakeNode(m_kept[i].take);
    }

private:
    struct Kept
    {
        ZuMoxTakeNodeContainer* object;
        int take;
    };
    void Keep(ZuMoxTakeNodeContainer* object)
    {
        // Null is accepted, so the callers can pass the result of a lookup directly.
        if (object)
            m_kept.AddDoubling(Kept{object, object->GetCurrentTakeNodeIndex()});
    }
    ZuArrayTemplate<Kept> m_kept;
};

// The key range of the take, made current on the whole scene; 0 to one
// second when nothing has keys.
ZuTimeSpan ComputedInterval(ZuMoxSceneContainer* scene, const ZuString& take)
{
    // The scene stays at this take afterwards; the caller has to put the former one back.
    scene->MakeTakeCurrent(take);
    // Start and stop begin the wrong way round, so the first real key replaces both. If nothing
    // has keys, stop is still below start, which the test further down detects.
    ZuTime start = ZuTimeInfinite, stop = ZuTimeMinusInfinite;
    // Each call widens the interval it is given.
    for (ZuMoxNode* node : {scene->GetRootNode(), scene->GetCameraSwitcherNode()})
        if (node)
            node->GetAnimationInterval(&start, &stop);
    if (stop < start) {
        start = ZuTime();
        // One second on the timecode gives the span 0 to 1 s. IsSet accepts it, so the fallback is
        // not computed again once it is stored in a take record.
        stop.SetFromTimecode(0, 0, 1, 0, 0);
    }
    ZuTimeSpan interval;
    interval.Set(start, stop);
    return interval;
}

}  // namespace

void ZuMoxWriterMoxFrame::WriteThumbnail(ZuMoxThumbnail* thumbnail)
{
    // Writes nothing for a missing thumbnail or one of size zero, so callers need not check the
    // size.
    if (!thumbnail || thumbnail->GetSize() == 0)
        return;
    OpenBlock(*m_file, "Thumbnail");
    m_file->WriteIntField("Version", kBlockVersion);
    m_file->WriteIntField("Format", thumbnail->GetDataFormat());
    m_file->WriteIntField("Size", thumbnail->GetSize());
    m_file->WriteIntField("ImageEncoding", 0);
    m_file->BeginField("ImageData");
    // The buffer holds exactly GetSizeInBytes bytes, or is missing.
    const unsigned char* pixels = thumbnail->GetThumbnailImage();
    // Without a pixel buffer the count is 0, and ImageData is written as a field without values.
    // Otherwise each byte becomes one integer value from 0 to 255.
    int bytes = pixels ? thumbnail->GetSizeInBytes() : 0;
    for (int i = 0; i < bytes; ++i)
        m_file->WriteValueInt(pixels[i]);
    m_file->EndField();
    CloseBlock(*m_file);
}

void ZuMoxWriterMoxFrame::WriteSceneInfoBlock(ZuMoxSceneInfo* info, const char* typeName)
{
    if (!info)
        return;
    // The block name is followed by one or two values, the second only when a type name is given,
    // so the field is begun by hand.
    m_file->BeginField("SceneInfo");
    m_file->WriteValueString("SceneInfo::GlobalInfo");
    if (typeName)
        m_file->WriteValueString(typeName);
    m_file->OpenFieldBlock();
    m_file->WriteStringField("Type", "UserData");
    m_file->WriteIntField("Version", kBlockVersion);
    if (info->GetThumbnail())
        WriteThumbnail(info->GetThumbnail());
    OpenBlock(*m_file, "MetaData");
    m_file->WriteIntField("Version", kBlockVersion);
    // The table holds references to the strings, not copies. That is enough, because info outlives
    // the loop that writes them in this order.
    const struct
    {
        const char* name;
        const ZuString& text;
    } texts[] = {
        {"Title", info->mTitle},       {"Subject", info->mSubject},   {"Author", info->mAuthor},
        {"Keywords", info->mKeywords}, {"Revision", info->mRevision}, {"Comment", info->mComment},
    };
    // Empty texts are written as well, so the six fields are present in each block.
    for (const auto& entry : texts)
        WriteTextField(*m_file, entry.name, entry.text);
    CloseBlock(*m_file);
    CloseBlock(*m_file);
}

// Needs m_options from ChooseOptions, as the template flag is stored there. Counts that the scene
// does not supply here are passed in by the caller.
void ZuMoxWriterMoxFrame::WriteSummarySection(ZuMoxSceneContainer* scene, int constraintCount, int mediaCount,
                                              const char* sceneInfoType)
{
    // The scene is tested first, so no section is opened for a missing one. Once OpenNewSection
    // succeeds, FinishSection at the end has to follow.
    if (!scene || !m_file->OpenNewSection(false))
        return;
    OpenBlock(*m_file, "Summary");
    m_file->WriteIntField("Version", 101);
    // Reset before the search, so that a flag left from an earlier write with the same options
    // does not stay set.
    m_options->mTemplate = false;
    ZuMoxSceneContent* content = scene->GetSceneContent();
    // Stops at the first node that carries the template mark, since one is enough.
    for (int i = 0; content && i < content->GetNodeCount() && !m_options->mTemplate; ++i)
        if (ZuMoxNode* node = content->GetNode(i); node && IsTemplateName(node->GetName()))
            m_options->mTemplate = true;
    m_file->WriteIntField("Template", m_options->mTemplate ? 1 : 0);
    m_file->WriteIntField("PasswordProtection", HasPassword() ? 1 : 0);
    OpenBlock(*m_file, "ContentCount");
    m_file->WriteStringField("Version", "100");
    ZuMoxNode* root = scene->GetRootNode();
    m_file->WriteIntField("Model", root ? root->GetChildCount(true) : 0);
    m_file->WriteIntField("Device", 0);
    m_file->WriteIntField("Character", scene->GetCharacterCount());
    m_file->WriteIntField("Actor", 0);
    m_file->WriteIntField("Constraint", constraintCount);
    m_file->WriteIntField("Media", mediaCount);
    CloseBlock(*m_file);
    WriteSceneInfoBlock(scene->GetSceneInfo(), sceneInfoType);
    OpenBlock(*m_file, "Takes");
    m_file->WriteIntField("Version", 101);
    m_file->WriteStringField("Current", scene->GetCurrentTakeName() ? scene->GetCurrentTakeName() : "");
    ZuArrayTemplate<ZuString*> names(16);
    scene->FillTakeNameArray(names);
    for (int t = 0; t < names.GetCount(); ++t) {
        // Null entries, the "Default" take and takes without a record give null here and are
        // skipped, like takes that are not selected.
        ZuMoxTakeInfo* info = names[t] && *names[t] != "Default" ? scene->GetTakeInfo(*names[t]) : nullptr;
        if (!info || !info->mSelect)
            continue;
        m_file->BeginField("Take");
        m_file->WriteValueZuString(*names[t]);
        m_file->OpenFieldBlock();
        if (!info->mDescription.IsEmpty())
            WriteTextField(*m_file, "Comments", info->mDescription);
        // Takes the spans as they are in the record. A take whose spans were unset shows the
        // computed ones only if WriteTakeSection ran before.
        WriteTimeSpanField(*m_file, "LocalTime", info->mLocalTimeSpan);
        WriteTimeSpanField(*m_file, "ReferenceTime", info->mReferenceTimeSpan);
        if (info->GetTakeThumbnail())
            WriteThumbnail(info->GetTakeThumbnail());
        CloseBlock(*m_file);
    }
    // The array holds pointers to strings that belong to this method after the call, so each one
    // is deleted here.
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    CloseBlock(*m_file);
    CloseBlock(*m_file);
    m_file->FinishSection();
}

void ZuMoxWriterMoxFrame::WriteAmbientRenderSettings(ZuMoxGlobalLightSettings& light)
{
    OpenBlock(*m_file, "AmbientRenderSettings");
    m_file->WriteIntField("Version", 101);
    ZugeRGBVector ambient = light.GetAmbientColor();
    // The ambient color keeps its fourth component, unlike the fog color, which gets a constant in
    // that place.
    const double values[4] = {ambient[0], ambient[1], ambient[2], ambient[3]};
    m_file->BeginField("AmbientLightColor");
    m_file->WriteValueVector4(values);
    m_file->EndField();
    CloseBlock(*m_file);
}

void ZuMoxWriterMoxFrame::WriteFogOptions(ZuMoxGlobalLightSettings& light)
{
    OpenBlock(*m_file, "FogOptions");
    m_file->WriteIntField("FlogEnable", light.GetFogEnable() ? 1 : 0);
    m_file->WriteIntField("FogMode", light.GetFogMode());
    m_file->WriteDoubleField("FogDensity", light.GetFogDensity());
    m_file->WriteDoubleField("FogStart", light.GetFogStart());
    m_file->WriteDoubleField("FogEnd", light.GetFogEnd());
    ZugeRGBVector fog = light.GetFogColor();
    // The fourth value is always 1.0, whatever the fog color holds there.
    const double values[4] = {fog[0], fog[1], fog[2], 1.0};
    m_file->BeginField("FogColor");
    m_file->WriteValueVector4(values);
    m_file->EndField();
    CloseBlock(*m_file);
}

void ZuMoxWriterMoxFrame::WriteShadowPlanes(ZuMoxGlobalLightSettings& light)
{
    // Without planes the whole block is left out, including the UseShadow and ShadowIntensity
    // fields at its end.
    if (light.GetShadowPlaneCount() <= 0)
        return;
    OpenBlock(*m_file, "ShadowPlanes");
    m_file->WriteComment("Shadow Planes Section ");
    m_file->WriteComment(kShortDashes);
    m_file->WriteIntField("Version", 108);
    m_file->WriteIntField("Count", light.GetShadowPlaneCount());
    for (int i = 0; i < light.GetShadowPlaneCount(); ++i) {
        ZuMoxShadowPlane* plane = light.GetShadowPlane(i);
        if (!plane)
            continue;
        m_file->BeginField("Plane");
        // A plane is one field of seven values: three of the origin, three of the normal, then the
        // switch. A plane through the origin facing up Y gives 0, 0, 0, 0, 1, 0 and 1 when
        // enabled.
        for (int c = 0; c < 3; ++c)
            m_file->WriteValueDouble(plane->mOrigin[c]);
        for (int c = 0; c < 3; ++c)
            m_file->WriteValueDouble(plane->mNormal[c]);
        m_file->WriteValueInt(plane->mEnable ? 1 : 0);
        m_file->EndField();
    }
    m_file->WriteIntField("UseShadow", light.GetShadowEnable() ? 1 : 0);
    m_file->WriteDoubleField("ShadowIntensity", light.GetShadowIntensity());
    CloseBlock(*m_file);
}

void ZuMoxWriterMoxFrame::WriteRendererSetting(ZuMoxGlobalCameraSettings& camera)
{
    OpenBlock(*m_file, "RendererSetting");
    // A missing camera name is written as an empty string, so the field is present in either case.
    m_file->WriteStringField("DefaultCamera", camera.GetDefaultCamera() ? camera.GetDefaultCamera() : "");
    m_file->WriteIntField("DefaultViewingMode", camera.GetDefaultViewingMode());
    CloseBlock(*m_file);
}

// Writes one block per marker straight into the block that is open at the call, in the order of
// the scene's list. The list order matters, because the current marker is stored as an index.
void ZuMoxWriterMoxFrame::WriteTimeMarkers(ZuMoxGlobalTimeSettings& time)
{
    for (int i = 0; i < time.GetTimeMarkerCount(); ++i) {
        ZuMoxTimeMarker* marker = time.GetTimeMarker(i);
        if (!marker)
            continue;
        m_file->BeginField("TimeMarker");
        m_file->WriteValueZuString(marker->mName);
        m_file->OpenFieldBlock();
        m_file->BeginField("Time");
        m_file->WriteValueTime(marker->mTime);
        m_file->EndField();
        m_file->WriteIntField("Loop", marker->mLoop ? 1 : 0);
        CloseBlock(*m_file);
    }
}

void ZuMoxWriterMoxFrame::WritePoseNodes(ZuMoxPose& pose)
{
    // Asked once for the whole pose: it decides whether the entries carry the Local field.
    bool bind = pose.IsBindPose();
    m_file->WriteIntField("NbPoseNodes", pose.GetCount());
    for (int k = 0; k < pose.GetCount(); ++k) {
        OpenBlock(*m_file, "PoseNode");
        WriteTextField(*m_file, "Node", pose.GetNodeName(k));
        const double* matrix = pose.GetMatrix(k);
        m_file->BeginField("Matrix");
        // The sixteen numbers go out in the order in which they lie in memory. The pointer is used
        // without a check, so each entry must have a matrix.
        for (int e = 0; e < 16; ++e)
            m_file->WriteValueDouble(matrix[e]);
        m_file->EndField();
        if (!bind)
            m_file->WriteIntField("Local", pose.IsLocalMatrix(k) ? 1 : 0);
        CloseBlock(*m_file);
    }
}

// Takes are written one by one, each with its header fields first and its object blocks after
// them. Changes to take records last beyond the write, while the current takes are restored.
void ZuMoxWriterMoxFrame::WriteTakeSection(ZuMoxSceneContainer* scene)
{
    m_file->WriteComment("Takes and animation section");
    m_file->WriteComment(kShortDashes);
    m_file->WriteComment("");
    OpenBlock(*m_file, "Takes");
    // The scene's current take, and each object's, are put back at the end:
    // the intervals and the take blocks make other takes current on the way.
    ZuString current(scene->GetCurrentTakeName() ? scene->GetCurrentTakeName() : "");
    // Built before the loop, because computing an interval or writing a take block already moves
    // objects to other takes.
    CurrentTakes objects(scene);
    m_file->WriteStringField("Current", current);
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxSceneContent* content = scene->GetSceneContent();
    ZuArrayTemplate<ZuString*> names(16);
    scene->FillTakeNameArray(names);
    for (int t = 0; t < names.GetCount(); ++t) {
        if (!names[t] || *names[t] == "Default")
            continue;
        const ZuString name = *names[t];
        ZuMoxTakeInfo* info = scene->GetTakeInfo(name);
        if (!info) {
            // A take without a record gets one with just its name, and is then written without
            // looking at the select flag.
            ZuMoxTakeInfo fresh;
            fresh.mName = name;
            scene->SetTakeInfo(fresh);
            // Fetched again, so that the spans filled in below go into the scene's record and not
            // into the local one, which ends with this block.
            info = scene->GetTakeInfo(name);
            if (!info)
                continue;
        } else if (!info->mSelect)
            continue;

        ZuString notice("Storing take ");
        notice += name;
        Notify(notice);
        // Progress starts anew for each take. With 40 nodes, 5 textures and 5 materials the total
        // is 50, so NotifyProgress reports 20 percent when the counter stands at 10.
        m_modelCounter = 0;
        m_modelTotal = (root ? root->GetChildCount(true) : 0) + (content ? content->GetTextureCount() : 0) +
                       (content ? content->GetMaterialCount() : 0);
        m_file->BeginField("Take");
        m_file->WriteValueZuString(name);
        m_file->OpenFieldBlock();
        // The name is changed in place after the suffix is added: blanks and tabs become
        // underscores, so "Take 001" gives "Take_001.tak". The take's own name keeps its blanks.
        ZuString fileName = name + ".tak";
        for (int i = 0; i < fileName.GetLen(); ++i)
            if (fileName.Buffer()[i] == ' ' || fileName.Buffer()[i] == '\t')
                fileName.Buffer()[i] = '_';
        m_file->WriteStringField("FileName", fileName);
        bool localSet = IsSet(info->mLocalTimeSpan);
        bool referenceSet = IsSet(info->mReferenceTimeSpan);
        // Records that had no spans keep the computed one, which the Summary reads.
        if (!localSet || !referenceSet) {
            // Computed once for both spans, and only if one is missing. A span that is already set
            // is kept, so local and reference time can differ afterwards.
            ZuTimeSpan interval = ComputedInterval(scene, name);
            if (!localSet)
                info->mLocalTimeSpan = interval;
            if (!referenceSet)
                info->mReferenceTimeSpan = interval;
        }
        WriteTimeSpanField(*m_file, "LocalTime", info->mLocalTimeSpan);
        WriteTimeSpanField(*m_file, "ReferenceTime", info->mReferenceTimeSpan);
        if (!info->mDescription.IsEmpty())
            WriteTextField(*m_file, "Comments", info->mDescription);
        if (info->GetTakeThumbnail())
            WriteThumbnail(info->GetTakeThumbnail());
        // Comes after the header fields and may switch takes freely, since the state is restored
        // after the loop.
        WriteTakeObjects(scene, name);
        CloseBlock(*m_file);
        if (IProgress* progress = ZuProgress::GetDefault())
            progress->StepItem(0, 0);
    }
    // This moves the whole scene back first. The objects that were at another take before follow
    // in Restore, so swapping the two calls would undo their settings.
    if (!current.IsEmpty())
        scene->MakeTakeCurrent(current);
    objects.Restore();
    // The names were filled in for this method to own, and skipped takes have entries too, so all
    // are deleted in a loop of their own.
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    CloseBlock(*m_file);
}

void ZuMoxWriterMoxFrame::WriteTakeBlock(ZuMoxTakeNodeContainer* object, const ZuString& take, const char* block)
{
    // Switching the object is also the test whether it has the take. On success it stays at that
    // take, so a caller outside WriteTakeSection has to restore it.
    if (!object || !object->SetCurrentTakeNode(take))
        return;
    m_file->BeginField(block);
    m_file->WriteValueString(object->GetName());
    m_file->OpenFieldBlock();
    m_file->WriteDoubleField("Version", 1.1);
    ZuMoxTakeNode* node = object->GetCurrentTakeNode();
    // Curves are taken only from a take other than the default one. In the remaining cases the
    // pointer is null, the loop does not run and the block holds just its version.
    ZuFCurveNode* curves = node && node != object->GetDefaultTakeNode() ? node->GetRootCurveNode() : nullptr;
    // Null channels are skipped. The layout mark is passed on, so the curves are stored to suit
    // the file being written.
    for (int i = 0; curves && i < curves->GetCount(); ++i)
        if (ZuFCurveNode* channel = curves->Get(i))
            channel->StoreToFieldFile(*m_file, false, true, true, "Channel", true, m_oldLayout);
    CloseBlock(*m_file);
}

}  // namespace moxsdk_2005_08_beta1
