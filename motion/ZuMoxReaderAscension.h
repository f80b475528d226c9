#pragma once

#include "base/ZuTime.h"
#include "base/ZugeTVector.h"
#include "motion/ZuMoxFileAscension.h"
#include "motion/ZuMoxReaderTextTemplate.h"

#include <cstdint>
#include <vector>

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

struct ZuBrdRecord
{
    int frame = 0;
    ZugeTVector position;
    ZugeVector4 quaternion;
    ZuTime time;
};

// The records of one sensor by frame, one per frame.
struct ZuBrdSensorTrack
{
    int sensor = 0;
    std::vector<ZuBrdRecord> records;
};

// Imports a BRD file: one optical marker node per sensor under a reference
// node, keyed with translation, rotation and occlusion at every frame of the
// recording. The whole file is loaded into sensor tracks first, as its
// records come in any order.
class ZuMoxReaderAscension : public ZuMoxReaderTextTemplate<ZuMoxFileAscension>
{
public:
    explicit ZuMoxReaderAscension(ZuMoxSdkManager* manager);

    bool FileClose() override;
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // The file's records in tracks, once per open file; a malformed line
    // anywhere fails it, as does a range of frames the file's bytes cannot
    // back for every sensor.
    bool Load();
    const std::vector<ZuBrdSensorTrack>& GetTracks() const { return m_tracks; }
    int GetFirstFrame() const { return m_firstFrame; }
    int GetLastFrame() const { return m_lastFrame; }
    ZuTime GetFirstTime() const { return m_firstTime; }
    ZuTime GetLastTime() const { return m_lastTime; }
    double GetFrameRate() const { return m_frameRate; }

private:
    void ResetData();
    bool KeyTrack(const ZuBrdSensorTrack& track, ZuMoxNode* node, const ZuString& takeName,
                  ZuStreamOptionsMotion& options);

    bool m_loaded;
    std::vector<ZuBrdSensorTrack> m_tracks;
    ZuTime m_start;
    int m_frameCount;
    double m_frameRate;
    int m_firstFrame;
    ZuTime m_firstTime;
    int m_lastFrame;
    ZuTime m_lastTime;
};

}  // namespace moxsdk_2005_08_beta1
