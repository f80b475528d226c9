#pragma once

#include "base/ZuString.h"
#include "base/ZuStringList.h"
#include "base/ZuTime.h"
#include "objects/ZuPropertyTemplate.h"
#include "geometry/ZuMoxAppearanceHolderTemplate.h"
#include "scene/ZuMoxTakeNodeContainer.h"

class ZuError;

namespace moxsdk_2005_08_beta1 {

class ZuMoxVideo;

// The playback settings of a clip, none animatable, and the media
// bookkeeping of embedded files. "Path" is a text property whose text the
// holder keeps; it reads as null until a first path is set.
//
// Connected as a source of another object's holder, the clip hands its
// names to a texture at that end and its path to a light's node, and
// enters the scene content of the node reached.
class ZuMoxVideoProperties : public ZuMoxAppearanceHolderTemplate<ZuMoxVideo>
{
public:
    ZU_CLASS(ZuMoxVideoProperties, ZuMoxPropertyHandler)

    explicit ZuMoxVideoProperties(ZuMoxVideo* owner);

    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;

    // The clip of a clip holder, else null.
    static ZuMoxVideo* VideoOf(ZuPlug* plug);

    // The accessors of "Path".
    char* GetPathText() const;
    void SetPathText(char* text);
    // "Disk", "Memory", "Disk Async"; null past the last.
    const char* InterlaceModeText(int value) const;
    // "None", "Fields", "Half Frame Even" ... "Full Frame Odd/Even"; null
    // past the last.
    const char* AccessModeText(int value) const;

    ZuPropertyTemplate<double> m_frameRate;
    ZuPropertyTemplate<int> m_lastFrame;
    ZuPropertyTemplate<int> m_width;
    ZuPropertyTemplate<int> m_height;
    ZuPropertyTemplate<char*> m_path;
    ZuPropertyTemplate<int> m_startFrame;
    ZuPropertyTemplate<int> m_stopFrame;
    ZuPropertyTemplate<double> m_playSpeed;
    ZuPropertyTemplate<ZuTime> m_offset;
    ZuPropertyTemplate<int> m_interlaceMode;
    ZuPropertyTemplate<bool> m_freeRunning;
    ZuPropertyTemplate<bool> m_loop;
    ZuPropertyTemplate<int> m_accessMode;

    bool m_useMipMap;
    bool m_originalFormat;
    ZuString m_originalFileName;
    ZuString m_relativeFileName;

protected:
    ~ZuMoxVideoProperties() override = default;

private:
    ZuString m_pathText;
    bool m_hasPath;
};

// A media clip: the image or movie file a texture shows or a light
// projects, with its playback settings and what the writers need to embed
// it. Every clip reports through one error object.
//
// The manager makes and destroys clips.
class ZuMoxVideo : public ZuMoxTakeNodeContainer
{
public:
    // For the manager's factory; the name is the full name. A clip whose
    // holder could not be made is not handed out.
    ZuMoxVideo(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxVideo() override;

    int GetObjectType() const override { return eMoxObjectVideo; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    ZuString GetTypeName() const override { return ZuString("Clip"); }
    ZuStringList GetTypeNames() const override;
    // Channels for the animatable properties, which only user properties are.
    void InitTakeNode(ZuMoxTakeNode* take) override;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // Null only when memory ran out at construction.
    ZuMoxVideoProperties* GetProperties() const { return m_holder; }

    // False for a null or empty text; a new name reaches every texture
    // the clip is connected to.
    bool SetFileName(const char* name);
    // Null until a first path is set.
    const char* GetFileName() const;
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const;
    void SetUseMipMap(bool on);
    bool GetUseMipMap() const;
    void SetOriginalFormat(bool on);
    bool GetOriginalFormat() const;
    // Null is taken as empty.
    void SetOriginalFileName(const char* name);
    const char* GetOriginalFileName() const;

    // Through the properties, so that their change notifications run.
    double GetFrameRate() const;
    int GetLastFrame() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetStartFrame() const;
    void SetStartFrame(int frame);
    int GetStopFrame() const;
    void SetStopFrame(int frame);
    double GetPlaySpeed() const;
    void SetPlaySpeed(double speed);
    ZuTime GetOffset() const;
    void SetOffset(ZuTime offset);
    bool GetFreeRunning() const;
    void SetFreeRunning(bool on);
    bool GetLoop() const;
    void SetLoop(bool on);
    void SetInterlaceMode(int mode);
    int GetInterlaceMode() const;
    void SetAccessMode(int mode);
    int GetAccessMode() const;

    // A new Default take and the media bookkeeping at its start values;
    // the properties keep theirs.
    void Reset();

    // The error object all clips share, with its one text "Error".
    static ZuError& GetClassError();
    ZuError& GetError() { return GetClassError(); }
    int GetErrorCode() const;
    const char* GetErrorText() const;

private:
    friend class ZuMoxVideoProperties;

    // The clip became a source of other.
    void ConnectedTo(ZuPlug* other);
    // Calls visit (texture) for each texture whose holder the clip is a
    // source of.
    template <class Visit>
    void ForEachTexture(Visit visit);

    ZuMoxVideoProperties* m_holder;
};

} // namespace moxsdk_2005_08_beta1
