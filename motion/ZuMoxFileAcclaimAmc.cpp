/*
 * Reads AMC motion text into the curves of a ZuMoxAsfScene and writes such text from the bones'
 * channels. Reading takes two passes over the text, each begun with Rewind: ReadHeader counts the
 * frames and stores rate, start and count in the options, then ReadFrames works from those options
 * and passes each bone line to AddFrameKeys. CreateCurves and BeginKeys on the root must come
 * before the first key and EndKeys after the last. On the way out, WriteFrame walks the skeleton
 * and WriteBoneFrame undoes the transform that reading applies.
 */
#include "motion/ZuMoxFileAcclaimAmc.h"

#include "base/ZuNumberText.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurveNode.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuAsfSteps.h"
#include "motion/ZuMotionAxes.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuTextFileLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// The values are positions in kKeywords, so an entry added or moved there must be matched here.
enum EKeyword : int
{
    eFormat = 0,
    eSamplesPerSecond = 5,
    eFrameRange = 6,
    eOtherKeyword = 9,
};

// The table is passed without a length, so the empty entry ends it. The bare ":" gives a colon
// word without an entry of its own the index 9; a negative index is what marks a frame line.
const ZuTextKeyword kKeywords[] = {{":FORMAT", 0},        {":FULLY-SPECIFIED", 0},    {":DEGREES", 0},
                                   {":ASF-FILE", 0},      {":ASF-PATH", 0},           {":SAMPLES-PER-SECOND", 0},
                                   {":FRAME-RANGE", 0},   {":KEYFRAME-LIST", 0},      {":SMPTE", 0},
                                   {":", 0},              {"", 0}};

}  // namespace

ZuMoxFileAcclaimAmc::ZuMoxFileAcclaimAmc(bool reportEnabled)
    : ZuTextFile("AMC", " \t, ()\r\n", "#", true, reportEnabled)
{
}

namespace {

// A number begins with a sign, a digit or a point: bone lines are turned
// away on their first character.
bool CanStartNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

// The cursor stays where it is. A name such as "-arm" passes the first character test and is then
// turned down by the scan, so it still counts as a bone line.
bool ZuMoxFileAcclaimAmc::StartsWithNumber() const
{
    if (!CanStartNumber(*GetCursor()))
        return false;
    double value = 0.0;
    return ZuScanCDouble(GetCursor(), value) > 0;
}

// Keyword lines are passed over as well, so ReadHeader takes rate and range just from lines ahead
// of the first frame.
void ZuMoxFileAcclaimAmc::SkipFrame()
{
    while (NextLineStartingWith(&CanStartNumber)) {
        if (StartsWithNumber())
            break;
    }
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
    // The range can lower the count but not raise it: 150 frames under 1-120 give 120, while 100
    // frames stay 100. The 64-bit subtraction keeps extreme bounds from overflowing.
    if (hasRange)
        count = std::min<std::int64_t>(count, std::int64_t(last) - first + 1);
    ZuTime start;
    if (!ZuMotionFrameTime(ZuTime(0), options->GetFramePeriod(), first, start))
        return false;
    options->SetStart(start);
    options->SetFrameCount(int(std::min<std::int64_t>(count, INT32_MAX)));
    return true;
}

// Expects the cursor on the frame's number line and leaves it on the next one, where the loop in
// ReadFrames picks it up. A second "root" line in one frame is refused as an unknown bone.
bool ZuMoxFileAcclaimAmc::ReadFrame(ZuMoxAsfScene* skeleton, ZuTime time)
{
    ZuMoxAsfBone* root = skeleton->root;
    bool rootSeen = false;
    // With a lengthUnit of 0.45 the factor is about 5.644, so a value of 4.5 becomes 25.4.
    const double lengthScale = 2.54 / skeleton->lengthUnit;
    for (int line = 0; NextLine(); ++line) {
        if (StartsWithNumber())
            return true;
        char name[kMaxNameLength + 1];
        ReadToken(name, kMaxNameLength);
        ZuMoxAsfBone* bone = nullptr;
        if (std::strcmp(name, "root") == 0) {
            bone = rootSeen ? nullptr : root;
            rootSeen = true;
        } else if (line < kRememberedLines && m_lineBones[line] &&
                   m_lineBones[line]->name == static_cast<const char*>(name)) {
            bone = m_lineBones[line];
        } else {
            // A line that differs from the last frame's falls back to the lookup and renews the
            // memory for its position. Lines from index 256 on are looked up each time.
            bone = skeleton->FindBone(name);
            if (line < kRememberedLines)
                m_lineBones[line] = bone;
        }
        if (!bone) {
            ReportError("Unknown bone name (%s)\n", name);
            return false;
        }
        // Missing values count as 0 and surplus ones are read but dropped: "arm 10 20" for a bone
        // of three dofs gives 10, 20, 0.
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
    // The remembered pointers may belong to the skeleton of an earlier call, so they are cleared
    // before a name is compared through them.
    std::fill(std::begin(m_lineBones), std::end(m_lineBones), nullptr);
    Rewind();
    if (!root->CreateCurves())
        return false;
    // EndKeys closes the key batches that BeginKeys opened before the curves are destroyed.
    auto fail = [root]() {
        root->EndKeys();
        root->DestroyCurves();
        return false;
    };
    if (!root->BeginKeys(count, GetBytesLeft()))
        return fail();
    while (!IsEndOfFile()) {
        const int keyword = FindKeyword(kKeywords);
        if (keyword < 0) {
            double frame = 0.0;
            if (!ReadDouble(&frame, 1.0)) {
                ReportError("Unknown keyword\n");
                return fail();
            }
            // A count of 0 sets no limit.
            if (count > 0 && read == count)
                break;
            options->mProgress(0, "Reading AMC animation frames", count > 0 ? ZuMotionPercent(read, count) : 0.0f);
            // Frame numbers are finite and their times on the time line.
            const double index = frame - 1.0;
            ZuTime time;
            // Frame 1 has index 0 and so falls on the start. The negated comparison also turns
            // away NaN, and the bound keeps the cast within 64 bits.
            if (!(std::fabs(index) < 9.0e18) || !ZuMotionFrameTime(start, period, std::int64_t(index), time))
                return fail();
            if (!ReadFrame(skeleton, time))
                return fail();
            // The first frame sets the time outright, because it may lie before the start: frame 0
            // has index -1.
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

void ZuMoxFileAcclaimAmc::WriteHeader(bool writeRate, double rate, bool writeRange, int first, int last)
{
    if (writeRate)
        WriteLine(0, "%s %g\n", ":SAMPLES-PER-SECOND", rate);
    if (writeRange)
        WriteLine(0, "%s %d-%d\n", ":FRAME-RANGE", first, last);
    WriteLine(0, "%s\n", ":FULLY-SPECIFIED");
    WriteLine(0, "%s\n", ":DEGREES");
}

void ZuMoxFileAcclaimAmc::WriteFrame(ZuMoxAsfScene* skeleton, ZuTime time, int frameNumber, const double* matrix)
{
    if (!skeleton || !skeleton->root)
        return;
    WriteLine(0, "%d\n", frameNumber);
    struct Pending
    {
        ZuMoxAsfBone* bone;
        ZugeAffineMatrix matrix;
        bool given;
    };
    std::vector<Pending> pending;
    // The root is placed by a matrix just when the caller gives one; its descendants get the
    // scaling handed down by their parent.
    pending.push_back({skeleton->root, ZugeAffineMatrix(), matrix != nullptr});
    if (matrix)
        ZugeMatrixCopy(pending.back().matrix, matrix);
    while (!pending.empty()) {
        Pending at = std::move(pending.back());
        pending.pop_back();
        ZugeAffineMatrix handed;
        WriteBoneFrame(skeleton, at.bone, time, at.given ? static_cast<const double*>(at.matrix) : nullptr, handed);
        for (auto child = at.bone->children.rbegin(); child != at.bone->children.rend(); ++child)
            pending.push_back({*child, handed, true});
    }
}

// Samples the bone's channels, applies the matrix and solves for the values that AddFrameKeys
// would turn back into this pose. A bone without dofs writes no line, yet childMatrix is set
// before that return so that its children still receive the scaling.
void ZuMoxFileAcclaimAmc::WriteBoneFrame(ZuMoxAsfScene* skeleton, ZuMoxAsfBone* bone, ZuTime time,
                                         const double* m, double* childMatrix)
{
    using namespace asfsteps;
    ZugeMatrixIdentity(childMatrix);
    if (m) {
        double scaling[3];
        ZugeAffineMatrixGetScaling(scaling, m);
        ZugeMatrixSetDiagonal(childMatrix, scaling);
    }
    if (bone->dofCount <= 0)
        return;
    // Three values each: a channel a file gave more children writes no
    // further.
    double t[3] = {0.0, 0.0, 0.0};
    double r[3] = {0.0, 0.0, 0.0};
    double s[3] = {1.0, 1.0, 1.0};
    if (bone->translationChannel)
        bone->translationChannel->EvaluateBounded(t, 3, time);
    if (bone->rotationChannel)
        bone->rotationChannel->EvaluateBounded(r, 3, time);
    if (bone->scalingChannel) {
        bone->scalingChannel->EvaluateBounded(s, 3, time);
        ZugeMatrixScaleRows(childMatrix, childMatrix, s);
    }
    if (m) {
        const double point[3] = {t[0], t[1], t[2]};
        ZugeMatrixTransformPoint(t, m, point);
        ZugeAffineMatrix turn;
        ZugeEulerXYZToMatrix(turn, r[0], r[1], r[2]);
        ZugeAffineMatrix axes;
        ZuMotionNormalizeAxes(axes, m);
        ZugeMatrixToEulerXYZ(r, Then(turn, axes));
    }
    // The angles are taken apart in the order of the bone's own dofs, since that is the order in
    // which reading composes them.
    const int order = AsfRotationOrderFromDofs(bone->dofCount, bone->dofs);
    ZugeAffineMatrix g;
    ZugeEulerXYZToMatrix(g, r[0], r[1], r[2]);
    // Reading applies the turn, then the bone's axes, then the inverse of the parent's; this takes
    // the last two off again in reverse.
    g = Then(Then(g, bone->parentAxis), bone->axisInverse);
    double angles[3];
    ZugeMatrixToEulerByOrder(angles, g, order);
    AsfReorderAngles(angles, order);
    ZugeTVector moved = RowTimes(ZugeTVector(t[0], t[1], t[2], 1.0), bone->parentAxis);
    for (int c = 0; c < 3; ++c)
        moved[c] -= bone->offset[c];
    ZugeTVector translation = RowTimes(moved, bone->axisInverse);
    // The inverse of the factor in ReadFrame: with a lengthUnit of 0.45, 25.4 is written as 4.5.
    const double unit = skeleton->lengthUnit * 0.39370078740157477;
    ZuTextFileLine line(*this);
    line.Text(bone->name.Buffer()).Char(' ');
    for (int i = 0; i < bone->dofCount; ++i) {
        const int dof = bone->dofs[i];
        const double value = dof <= ZuMoxAsfBone::eTz ? translation[dof] * unit : angles[ZuMoxAsfBone::eRx - dof];
        // A zero the decomposition signed reads the same unsigned.
        line.Char(' ').General(value == 0.0 ? 0.0 : value);
    }
    line.Char('\n');
}

}  // namespace moxsdk_2005_08_beta1
