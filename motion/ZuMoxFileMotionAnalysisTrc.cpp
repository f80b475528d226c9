/*
 * Reads and writes a tab-separated text table of marker positions. Reading runs from top to
 * bottom: ReadHeader rewinds and checks the preamble, ReadMarkerNames takes the two title lines,
 * and each ReadFrame call then consumes one row. The methods work on the base class's current line
 * and cursor, so this order is what puts each of them on the right line. Writing follows the same
 * order and produces type 4 in millimetres, while reading also accepts type 3 and the units m and
 * cm.
 */
#include "motion/ZuMoxFileMotionAnalysisTrc.h"

#include "motion/ZuTextFileLine.h"
#include "objects/ZuProperty.h"

#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

const char kSeparators[] = "\t\r\n";

// The range from tab to CR also takes in line feed, vertical tab and form feed. No locale is
// consulted, so a row splits the same way on every host.
bool IsCWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Tabs, CR and LF split name columns; an empty name would shift them.
ZuString ColumnText(const ZuString* name)
{
    // A null name is treated like an empty one, and both end up as "_" below.
    ZuString text = name ? *name : ZuString();
    for (int i = 0; i < text.GetLen(); ++i) {
        if (text[i] == '\t' || text[i] == '\r' || text[i] == '\n')
            text[i] = '_';
    }
    return text.IsEmpty() ? ZuString("_") : text;
}

}  // namespace

ZuMoxFileMotionAnalysisTrc::ZuMoxFileMotionAnalysisTrc() : ZuMotionTextMarkerFile("TRC", kSeparators) {}

bool ZuMoxFileMotionAnalysisTrc::ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                                            double& positionScale)
{
    if (!Rewind())
        return false;
    int type = 0;
    ZuString fileName;
    // The file name is read because the line must have it; its value is not used.
    if (!ReadWord("PathFileType") || !ReadInt(&type) || (type != 3 && type != 4) || !ReadWord("(X/Y/Z)") ||
        !ReadString(fileName))
        return false;
    static const char* const kTitles[] = {"DataRate",     "CameraRate",         "NumFrames",    "NumMarkers",
                                          "Units",        "OrigDataRate",       "OrigDataStartFrame",
                                          "OrigNumFrames"};
    if (!NextLine())
        return false;
    // Type 3 stops after "Units"; type 4 adds the three columns about the original data.
    for (int i = 0; i < (type == 4 ? 8 : 5); ++i) {
        if (!ReadWord(kTitles[i]))
            return false;
    }
    double rate = 0.0;
    double cameraRate = 0.0;
    int frames = 0;
    int markers = 0;
    ZuString unit;
    // The rate must be finite and above 0 because it is the divisor for the start time below. The
    // camera rate is read just to move past its column.
    if (!NextLine() || !ReadDouble(&rate, 1.0) || !std::isfinite(rate) || !(rate > 0.0) ||
        !ReadDouble(&cameraRate, 1.0) || !ReadInt(&frames) || frames < 0 || !ReadInt(&markers) || markers < 0 ||
        !ReadString(unit))
        return false;
    // The scale turns file units into centimetres: 25 mm times 0.1 is 2.5. ReadFrame hands out
    // coordinates in file units, so the caller has to apply it.
    double scale = 0.0;
    if (unit.CompareNoCase("m") == 0)
        scale = 100.0;
    else if (unit.CompareNoCase("cm") == 0)
        scale = 1.0;
    else if (unit.CompareNoCase("mm") == 0)
        scale = 0.1;
    else
        return false;
    // Type 3 has no start frame, so start keeps the caller's value.
    if (type == 4) {
        double originalRate = 0.0;
        int startFrame = 0;
        int originalFrames = 0;
        if (!ReadDouble(&originalRate, 1.0) || !ReadInt(&startFrame) || !ReadInt(&originalFrames))
            return false;
        // Frames count from 1: start frame 31 at 30 frames a second gives (31 - 1) / 30 = 1
        // second. Subtracting in double keeps the lowest int from overflowing.
        start.SetFromSeconds((double(startFrame) - 1.0) / rate);
    }
    // Each declared marker names itself and its three columns in the lines
    // still to come.
    if (std::int64_t(markers) * kMinMarkerBytes > GetBytesLeft())
        return false;
    markerCount = markers;
    frameCount = frames;
    frameRate = rate;
    positionScale = scale;
    return true;
}

bool ZuMoxFileMotionAnalysisTrc::ReadSpanningToken(ZuString& token)
{
    while (!ReadString(token)) {
        if (!NextLine())
            return false;
    }
    return true;
}

bool ZuMoxFileMotionAnalysisTrc::ReadMarkerNames(ZuMotionNames& names, bool)
{
    if (!NextLine() || !ReadWord("Frame#") || !ReadWord("Time"))
        return false;
    const int n = names.GetCount();
    ZuString token;
    for (int i = 0; i < n; ++i) {
        if (!ReadSpanningToken(token))
            return false;
        // The one-based index is appended so that several unnamed markers do not end up sharing
        // one name.
        if (token.Find("Unnamed") >= 0) {
            token = "*Unnamed_";
            token += i + 1;
        } else {
            for (int k = 0; k < token.GetLen(); ++k) {
                if (token[k] == ' ')
                    token[k] = '_';
            }
        }
        *names[i] = token;
    }
    // Without markers there are no axis titles to check, so the second title line is left unread.
    if (n == 0)
        return true;
    if (!NextLine())
        return false;
    static const char kAxes[3][2] = {{'x', 'X'}, {'y', 'Y'}, {'z', 'Z'}};
    // Titles must cycle through X, Y, Z, and just the first letter counts, so "X1" and "x12" both
    // pass. The counter is 64 bits wide because three times n may not fit an int.
    for (std::int64_t i = 0; i < std::int64_t(n) * 3; ++i) {
        if (!ReadSpanningToken(token))
            return false;
        const char* axis = kAxes[i % 3];
        if (token[0] != axis[0] && token[0] != axis[1])
            return false;
    }
    return true;
}

bool ZuMoxFileMotionAnalysisTrc::ReadSeparator()
{
    // Peeking first leaves any other character under the cursor; exactly one separator is taken,
    // so two tabs in a row still enclose an empty field.
    char c = 0;
    return PeekChar(&c) && IsCWhiteSpace(c) && ReadChar(&c);
}

// An empty field reads as 0 and leaves its separator under the cursor. The
// last field of a row may also end where the line does: its line end was cut
// with the line, unless it was CRLF.
bool ZuMoxFileMotionAnalysisTrc::ReadCoordinate(double& value, bool& empty, bool last)
{
    char c = 0;
    const bool any = PeekChar(&c);
    if (!any && !last)
        return false;
    // The flag is raised here but not lowered, so one flag passed through three calls tells
    // whether any of the three fields was blank. The caller resets it for each marker.
    if (!any || IsCWhiteSpace(c)) {
        value = 0.0;
        empty = true;
        return true;
    }
    return ReadDouble(&value, 1.0);
}

bool ZuMoxFileMotionAnalysisTrc::ReadFrame(ZuMotionSamples& samples, int, ZuTime& time, int& frameNumber, ZuTime,
                                           bool)
{
    if (!NextLine())
        return false;
    // Every tab counts while the row is read.
    const char* blanks = SetBlankSet("");
    int number = 0;
    double seconds = 0.0;
    bool empty = false;
    // The time may not be left out: a separator in its place is no time.
    const bool row = ReadInt(&number) && ReadSeparator() && ReadCoordinate(seconds, empty, false) && !empty &&
                     ReadSeparator();
    // Each turn reads one marker, and the loop is left by a break, normally at the end of the row.
    // After "5, 0.133, 10, 20, 30" and three closing tabs, the first turn gives (10, 20, 30); the
    // second finds three empty fields and adds an occluded sample. A short row still succeeds with
    // the markers it had.
    while (row) {
        double xyz[3] = {};
        empty = false;
        if (!ReadCoordinate(xyz[0], empty, false) || !ReadSeparator() || !ReadCoordinate(xyz[1], empty, false) ||
            !ReadSeparator() || !ReadCoordinate(xyz[2], empty, true))
            break;
        // The fourth component is the occlusion flag: 1 for a missing marker, 0 for a present one.
        if (samples.AddDoubling(ZugeTVector(xyz[0], xyz[1], xyz[2], empty ? 1.0 : 0.0)) < 0)
            break;
        if (!ReadSeparator())
            break;
    }
    // Restored before the early return, so a bad row does not leave the empty blank set behind for
    // later reads.
    SetBlankSet(blanks);
    if (!row)
        return false;
    frameNumber = number;
    time.SetFromSeconds(seconds);
    return true;
}

void ZuMoxFileMotionAnalysisTrc::WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate,
                                             double)
{
    WriteLine(0, "PathFileType\t4\t(X/Y/Z)\tBrisvel\t\n");
    WriteLine(0, "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\t"
                 "OrigNumFrames\t\n");
    // The inverse of the reader's formula: 1 second at 30 frames a second gives frame 31. Rounding
    // first keeps a product such as 29.9999999 from being truncated to the frame before.
    const int startFrame = TruncateToInt(std::round(start.ToSeconds() * frameRate + 1.0));
    WriteLine(0, "%.2f\t%.2f\t%d\t%d\tmm\t%.2f\t%d\t%d\t\n", frameRate, frameRate, frameCount, markerCount,
              frameRate, startFrame, frameCount);
}

void ZuMoxFileMotionAnalysisTrc::WriteMarkerNames(const ZuMotionNames& names)
{
    WriteLine(0, "Frame#\tTime\t");
    // Three tabs after each name make it span its X, Y and Z columns; the two tabs opening the
    // next line skip the frame and time columns.
    for (int i = 0; i < names.GetCount(); ++i)
        WriteLine(0, "%s\t\t\t", ColumnText(names[i]).Buffer());
    WriteLine(0, "\n\t\t");
    for (int i = 1; i <= names.GetCount(); ++i)
        WriteLine(0, "X%d\tY%d\tZ%d\t", i, i, i);
    WriteLine(0, "\n\n");
}

void ZuMoxFileMotionAnalysisTrc::WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frameNumber)
{
    ZuTextFileLine line(*this);
    line.Int(frameNumber).Char('\t').Fixed(time.ToSeconds(), 3);
    for (int i = 0; i < count; ++i) {
        const ZugeTVector& s = samples[i];
        // Scene centimetres become millimetres. A missing marker leaves its three fields empty but
        // keeps their tabs, so the markers after it stay in their columns.
        if (s[3] <= 0.5) {
            for (int c = 0; c < 3; ++c)
                line.Char('\t').Fixed(s[c] * 10.0, 5);
        } else {
            line.Literal("\t\t\t");
        }
    }
    // ReadFrame takes the closing space as the separator after the last field and then finds no
    // further marker.
    line.Literal(" \n");
}

}  // namespace moxsdk_2005_08_beta1
