#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "io/ZuStreamOptions.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxSceneInfo;
class ZuMoxTakeInfo;

// The content switches, by index.
enum EMoxStreamOption : int
{
    eMoxOptionGeometry = 0,
    eMoxOptionMaterials = 1,
    eMoxOptionTextures = 2,
    eMoxOptionMedia = 3,
    eMoxOptionLinks = 4,
    eMoxOptionShapes = 5,
    eMoxOptionGobos = 6,
    eMoxOptionAnimation = 7,
    eMoxOptionCharacters = 8,
    eMoxOptionGlobalSettings = 9,
    eMoxOptionVersion5Pivots = 10,
    eMoxOptionTimeWarps = 11,
    eMoxOptionEmbedMedia = 12,
    eMoxOptionConstraints = 13,
    eMoxOptionCount = 14,
};

// The counts of a file's content, by index.
enum EMoxContentCount : int
{
    eMoxCountModels = 0,
    eMoxCountDevices = 1,
    eMoxCountCharacters = 2,
    eMoxCountActors = 3,
    eMoxCountConstraints = 4,
    eMoxCountMedia = 5,
    eMoxCountCount = 6,
};

// The options that travel between the caller, the importer or exporter and
// the MOX reader or writers: the file's takes, the current take, the
// password, the content switches and counts, and the scene information.
class ZuStreamOptionsMox : public ZuStreamOptions
{
public:
    ZU_CLASS(ZuStreamOptionsMox, ZuStreamOptions)

    // Null without memory.
    static ZuStreamOptionsMox* Create();

    // Takes deleted, texts emptied, no scene info, flags and counts 0, every
    // switch on but the time warps and the embedding of media.
    void Reset() override;
    // The callbacks, copies of the takes, the scene info pointer (shared),
    // the texts, flags, counts and switches.
    void CopyFrom(const ZuStreamOptionsMox& other);

    // Outside the ranges the setters change nothing and the getters answer
    // false and 0.
    int SetOption(int index, bool value);
    bool GetOption(int index) const;
    int SetContentCount(int index, int value);
    int GetContentCount(int index) const;

    // Owned; each carries the select flag the reader honours.
    ZuArrayTemplate<ZuMoxTakeInfo*> mTakeInfo;
    ZuString mCurrentTakeName;
    // Not owned: the library manager owns it.
    ZuMoxSceneInfo* mSceneInfo;
    bool mPasswordProtection;
    ZuString mPassword;
    bool mTemplate;

protected:
    ZuStreamOptionsMox();
    ~ZuStreamOptionsMox() override;

private:
    bool m_options[eMoxOptionCount];
    int m_counts[eMoxCountCount];
};

}  // namespace moxsdk_2005_08_beta1
