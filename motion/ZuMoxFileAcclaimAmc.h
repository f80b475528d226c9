#pragma once

#include "base/ZuTime.h"
#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxAsfScene;
class ZuStreamOptionsMotion;

// AMC motion text: a few header keywords, then per frame a line with its
// number and one line per bone with the values of the bone's dofs.
class ZuMoxFileAcclaimAmc : public ZuTextFile
{
public:
    static constexpr int kMaxNameLength = 50;

    explicit ZuMoxFileAcclaimAmc(bool reportEnabled);

    // The rate, range and frame count of the whole file into the options.
    bool ReadHeader(ZuStreamOptionsMotion* options);
    // Every frame into the bones' curves. A failed read leaves no curve.
    bool ReadFrames(ZuMoxAsfScene* skeleton, ZuStreamOptionsMotion* options);
    // The latest key time of the last ReadFrames.
    ZuTime GetLastTime() const { return m_lastTime; }

private:
    bool ReadFrame(ZuMoxAsfScene* skeleton, ZuTime time);
    // To the next line that starts with a number; the lines passed.
    int SkipFrame();
    bool StartsWithNumber() const;

    ZuTime m_lastTime;
};

}  // namespace moxsdk_2005_08_beta1
