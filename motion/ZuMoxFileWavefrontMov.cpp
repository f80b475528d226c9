/*
 * Reads a table of numbers from one moving position: the counting methods and ReadRow with first
 * set rewind to the top, while ReadRow without it steps on one line, so count before reading rows,
 * not in between.
 */
#include "motion/ZuMoxFileWavefrontMov.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

ZuMoxFileWavefrontMov::ZuMoxFileWavefrontMov(bool reportEnabled)
    : ZuTextFile("MOV", " \t\r\n", "", true, reportEnabled)
{
}

bool ZuMoxFileWavefrontMov::CountLines(int* count)
{
    if (!count || !Rewind())
        return false;
    // Rewind already stands on the first line, so a file of three lines takes two successful
    // NextLine calls.
    int lines = 1;
    while (NextLine() && lines < INT_MAX)
        ++lines;
    *count = lines;
    return !HasReadError();
}

bool ZuMoxFileWavefrontMov::CountColumns(int* count)
{
    if (!count || !Rewind())
        return false;
    int columns = 0;
    double value = 0.0;
    while (columns < INT_MAX && ReadDouble(&value, 1.0))
        ++columns;
    *count = columns;
    return !PeekChar(nullptr);
}

bool ZuMoxFileWavefrontMov::ReadRow(double* values, int count, bool first)
{
    if (!(first ? Rewind() : NextLine()))
        return false;
    int i = 0;
    while (i < count && ReadDouble(&values[i], 1.0))
        ++i;
    for (; i < count; ++i)
        values[i] = 0.0;
    return true;
}

}  // namespace moxsdk_2005_08_beta1
