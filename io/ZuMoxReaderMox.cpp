/*
 * Opens and closes the field file behind the scene reader and does the bookkeeping around a read:
 * layout, password, maps from names to objects, and the choice of one camera switcher. FileOpen
 * creates m_file, the other steps work on it, and FileClose destroys it; its failures are carried
 * over into m_error. The maps hold bare pointers that RegisterModel adds, so DestroyReadObject
 * takes a subtree out of them before the nodes are destroyed. InstallCameraSwitchers walks the
 * same model map and therefore needs the nodes registered first.
 */
#include "io/ZuMoxReaderMox.h"

#include <cstring>

#include "base/ZuPath.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxHeaderInfo.h"
#include "objects/ZuMoxObjectManager.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The viewer cameras the global camera settings keep a copy of.
const char* const kProducerCameras[] = {
    "Producer Perspective", "Producer Top",  "Producer Front",  "Producer Back",
    "Producer Right",       "Producer Left", "Producer Bottom",
};

void MakeExact(ZuNameMap& map)
{
    map.SetExact(true);
}

// Has the callback form RemoveValuesIf expects; set must point to a ZuMoxPointerSet.
bool InSet(const void* value, const void* set)
{
    return static_cast<const ZuMoxPointerSet*>(set)->Contains(value);
}

}  // namespace

ZuMoxReaderMox::ZuMoxReaderMox(ZuMoxSdkManager* manager, ZuMoxIO* notifier)
    : ZuMoxReader(manager),
      m_file(nullptr),
      m_notifier(notifier),
      m_options(nullptr),
      m_models(20),
      m_lookAts(20),
      m_upVectors(20),
      m_cameraBackgrounds(20),
      m_cameraResolutionPresent(false),
      m_cameraName(""),
      m_cameraResolutionMode(""),
      m_cameraResolutionWidth(0.0),
      m_cameraResolutionHeight(0.0),
      m_modelTextures(16),
      m_shapeBudget(0)
{
    for (ZuNameMap* map : {&m_models, &m_lookAts, &m_upVectors, &m_cameraBackgrounds})
        MakeExact(*map);
}

ZuMoxReaderMox::~ZuMoxReaderMox()
{
    if (m_file)
        FileClose();
    ForgetDamage();
    DropMissingSummary();
    DeleteTrial(m_trial);
}

// ---------------------------------------------------------------------------
// Opening and closing

void ZuMoxReaderMox::TakeFieldFileError()
{
    int code = m_file ? m_file->GetErrorCode() : eFileNotOpened;
    const char* text = m_file ? m_file->GetErrorText() : "";
    // A negative code means the field file has no error, and m_error keeps what the caller put
    // there.
    if (code < 0)
        return;
    // Codes 0 to 4 mean the same in both tables. A higher one, say 5, would read as eWrongPassword
    // here, so it becomes eUnidentifiedError and keeps its own text.
    m_error.SetCodeAndText(code <= eFileNotCreated ? code : eUnidentifiedError, text);
}

bool ZuMoxReaderMox::OpenSectionZero()
{
    if (m_file->OpenFirstSection())
        return true;
    // Set first as a fallback, for the case that the field file failed without reporting an error.
    m_error.SetCode(eFileNotOpened);
    TakeFieldFileError();
    return false;
}

bool ZuMoxReaderMox::FileOpen(const char* name)
{
    m_cameraResolutionPresent = false;
    DropMissingSummary();
    if (!m_file)
        m_file = IMoxObject::Create();
    if (!m_file || !name) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // Nothing is written into the file but by WriteBack.
    m_file->HoldWrites(true);
    ZuString path = ZuMakeFullPath(ZuGetCurrentDirectory(), name);
    ZuMoxHeaderInfo info;
    // On failure m_file is kept: the next FileOpen uses it again, and FileClose or the destructor
    // destroys it.
    if (!m_file->FileOpen(path, false, false, &info)) {
        if (m_file->GetErrorCode() < 0)
            m_error.SetCode(eFileNotOpened);
        TakeFieldFileError();
        return false;
    }
    // A resolution is taken whole or not at all: 640 by 0, or an empty mode, leaves
    // m_cameraResolutionPresent false.
    if (info.m_cameraResolutionPresent && info.m_cameraResolutionWidth != 0.0 &&
        info.m_cameraResolutionHeight != 0.0 && !info.m_cameraResolutionMode.IsEmpty()) {
        m_cameraName = info.m_cameraName;
        m_cameraResolutionMode = info.m_cameraResolutionMode;
        m_cameraResolutionWidth = info.m_cameraResolutionWidth;
        m_cameraResolutionHeight = info.m_cameraResolutionHeight;
        m_cameraResolutionPresent = true;
    }
    return true;
}

bool ZuMoxReaderMox::FileClose()
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    DropMissingSummary();
    // Only what closing itself reports counts.
    m_file->GetError()->Clear();
    m_file->FileClose();
    bool ok = m_file->GetErrorCode() < 0;
    if (!ok) {
        if (m_file->GetErrorCode() == eFileNotOpened)
            m_error.SetCode(eFileNotOpened);
        else
            m_error.SetCodeAndText(eUnidentifiedError, m_file->GetErrorText());
    }
    // The error text is taken from m_file above, so it is destroyed last. It goes even when
    // closing failed, and a second FileClose then reports eFileNotOpened.
    m_file->Destroy();
    m_file = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------
// Queries

int ZuMoxReaderMox::GetFileEncoding() const
{
    if (!m_file)
        return 0;
    // 2 is encrypted, 1 binary and 0 ascii or no file. The encryption type is a field of binary
    // headers, so testing IsBinary first would hide the 2.
    return m_file->IsEncrypted() ? 2 : m_file->IsBinary() ? 1 : 0;
}

void ZuMoxReaderMox::GetFileVersion(int& major, int& minor, int& revision) const
{
    SplitFileVersion(m_file ? m_file->GetSectionVersion(0) : 0, &major, &minor, &revision);
}

bool ZuMoxReaderMox::GetCurrentCameraResolution(ZuString& cameraName, ZuString& mode, double& width,
                                                double& height) const
{
    // On false the caller's variables are left as they were.
    if (!m_cameraResolutionPresent)
        return false;
    cameraName = m_cameraName;
    mode = m_cameraResolutionMode;
    width = m_cameraResolutionWidth;
    height = m_cameraResolutionHeight;
    return true;
}

ZuMoxNode* ZuMoxReaderMox::FindModel(const char* fullName) const
{
    return fullName ? static_cast<ZuMoxNode*>(m_models.Find(fullName)) : nullptr;
}

int ZuMoxReaderMox::FindText(const ZuString& text, const ZuArrayTemplate<ZuString*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] && *list[i] == text)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Layout and password

void ZuMoxReaderMox::ProbeLayout(bool openFirstSection)
{
    // Versions below 5.8.0 have the old layout and versions above it the new one: 5.7.9 is old,
    // 5.8.1 and 6.0.0 are new. Version 5.8.0 itself occurs with both, so there the absence of a
    // "Definitions" field marks the old one. Without openFirstSection the caller must already have
    // the section open.
    if (!m_file)
        return;
    int major, minor, revision;
    SplitFileVersion(m_file->GetSectionVersion(0), &major, &minor, &revision);
    bool oldLayout;
    if (major != 5)
        oldLayout = major < 5;
    else if (minor != 8)
        oldLayout = minor < 8;
    else if (revision != 0)
        oldLayout = false;
    else if (!openFirstSection)
        oldLayout = m_file->GetFieldInstanceCount("Definitions") == 0;
    else {
        // If the section does not open, the layout setting stays as it was. A section opened just
        // for this test is finished again below.
        if (!m_file->OpenFirstSection())
            return;
        oldLayout = m_file->GetFieldInstanceCount("Definitions") == 0;
        m_file->FinishSection();
    }
    m_file->SetOldLayout(oldLayout);
}

bool ZuMoxReaderMox::CheckPassword(const ZuString& password)
{
    // Without a file or a password there is nothing to refuse.
    if (!m_file || !m_file->IsPasswordProtected())
        return true;
    if (m_file->CheckPassword(password))
        return true;
    // A receiver may know the password and unlock the file.
    ZuNotifyObjectManager(m_file, ZuMoxObjectManager::CodePasswordMismatch);
    return !m_file->IsPasswordProtected();
}

// ---------------------------------------------------------------------------
// The maps of one read

void ZuMoxReaderMox::ClearMaps()
{
    // The maps may still point to objects of an earlier read, so they are emptied together. The
    // shape budget starts anew as well: a stream of 1000 bytes allows 256000.
    m_models.Clear();
    m_lookAts.Clear();
    m_upVectors.Clear();
    m_cameraBackgrounds.Clear();
    m_modelTextures.Clear();
    m_extractedMedia.Clear();
    // Shapes copy their geometry: a file may ask for this much per byte.
    m_shapeBudget = m_file ? m_file->GetStreamLength() * 256 : 0;
}

bool ZuMoxReaderMox::RegisterModel(ZuMoxNode* node)
{
    if (!node)
        return false;
    int before = m_models.GetCount();
    // A value not above the earlier count means the map took no new entry; the node is then not
    // registered as a read object either.
    if (m_models.Add(node->GetName(), node) <= before)
        return false;
    RegisterReadObject(node->GetName(), node);
    return true;
}

void ZuMoxReaderMox::ForgetReadObjects(const ZuArrayTemplate<const void*>& objects,
                                       const ZuArrayTemplate<IZuObject*>& holders)
{
    ZuMoxPointerSet set;
    for (int i = 0; i < objects.GetCount(); ++i)
        set.Add(objects[i]);
    for (int i = 0; i < holders.GetCount(); ++i)
        set.Add(holders[i]);
    for (ZuNameMap* map : {&m_models, &m_lookAts, &m_upVectors, &m_cameraBackgrounds})
        map->RemoveValuesIf(InSet, &set);
    // Walks backwards because RemoveAt moves the later entries down.
    for (int i = m_modelTextures.GetCount() - 1; i >= 0; --i)
        if (set.Contains(m_modelTextures[i]))
            m_modelTextures.RemoveAt(i);
    if (m_file && holders.GetCount() > 0)
        m_file->ForgetObjects(holders.GetArray(), holders.GetCount());
}

bool ZuMoxReaderMox::DestroyReadObject(ZuMoxObject* object, ZuMoxPointerSet* destroyed)
{
    if (!object || object->GetObjectType() != eMoxObjectNode || !m_manager)
        return false;
    ZuMoxNode* node = static_cast<ZuMoxNode*>(object);
    // The subtree on a stack of its own: a file may nest any depth.
    ZuArrayTemplate<const void*> objects(64);
    ZuArrayTemplate<IZuObject*> holders(64);
    ZuArrayTemplate<ZuMoxNode*> pending(64);
    pending.Add(node);
    while (pending.GetCount() > 0) {
        ZuMoxNode* next = pending.RemoveLast();
        // The subtree is recorded completely before anything is destroyed, since a destroyed node
        // can no longer be asked for its children, attribute or property handler.
        objects.AddDoubling(next);
        if (destroyed)
            destroyed->Add(next);
        if (ZuMoxNodeAttribute* attribute = next->GetNodeAttribute())
            objects.AddDoubling(attribute);
        if (ZuMoxPropertyHandler* holder = next->GetPropertyHandler())
            holders.AddDoubling(holder);
        for (int i = next->GetChildCount() - 1; i >= 0; --i)
            pending.AddDoubling(next->GetChild(i));
    }
    // Must come before DestroyNode, or the maps and the field file would keep pointers to
    // destroyed objects.
    ForgetReadObjects(objects, holders);
    return m_manager->DestroyNode(node, true);
}

// ---------------------------------------------------------------------------
// Camera switchers and producer cameras

void ZuMoxReaderMox::ResetGlobalLightSettings(ZuMoxSceneContainer* scene)
{
    if (ZuMoxGlobalLightSettings* settings = scene ? scene->GetGlobalLightSettings() : nullptr)
        settings->Reset();
}

void ZuMoxReaderMox::CopyProducerCamera(ZuMoxSceneContainer* scene, const char* name, ZuMoxNode* camera)
{
    ZuMoxGlobalCameraSettings* settings = scene ? scene->GetGlobalCameraSettings() : nullptr;
    if (settings && camera)
        settings->SetCameraProducer(name, camera->GetCamera<ZuMoxCamera>());
}

void ZuMoxReaderMox::InstallCameraSwitchers(ZuMoxSceneContainer* scene)
{
    if (!scene)
        return;
    // Collected first: nothing changes while the map is walked.
    ZuArrayTemplate<ZuMoxNode*> switchers(16);
    for (int i = 0; i < m_models.GetCount(); ++i) {
        ZuMoxNode* node = static_cast<ZuMoxNode*>(m_models.GetAt(i));
        if (!node)
            continue;
        if (node->GetAttributeOfType(ZuMoxNodeAttribute::eCamera)) {
            // Compared without its prefix, because the table holds bare names.
            ZuString name = node->GetNameWithoutPrefix();
            for (const char* producer : kProducerCameras)
                if (name == producer) {
                    CopyProducerCamera(scene, producer, node);
                    break;
                }
        }
        if (node->GetCameraSwitcher())
            switchers.AddDoubling(node);
    }
    if (switchers.GetCount() == 0)
        return;
    // The last switcher in map order stays and the others are destroyed.
    ZuMoxNode* last = switchers.GetLast();
    scene->SetCameraSwitcherNode(last);
    // A node may stand under several names, or below another switcher
    // destroyed before it: each goes once, and is never touched after.
    ZuMoxPointerSet gone;
    // Holds the kept switcher from the start, so the loop passes over it even if the map lists it
    // under a second name.
    gone.Add(last);
    for (int i = 0; i < switchers.GetCount(); ++i) {
        ZuMoxNode* other = switchers[i];
        if (gone.Contains(other))
            continue;
        // Destroying a node takes its subtree along. If the kept switcher B lies anywhere below A,
        // it is first detached from its parent, so that destroying A does not destroy B too.
        for (ZuMoxNode* above = last->GetParent(); above; above = above->GetParent())
            if (above == other) {
                last->GetParent()->RemoveChild(last);
                break;
            }
        // Adds the whole destroyed subtree to gone, so a switcher nested in it is skipped when its
        // turn comes.
        DestroyReadObject(other, &gone);
    }
}

}  // namespace moxsdk_2005_08_beta1
