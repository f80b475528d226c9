#pragma once

#include "base/ZuTime.h"
#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxAsfScene;
struct ZuMoxAsfBone;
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

    // Writing; errors show at the file's Flush.
    void WriteHeader(bool writeRate, double rate, bool writeRange, int first, int last);
    // The frame's number line, then a line per bone with dofs sampled from
    // the bones' bound channels at the time, under the matrix when one is
    // given (global placement), depth first.
    void WriteFrame(ZuMoxAsfScene* skeleton, ZuTime time, int frameNumber, const double* matrix);
    // One bone's line; childMatrix receives the scaling the bone hands on.
    void WriteBoneFrame(ZuMoxAsfScene* skeleton, ZuMoxAsfBone* bone, ZuTime time, const double* matrix,
                        double* childMatrix);

private:
    bool ReadFrame(ZuMoxAsfScene* skeleton, ZuTime time);
    // To the next line that starts with a number.
    void SkipFrame();
    bool StartsWithNumber() const;

    ZuTime m_lastTime;
    // The bones the lines of the last frame named, by line: frames list
    // their bones in the same order, and a name equal to the one found
    // there finds the same bone.
    static constexpr int kRememberedLines = 256;
    ZuMoxAsfBone* m_lineBones[kRememberedLines] = {};
};

}  // namespace moxsdk_2005_08_beta1
