/*
 * Answers questions about time modes by scanning one constant table. Lookups by mode go through
 * Find and supply their own fallback when it returns null; lookups by file code or name scan the
 * rows themselves and fall back to mode 6. The name list and the list index walk the rows in the
 * same order and test the same flag bits, so for protocol 0 or 1 the index of a listed mode
 * matches its place in the text.
 */
#include "base/ZuTimeModeTable.h"

#include <cstring>

namespace {

int ListBit(int protocol)
{
    return protocol == 0 ? 1 : 2;
}

} // namespace

// Row order matters: it sets the order of the name list and the positions in it. File codes 3 and
// 10 each occur in two rows, and one row of each pair is marked canonical.
ZuTimeModeTable::ZuTimeModeTable()
    : mRows{
          {120.0, "120", 1, 8, "120 fps", 3, true},
          {100.0, "100", 2, 7, "100 fps", 3, true},
          {60.0, "60", 3, 6, "60 fps", 3, true},
          {50.0, "50", 4, 5, "50 fps", 3, true},
          {48.0, "48", 5, 3, "48 fps", 3, false},
          {30.0, "30", 6, 3, "30 fps", 3, true},
          {29.97002617, "29.97 drop", 8, 4, "NTSC Drop", 3, true},
          {29.97002617, "29.97 full", 9, 9, "NTSC Full", 3, true},
          {25.0, "25", 10, 2, "PAL", 3, true},
          {24.0, "24", 11, 1, "24 fps", 3, true},
          {30.0, "30 Drop", 7, 10, "30 Drop", 0, true},
          {23.976, "23.976", 13, 10, "23.976 fps", 3, false},
      }
{
}

const ZuTimeModeTable& ZuTimeModeTable::Get()
{
    static const ZuTimeModeTable table;
    return table;
}

const ZuTimeModeTable::Row* ZuTimeModeTable::Find(int mode) const
{
    for (const Row& row : mRows)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

double ZuTimeModeTable::GetFrameRate(int mode) const
{
    const Row* row = Find(mode);
    return row ? row->frameRate : 30.0;
}

int ZuTimeModeTable::GetFileCode(int mode) const
{
    const Row* row = Find(mode);
    return row ? row->fileCode : 3;
}

int ZuTimeModeTable::GetModeFromFileCode(int code) const
{
    // Code 3 passes over mode 5 and gives 6; code 10 gives 7, not 13.
    for (const Row& row : mRows)
        if (row.canonical && row.fileCode == code)
            return row.mode;
    return 6;
}

int ZuTimeModeTable::GetModeFromName(const char* name) const
{
    if (name)
        for (const Row& row : mRows)
            if (std::strcmp(row.shortName, name) == 0 || std::strcmp(row.longName, name) == 0)
                return row.mode;
    return 6;
}

const char* ZuTimeModeTable::GetShortName(int mode) const
{
    const Row* row = Find(mode);
    return row ? row->shortName : "";
}

const char* ZuTimeModeTable::GetLongName(int mode) const
{
    const Row* row = Find(mode);
    return row ? row->longName : "";
}

void ZuTimeModeTable::GetNameList(char* buffer, int bufferSize, int protocol) const
{
    if (bufferSize <= 0)
        return;
    buffer[0] = '\0';
    if (protocol != 0 && protocol != 1)
        return;
    int length = 0;
    for (int i = 0; i < RowCount; ++i) {
        if (!(mRows[i].listFlags & ListBit(protocol)))
            continue;
        // The separator depends on the table position alone, so the last row has to be a listed
        // one or the text would end in "~".
        const char* separator = i + 1 < RowCount ? "~" : "";
        int nameLength = int(std::strlen(mRows[i].longName));
        int add = nameLength + int(std::strlen(separator));
        if (length + add >= bufferSize) {
            buffer[0] = '\0';
            return;
        }
        std::memcpy(buffer + length, mRows[i].longName, nameLength);
        std::strcpy(buffer + length + nameLength, separator);
        length += add;
    }
}

int ZuTimeModeTable::GetListIndex(int mode, int protocol) const
{
    int index = 0;
    for (const Row& row : mRows) {
        // Tested before the flags, so an unlisted row answers too: mode 7 gives 10, the number of
        // listed rows before it.
        if (row.mode == mode)
            return index;
        // A protocol other than 0 or 1 counts the rows that appear in at least one list.
        bool listed = (protocol == 0 || protocol == 1) ? (row.listFlags & ListBit(protocol)) != 0
                                                       : row.listFlags != 0;
        if (listed)
            ++index;
    }
    return 0;
}
