/*
 * Implements a media clip as a take-node container whose settings live in a separate property
 * holder, and keeps its file names in step with the textures it feeds. A name set on the clip is
 * stored and then pushed to the connected textures. A new connection takes another path: the
 * holder's NotifyConnect calls ConnectedTo, which hands the names to the object at the other end
 * and enters the clip in the scene content reached. Clip and holder point at each other, and clip
 * methods allow for a null holder, dropping writes and returning fallback values.
 */
#include "geometry/ZuMoxVideo.h"

#include "base/ZuError.h"
#include "geometry/ZuMoxAppearanceKit.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstring>
#include <new>
#include <utility>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[] = {"Error"};
// The property value is the place in the table, so 1 reads as "Memory"; reordering the entries
// would change the meaning of values already stored.
const char* const kInterlaceModeTexts[] = {"Disk", "Memory", "Disk Async"};
const char* const kAccessModeTexts[] = {"None",
                                        "Fields",
                                        "Half Frame Even",
                                        "Half Frame Odd",
                                        "Full Frame Even",
                                        "Full Frame Odd",
                                        "Full Frame Even/Odd",
                                        "Full Frame Odd/Even"};

} // namespace

ZuMoxVideoProperties::ZuMoxVideoProperties(ZuMoxVideo* owner)
    : ZuMoxAppearanceHolderTemplate(owner), m_useMipMap(false), m_originalFormat(true), m_originalFileName(""),
      m_relativeFileName(""), m_pathText(""), m_hasPath(false)
{
    m_frameRate.Declare("FrameRate", this, nullptr, nullptr);
    m_lastFrame.Declare("LastFrame", this, nullptr, nullptr);
    m_width.Declare("Width", this, nullptr, nullptr);
    m_height.Declare("Height", this, nullptr, nullptr);
    // The one property declared with accessors: its value type is a bare char pointer, so
    // m_pathText has to own the characters.
    m_path.Declare("Path", this, &ZuMoxVideoProperties::GetPathText, &ZuMoxVideoProperties::SetPathText);
    m_startFrame.Declare("StartFrame", this, nullptr, nullptr);
    m_stopFrame.Declare("StopFrame", this, nullptr, nullptr);
    m_playSpeed.Declare("PlaySpeed", this, nullptr, nullptr);
    m_offset.Declare("Offset", this, nullptr, nullptr);
    m_interlaceMode.Declare("InterlaceMode", this, nullptr, nullptr);
    m_freeRunning.Declare("FreeRunning", this, nullptr, nullptr);
    m_loop.Declare("Loop", this, nullptr, nullptr);
    m_accessMode.Declare("AccessMode", this, nullptr, nullptr);

    // The two modes are stored as plain ints; the enum type and the text callback let a value be
    // shown by name.
    m_interlaceMode.SetType(ZuPropertyEnum);
    m_interlaceMode.SetEnumTextCallback(&ZuMoxVideoProperties::InterlaceModeText);
    m_accessMode.SetType(ZuPropertyEnum);
    m_accessMode.SetEnumTextCallback(&ZuMoxVideoProperties::AccessModeText);
    // Matches the fallback of GetPlaySpeed, so a new clip and one without a holder both report a
    // speed of 1.0.
    m_playSpeed.Set(1.0);
}

bool ZuMoxVideoProperties::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index,
                                         ZuPlug* other, int flags, ZuPlug* extra)
{
    // The owner acts only when this notice reports a new destination. The base handler is then
    // called in either case, and its answer is the result.
    if (m_owner && IsNewDestination(this, code, plug))
        m_owner->ConnectedTo(other);
    return ZuMoxPropertyHandler::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

ZuMoxVideo* ZuMoxVideoProperties::VideoOf(ZuPlug* plug)
{
    // The class check must come before the static cast, since a plug of another class has no
    // m_owner to read.
    return plug && plug->IsA(ClassId()) ? static_cast<ZuMoxVideoProperties*>(plug)->m_owner : nullptr;
}

char* ZuMoxVideoProperties::GetPathText() const
{
    return m_hasPath ? m_pathText.Buffer() : nullptr;
}

void ZuMoxVideoProperties::SetPathText(char* text)
{
    // Null is stored as an empty text but still counts as set: after it the path reads as "",
    // whereas a path that was never set reads as null.
    m_pathText = text ? text : "";
    m_hasPath = true;
}

const char* ZuMoxVideoProperties::InterlaceModeText(int value) const
{
    return TextOfValue(kInterlaceModeTexts, value);
}

const char* ZuMoxVideoProperties::AccessModeText(int value) const
{
    return TextOfValue(kAccessModeTexts, value);
}

ZuMoxVideo::ZuMoxVideo(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, &GetClassError()), m_holder(nullptr)
{
    // A failed allocation leaves m_holder null instead of throwing, and the clip then has no
    // default take.
    m_holder = new (std::nothrow) ZuMoxVideoProperties(this);
    if (!m_holder)
        return;
    // Comes after the holder, because InitTakeNode walks the holder's properties and does nothing
    // without one.
    CreateDefaultTakeNode();
}

ZuMoxVideo::~ZuMoxVideo()
{
    // The takes go first, while the properties their curve nodes were made for still exist.
    ReleaseTakeNodes();
    // The member is cleared before the holder is destroyed, so a call that comes back to the clip
    // meanwhile finds null and takes the no-holder path.
    if (ZuMoxVideoProperties* holder = std::exchange(m_holder, nullptr))
        holder->DestroyForOwner();
}

ZuError& ZuMoxVideo::GetClassError()
{
    // Never destroyed: a clip that outlives static destruction still
    // reports into it.
    static ZuError* const error = new ZuError(kErrorTexts, 1);
    return *error;
}

int ZuMoxVideo::GetErrorCode() const
{
    return GetClassError().GetCode();
}

const char* ZuMoxVideo::GetErrorText() const
{
    return GetClassError().GetText();
}

ZuStringList ZuMoxVideo::GetTypeNames() const
{
    ZuStringList names;
    names.Add("Clip");
    return names;
}

void ZuMoxVideo::InitTakeNode(ZuMoxTakeNode* take)
{
    if (!take || !m_holder)
        return;
    for (int i = 0; i < m_holder->GetPropertyCount(); ++i) {
        ZuProperty* property = m_holder->GetProperty(i);
        if (property && property->IsAnimatable())
            CreatePropertyCurveNode(property, take);
    }
}

ZuMoxCustomProperty* ZuMoxVideo::CreateCustomProperty(ZuProperty* property)
{
    // Without a manager there is nothing to make the custom property, and the result is null.
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

// Files

template <class Visit>
void ZuMoxVideo::ForEachTexture(Visit visit)
{
    // Counted again at each step: a texture's update may reach listeners
    // that change the connections.
    for (int i = 0; m_holder && i < m_holder->GetDstCount(); ++i)
        if (ZuMoxTexture* texture = ZuMoxTextureProperties::TextureOf(m_holder->GetDst(i)))
            visit(texture);
}

bool ZuMoxVideo::SetFileName(const char* name)
{
    if (!name || !*name || !m_holder)
        return false;
    const char* path = GetFileName();
    // Ends the exchange with the textures. When "a.tif" becomes "b.tif", a texture handing back
    // "b.tif" finds it stored already and returns here without another round. The path may still
    // be null, so it is tested before strcmp.
    if (path && std::strcmp(path, name) == 0)
        return true;
    char* text = const_cast<char*>(name);
    // Must be stored before the textures are visited: they are given GetFileName(), and the
    // comparison above has to see the new name when they call back.
    m_holder->m_path.Set(text);
    // Each texture hands the name back, and stops here: the clip has it.
    ForEachTexture([this](ZuMoxTexture* texture) { texture->SetFileName(GetFileName()); });
    return true;
}

const char* ZuMoxVideo::GetFileName() const
{
    // Null means either no holder or no path yet. GetRelativeFileName returns an empty text in
    // such cases, so only this result needs a null test.
    return m_holder ? m_holder->GetPathText() : nullptr;
}

bool ZuMoxVideo::SetRelativeFileName(const char* name)
{
    if (!name || !*name || !m_holder)
        return false;
    // Plays the same part as the comparison in SetFileName, but needs no null test because the
    // member starts as an empty text.
    if (m_holder->m_relativeFileName == name)
        return true;
    m_holder->m_relativeFileName = name;
    ForEachTexture([this](ZuMoxTexture* texture) { texture->SetRelativeFileName(GetRelativeFileName()); });
    return true;
}

const char* ZuMoxVideo::GetRelativeFileName() const
{
    return m_holder ? m_holder->m_relativeFileName.Buffer() : "";
}

void ZuMoxVideo::ConnectedTo(ZuPlug* other)
{
    ZuString name(GetName());
    if (ZuMoxTexture* texture = ZuMoxTextureProperties::TextureOf(other)) {
        // A texture refuses null and empty file names, so a clip that has none yet leaves the
        // texture's own names alone. The media name is set regardless.
        texture->SetFileName(GetFileName());
        texture->SetRelativeFileName(GetRelativeFileName());
        texture->SetMediaName(name);
    }
    // The light's folder hands the name on: this one cannot see its class.
    if (ZuMoxNode* node = NodeOfHolder(other))
        if (ZuMoxNodeAttribute* light = node->GetAttributeOfType(ZuMoxNodeAttribute::eLight))
            if (auto setFileName = GetSceneLaterKinds().mSetLightFileName)
                setFileName(light, GetFileName());
    // The lookup by name keeps a clip from being entered twice when it is connected to two
    // textures that reach the same scene content.
    if (ZuMoxSceneContent* content = ReachedSceneContent(other, true))
        if (!content->FindVideo(name))
            content->AddVideo(this);
}

// Media bookkeeping

void ZuMoxVideo::SetUseMipMap(bool on)
{
    if (m_holder)
        m_holder->m_useMipMap = on;
}

bool ZuMoxVideo::GetUseMipMap() const
{
    return m_holder && m_holder->m_useMipMap;
}

void ZuMoxVideo::SetOriginalFormat(bool on)
{
    if (m_holder)
        m_holder->m_originalFormat = on;
}

bool ZuMoxVideo::GetOriginalFormat() const
{
    // Reads as true without a holder, which is the start value given by the holder's constructor
    // and by Reset; GetUseMipMap reads as false for the same reason.
    return !m_holder || m_holder->m_originalFormat;
}

void ZuMoxVideo::SetOriginalFileName(const char* name)
{
    if (m_holder)
        m_holder->m_originalFileName = name ? name : "";
}

const char* ZuMoxVideo::GetOriginalFileName() const
{
    return m_holder ? m_holder->m_originalFileName.Buffer() : "";
}

void ZuMoxVideo::Reset()
{
    // Only the takes and the three values below are reset; the path, the relative file name and
    // the playback settings stay.
    ResetTakeNodes();
    SetUseMipMap(false);
    SetOriginalFormat(true);
    SetOriginalFileName("");
}

// Playback properties

#define ZU_VIDEO_GETTER(Type, Name, member, fallback)                                                           \
    Type ZuMoxVideo::Get##Name() const { return m_holder ? m_holder->member.Get() : fallback; }
// For example, StartFrame with m_startFrame expands to SetStartFrame(int value), which passes the
// value to the property's Set, or drops it when there is no holder.
#define ZU_VIDEO_SETTER(Type, Name, member)                                                                     \
    void ZuMoxVideo::Set##Name(Type value)                                                                      \
    {                                                                                                           \
        if (m_holder)                                                                                           \
            m_holder->member.Set(value);                                                                        \
    }

// The last argument is the value returned without a holder. Frame rate, last frame, width and
// height get no setter, so they change only through the holder's properties. The two modes get
// only a setter, as their getters are written out below.
ZU_VIDEO_GETTER(double, FrameRate, m_frameRate, 0.0)
ZU_VIDEO_GETTER(int, LastFrame, m_lastFrame, 0)
ZU_VIDEO_GETTER(int, Width, m_width, 0)
ZU_VIDEO_GETTER(int, Height, m_height, 0)
ZU_VIDEO_GETTER(int, StartFrame, m_startFrame, 0)
ZU_VIDEO_SETTER(int, StartFrame, m_startFrame)
ZU_VIDEO_GETTER(int, StopFrame, m_stopFrame, 0)
ZU_VIDEO_SETTER(int, StopFrame, m_stopFrame)
ZU_VIDEO_GETTER(double, PlaySpeed, m_playSpeed, 1.0)
ZU_VIDEO_SETTER(double, PlaySpeed, m_playSpeed)
ZU_VIDEO_GETTER(ZuTime, Offset, m_offset, ZuTime())
ZU_VIDEO_SETTER(ZuTime, Offset, m_offset)
ZU_VIDEO_GETTER(bool, FreeRunning, m_freeRunning, false)
ZU_VIDEO_SETTER(bool, FreeRunning, m_freeRunning)
ZU_VIDEO_GETTER(bool, Loop, m_loop, false)
ZU_VIDEO_SETTER(bool, Loop, m_loop)
ZU_VIDEO_SETTER(int, InterlaceMode, m_interlaceMode)
ZU_VIDEO_SETTER(int, AccessMode, m_accessMode)

#undef ZU_VIDEO_GETTER
#undef ZU_VIDEO_SETTER

// The stored values themselves.
int ZuMoxVideo::GetInterlaceMode() const
{
    return m_holder ? m_holder->m_interlaceMode.GetCache() : 0;
}

int ZuMoxVideo::GetAccessMode() const
{
    // No range check is made here: 7 is the last value with a text, "Full Frame Odd/Even", and a
    // stored 8 would be returned as 8 while AccessModeText gives null for it.
    return m_holder ? m_holder->m_accessMode.GetCache() : 0;
}

} // namespace moxsdk_2005_08_beta1
