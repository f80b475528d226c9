/*
 * Reads and writes a binary motion file laid out in blocks: a header, a section of parameter
 * records and the frame data. Reading runs ReadHeader, ReadMarkerNames, then ReadFrame for each
 * frame; ReadMarkerNames also collects the unit scale and axis map that ReadFrame applies, and
 * leaves the cursor at the data. Writing runs WriteHeader, WriteMarkerNames, WriteFrame and
 * WriteEnd, and a refused header turns the later steps into no-ops. The stream is either the
 * object's own disk file or one passed to OpenStream, and Close shuts just the former.
 */
#include "motion/ZuMoxFileVicon.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuViconParameter.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// Positions in the scene are centimetres; files hold millimetres unless
// "UNITS" says otherwise.
constexpr double kMillimetres = 0.1;
// Indexed by file axis, each entry naming a scene axis from 1 to 3: file X goes to scene x, file Y
// to z and file Z to y. A sign on an entry gives the direction.
constexpr int kStartAxes[3] = {1, 3, 2};
constexpr int kMaxWrittenLabel = ZuViconMaxWrittenNameLength;

// The C locale's white space, whatever locale the host runs in.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsText(const ZuViconArray* value)
{
    return value && value->GetType() == ZuViconArray::eCharacter;
}

// A row's characters up to a NUL, trailing white space removed.
ZuString LabelText(const ZuViconArray& row)
{
    // "LFHD", two blanks, a NUL and further bytes yield "LFHD": the NUL ends the text first, then
    // the blanks before it are trimmed.
    std::int64_t n = 0;
    while (n < row.GetElementCount() && row.GetChar(n) != 0)
        ++n;
    while (n > 0 && IsSpace(row.GetChar(n - 1)))
        --n;
    return ZuString(row.GetText() ? row.GetText() : "", int(n));
}

int PointSize(double scale)
{
    // The sign of the scale selects the storage form: negative means floating point, anything else
    // scaled integers.
    return scale < 0.0 ? ZuViconFloatPointSize : ZuViconIntegerPointSize;
}

// The record walk of the parameter section from its first record; false
// when the section cannot be reached.
bool SeekFirstRecord(ZuViconLoaderBase& loader)
{
    // Block numbers in the header count from 1, while SeekBlock counts from 0. Block 1 is the
    // header itself, so the section cannot start before block 2.
    const int block = loader.Header().parameterBlock;
    return block >= 2 && loader.SeekBlock(block - 1) &&
           loader.SkipBytes(ZuViconSectionHeaderSize) == ZuViconSectionHeaderSize;
}

}  // namespace

void ZuViconCopyText(ZuViconArray& row, const char* text, int n)
{
    char* out = static_cast<char*>(row.GetData());
    if (!out || row.GetType() != ZuViconArray::eCharacter)
        return;
    const std::int64_t room = row.GetElementCount();
    int i = 0;
    // The signed comparison stops at NUL, at byte 1 and at any byte from 0x80 up. The rest of the
    // first n places is then blanked, so "AB" with n = 4 gives "AB" and two blanks, and a null
    // text gives blanks throughout.
    for (; text && i < n && i < room && static_cast<signed char>(text[i]) > 1; ++i)
        out[i] = text[i];
    for (; i < n && i < room; ++i)
        out[i] = ' ';
}

ZuMoxFileVicon::ZuMoxFileVicon() : m_stream(nullptr), m_headerRefused(false), m_gapsWritten(0)
{
    m_unitScale = kMillimetres;
    std::memcpy(m_axisMap, kStartAxes, sizeof m_axisMap);
}

ZuMoxFileVicon::~ZuMoxFileVicon()
{
    Close();
}

IMoxFileMotionBase* ZuMoxFileVicon::QueryInterface(int id)
{
    return id == 0 || id == kInterfaceId ? this : nullptr;
}

bool ZuMoxFileVicon::Open(const char* path, const char* mode)
{
    // The previous file is closed even when the new arguments turn out to be null.
    Close();
    if (!path || !mode)
        return false;
    // A reader never waits on a pipe or reads a device without end.
    const bool opened = mode[0] == 'r' ? m_disk.OpenRegular(path, mode) : m_disk.Open(path, mode);
    if (!opened)
        return false;
    OpenStream(&m_disk);
    return true;
}

bool ZuMoxFileVicon::OpenReplacing(const char* path, const char* mode)
{
    Close();
    if (!path || !mode || !m_disk.CreateReplacing(path, mode))
        return false;
    OpenStream(&m_disk);
    return true;
}

void ZuMoxFileVicon::OpenStream(ZuFile* stream)
{
    m_stream = stream;
    m_headerRefused = false;
    m_gapsWritten = 0;
    SetFile(stream);
}

bool ZuMoxFileVicon::Commit()
{
    // The mark to keep the file must be set before Close, and a failed write withholds it. Another
    // caller's stream has no such mark; there Commit just closes.
    if (m_stream == &m_disk && !HasWriteError())
        m_disk.KeepOnClose(true);
    return Close();
}

bool ZuMoxFileVicon::Close()
{
    if (!m_stream)
        return false;
    bool ok = !HasWriteError();
    // The disk file's Close stands first in the condition, so it runs even after a write error.
    if (m_stream == &m_disk)
        ok = m_disk.Close() && ok;
    m_stream = nullptr;
    SetFile(nullptr);
    return ok;
}

bool ZuMoxFileVicon::ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                                double& positionScale)
{
    if (!m_stream)
        return false;
    // The processor is set before the header is read, so that ReadHeaderBlock already works under
    // it.
    SetFileProcessor(DetectProcessor(m_stream));
    if (!ReadHeaderBlock(m_stream))
        return false;
    const ZuViconHeader& h = Header();
    const std::int64_t size = GetFileSize();
    const std::int64_t sectionAt = std::int64_t(h.parameterBlock - 1) * ZuViconBlockSize;
    const std::int64_t dataAt = std::int64_t(h.dataStart - 1) * ZuViconBlockSize;
    // Both ends are included, so frames 1 to 100 make 100, and a last frame one below the first
    // makes an empty take, which is accepted.
    const int frames = h.lastFrame - h.firstFrame + 1;
    if (h.pointCount < 1 || frames < 0 || h.parameterBlock < 2 || sectionAt >= size || h.dataStart < 2)
        return false;
    // An empty take may have its data start right at the end of the file, rounded up to a whole
    // block. Otherwise the points of at least one frame must fit; later frames are checked as they
    // are read.
    if (frames == 0 ? dataAt > ZuRoundUp(size, ZuViconBlockSize)
                    : dataAt >= size || size - dataAt < std::int64_t(h.pointCount) * PointSize(h.scale))
        return false;
    markerCount = h.pointCount;
    start.SetFromSeconds(h.firstFrame / double(h.frameRate));
    frameCount = frames;
    frameRate = h.frameRate;
    // ReadFrame already applies the unit scale to each point, so the caller has nothing left to
    // scale.
    positionScale = 1.0;
    return SeekBlock(h.parameterBlock - 1);
}

void ZuMoxFileVicon::ApplyUnits(const ZuViconArray& value)
{
    // The result is centimetres per file unit: "cm" gives 1, "ft" 30.48, "in" 2.54, "mm" 0.1 and
    // "m" 100. Other letters leave the scale as it was.
    switch (Lower(value.GetChar(0))) {
    case 'c':
        m_unitScale = kMillimetres * 10.0;
        break;
    case 'f':
        m_unitScale = kMillimetres * 304.8;
        break;
    case 'i':
        m_unitScale = kMillimetres * 25.4;
        break;
    case 'm':
        m_unitScale = kMillimetres * (Lower(value.GetChar(1)) == 'm' ? 1.0 : 1000.0);
        break;
    default:
        break;
    }
}

// entry 0 for "X_SCREEN", 1 for "Y_SCREEN": the named scene axis takes the
// entry's place, the axis it had moves to where the named one was.
void ZuMoxFileVicon::ApplyScreenAxis(int entry, const ZuViconArray& value)
{
    int at = 0;
    int sign = 1;
    if (value.GetChar(0) == '+' || value.GetChar(0) == '-') {
        sign = value.GetChar(0) == '-' ? -1 : 1;
        at = 1;
    }
    const char letter = Lower(value.GetChar(at));
    if (letter < 'x' || letter > 'z')
        return;
    const int axis = letter - 'x' + 1;
    int k = 0;
    while (k < 3 && std::abs(m_axisMap[k]) != axis)
        ++k;
    // Swapping keeps the three magnitudes a permutation of 1, 2 and 3, so ReadFrame fills each
    // scene component exactly once. From {1, 3, 2}, "-Y" for entry 0 finds axis 2 at k = 2, puts
    // -1 there and -2 in entry 0, giving {-2, 3, -1}.
    if (k < 3)
        m_axisMap[k] = sign * std::abs(m_axisMap[entry]);
    m_axisMap[entry] = sign * axis;
}

bool ZuMoxFileVicon::ReadMarkerNames(ZuMotionNames& names, bool actorPrefix)
{
    // Everything taken from the records is reset first, so a second read inherits nothing. Group 1
    // is assumed for the points until a "POINT" record gives another number.
    m_pointGroupId = 1;
    m_keepPrefixes = false;
    m_unitScale = kMillimetres;
    std::memcpy(m_axisMap, kStartAxes, sizeof m_axisMap);
    if (!SeekFirstRecord(*this))
        return false;
    // The smaller count bounds the loops below, so neither the caller's array nor the header's
    // point count is exceeded.
    const int count = names.GetCount() < Header().pointCount ? names.GetCount() : Header().pointCount;
    int set = 0;
    // Each record belongs to this loop and is deleted at the end of its turn, including those
    // without data, which fall through the empty branch.
    while (ZuViconParameter* record = ReadRecord()) {
        const ZuViconArray* value = record->GetData();
        const bool point = record->GetGroupId() == m_pointGroupId;
        if (record->NameIs("POINT")) {
            m_pointGroupId = record->GetGroupId();
        } else if (!value) {
        } else if (record->NameIs("LABELS") && point && IsText(value)) {
            // A one-dimensional value is a single label; otherwise each row is one. The running
            // index goes on across records, so a further "LABELS" record of the group appends its
            // names.
            if (value->GetDimensionCount() == 1) {
                if (set < count)
                    *names[set++] = LabelText(*value);
            } else {
                for (int row = 0; row < value->GetDimension(0) && row < kMaxLabelRows && set < count; ++row)
                    *names[set++] = LabelText(value->Row(row));
            }
        } else if (record->NameIs("USES_PREFIXES")) {
            if (actorPrefix)
                m_keepPrefixes = true;
        } else if (record->NameIs("UNITS") && point && IsText(value)) {
            ApplyUnits(*value);
        } else if (record->NameIs("X_SCREEN") && point && IsText(value)) {
            ApplyScreenAxis(0, *value);
        } else if (record->NameIs("Y_SCREEN") && point && IsText(value)) {
            ApplyScreenAxis(1, *value);
        }
        delete record;
    }
    for (int i = 0; i < count; ++i) {
        ZuString& name = *names[i];
        // Markers without a label are named by their zero-based index: the marker at index 7
        // becomes "0007".
        if (i >= set) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", i);
            name = number;
        }
        // The cut is at the first colon, and later ones become "_": "A:B:C" turns into "B_C", or
        // "A_B_C" when prefixes are kept.
        const int colon = name.Find(':');
        if (!m_keepPrefixes && colon >= 0)
            name = name.Mid(colon + 1);
        if (!name.IsValid())
            return false;
        for (int k = 0; k < name.GetLen(); ++k)
            if (name[k] == ':')
                name[k] = '_';
    }
    // A take without frames has nothing to seek to.
    const ZuViconHeader& h = Header();
    return SeekBlock(h.dataStart - 1) || h.lastFrame < h.firstFrame;
}

bool ZuMoxFileVicon::ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber,
                               ZuTime period, bool)
{
    const double scale = Header().scale;
    for (int i = 0; i < markerCount; ++i) {
        ZuViconPoint point;
        if (!point.Read(*this, scale, 0, m_unitScale))
            return false;
        const double file[3] = {point.x, point.y, point.z};
        double scene[3] = {0.0, 0.0, 0.0};
        for (int axis = 0; axis < 3; ++axis) {
            // With the starting map {1, 3, 2}, the file point (10, 20, 30) becomes (-10, 30, 20)
            // in the scene. WriteFrame performs the reverse of this.
            const int entry = m_axisMap[axis];
            // The file's X runs against the scene axis its entry names.
            const bool negate = axis == 0 ? entry >= 0 : entry < 0;
            scene[std::abs(entry) - 1] = negate ? -file[axis] : file[axis];
        }
        if (samples.AddDoubling(ZugeTVector(scene[0], scene[1], scene[2], point.valid ? 0.0 : 1.0)) < 0)
            return false;
    }
    // Analog data is not read; a file that ends inside it fails at the next
    // frame's points.
    SkipBytes(std::int64_t(Header().analogCount) * (scale >= 0.0 ? 2 : 4));
    // Frames carry no number or time of their own, so both are advanced from the values the caller
    // passes in.
    ++frameNumber;
    time += period;
    return true;
}

void ZuMoxFileVicon::ReadTimecodes(ZuStreamOptionsMotion* options)
{
    if (!options || !m_stream)
        return;
    // The position is put back at the end, so a caller in the middle of reading frames can go on.
    // ReadHeader must have run before, as the header tells where the records start.
    const std::int64_t position = GetPosition();
    if (SeekFirstRecord(*this)) {
        while (ZuViconParameter* record = ReadRecord()) {
            const ZuViconArray* value = record->GetData();
            const bool found = value && record->NameIs("TIMECODES");
            // Type and length are checked before four 16-bit values are read. The search ends at
            // the first "TIMECODES" record, even if it fails this check.
            if (found && (value->GetType() == ZuViconArray::eInt16 || value->GetType() == ZuViconArray::eUInt16) &&
                value->GetElementCount() >= 4) {
                const std::int16_t* parts = static_cast<const std::int16_t*>(value->GetData());
                ZuTime code;
                code.SetFromTimecode(parts[0], parts[1], parts[2], parts[3], 0, 0);
                // The timecode is added to the start already set in the options, not put in its
                // place.
                options->SetStart(options->GetStart() + code);
            }
            delete record;
            if (found)
                break;
        }
    }
    SeekPosition(position);
}

void ZuMoxFileVicon::WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate, double scale)
{
    ZuViconHeader& h = Header();
    h = ZuViconHeader();
    // Words wrap, and a wrapped count reads back as another take.
    const double first = std::nearbyint(start.ToSeconds() * frameRate);
    // Frame numbers are worked out in double, so a large start or count reaches the range test
    // without overflowing an int. A start of 2 seconds at 120 frames a second with 600 frames
    // gives 240 to 839.
    const double last = first + double(frameCount) - 1.0;
    // Written as a negated "all in range", the test also refuses NaN, since every comparison with
    // NaN is false.
    m_headerRefused = !(markerCount >= 0 && markerCount <= kMaxWord && first >= 0.0 && first <= kMaxWord &&
                        last >= 0.0 && last <= kMaxWord);
    if (m_headerRefused)
        return;
    h.pointCount = markerCount;
    h.analogCount = 0;
    h.maxGap = 0;
    // Just the sign of the scale passed in matters: it chooses between a fixed integer scale and
    // -1 for floating point.
    h.scale = scale >= 0.0 ? std::bit_cast<float>(ZuViconWriteScaleBits) : -1.0f;
    // Not known yet: WriteMarkerNames sets it once the length of the parameter section is settled.
    h.dataStart = 0;
    h.analogSamples = ZuViconWrittenAnalogSamples;
    h.frameRate = float(frameRate);
    h.firstFrame = int(first);
    h.lastFrame = int(last);
    h.eventCount = 0;
    if (!WriteHeaderBlock(m_stream)) {
        m_headerRefused = true;
        return;
    }
    h.parameterBlock = 2;
    // Filling up the header's block makes the parameter section begin exactly at block 2.
    WriteFill(0, int(ZuViconBlockSize - Tell()));
}

void ZuMoxFileVicon::WriteLabels(const ZuMotionNames& names)
{
    const int rows = Header().pointCount < kMaxLabelRows ? Header().pointCount : kMaxLabelRows;
    int width = 0;
    for (int i = 0; i < rows && i < names.GetCount(); ++i)
        if (names[i] && names[i]->GetLen() > width)
            width = names[i]->GetLen();
    // Longer names are cut to this width. Each row gets one column more, so it ends in a blank and
    // has a width above 0 even if all names are empty; LabelText trims the blanks again.
    if (width > kMaxWrittenLabel)
        width = kMaxWrittenLabel;
    std::vector<char> labels(std::size_t(rows) * std::size_t(width + 1), ' ');
    ZuViconArray array;
    if (array.Create(labels.data(), ZuViconArray::eCharacter, {rows, width + 1})) {
        for (int i = 0; i < rows && i < names.GetCount(); ++i) {
            ZuViconArray row = array.Row(i);
            // A null or empty name leaves its row blank.
            const int n = names[i] ? names[i]->GetLen() : 0;
            if (n > 0)
                ZuViconCopyText(row, names[i]->Buffer(), n < width ? n : width);
        }
        ZuViconParameter("LABELS", 1, false, nullptr, &array).Write(*this);
    }
    std::vector<char> blanks(std::size_t(rows) * kDescriptionWidth, ' ');
    if (array.Create(blanks.data(), ZuViconArray::eCharacter, {rows, kDescriptionWidth}))
        ZuViconParameter("DESCRIPTIONS", 1, false, nullptr, &array).Write(*this);
}

void ZuMoxFileVicon::WriteMarkerNames(const ZuMotionNames& names)
{
    if (m_headerRefused || !m_stream)
        return;
    WritePointParameters();
    WriteLabels(names);
    const std::int64_t end = ZuRoundUp(Tell(), ZuViconBlockSize);
    // The data starts on a block boundary, counted from 1: parameters that end inside the fourth
    // block round up to 4 blocks, so the data starts at block 5.
    Header().dataStart = int(end / ZuViconBlockSize + 1);
    WriteFill(0, int(end - Tell()));
}

void ZuMoxFileVicon::WriteFrame(const ZugeTVector* samples, int count, ZuTime, int)
{
    if (m_headerRefused || !m_stream)
        return;
    const double scale = Header().scale;
    BeginGather();
    for (int i = 0; i < count; ++i) {
        const ZugeTVector& s = samples[i];
        // The reverse of the starting axis map: scene (-10, 30, 20) goes out as (10, 20, 30).
        // Positions are written in millimetres.
        const double xyz[3] = {-s[0], s[2], s[1]};
        ZuViconPoint point;
        point.valid = s[3] <= 0.5 ? 1 : 0;
        if (point.Write(*this, scale, xyz, kMillimetres) == ZuViconPoint::eWrittenAsGap && scale >= 0.0)
            ++m_gapsWritten;
    }
    EndGather();
}

void ZuMoxFileVicon::WriteEnd()
{
    if (m_headerRefused || !m_stream)
        return;
    // The data start became known after the header was written, so this must follow
    // WriteMarkerNames and come before Close, which drops the stream.
    RewriteDeferredWords();
}

}  // namespace moxsdk_2005_08_beta1
