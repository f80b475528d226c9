#include "motion/ZuMoxFileAcclaimAmc.h"

#include "base/ZuNumberText.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMoxAsfScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

enum EKeyword : int
{
    eFormat = 0,
    eSamplesPerSecond = 5,
    eFrameRange = 6,
    eOtherKeyword = 9,
};

const ZuTextKeyword kKeywords[] = {{":FORMAT", 0},        {":FULLY-SPECIFIED", 0},    {":DEGREES", 0},
                                   {":ASF-FILE", 0},      {":ASF-PATH", 0},           {":SAMPLES-PER-SECOND", 0},
                                   {":FRAME-RANGE", 0},   {":KEYFRAME-LIST", 0},      {":SMPTE", 0},
                                   {":", 0},              {"", 0}};

}  // namespace

ZuMoxFileAcclaimAmc::ZuMoxFileAcclaimAmc(bool reportEnabled)
    : ZuTextFile("AMC", " \t, ()\r\n", "#", true, reportEnabled)
{
}

bool ZuMoxFileAcclaimAmc::StartsWithNumber() const
{
    double value = 0.0;
    return ZuScanCDouble(GetCursor(), value) > 0;
}

int ZuMoxFileAcclaimAmc::SkipFrame()
{
    int passed = 0;
    while (NextLine()) {
        if (passed < INT32_MAX)
            ++passed;
        if (StartsWithNumber())
            break;
    }
    return passed;
}

bool ZuMoxFileAcclaimAmc::ReadHeader(ZuStreamOptionsMotion* options)
{
    if (!options)
        return false;
    Rewind();
    std::int64_t count = 0;
    bool hasRate = false;
    bool hasRange = false;
    double rate = 0.0;
    int first = 0;
    int last = 0;
    while (!IsEndOfFile()) {
        const int keyword = AcceptKeyword(kKeywords);
        if (keyword < 0) {
            int frame = 0;
            if (!ReadInt(&frame))
                return false;
            SkipFrame();
            ++count;
            continue;
        }
        if (keyword == eFormat) {
            char token[1024];
            if (!ReadToken(token, sizeof token - 1))
                return false;
            if (ZuStricmp(token, "FIRSTFRAME-INDEXED") == 0) {
                ReportError("Unsupported DOF line format\n");
                return false;
            }
        } else if (keyword == eSamplesPerSecond) {
            hasRate = ReadDouble(&rate, 1.0);
        } else if (keyword == eFrameRange) {
            char dash = 0;
            hasRange = ReadInt(&first) && ReadChar(&dash) && dash == '-' && ReadInt(&last) && last >= first;
        }
        NextLine();
    }
    if (HasReadError())
        return false;
    // A rate whose period is below one tick, or none, is no rate.
    if (hasRate && rate > 0.0 && std::isfinite(rate) && rate <= double(ZuTimeTicksPerSecond))
        options->SetFrameRate(0, rate);
    if (hasRange)
        count = std::min<std::int64_t>(count, std::int64_t(last) - first + 1);
    ZuTime start;
    if (!ZuMotionFrameTime(ZuTime(0), options->GetFramePeriod(), first, start))
        return false;
    options->SetStart(start);
    options->SetFrameCount(int(std::min<std::int64_t>(count, INT32_MAX)));
    return true;
}

bool ZuMoxFileAcclaimAmc::ReadFrame(ZuMoxAsfScene* skeleton, ZuTime time)
{
    ZuMoxAsfBone* root = skeleton->root;
    bool rootSeen = false;
    const double lengthScale = 2.54 / skeleton->lengthUnit;
    while (NextLine()) {
        if (StartsWithNumber())
            return true;
        char name[kMaxNameLength + 1];
        ReadToken(name, kMaxNameLength);
        ZuMoxAsfBone* bone = nullptr;
        if (std::strcmp(name, "root") == 0) {
            bone = rootSeen ? nullptr : root;
            rootSeen = true;
        } else {
            bone = skeleton->FindBone(name);
        }
        if (!bone) {
            ReportError("Unknown bone name (%s)\n", name);
            return false;
        }
        double values[ZuMoxAsfBone::kMaxDofs] = {};
        int n = 0;
        for (double value = 0.0; ReadDouble(&value, 1.0);) {
            if (n < ZuMoxAsfBone::kMaxDofs)
                values[n++] = value;
        }
        if (!bone->AddFrameKeys(values, time, lengthScale, skeleton->angleFactor))
            return false;
    }
    return !HasReadError();
}

bool ZuMoxFileAcclaimAmc::ReadFrames(ZuMoxAsfScene* skeleton, ZuStreamOptionsMotion* options)
{
    if (!skeleton || !skeleton->root || !options)
        return false;
    const ZuTime start = options->GetStart();
    const ZuTime period = options->GetFramePeriod();
    const int count = options->GetFrameCount();
    int read = 0;
    m_lastTime = start;
    ZuMoxAsfBone* root = skeleton->root;
    Rewind();
    if (!root->CreateCurves())
        return false;
    root->BeginKeys();
    auto fail = [root]() {
        root->EndKeys();
        root->DestroyCurves();
        return false;
    };
    while (!IsEndOfFile()) {
        const int keyword = FindKeyword(kKeywords);
        if (keyword < 0) {
            double frame = 0.0;
            if (!ReadDouble(&frame, 1.0)) {
                ReportError("Unknown keyword\n");
                return fail();
            }
            if (count > 0 && read == count)
                break;
            options->mProgress(0, "Reading AMC animation frames", count > 0 ? ZuMotionPercent(read, count) : 0.0f);
            // Frame numbers are finite and their times on the time line.
            const double index = frame - 1.0;
            ZuTime time;
            if (!(std::fabs(index) < 9.0e18) || !ZuMotionFrameTime(start, period, std::int64_t(index), time))
                return fail();
            if (!ReadFrame(skeleton, time))
                return fail();
            m_lastTime = read == 0 ? time : std::max(m_lastTime, time);
            ++read;
            continue;
        }
        AcceptKeyword(kKeywords);
        if (keyword == eFormat) {
            char token[1024];
            if (!ReadToken(token, sizeof token - 1))
                return fail();
            if (ZuStricmp(token, "FIRSTFRAME-INDEXED") == 0) {
                ReportError("Unsupported DOF line format\n");
                return fail();
            }
        } else if (keyword == eOtherKeyword) {
            ReportWarning("Ignoring unknown keyword (:%s)\n", GetCursor());
        }
        if (!NextLine()) {
            ReportError("Unexpected end of file\n");
            return fail();
        }
    }
    if (HasReadError())
        return fail();
    root->EndKeys();
    return true;
}

}  // namespace moxsdk_2005_08_beta1
