#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxThumbnail;

// One take of a scene as the importer, the readers and the writers
// describe it. Whoever holds the record owns it; the thumbnail is not owned
// and copies share it.
class ZuMoxTakeInfo
{
public:
    ZuMoxTakeInfo() = default;
    ZuMoxTakeInfo(const ZuMoxTakeInfo&) = default;
    ZuMoxTakeInfo& operator=(const ZuMoxTakeInfo&) = default;
    ~ZuMoxTakeInfo() = default;

    ZuMoxThumbnail* GetTakeThumbnail() const { return m_thumbnail; }
    void SetTakeThumbnail(ZuMoxThumbnail* thumbnail) { m_thumbnail = thumbnail; }

    // The take's name in the scene and in the file it came from.
    ZuString mName;
    ZuString mImportName;
    ZuString mDescription;
    // Chosen for an import or export.
    bool mSelect = true;
    ZuTimeSpan mLocalTimeSpan;
    ZuTimeSpan mReferenceTimeSpan;
    // Where an import places the take: with type 1 the offset is the shift
    // itself, otherwise the time the take's first key lands on.
    ZuTime mImportOffset;
    int mImportOffsetType = 1;

private:
    ZuMoxThumbnail* m_thumbnail = nullptr;
};

// Deletes every record, the last first, and empties the array.
void DeleteTakeInfoArray(ZuArrayTemplate<ZuMoxTakeInfo*>& array);

} // namespace moxsdk_2005_08_beta1
