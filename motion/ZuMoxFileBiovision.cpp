/*
 * Parses the joint hierarchy and motion header of a BVH file into segment records, and writes the
 * same text back piece by piece. Reading is line based: each step moves to the next line and then
 * matches a keyword whose table index picks the case. ReadHierarchy ends on the frame time line,
 * where the reading of the frames goes on. The segments are owned by one list in file order, so a
 * parent comes before its children, and a failed read keeps what was made until the next read or
 * the destructor. The writer keeps no track of open blocks, so its caller has to match headers
 * with closing braces.
 */
#include "motion/ZuMoxFileBiovision.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuTextFileLine.h"

#include <cmath>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// The values of this enum and the two after it are positions in the keyword tables below, compared
// with what AcceptKeyword returns; a table and its enum have to change together.
enum ESection : int
{
    eHierarchy = 0,
    eMotion = 1,
};

enum EBlock : int
{
    eOpen = 0,
    eOffset = 1,
    eChannels = 2,
    eJoint = 3,
    eEndSite = 4,
    eClose = 5,
};

enum EMotionHeader : int
{
    eFrames = 0,
    eFrameTime = 1,
};

const ZuTextKeyword kSections[] = {{"HIERARCHY", 0}, {"MOTION", 0}, {"", 0}};
const ZuTextKeyword kMotionSection[] = {{"MOTION", 0}, {"", 0}};
const ZuTextKeyword kRoot[] = {{"ROOT", 0}, {"", 0}};
// In the order of EBlock, ended by the empty keyword.
const ZuTextKeyword kBlock[] = {{"{", 0},        {"OFFSET", 0}, {"CHANNELS", 0}, {"JOINT", 0},
                                {"End Site", 0}, {"}", 0},      {"", 0}};
// In the order of ZuBvhSegment::EChannel, since ReadChannels stores the index as the channel
// itself.
const ZuTextKeyword kChannels[] = {{"Xposition", 0}, {"Yposition", 0}, {"Zposition", 0}, {"Xrotation", 0},
                                   {"Yrotation", 0}, {"Zrotation", 0}, {"", 0}};
const ZuTextKeyword kMotionHeader[] = {{"Frames:", 0}, {"Frame Time:", 0}, {"", 0}};

// Off by no more than a rounding of the writers' "%g".
double Small(double value)
{
    return std::fabs(value) <= 0.00001 ? 0.0 : value;
}

}  // namespace

bool ZuBvhSegment::HasPositionChannel() const
{
    for (int i = 0; i < channelCount; ++i) {
        // The three position channels have the lowest values, so one comparison covers them.
        if (channels[i] <= eZposition)
            return true;
    }
    return false;
}

ZuMoxFileBiovision::ZuMoxFileBiovision(bool reportEnabled)
    : ZuTextFile("BioVision", " \t\r\n", "", true, reportEnabled), m_totalChannelCount(0), m_frameCount(0),
      m_frameTime(0.0)
{
}

ZuMoxFileBiovision::~ZuMoxFileBiovision()
{
    DeleteSegments();
}

void ZuMoxFileBiovision::DeleteSegments()
{
    while (!m_segments.empty()) {
        delete m_segments.back();
        m_segments.pop_back();
    }
}

// Makes a segment, hands it to the owning list and links it to its parent. Null means that memory
// ran out, and then neither list holds the segment.
ZuBvhSegment* ZuMoxFileBiovision::NewSegment(ZuBvhSegment* parent, bool endSite)
{
    auto* segment = new (std::nothrow) ZuBvhSegment;
    if (!segment)
        return nullptr;
    try {
        m_segments.push_back(segment);
        if (parent)
            parent->children.push_back(segment);
    } catch (...) {
        // When the parent's list is the one that failed to grow, the segment is already in the
        // owning list and has to leave it before the delete, or DeleteSegments would delete it
        // again.
        if (!m_segments.empty() && m_segments.back() == segment)
            m_segments.pop_back();
        delete segment;
        return nullptr;
    }
    segment->parent = parent;
    segment->isEndSite = endSite;
    // The four bytes include the terminating zero.
    if (endSite)
        std::memcpy(segment->name, "End", 4);
    return segment;
}

bool ZuMoxFileBiovision::ReadOffset(ZuBvhSegment* segment)
{
    double offset[3];
    if (!NextLine() || AcceptKeyword(kBlock) != eOffset || !ReadVector(offset, 1.0))
        return false;
    segment->offset = ZugeTVector(offset[0], offset[1], offset[2], 1.0);
    return true;
}

bool ZuMoxFileBiovision::ReadChannels(ZuBvhSegment* segment)
{
    int count = 0;
    if (!NextLine() || AcceptKeyword(kBlock) != eChannels || !ReadInt(&count))
        return false;
    // The record holds six channels.
    if (count < 0 || count > ZuBvhSegment::kMaxChannels)
        return false;
    for (int i = 0; i < count; ++i) {
        const int channel = AcceptKeyword(kChannels);
        if (channel < 0)
            return false;
        segment->channels[i] = channel;
    }
    // The count is set only after each channel name was recognized. The running total becomes the
    // number of values expected per frame line: a root with 6 channels and two joints with 3 each
    // make 12.
    segment->channelCount = count;
    m_totalChannelCount += count;
    return true;
}

// The name follows the keyword on the current line; the brace, the offset and the channels have to
// come on the next lines in just this order.
bool ZuMoxFileBiovision::ReadBlockHeader(ZuBvhSegment* segment)
{
    if (!ReadToken(segment->name, ZuBvhSegment::kMaxNameLength))
        return false;
    return NextLine() && AcceptKeyword(kBlock) == eOpen && ReadOffset(segment) && ReadChannels(segment);
}

// An end site has an offset but no channels, so it adds nothing to the values of a frame line.
bool ZuMoxFileBiovision::ReadEndSite(ZuBvhSegment* parent)
{
    ZuBvhSegment* segment = NewSegment(parent, true);
    return segment && NextLine() && AcceptKeyword(kBlock) == eOpen && ReadOffset(segment) && NextLine() &&
           AcceptKeyword(kBlock) == eClose;
}

bool ZuMoxFileBiovision::ReadRoot()
{
    DeleteSegments();
    m_totalChannelCount = 0;
    ZuBvhSegment* root = NewSegment(nullptr, false);
    if (!root || !ReadBlockHeader(root))
        return false;
    // The open blocks, innermost last: nesting costs no stack of the caller.
    std::vector<ZuBvhSegment*> open;
    open.push_back(root);
    while (!open.empty()) {
        if (!NextLine())
            return false;
        switch (AcceptKeyword(kBlock)) {
        case eJoint: {
            // The root counts as the first level, so a joint is refused when 1024 blocks are
            // already open.
            if (int(open.size()) >= kMaxDepth)
                return false;
            ZuBvhSegment* joint = NewSegment(open.back(), false);
            if (!joint || !ReadBlockHeader(joint))
                return false;
            open.push_back(joint);
            break;
        }
        case eEndSite:
            if (!ReadEndSite(open.back()))
                return false;
            break;
        // Closing the root's own block empties the list and ends the loop.
        case eClose:
            open.pop_back();
            break;
        default:
            return false;
        }
    }
    return true;
}

// Clears the results of an earlier read first, then takes sections until the motion section. Each
// hierarchy section starts the segments afresh through ReadRoot, so with several of them the last
// one counts.
bool ZuMoxFileBiovision::ReadHierarchy()
{
    DeleteSegments();
    m_totalChannelCount = 0;
    m_frameCount = 0;
    m_frameTime = 0.0;
    if (!Rewind())
        return false;
    for (;;) {
        if (IsEndOfFile())
            return false;
        const int section = AcceptKeyword(kSections);
        if (section == eMotion)
            return NextLine() && ReadMotionHeader(nullptr) && !HasReadError();
        if (section != eHierarchy || !NextLine() || AcceptKeyword(kRoot) != 0 || !ReadRoot())
            return false;
        // The result is not needed here: the end of the file is tested at the top of the loop, and
        // a file without a motion section fails there.
        NextLine();
    }
}

// Both lines are parsed before any member changes. Without options the frame time is kept as read;
// with options the rate is also checked, rounded and passed on.
bool ZuMoxFileBiovision::ReadMotionHeader(ZuStreamOptionsMotion* options)
{
    int frames = 0;
    double frameTime = 0.0;
    if (AcceptKeyword(kMotionHeader) != eFrames || !ReadInt(&frames))
        return false;
    if (!NextLine() || AcceptKeyword(kMotionHeader) != eFrameTime || !ReadDouble(&frameTime, 1.0))
        return false;
    m_frameCount = frames < 0 ? 0 : frames;
    m_frameTime = frameTime;
    if (!options)
        return true;
    // A rate whose period is below one tick would put every key at the
    // start: such a frame time is as unusable as none.
    const double rate = frameTime > 0.0 && std::isfinite(frameTime) ? 1.0 / frameTime : 0.0;
    // Rounds to the nearest whole rate, because the printed frame time is itself rounded:
    // 0.0333333 gives about 30.00003 and becomes 30, 0.0334 gives about 29.94 and also becomes 30.
    double whole = std::floor(rate);
    if (rate - whole > 0.5)
        whole += 1.0;
    if (rate > 0.0 && std::isfinite(rate) && whole <= double(ZuTimeTicksPerSecond)) {
        options->SetFrameRate(0, whole);
    } else {
        // The options keep their own rate, and the stored frame time is made to agree with it, or
        // is zero when they have none.
        m_frameTime = options->GetFrameRate() > 0.0 ? 1.0 / options->GetFrameRate() : 0.0;
    }
    options->SetFrameCount(m_frameCount);
    return true;
}

// Gets the motion header without parsing the hierarchy: lines are skipped up to the motion keyword
// and no segment is made or deleted.
bool ZuMoxFileBiovision::ReadOptions(ZuStreamOptionsMotion* options)
{
    bool read = false;
    if (Rewind()) {
        while (!IsEndOfFile() && FindKeyword(kMotionSection) < 0)
            NextLine();
        read = !IsEndOfFile() && NextLine() && ReadMotionHeader(options) && !HasReadError();
    }
    if (options)
        options->SetOption(8, 1);
    return read;
}

void ZuMoxFileBiovision::WriteOffset(const ZugeTVector& offset, int level)
{
    WriteLine(level, "%s %g %g %g\n", "OFFSET", Small(offset[0]), Small(offset[1]), Small(offset[2]));
}

// Leaves the block open: the caller writes the children one level deeper and then calls
// WriteCloseBrace with this same level.
void ZuMoxFileBiovision::WriteJointHeader(const char* name, bool isRoot, const ZugeTVector& offset, int level,
                                          bool rotationsOnly, bool zxyOrder)
{
    if (isRoot) {
        WriteLine(level, "%s\n", "HIERARCHY");
        WriteLine(level, "%s %s\n", "ROOT", name ? name : "");
    } else {
        WriteLine(level, "%s %s\n", "JOINT", name ? name : "");
    }
    WriteLine(level, "%s\n", "{");
    WriteOffset(offset, level + 1);
    const char* second = zxyOrder ? "Xrotation" : "Yrotation";
    const char* third = zxyOrder ? "Yrotation" : "Xrotation";
    // The root gets position channels even when only rotations are asked for. WriteJointValues
    // makes the same choice, so both need the same flags or the values shift against the channels.
    if (isRoot || !rotationsOnly)
        WriteLine(level + 1, "%s 6 %s %s %s %s %s %s\n", "CHANNELS", "Xposition", "Yposition", "Zposition",
                  "Zrotation", second, third);
    else
        WriteLine(level + 1, "%s 3 %s %s %s\n", "CHANNELS", "Zrotation", second, third);
}

void ZuMoxFileBiovision::WriteEndSite(const ZugeTVector& offset, int level)
{
    WriteLine(level, "%s\n", "End Site");
    WriteLine(level, "%s\n", "{");
    WriteOffset(offset, level + 1);
    WriteLine(level, "%s\n", "}");
}

void ZuMoxFileBiovision::WriteCloseBrace(int level)
{
    WriteLine(level, "%s\n", "}");
}

void ZuMoxFileBiovision::WriteMotionHeader(int frameCount, double frameTime)
{
    WriteLine(0, "%s\n", "MOTION");
    WriteLine(0, "%s\t%d\n", "Frames:", frameCount);
    WriteLine(0, "%s\t%g\n", "Frame Time:", frameTime);
}

void ZuMoxFileBiovision::WriteJointValues(bool isRoot, const ZugeTVector& translation, const double rotation[3],
                                          bool rotationsOnly)
{
    ZuTextFileLine line(*this);
    if (isRoot || !rotationsOnly) {
        for (int c = 0; c < 3; ++c)
            line.General(translation[c]).Char(' ');
    }
    // The array goes out from its last element to its first. That matches the Z, Y, X channel
    // order; with zxyOrder in the header, element 1 stands under Xrotation and element 0 under
    // Yrotation.
    line.General(rotation[2]).Char(' ').General(rotation[1]).Char(' ').General(rotation[0]).Char(' ');
}

// Ends the line that the WriteJointValues calls of one frame have built up, so it has to come once
// after the last joint.
void ZuMoxFileBiovision::EndFrame()
{
    WriteLine(0, "\n");
}

}  // namespace moxsdk_2005_08_beta1
