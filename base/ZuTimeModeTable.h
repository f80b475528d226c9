#pragma once

// The names and file codes of the time modes: one process-wide table of 12
// rows, built on first use and never changed. Lookups scan the rows in order
// and take the first match. These members take the mode as given; the static
// functions of ZuTime put the global time mode in for mode 0.
class ZuTimeModeTable
{
public:
    struct Row
    {
        double frameRate;       // frames per second
        const char* shortName;  // the scene writer's "FrameRate" text
        int mode;
        int fileCode;           // "TimeMode" in scene files
        const char* longName;
        int listFlags;          // bit 0: timecode list, bit 1: frame-count list
        bool canonical;         // answers the lookup from a file code
    };

    static constexpr int RowCount = 12;
    // Bytes GetNameList needs for the longest list, terminator included.
    static constexpr int NameListSize = 86;

    static const ZuTimeModeTable& Get();

    const Row& GetRow(int index) const { return mRows[index]; }
    // The row of a mode, or null (mode 12 has none).
    const Row* Find(int mode) const;

    // 30.0 when no row has the mode.
    double GetFrameRate(int mode) const;
    // 3 when no row has the mode.
    int GetFileCode(int mode) const;
    // 6 when no canonical row has the code.
    int GetModeFromFileCode(int code) const;
    // Short or long name, case-sensitive; 6 when none matches.
    int GetModeFromName(const char* name) const;
    // "" when no row has the mode.
    const char* GetShortName(int mode) const;
    const char* GetLongName(int mode) const;
    // The long names listed for protocol 0 or 1, separated by "~"; any other
    // protocol, or a buffer too small for the whole list, gives "".
    void GetNameList(char* buffer, int bufferSize, int protocol) const;
    // The mode's position in that list; 0 for a mode without a row.
    int GetListIndex(int mode, int protocol) const;

private:
    ZuTimeModeTable();

    Row mRows[RowCount];
};
