/*
 * Parses the text of an HTR motion file line by line and writes such files out. ReadStructure
 * walks the sections with m_section as its state: header fields first, then the owned segment
 * list, then the base positions, stopping on the first frame block, whose lines ReadBlockHeader
 * and ReadFrameLine handle. The header has to come first because the length, scale and angle
 * factors and the rotation order are applied while later lines are read. In memory lengths are
 * centimetres and angles degrees. The Write methods stand apart: they take finished values and use
 * none of the header fields.
 */
#include "motion/ZuMoxFileMotionAnalysisHtr.h"

#include "base/ZuSettingsFile.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuTextFileLine.h"

#include <cmath>
#include <initializer_list>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// ReadHeaderKey switches on the index AcceptKeyword returns, so this list and kHeaderKeys must
// keep the same order: eGravityAxis is 9, and entry 9 of the table is "GlobalAxisofGravity".
enum EHeaderKey : int
{
    eFileType,
    eDataType,
    eFileVersion,
    eNumSegments,
    eNumFrames,
    eDataFrameRate,
    eEulerRotationOrder,
    eCalibrationUnits,
    eRotationUnits,
    eGravityAxis,
    eBoneLengthAxis,
    eScaleFactor,
};

const ZuTextKeyword kHeaderKeys[] = {
    {"FileType", 0},         {"DataType", 0},         {"FileVersion", 0},   {"NumSegments", 0},
    {"NumFrames", 0},        {"DataFrameRate", 0},    {"EulerRotationOrder", 0}, {"CalibrationUnits", 0},
    {"RotationUnits", 0},    {"GlobalAxisofGravity", 0}, {"BoneLengthAxis", 0}, {"ScaleFactor", 0},
    {"", 0}};
const ZuTextKeyword kFileTypes[] = {{"htr", 0}, {"", 0}};
const ZuTextKeyword kDataTypes[] = {{"HTRS", 0}, {"", 0}};
// The position of a name picks its entry in kRotationOrderCodes, so the two tables change
// together: "XZY" is entry 2 and gives code 4.
const ZuTextKeyword kRotationOrders[] = {{"ZYX", 0}, {"YXZ", 0}, {"XZY", 0}, {"ZXY", 0},
                                         {"YZX", 0}, {"XYZ", 0}, {"", 0}};
// The letters read right to left are the order of application.
const int kRotationOrderCodes[] = {0, 8, 4, 6, 2, 10};
const ZuTextKeyword kCalibrationUnits[] = {{"mm", 0}, {"cm", 0}, {"in", 0}, {"", 0}};
// Centimetres per unit, in the order of kCalibrationUnits: 250 mm * 0.1 = 25, and 2 in * 2.54 =
// 5.08.
const double kLengthFactors[] = {0.1, 1.0, 2.54};
// Degrees must stay at index 0, since ReadHeaderKey converts from radians for the other index.
const ZuTextKeyword kRotationUnits[] = {{"Degrees", 0}, {"Radians", 0}, {"", 0}};
const ZuTextKeyword kAxes[] = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"", 0}};

// Indexes kSections, so the order of the two must match; a negative index means the line starts no
// known section.
enum ESectionKey : int
{
    eHeader,
    eHierarchy,
    eBasePosition,
    eEndOfFile,
};

const ZuTextKeyword kSections[] = {
    {"[Header]", 0}, {"[SegmentNames&Hierarchy]", 0}, {"[BasePosition]", 0}, {"[EndOfFile]", 0}, {"", 0}};

// The reports of a failed line: from the first item that failed on.
void ReportFrom(ZuTextFile& file, int first, const char* const* messages, int count)
{
    // With first 2 and count 5, messages 2, 3 and 4 go out; a first equal to count reports
    // nothing.
    for (int i = first; i < count; ++i)
        file.ReportError("%s", messages[i]);
}

}  // namespace

// Null names become empty strings. The parent name is not checked here: parents may be listed
// after their children, so CreateNodes resolves it once the whole list is known.
void ZuMoxHtrSegment::SetNames(const char* segment, const char* parentSegment, int type)
{
    name = segment ? segment : "";
    parentName = parentSegment ? parentSegment : "";
    dataType = type;
}

// Takes lengths already scaled and angles already in degrees; ReadBasePositionLine converts both
// before the call.
void ZuMoxHtrSegment::SetBasePosition(const ZugeTVector& translation, const double* angles, int order,
                                      double baseLength)
{
    baseTranslation = translation;
    // The fourth component is forced to 1 whatever the caller passed, so the translation stays a
    // point.
    baseTranslation[3] = 1.0;
    baseRotation.SetIdentity();
    ZugeEulerAxes axes;
    // The angles are stored by axis, X first, but the conversion takes them in the sequence of the
    // order, so axes maps one to the other. An order without axes leaves the identity set above.
    if (ZugeEulerAxesOfOrder(order, &axes))
        ZugeEulerToMatrixByOrder(baseRotation, angles[axes.i], angles[axes.j], angles[axes.k], order);
    length = baseLength;
}

ZuMoxFileMotionAnalysisHtr::ZuMoxFileMotionAnalysisHtr(bool reportEnabled)
    : ZuTextFile("HTR", " \t\r\n", "#", true, reportEnabled), m_section(eNoSection), m_segmentIndex(0),
      m_minimizeRotationOffset(true), m_rootNode(nullptr)
{
    // The end nodes of a file that names no axis lie along the default one:
    // the limits agree with them.
    SetBoneLengthAxis(boneLengthAxis);
    ZuSettingsFile settings("@Application.txt", false);
    const char* value = settings.GetValue("MotionImportHTR", "MinimizeRotationOffset", "Yes");
    // The pass is on when the setting is absent or equals "Yes" in any letter case; another value
    // turns it off.
    m_minimizeRotationOffset = ZuStricmp(value ? value : "Yes", "Yes") == 0;
}

ZuMoxFileMotionAnalysisHtr::~ZuMoxFileMotionAnalysisHtr()
{
    // Frees the segments but not their nodes or curves, which the segments merely point to.
    DeleteSegments();
}

void ZuMoxFileMotionAnalysisHtr::DeleteSegments()
{
    // Both maps hold plain pointers to these same segments, so they are emptied with the list.
    // Otherwise a second read of the hierarchy could look up a deleted segment.
    for (ZuMoxHtrSegment* segment : m_segments)
        delete segment;
    m_segments.clear();
    m_byName.clear();
    m_byNode.clear();
    m_rootNode = nullptr;
}

void ZuMoxFileMotionAnalysisHtr::SetBoneLengthAxis(int axis)
{
    boneLengthAxis = axis;
    // The unit vector of the axis, from which the shortest turn from +X is built. The axis must be
    // 0, 1 or 2, as it indexes v.
    double v[3] = {0.0, 0.0, 0.0};
    v[axis] = 1.0;
    boneAxisMatrix.SetIdentity();
    if (axis != 0) {
        // The cross product of +X and v with 1 plus their dot product as the last term, which is
        // the half-angle form of the turn. For Y it is (0, 0, 1, 1), a quarter turn about Z that
        // takes +X to +Y; for Z it is (0, -1, 0, 1). X needs no turn and keeps the identity.
        const double q[4] = {0.0, -v[2], v[1], 1.0 + v[0]};
        ZugeQuaternionToMatrix(boneAxisMatrix, q);
    }
}

ZuMoxHtrSegment* ZuMoxFileMotionAnalysisHtr::FindSegment(const char* name) const
{
    // When names repeat, this gives the first segment listed, because emplace in ReadSegmentLine
    // does not replace an existing entry.
    auto found = m_byName.find(name ? name : "");
    return found == m_byName.end() ? nullptr : found->second;
}

ZuMoxHtrSegment* ZuMoxFileMotionAnalysisHtr::FindSegmentByNode(const ZuMoxNode* node) const
{
    // End nodes are not entered in this map, so they yield null, as does a node from before the
    // last CreateNodes.
    auto found = m_byNode.find(node);
    return found == m_byNode.end() ? nullptr : found->second;
}

// Handles one key and its value. False stops the reading and is kept for values the later steps
// depend on; version, calibration units and gravity axis merely warn and keep the value they had.
// An unknown key is skipped with its line, so files with extra keys still load.
bool ZuMoxFileMotionAnalysisHtr::ReadHeaderKey(ZuStreamOptionsMotion* options)
{
    const int key = AcceptKeyword(kHeaderKeys);
    if (key < 0) {
        NextLine();
        return true;
    }
    auto fail = [this](const char* message) {
        ReportError("%s", message);
        return false;
    };
    int index = -1;
    int number = 0;
    double real = 0.0;
    switch (key) {
    case eFileType:
        if ((index = AcceptKeyword(kFileTypes)) < 0)
            return fail("Unknown file type");
        fileType = index;
        return true;
    case eDataType:
        if ((index = AcceptKeyword(kDataTypes)) < 0)
            return fail("Unknown data type");
        dataType = index;
        return true;
    case eFileVersion:
        if (ReadInt(&number))
            fileVersion = number;
        else
            ReportWarning("Can't read version");
        return true;
    case eNumSegments:
        if (!ReadInt(&number))
            return fail("Can't read segment count");
        // Taken as given here; ReadStructure compares it with the number of segments listed before
        // it accepts the base positions.
        segmentCount = number;
        return true;
    case eNumFrames:
        if (!ReadInt(&number))
            return fail("Can't read frame count");
        // A negative count is no frame, as the options keep it.
        frameCount = number < 0 ? 0 : number;
        // ReadStructure passes null options, so its second reading of the header leaves a frame
        // count the caller has lowered as it is.
        if (options)
            options->SetFrameCount(frameCount);
        return true;
    case eDataFrameRate:
        // Keys would pile up or run backwards in time.
        if (!ReadInt(&number) || number <= 0)
            return fail("Can't read data frame rate");
        dataFrameRate = number;
        if (options)
            options->SetFrameRate(0, double(number));
        return true;
    case eEulerRotationOrder:
        if ((index = AcceptKeyword(kRotationOrders)) < 0)
            return fail("Unknown euler rotation order");
        eulerOrder = index;
        // Base positions and frame lines both turn by this code, so it has to be set before either
        // is read.
        rotationOrder = kRotationOrderCodes[index];
        return true;
    case eCalibrationUnits:
        if ((index = AcceptKeyword(kCalibrationUnits)) < 0) {
            ReportWarning("Unknown calibration units");
            return true;
        }
        calibrationUnits = index;
        // With no valid unit in the file the factor stays at its default of 0.1, that is,
        // millimetres.
        lengthFactor = kLengthFactors[index];
        return true;
    case eRotationUnits:
        if ((index = AcceptKeyword(kRotationUnits)) < 0)
            return fail("Unknown rotation units");
        rotationUnits = index;
        // Brings angles to degrees: a file value of 1.5708 radians becomes about 90.
        angleFactor = index == 0 ? 1.0 : 180.0 / M_PI;
        return true;
    case eGravityAxis:
        if ((index = AcceptKeyword(kAxes)) < 0)
            ReportWarning("Unknown axis of gravity");
        else
            gravityAxis = index;
        return true;
    case eBoneLengthAxis:
        if ((index = AcceptKeyword(kAxes)) < 0)
            return fail("Unknown bone length axis");
        // Goes through the setter so that boneAxisMatrix changes together with the axis index.
        SetBoneLengthAxis(index);
        return true;
    case eScaleFactor:
        // Lengths divide by it.
        if (!ReadDouble(&real, 1.0) || !(real > 0.0) || !std::isfinite(real))
            return fail("Can't read scale factor");
        // The value is finite and above zero here. The test is written as !(real > 0.0) so that
        // NaN, which fails every comparison, is refused too.
        scaleFactor = real;
        return true;
    default:
        return true;
    }
}

// Reads from the start up to the first section after the header and leaves the hierarchy alone. It
// succeeds if a header came before that section; reaching the end of the file first is a failure.
bool ZuMoxFileMotionAnalysisHtr::ReadHeaderOptions(ZuStreamOptionsMotion* options)
{
    Rewind();
    m_section = eNoSection;
    bool headerSeen = false;
    bool result = true;
    while (result) {
        if (IsEndOfFile()) {
            result = false;
            break;
        }
        const int section = AcceptKeyword(kSections);
        if (section == eHeader) {
            m_section = eHeaderSection;
            headerSeen = true;
            NextLine();
        } else if (section >= 0) {
            // Another known section ends the header. If none came before it, the file is refused.
            result = headerSeen;
            break;
        } else if (m_section == eHeaderSection) {
            result = ReadHeaderKey(options);
        } else {
            NextLine();
        }
    }
    // Set on failure as well, since both outcomes of the loop pass through here.
    if (options)
        options->SetOption(8, 1);
    return result && !HasReadError();
}

// Expects a name and a parent name. Appends one owned segment, so the list keeps the order of the
// file, which ReadBasePositionLine relies on.
bool ZuMoxFileMotionAnalysisHtr::ReadSegmentLine()
{
    static const char* const kMessages[] = {"Can't read segment name", "Can't read parent name",
                                            "Unexpected end of file"};
    if (IsEndOfFile()) {
        ReportFrom(*this, 0, kMessages, 3);
        return false;
    }
    // One character more than ReadToken is allowed to fill, for the terminating zero.
    char name[ZuMoxHtrSegment::kMaxNameLength + 1];
    char parent[ZuMoxHtrSegment::kMaxNameLength + 1];
    if (!ReadToken(name, ZuMoxHtrSegment::kMaxNameLength)) {
        ReportFrom(*this, 1, kMessages, 3);
        return false;
    }
    if (!ReadToken(parent, ZuMoxHtrSegment::kMaxNameLength)) {
        ReportFrom(*this, 2, kMessages, 3);
        return false;
    }
    if (!NextLine())
        return false;
    auto* segment = new (std::nothrow) ZuMoxHtrSegment;
    if (!segment)
        return false;
    segment->SetNames(name, parent, dataType);
    try {
        m_segments.push_back(segment);
        m_byName.emplace(name, segment);
    } catch (...) {
        // A push_back that throws leaves the list unchanged, so the segment is still loose and is
        // deleted here. If it was emplace that threw, the list already owns the segment and
        // DeleteSegments will free it.
        if (m_segments.empty() || m_segments.back() != segment)
            delete segment;
        return false;
    }
    // With the announced number read, further lines up to the next section are skipped. Too few
    // lines show up as a bad segment count at the base positions.
    if (++m_segmentIndex == segmentCount)
        m_section = eNoSection;
    return true;
}

bool ZuMoxFileMotionAnalysisHtr::ReadBasePositionLine()
{
    static const char* const kMessages[] = {"Can't read segment name", "Can't read segment base translation",
                                            "Can't read segment base rotation", "Can't read segment length",
                                            "Unexpected end of file"};
    if (IsEndOfFile()) {
        ReportFrom(*this, 0, kMessages, 5);
        return false;
    }
    char name[ZuMoxHtrSegment::kMaxNameLength + 1];
    double t[3];
    double r[3];
    double length = 0.0;
    int failed = -1;
    if (!ReadToken(name, ZuMoxHtrSegment::kMaxNameLength))
        failed = 1;
    else if (!ReadDouble(&t[0], 1.0) || !ReadDouble(&t[1], 1.0) || !ReadDouble(&t[2], 1.0))
        failed = 2;
    else if (!ReadDouble(&r[0], 1.0) || !ReadDouble(&r[1], 1.0) || !ReadDouble(&r[2], 1.0))
        failed = 3;
    else if (!ReadDouble(&length, 1.0))
        failed = 4;
    if (failed >= 0) {
        ReportFrom(*this, failed, kMessages, 5);
        return false;
    }
    if (!NextLine())
        return false;
    // Lengths go to centimetres and are divided by the file's scale: with mm and a scale factor of
    // 2, 250 becomes 250 * 0.1 / 2 = 12.5.
    const double scale = lengthFactor / scaleFactor;
    for (double& v : r)
        v *= angleFactor;
    // Base positions come in the hierarchy's order.
    if (m_segmentIndex < 0 || size_t(m_segmentIndex) >= m_segments.size() ||
        m_segments[size_t(m_segmentIndex)]->name != static_cast<const char*>(name))
        return false;
    // The segment is taken by position and its name was compared above, so a line out of order
    // fails instead of landing on the wrong segment.
    m_segments[size_t(m_segmentIndex)]->SetBasePosition(ZugeTVector(t[0] * scale, t[1] * scale, t[2] * scale, 1.0),
                                                        r, rotationOrder, length * scale);
    // After the last segment the state tells ReadStructure to stop at the next line that starts no
    // section.
    if (++m_segmentIndex == segmentCount) {
        m_section = eBaseComplete;
        m_segmentIndex = 0;
    }
    return true;
}

// Each turn of the loop tests for a section title first and otherwise gives the line to the parser
// of the current section. The titles must come in order, as each later one checks that what it
// needs has been read.
bool ZuMoxFileMotionAnalysisHtr::ReadStructure()
{
    Rewind();
    m_section = eNoSection;
    bool headerSeen = false;
    bool hierarchySeen = false;
    for (;;) {
        if (IsEndOfFile() || HasReadError())
            return false;
        const int section = AcceptKeyword(kSections);
        switch (section) {
        case eHeader:
            m_section = eHeaderSection;
            headerSeen = true;
            NextLine();
            continue;
        case eHierarchy:
            if (!headerSeen) {
                ReportError("Header not found");
                return false;
            }
            // Drops the segments of an earlier read or an earlier hierarchy section, so the list
            // and the count start from nothing.
            DeleteSegments();
            hierarchySeen = true;
            m_segmentIndex = 0;
            m_section = eHierarchySection;
            NextLine();
            continue;
        case eBasePosition:
            if (!hierarchySeen) {
                ReportError("Hierarchy not found");
                return false;
            }
            // ReadBasePositionLine counts up to segmentCount while indexing the list, so the two
            // must agree before it starts.
            if (std::int64_t(m_segments.size()) != segmentCount) {
                ReportError("Bad segment count");
                return false;
            }
            m_section = eBaseSection;
            m_segmentIndex = 0;
            NextLine();
            continue;
        case eEndOfFile:
            ReportError("Animation data not found");
            return false;
        default:
            break;
        }
        bool read = true;
        switch (m_section) {
        case eHeaderSection:
            read = ReadHeaderKey(nullptr);
            break;
        case eHierarchySection:
            read = ReadSegmentLine();
            break;
        case eBaseSection:
            read = ReadBasePositionLine();
            break;
        case eBaseComplete:
            // Returns without consuming the line, which leaves the cursor on the first block title
            // for ReadFrames.
            return true;
        default:
            NextLine();
            break;
        }
        if (!read)
            return false;
    }
}

// Null stands for a missing token, a token without brackets and a name no segment has; the first
// of these is also reported.
ZuMoxHtrSegment* ZuMoxFileMotionAnalysisHtr::ReadBlockHeader()
{
    // Room for the longest name, two brackets and the terminating zero: 255 + 3 = 258 characters.
    char token[ZuMoxHtrSegment::kMaxNameLength + 3];
    if (!ReadToken(token, ZuMoxHtrSegment::kMaxNameLength + 2)) {
        ReportError("Can't read frame name");
        return nullptr;
    }
    const size_t n = std::strlen(token);
    if (n < 2 || token[0] != '[' || token[n - 1] != ']')
        return nullptr;
    // Cuts off the closing bracket, and the lookup starts past the opening one: "[Hips]" becomes
    // "Hips".
    token[n - 1] = 0;
    return FindSegment(token + 1);
}

// Turns one line into nine keys at the given index. The key time comes from the caller, not from
// the frame number in the line. The caller must have reserved the index in the batch.
bool ZuMoxFileMotionAnalysisHtr::ReadFrameLine(ZuMoxHtrSegment* segment, ZuMotionKeyBatch& batch, int index,
                                               ZuTime time)
{
    static const char* const kMessages[] = {"Can't read frame translation", "Can't read frame rotation",
                                            "Can't read frame scaling"};
    int frame = 0;
    double t[3];
    double r[3];
    double scale = 0.0;
    int failed = -1;
    if (!ReadInt(&frame))
        failed = 0;
    else if (!ReadDouble(&t[0], 1.0) || !ReadDouble(&t[1], 1.0) || !ReadDouble(&t[2], 1.0))
        failed = 1;
    else if (!ReadDouble(&r[0], 1.0) || !ReadDouble(&r[1], 1.0) || !ReadDouble(&r[2], 1.0))
        failed = 2;
    else if (!ReadDouble(&scale, 1.0))
        failed = 3;
    if (failed >= 0) {
        ReportFrom(*this, failed, kMessages, 3);
        return false;
    }
    const double factor = lengthFactor / scaleFactor;
    for (int c = 0; c < 3; ++c) {
        // Translations are offsets from the base position: 10 mm at scale 1 is 1 cm, and with a
        // base of 25 the key is 26.
        t[c] = t[c] * factor + segment->baseTranslation[c];
        r[c] *= angleFactor;
    }
    // The file's rotation, then the base rotation. Only the 3x3 parts are
    // written and read, so plain arrays serve, save for an order without
    // axes, whose turn stays none.
    double rotation[16];
    ZugeEulerAxes axes;
    if (ZugeEulerAxesOfOrder(rotationOrder, &axes)) {
        double turn[16];
        ZugeEulerToMatrixByOrder(turn, r[axes.i], r[axes.j], r[axes.k], rotationOrder);
        ZugeMatrixMultiplyRotation(rotation, segment->baseRotation, turn);
    } else {
        ZugeMatrixMultiplyRotation(rotation, segment->baseRotation, ZugeAffineMatrix());
    }
    // The curves hold X, Y, Z Euler angles whatever order the file uses, so the combined turn is
    // taken apart again in that order.
    ZugeMatrixToEulerXYZ(r, rotation);
    for (int a = 0; a < 3; ++a) {
        ZuMotionCubicKey(batch.Key(ZuMoxHtrSegment::eTx + a, index), time, float(t[a]));
        ZuMotionCubicKey(batch.Key(ZuMoxHtrSegment::eRx + a, index), time, float(r[a]));
        // Scale keys are 1; the number read from the line does not enter them.
        ZuMotionCubicKey(batch.Key(ZuMoxHtrSegment::eSx + a, index), time, 1.0f);
    }
    return true;
}

// The units and the order are fixed, so callers must pass millimetres, degrees and ZYX angles to
// the lines that follow. The counts should match the lines written later, since ReadStructure and
// ReadFrames go by them.
void ZuMoxFileMotionAnalysisHtr::WriteHeader(int segments, int frames, int rate)
{
    WriteLine(0, "[Header]\n");
    WriteLine(0, "FileType HTR\n");
    WriteLine(0, "DataType HTRS\n");
    WriteLine(0, "FileVersion 1\n");
    WriteLine(0, "NumSegments %d\n", segments);
    WriteLine(0, "NumFrames %d\n", frames);
    WriteLine(0, "DataFrameRate %d\n", rate);
    WriteLine(0, "EulerRotationOrder ZYX\n");
    WriteLine(0, "CalibrationUnits mm\n");
    WriteLine(0, "RotationUnits Degrees\n");
    WriteLine(0, "GlobalAxisofGravity Y\n");
    WriteLine(0, "BoneLengthAxis Y\n");
    WriteLine(0, "ScaleFactor 1.0\n");
}

void ZuMoxFileMotionAnalysisHtr::WriteHierarchyTitle()
{
    WriteLine(0, "[SegmentNames&Hierarchy]\n");
}

void ZuMoxFileMotionAnalysisHtr::WriteSegmentLine(const char* name, const char* parent)
{
    // A null parent is written as GLOBAL. On reading, a parent name that matches no segment marks
    // the root.
    WriteLine(0, "%s\t%s\n", name ? name : "", parent ? parent : "GLOBAL");
}

void ZuMoxFileMotionAnalysisHtr::WriteBasePositionTitle()
{
    WriteLine(0, "[BasePosition]\n");
}

void ZuMoxFileMotionAnalysisHtr::WriteBasePositionLine(const char* name, double tx, double ty, double tz, double rx,
                                                       double ry, double rz, double length)
{
    // Lines must follow the order of the segment lines, because the reader matches them by
    // position and compares the names.
    WriteLine(0, "%s\t%g\t%g\t%g\t%g\t%g\t%g\t%g\n", name ? name : "", tx, ty, tz, rx, ry, rz, length);
}

void ZuMoxFileMotionAnalysisHtr::WriteBlockHeader(const char* name)
{
    WriteLine(0, "[%s]\n", name ? name : "");
}

void ZuMoxFileMotionAnalysisHtr::WriteFrameLine(int frame, double tx, double ty, double tz, double rx, double ry,
                                                double rz)
{
    ZuTextFileLine line(*this);
    line.Int(frame);
    for (double value : {tx, ty, tz, rx, ry, rz})
        line.Char('\t').General(value);
    // Closes the line with a constant scale, the eighth number ReadFrameLine expects.
    line.Literal("\t1.0\n");
}

void ZuMoxFileMotionAnalysisHtr::WriteEnd()
{
    WriteLine(0, "[EndOfFile]\n");
}

}  // namespace moxsdk_2005_08_beta1
