/*
 * Reads and writes segment motion as text, converting translations between inches in the file and
 * scene units. For each segment the calls run header, column titles, then one frame call per line,
 * as each step goes on from the line where the one before it stopped. No state is held here beyond
 * the base class's place in the file, so the caller has to count off the frames that the header
 * announced.
 */
#include "motion/ZuMoxFilePuppeteer.h"

#include "motion/ZuTextFileLine.h"

#include <bit>
#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

// ReadSegmentHeader compares the result of AcceptKeyword with 0, 1 and 2, so the order of the
// entries must match those numbers.
const ZuTextKeyword kKeywords[] = {{"Segment:", 0}, {"Frames:", 0}, {"Frame Time:", 0}, {"", 0}};
constexpr double kInch = 2.54;
// 1 / 2.54 as the format writes it.
const double kPerInch = std::bit_cast<double>(0x3FD93264C993264DULL);

}  // namespace

ZuMoxFilePuppeteer::ZuMoxFilePuppeteer(bool reportEnabled) : ZuTextFile("VPM", " \t\r\n", "", true, reportEnabled) {}

bool ZuMoxFilePuppeteer::ReadSegmentHeader(ZuString& name, int& frames, double& frameTime, bool fromStart)
{
    // Everything is read into locals first, so a failed header leaves the caller's values as they
    // were.
    ZuString read;
    int count = 0;
    double time = 0.0;
    if (!(fromStart ? Rewind() : NextLine()) || AcceptKeyword(kKeywords) != 0 || !ReadString(read) || !NextLine() ||
        AcceptKeyword(kKeywords) != 1 || !ReadInt(&count) || !NextLine() || AcceptKeyword(kKeywords) != 2 ||
        !ReadDouble(&time, 1.0))
        return false;
    // A time of 1e-310 is above 0, yet its reciprocal overflows to infinity; the last test catches
    // that.
    if (read.IsEmpty() || count < 0 || !std::isfinite(time) || time <= 0.0 || !std::isfinite(1.0 / time))
        return false;
    name = read;
    frames = count;
    frameTime = time;
    return true;
}

bool ZuMoxFilePuppeteer::SkipColumnHeaders()
{
    for (int line = 0; line < 2; ++line) {
        if (!NextLine())
            return false;
        ZuString word;
        // The words are dropped and the result is ignored, so a title line with fewer than nine
        // words passes; a missing line fails.
        for (int i = 0; i < 9; ++i)
            ReadString(word);
    }
    return true;
}

bool ZuMoxFilePuppeteer::ReadFrame(ZugeTVector& translation, ZugeTVector& rotation, ZugeTVector& scale)
{
    double t[3], r[3], s[3];
    // The three scale numbers must be present and readable even though their values are dropped.
    if (!NextLine() || !ReadVector(t, 1.0) || !ReadVector(r, 1.0) || !ReadVector(s, 1.0))
        return false;
    translation = ZugeTVector(t[0] * kInch, t[1] * kInch, t[2] * kInch, 0.0);
    rotation = ZugeTVector(r[0], r[1], r[2], 0.0);
    scale = ZugeTVector(1.0, 1.0, 1.0, 1.0);
    return true;
}

void ZuMoxFilePuppeteer::WriteSegmentHeader(const ZuString& name, int frames, double frameTime)
{
    ZuString word = name;
    for (int i = 0; i < word.GetLen(); ++i) {
        if (word[i] == ' ' || word[i] == '\t' || word[i] == '\r' || word[i] == '\n')
            word[i] = '_';
    }
    if (word.IsEmpty())
        word = "_";
    WriteLine(0, "%s\t%s\n", "Segment:", word.Buffer());
    WriteLine(0, "%s\t%d\n", "Frames:", frames);
    WriteLine(0, "%s\t%g\n", "Frame Time:", frameTime);
}

void ZuMoxFilePuppeteer::WriteColumnHeaders()
{
    WriteLine(0, "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n");
    WriteLine(0, "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n");
}

void ZuMoxFilePuppeteer::WriteFrame(ZugeTVector translation, ZugeTVector rotation, ZugeTVector scale)
{
    // Scale goes out as a percentage, so 1.0 is written as 100. Rotation is passed through
    // unchanged.
    const double values[9] = {translation[0] * kPerInch, translation[1] * kPerInch, translation[2] * kPerInch,
                              rotation[0], rotation[1], rotation[2], scale[0] * 100.0, scale[1] * 100.0,
                              scale[2] * 100.0};
    ZuTextFileLine line(*this);
    for (int i = 0; i < 9; ++i)
        line.General(values[i]).Char(i < 8 ? '\t' : '\n');
}

}  // namespace moxsdk_2005_08_beta1
