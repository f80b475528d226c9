/*
 * Reads and writes sensor samples one line at a time, with no state of its own beyond the text
 * file's cursor. A read parses the whole line into locals before it touches the caller's values,
 * and the tag letters are checked between the number groups. Time is split in two fields on
 * writing and added up again on reading.
 */
#include "motion/ZuMoxFileAscension.h"

#include "motion/ZuTextFileLine.h"

#include <cmath>
#include <initializer_list>

namespace moxsdk_2005_08_beta1 {

ZuMoxFileAscension::ZuMoxFileAscension(bool reportEnabled) : ZuTextFile("BRD", " \t\r\n", "", true, reportEnabled) {}

bool ZuMoxFileAscension::ReadLetter(char letter)
{
    char c = 0;
    return ReadChar(&c) && c == letter;
}

bool ZuMoxFileAscension::ReadRecord(int& frame, int& sensor, ZugeTVector& position, ZugeVector4& quaternion,
                                    ZuTime& time, bool first)
{
    if (!(first ? Rewind() : NextLine()))
        return false;
    double p[3], q[3], w = 0.0, seconds = 0.0, microseconds = 0.0;
    int f = 0, s = 0;
    if (!ReadInt(&f) || !ReadInt(&s) || !ReadLetter('P') || !ReadVector(p, 1.0) || !ReadLetter('Q') ||
        !ReadVector(q, 1.0) || !ReadDouble(&w, 1.0) || !ReadDouble(&seconds, 1.0) || !ReadDouble(&microseconds, 1.0))
        return false;
    // Nothing is assigned before this point, so a malformed line leaves the caller's values as
    // they were.
    frame = f;
    sensor = s;
    position = ZugeTVector(p[0], p[1], p[2], 0.0);
    quaternion = ZugeVector4(q[0], q[1], q[2], w);
    ZuTime whole, fraction;
    whole.SetFromSeconds(seconds);
    fraction.SetFromSeconds(microseconds * 1e-6);
    time = whole + fraction;
    return true;
}

void ZuMoxFileAscension::WriteRecord(int frame, int sensor, const ZugeTVector& position,
                                     const ZugeVector4& quaternion, ZuTime time)
{
    const double seconds = time.ToSeconds();
    // Truncation gives both parts the sign of the time: 2.25 becomes 2 and 250000, and -1.5
    // becomes -1 and -500000, which add up again on reading.
    const double whole = std::trunc(seconds);
    ZuTextFileLine line(*this);
    line.Int(frame).Char('\t').Int(sensor).Literal("\tP");
    for (int i = 0; i < 3; ++i)
        line.Char('\t').General(position[i]);
    line.Literal("\tQ");
    for (double value : {quaternion[0], quaternion[1], quaternion[2], quaternion[3], whole, (seconds - whole) * 1e6})
        line.Char('\t').General(value);
    line.Char('\n');
}

}  // namespace moxsdk_2005_08_beta1
