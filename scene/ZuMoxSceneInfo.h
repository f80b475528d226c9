#pragma once

#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxThumbnail;

// The document information of a scene and its picture. The thumbnail is
// not owned: the library manager owns both.
class ZuMoxSceneInfo
{
public:
    ZuMoxSceneInfo() = default;
    ZuMoxSceneInfo(const ZuMoxSceneInfo&) = default;
    // The six texts and the thumbnail pointer; the thumbnail is shared.
    ZuMoxSceneInfo& operator=(const ZuMoxSceneInfo&) = default;
    ~ZuMoxSceneInfo() = default;

    ZuMoxThumbnail* GetThumbnail() const { return m_thumbnail; }
    void SetThumbnail(ZuMoxThumbnail* thumbnail) { m_thumbnail = thumbnail; }
    // Empty texts and no thumbnail; the thumbnail itself stays.
    void Clear();

    ZuString mTitle;
    ZuString mSubject;
    ZuString mAuthor;
    ZuString mKeywords;
    ZuString mRevision;
    ZuString mComment;

private:
    ZuMoxThumbnail* m_thumbnail = nullptr;
};

} // namespace moxsdk_2005_08_beta1
