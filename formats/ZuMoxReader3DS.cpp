/*
 * Reads a 3DS file through the sb3ds kit into a scene. After FileOpen, Read takes the option
 * flags, fetches the kit's records into lists indexed by name, and builds settings, materials,
 * attributes, nodes, links and tracks from them, ending with the take. Kit errors are collected
 * from the kit's error stack by KitFailed and KitOk, while refused memory arrives as
 * std::bad_alloc and is caught in Read. Once fetching has been tried, the records are released
 * whether it worked or not; the file is closed by Read only on success.
 */
#include "formats/ZuMoxReader3DS.h"

#include "geometry/ZuMoxMesh.h"
#include "io/ZuStreamOptionsBase.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// The kit's records go back through the kit.
void Release(sb3ds::Mesh** record) { sb3ds::ReleaseMesh(record); }
void Release(sb3ds::Light** record) { sb3ds::ReleaseLight(record); }
void Release(sb3ds::Camera** record) { sb3ds::ReleaseCamera(record); }
void Release(sb3ds::Material** record) { sb3ds::ReleaseMaterial(record); }
void Release(sb3ds::ObjectNode** record) { sb3ds::ReleaseObjectNode(record); }
void Release(sb3ds::OmniNode** record) { sb3ds::ReleaseOmniNode(record); }
void Release(sb3ds::SpotNode** record) { sb3ds::ReleaseSpotNode(record); }
void Release(sb3ds::CameraNode** record) { sb3ds::ReleaseCameraNode(record); }

// A list can hold null slots when Fetch or AddDefaultNodes stopped at a failed kit call, so these
// are skipped.
template <class Record>
void ReleaseAll(ZuHeapVector<Record*>& records)
{
    for (Record*& record : records)
        if (record)
            Release(&record);
    records.clear();
}

// The option of the index is on when it is exactly 1.
bool On(const ZuStreamOptions3ds* options, int index)
{
    return options->GetOption(index) == 1;
}

}  // namespace

ZuMoxReader* ZuCreateReader3DS(ZuMoxSdkManager* manager)
{
    return new (std::nothrow) ZuMoxReader3DS(manager);
}

ZuMoxReader3DS::ZuMoxReader3DS(ZuMoxSdkManager* manager) : ZuMoxReader(manager) {}

ZuMoxReader3DS::~ZuMoxReader3DS()
{
    ReleaseRecords();
    FileClose();
}

bool ZuMoxReader3DS::FileOpen(const char* name)
{
    // The kit's error stack is the process's: one damaged file would fail
    // every later read.
    sb3ds::ClearErrors();
    // A file left open by an earlier call is released first, or its handle would be lost when
    // m_file is assigned.
    FileClose();
    m_file = sb3ds::OpenFile(name, "rb");
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    return true;
}

bool ZuMoxReader3DS::FileClose()
{
    // Only this reader's file: closing all of the kit's would close other
    // readers' and writers' files as well.
    if (m_file)
        sb3ds::ReleaseFile(&m_file);
    // The emptied handle makes a second close harmless, such as the destructor's after a
    // successful Read.
    m_file = sb3ds::File{};
    return true;
}

bool ZuMoxReader3DS::IsFileOpen()
{
    return true;
}

ZuStreamOptions* ZuMoxReader3DS::GetReadOptions(bool)
{
    return ZuStreamOptions3ds::Create();
}

// True when the kit has an error pending that it is not told to ignore. The texts of the stack are
// then appended to m_statusText and the reader's error code is set.
bool ZuMoxReader3DS::KitFailed()
{
    if (!sb3ds::ErrorPending() || sb3ds::IgnoringErrors())
        return false;
    int code = eUnidentifiedError;
    int count = sb3ds::GetErrorCount();
    // The count is capped, so the loop asks for no entry past MaxErrorEntries.
    int kept = count < sb3ds::MaxErrorEntries ? count : sb3ds::MaxErrorEntries;
    for (int i = 0; i < kept; ++i) {
        int kitCode = 0;
        const char* text = "";
        if (!sb3ds::GetError(i, &kitCode, &text))
            continue;
        // One such entry anywhere in the stack decides the code; entries with other codes do not
        // set it back.
        if (kitCode == sb3ds::ErrorNot3ds || kitCode == sb3ds::ErrorDamagedChunk)
            code = eFileCorrupted;
        m_statusText += "3DS toolkit: ";
        m_statusText += text;
        m_statusText += "\n";
    }
    m_error.SetCode(code);
    return true;
}

// The error stack is looked at before the result, so a call that returned true still fails when it
// left an error. KitOk(true) therefore tests the stack alone, as after a count, which has no
// status of its own. A false result without a pending error becomes eUnidentifiedError.
bool ZuMoxReader3DS::KitOk(bool result)
{
    if (KitFailed())
        return false;
    if (!result)
        m_error.SetCode(eUnidentifiedError);
    return result;
}

bool ZuMoxReader3DS::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    // The stack is shared by the process, so errors left by other work since the file was opened
    // would otherwise fail this read.
    sb3ds::ClearErrors();
    if (options && options->IsA(ZuStreamOptions3ds::ClassId())) {
        auto* o = static_cast<ZuStreamOptions3ds*>(options);
        m_flags.createReferenceNode = On(o, 1);
        m_flags.materials = On(o, 7);
        m_flags.textureMapping = On(o, 8);
        m_flags.anim = On(o, 9);
        m_flags.geometries = On(o, 10);
        m_flags.lights = On(o, 11);
        m_flags.cameras = On(o, 12);
        m_flags.ambientLight = On(o, 13);
        m_flags.rescale = On(o, 14);
        m_flags.reduceKeys = On(o, 15);
        m_flags.smoothGroup = On(o, 16);
        o->SetTakeName(kTakeName);
    } else {
        // Missing options, or options of another class, set this code but do not end the read,
        // which goes on with the flags m_flags already holds.
        m_error.SetCode(eStreamOptionsNotSet);
    }
    if (!m_file || !scene || !m_manager || !scene->GetRootNode()) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // Set anew for every read, because FetchRecords multiplies the file's master scale into it.
    m_unitFactor = m_flags.rescale ? 2.54 : 1.0;

    bool ok = false;
    // The heap containers throw when memory is refused. Catching it here, before the release
    // below, lets a read that ran short go through the same cleanup as any other.
    try {
        ClearReadState();
        ok = FetchRecords() && BuildScene(scene);
    } catch (const std::bad_alloc&) {
        ok = Refused();
    }
    // Picks up kit errors from calls whose results were not tested. After a failure it is skipped,
    // so the code set by that failure stands.
    ok = ok && KitOk(true);
    ReleaseRecords();
    ClearReadState();
    if (ok) {
        FileClose();
        // Closing goes through the kit too, so an error it leaves still fails the read.
        ok = KitOk(true);
    }
    return ok;
}

// Fills the list with one record per index and notes where each name first occurs. A kit error
// returns false with the list partly filled, for ReleaseRecords to clear; a refused name entry
// throws.
template <class Record, class Count, class Get>
bool ZuMoxReader3DS::Fetch(Records<Record>& list, Count count, Get get)
{
    int n = count(m_database);
    if (!KitOk(true))
        return false;
    // All slots start as null, so a release after a failure midway does not meet uninitialised
    // pointers. A negative count gives an empty list.
    list.records.assign(size_t(n > 0 ? n : 0), nullptr);
    for (int i = 0; i < n; ++i) {
        if (!KitOk(get(m_database, i, &list.records[size_t(i)])))
            return false;
        bool added = false;
        int number = list.firstOfName.Insert(list.records[size_t(i)]->name.c_str(), added);
        if (number < 0)
            throw std::bad_alloc();
        // Only the first record of a name is indexed: with Box, Lid, Box all three records are
        // kept, but Box stands for 0.
        if (added)
            list.firstOfName.Value(number) = i;
    }
    return true;
}

// A node record for each object no node of the file names: every object
// then has a node, named after it, without parent or keys.
template <class Node, class Object, class Init>
bool ZuMoxReader3DS::AddDefaultNodes(NodeRecords<Node>& nodes, const Records<Object>& objects, Init init)
{
    // One mark per object. Find gives a single index for a name, so of two objects with the same
    // name one stays unmarked and receives a default node of its own.
    ZuHeapVector<char> taken(objects.records.size(), 0);
    for (Node* node : nodes.records)
        if (int k = objects.Find(node->name.c_str()); k >= 0)
            taken[size_t(k)] = 1;
    for (size_t k = 0; k < objects.records.size(); ++k) {
        if (taken[k])
            continue;
        // The slot joins the list before the kit fills it, so the new record is already owned by
        // the list if a later step fails.
        nodes.records.push_back(nullptr);
        if (!KitOk(init(&nodes.records.back())))
            return false;
        const char* name = objects.records[k]->name.c_str();
        nodes.records.back()->name = name;
        bool added = false;
        int number = nodes.firstOfName.Insert(name, added);
        if (number < 0)
            throw std::bad_alloc();
        // If a node already has this name, the index goes on pointing to that earlier node.
        if (added)
            nodes.firstOfName.Value(number) = int(nodes.records.size() - 1);
    }
    return true;
}

bool ZuMoxReader3DS::FetchRecords()
{
    if (!KitOk(sb3ds::InitDatabase(&m_database)) || !KitOk(sb3ds::CreateDatabase(m_file, m_database)) ||
        !KitOk(sb3ds::GetMeshSettings(m_database, &m_meshSettings)))
        return false;
    double scale = m_meshSettings->masterScale;
    // A master scale that is zero, negative, infinite or NaN is ignored and leaves the factor as
    // Read set it.
    if (std::isfinite(scale) && scale > 0)
        m_unitFactor *= scale;
    m_ambient[0] = m_meshSettings->ambient.r;
    m_ambient[1] = m_meshSettings->ambient.g;
    m_ambient[2] = m_meshSettings->ambient.b;

    // Meshes and materials are fetched whatever the flags say; lights and cameras only when theirs
    // are on.
    if (!Fetch(m_meshRecords, sb3ds::GetMeshCount, sb3ds::GetMesh))
        return false;
    if (m_flags.lights && (!Fetch(m_omniRecords, sb3ds::GetOmniLightCount, sb3ds::GetOmniLight) ||
                           !Fetch(m_spotRecords, sb3ds::GetSpotLightCount, sb3ds::GetSpotLight)))
        return false;
    if (m_flags.cameras && !Fetch(m_cameraRecords, sb3ds::GetCameraCount, sb3ds::GetCamera))
        return false;
    if (!Fetch(m_materialRecords, sb3ds::GetMaterialCount, sb3ds::GetMaterial))
        return false;

    if (!Fetch(m_objectNodes, sb3ds::GetObjectNodeCount, sb3ds::GetObjectNode))
        return false;
    // Without a keyframer every mesh gets a node; with one, a mesh it lacks
    // would be left out of the scene.
    if (m_objectNodes.records.empty() || m_flags.geometries) {
        auto init = [](sb3ds::ObjectNode** node) { return sb3ds::InitObjectNode(node, 0, 0, 0, 0, 0); };
        if (!AddDefaultNodes(m_objectNodes, m_meshRecords, init))
            return false;
    }
    if (m_flags.lights) {
        if (!Fetch(m_omniNodes, sb3ds::GetOmniNodeCount, sb3ds::GetOmniNode) ||
            !AddDefaultNodes(m_omniNodes, m_omniRecords,
                             [](sb3ds::OmniNode** node) { return sb3ds::InitOmniNode(node, 0, 0); }))
            return false;
        if (!Fetch(m_spotNodes, sb3ds::GetSpotNodeCount, sb3ds::GetSpotNode) ||
            !AddDefaultNodes(m_spotNodes, m_spotRecords,
                             [](sb3ds::SpotNode** node) { return sb3ds::InitSpotNode(node, 0, 0, 0, 0, 0, 0); }))
            return false;
    }
    if (m_flags.cameras) {
        if (!Fetch(m_cameraNodes, sb3ds::GetCameraNodeCount, sb3ds::GetCameraNode) ||
            !AddDefaultNodes(m_cameraNodes, m_cameraRecords,
                             [](sb3ds::CameraNode** node) { return sb3ds::InitCameraNode(node, 0, 0, 0, 0); }))
            return false;
    }
    return true;
}

void ZuMoxReader3DS::ReleaseRecords()
{
    ReleaseAll(m_meshRecords.records);
    ReleaseAll(m_omniRecords.records);
    ReleaseAll(m_spotRecords.records);
    ReleaseAll(m_cameraRecords.records);
    ReleaseAll(m_materialRecords.records);
    ReleaseAll(m_objectNodes.records);
    ReleaseAll(m_omniNodes.records);
    ReleaseAll(m_spotNodes.records);
    ReleaseAll(m_cameraNodes.records);
    // The name tables hold positions in the lists just emptied, so they must go with them; a
    // leftover entry would give the next read a wrong index.
    for (auto* names : {&m_meshRecords.firstOfName, &m_omniRecords.firstOfName, &m_spotRecords.firstOfName,
                        &m_cameraRecords.firstOfName, &m_materialRecords.firstOfName, &m_objectNodes.firstOfName,
                        &m_omniNodes.firstOfName, &m_spotNodes.firstOfName, &m_cameraNodes.firstOfName})
        names->Clear();
    if (m_meshSettings)
        sb3ds::ReleaseMeshSettings(&m_meshSettings);
    if (m_database)
        sb3ds::ReleaseDatabase(&m_database);
    // The scene objects stay with the manager; only the pointers go.
    m_meshes.clear();
    m_omniLights.clear();
    m_spotLights.clear();
    m_spotTargets.clear();
    m_cameras.clear();
    m_cameraTargets.clear();
    m_materials.clear();
    m_texturePairs.clear();
    for (auto* nodes : {&m_objectNodes.nodes, &m_omniNodes.nodes, &m_spotNodes.nodes, &m_cameraNodes.nodes,
                        &m_objectNodes.targets, &m_omniNodes.targets, &m_spotNodes.targets, &m_cameraNodes.targets})
        nodes->clear();
    for (auto* carried : {&m_objectNodes.carried, &m_omniNodes.carried, &m_spotNodes.carried, &m_cameraNodes.carried})
        carried->clear();
    m_referenceNode = nullptr;
}

// Fills the scene in a fixed order and stops at the first step that fails. What earlier steps
// added is not taken back here.
bool ZuMoxReader3DS::BuildScene(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings();
    // With the ambient option off the light is set to black, not left at its former value.
    if (light)
        light->SetAmbientColor(m_flags.ambientLight ? ZugeRGBVector(m_ambient[0], m_ambient[1], m_ambient[2])
                                                    : ZugeRGBVector(0, 0, 0));

    sb3ds::Background* background = nullptr;
    bool got = sb3ds::GetBackground(m_database, &background);
    if (got) {
        m_background[0] = background->solid.r;
        m_background[1] = background->solid.g;
        m_background[2] = background->solid.b;
    }
    // The record is released before the result is tested, so one handed out by a failed call is
    // not leaked.
    if (background)
        sb3ds::ReleaseBackground(&background);
    if (!KitOk(got))
        return false;
    if (ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings()) {
        const ZugeRGBVector color(m_background[0], m_background[1], m_background[2]);
        for (ZuMoxCamera* camera :
             {cameras->GetCameraProducerBack(), cameras->GetCameraProducerBottom(), cameras->GetCameraProducerFront(),
              cameras->GetCameraProducerLeft(), cameras->GetCameraProducerPerspective(),
              cameras->GetCameraProducerRight(), cameras->GetCameraProducerTop()})
            if (camera)
                camera->SetBackgroundColor(color);
    }

    if (m_flags.materials && !ConvertMaterials())
        return Refused();
    if (!CreateNodeAttributes() || !CreateNodes(scene))
        return Refused();
    if (m_flags.createReferenceNode) {
        m_referenceNode = m_manager->CreateNode("Mox_Root");
        if (!m_referenceNode || !scene->GetRootNode()->AddChild(m_referenceNode))
            return Refused();
        // The unit factor becomes a uniform scaling of this node: with rescaling on and a master
        // scale of 10 it is 2.54 * 10 = 25.4.
        m_referenceNode->SetLocalScaling(ZugeTVector(m_unitFactor, m_unitFactor, m_unitFactor, 1.0));
    }
    if (!LinkNodes(scene) || !ReadTracks())
        return Refused();

    // Both ends start at extreme values that serve as marks. If either is still there after the
    // query, the scene gave no usable interval and the fixed default span is taken.
    ZuTime start(INT64_MAX), stop(INT64_MIN + 1);
    scene->GetRootNode()->GetAnimationInterval(&start, &stop);
    if (start == ZuTime(INT64_MAX) || stop == ZuTime(INT64_MIN + 1)) {
        start.SetFromTimecode(0, 0, 0, 0, 0, kTimeMode);
        stop.SetFromTimecode(0, 0, 0, 150, 0, kTimeMode);
    }
    ZuMoxTakeInfo info;
    info.mName = kTakeName;
    info.mLocalTimeSpan.Set(start, stop);
    info.mReferenceTimeSpan.Set(start, stop);
    // The take is handed to the scene before it is made current by name; Read puts the same name
    // into the options.
    scene->SetTakeInfo(info);
    scene->MakeTakeCurrent(kTakeName);
    return true;
}

// What the manager, the scene or a curve refused.
bool ZuMoxReader3DS::Refused()
{
    // The result is false in every case, so a failing step can set the error and leave in one
    // statement.
    m_error.SetCode(eUnidentifiedError);
    return false;
}

}  // namespace moxsdk_2005_08_beta1
