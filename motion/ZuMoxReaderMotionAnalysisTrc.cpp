/*
 * Supplies the TRC side of the marker import: the file object, the default options and an optional
 * start time from a time-code file next to the motion file. The base class does the reading itself
 * and calls SetDefaultOptions while it prepares the options. That call offers to load the time
 * code, whose three lines are checked against each other before the start is changed.
 */
#include "motion/ZuMoxReaderMotionAnalysisTrc.h"

#include "base/ZuFile.h"
#include "base/ZuFileQuery.h"
#include "base/ZuNumberText.h"
#include "base/ZuPath.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMoxFileMotionAnalysisTrc.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kTimeCodeLineSize = 256;
constexpr int kEbuMode = 10;
constexpr int kEbuLastFrame = 24;

// "%d:%d:%d:%d" as the C locale reads it.
bool ScanTimeCode(const char* line, int parts[4])
{
    const char* end = line + std::strlen(line);
    const char* p = line;
    // A colon must stand directly before the second, third and fourth number. Scanning stops after
    // the fourth, so a line end or other text behind it does no harm. On failure the numbers
    // already scanned stay in parts.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != ':')
                return false;
            ++p;
        }
        p = ZuScanInt(p, end, &parts[i]);
        if (!p)
            return false;
    }
    return true;
}

bool StartsWith(const char* text, const char* word, bool anyCase)
{
    const std::size_t n = std::strlen(word);
    if (std::strlen(text) < n)
        return false;
    // Only the first n characters are compared, so the line may go on after the word, for instance
    // with its line end.
    ZuString head(text, int(n));
    return anyCase ? head.CompareNoCase(word) == 0 : head == word;
}

}  // namespace

ZuMoxReaderMotionAnalysisTrc::ZuMoxReaderMotionAnalysisTrc(ZuMoxSdkManager* manager) : ZuMoxReaderMotionBase(manager)
{
    m_description = "Motion Analysis TRC File Importer";
    m_namePrefix = "TRC";
}

IMoxFileMotionBase* ZuMoxReaderMotionAnalysisTrc::OpenMotionFile(const char* path)
{
    return ZuOpenMotionFile<ZuMoxFileMotionAnalysisTrc>(path, "r");
}

// The base calls this after it has stored the header's start in the options, so a start taken from
// the time-code file replaces it.
void ZuMoxReaderMotionAnalysisTrc::SetDefaultOptions(ZuStreamOptionsMotion* options)
{
    options->SetOption(kMotionUnusedSegments, 1);
    options->SetOption(kMotionImportAsOpticalSegments, 1);
    options->SetOption(kMotionImportSetOccludedToLastValidPosition, 1);
    LoadTimeCodeFile(options);
}

int ZuMoxReaderMotionAnalysisTrc::TimeModeOfRate(double rate)
{
    // A rate no int holds is no rate of the table.
    if (!std::isfinite(rate) || rate >= double(INT_MAX) + 1.0 || rate <= double(INT_MIN) - 1.0)
        return 0;
    // Rounding down lets fractional rates match by their whole part: 29.97 becomes 29 and gives
    // mode 8, while 59.94 becomes 59, which is not listed, and gives 0.
    switch (int(std::floor(rate))) {
    case 24: return 11;
    case 25: return 10;
    case 29: return 8;
    case 30: return 6;
    case 50: return 4;
    case 60: return 3;
    case 100: return 2;
    case 120: return 1;
    default: return 0;
    }
}

bool ZuMoxReaderMotionAnalysisTrc::ParseTimeCode(ZuFile& file, ZuTime& start)
{
    char lines[3][kTimeCodeLineSize];
    for (char* line : lines) {
        if (!file.ReadString(line, kTimeCodeLineSize))
            return false;
    }
    int parts[4] = {};
    double rate = 0.0;
    const char* rateLine = lines[2];
    if (!ScanTimeCode(lines[0], parts) || !ZuScanDouble(rateLine, rateLine + std::strlen(rateLine), &rate))
        return false;
    // The rate is read as "%f" reads it: a float.
    rate = double(float(rate));
    const int frames = parts[3];
    int mode = TimeModeOfRate(rate);
    // Frame numbers count from zero, so at a rate of 30 the last one accepted is 29. The
    // comparison is negated so that a rate that is not a number fails as well.
    if (StartsWith(lines[1], "SMPTE", false)) {
        if (frames < 0 || !(frames <= rate - 1.0))
            return false;
    } else if (StartsWith(lines[1], "EBU", false)) {
        if (frames < 0 || frames > kEbuLastFrame)
            return false;
        // The mode is fixed here whatever rate the third line names, though that line must still
        // hold a number. It is the same mode TimeModeOfRate gives for 25.
        mode = kEbuMode;
    } else if (StartsWith(lines[1], "System Clock", true)) {
        // A rate outside the table has mode 0 and is refused for this standard.
        if (!(frames <= rate) || mode == 0)
            return false;
    } else {
        return false;
    }
    ZuTime time;
    time.SetFromTimecode(parts[0], parts[1], parts[2], frames, 0, mode);
    start = time;
    return true;
}

void ZuMoxReaderMotionAnalysisTrc::LoadTimeCodeFile(ZuStreamOptionsMotion* options)
{
    const ZuString path = ZuChangeFileExtension(m_filePath.Buffer(), ".tc");
    // A FIFO of that name would hold the import until someone writes to it.
    if (!ZuIsRegularFile(path.Buffer()))
        return;
    const ZuString name = ZuExtractFileName(path.Buffer(), true);
    const ZuString question = ZuString("Load ") + name + "?";
    if (options->mQuestion("Time Code File", question.Buffer(), "Yes", "No", 0, 1) != 1)
        return;
    ZuFile file;
    if (!file.OpenRegular(path.Buffer(), "rt")) {
        // A time-code file that cannot be opened or parsed is only reported. The options keep the
        // start they had, and the import goes on.
        const ZuString text = ZuString("Unable to open ") + name;
        options->mQuestion("Time Code File", text.Buffer(), "Ok", nullptr, 0, 0);
        return;
    }
    ZuTime start;
    if (ParseTimeCode(file, start)) {
        options->SetStart(start);
    } else {
        const ZuString text = name + " is invalid";
        options->mQuestion("Time Code File", text.Buffer(), "Ok", nullptr, 0, 0);
    }
    file.Close();
}

}  // namespace moxsdk_2005_08_beta1
