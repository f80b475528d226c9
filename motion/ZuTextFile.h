#pragma once

#include "base/ZuNumberText.h"
#include "base/ZuString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace sbos {
struct File;
}

namespace moxsdk_2005_08_beta1 {

// One entry of a keyword table; a table ends with an entry whose text is
// empty. The first entry that matches wins.
struct ZuTextKeyword
{
    const char* text;
    int matchCount;
};

// The line-oriented text file under every text motion format: it hands the
// format classes the next significant line and reads tokens, keywords and
// numbers at a cursor inside it, and writes indented formatted lines.
//
// Lines end at "\n" only (a carriage return stays in the line) and are read
// whole, whatever their length; a NUL byte ends a line's text and the rest of
// that physical line is dropped. Numbers are read and written in the C
// locale's form whatever the locale of the process.
class ZuTextFile
{
public:
    using ReportCallback = void (*)(const char* message);

    // The sets are borrowed, not copied; separators serve as both the blank
    // and the delimiter set.
    ZuTextFile(const char* formatName, const char* separators, const char* commentCharacters, bool caseSensitive,
               bool reportEnabled);
    virtual ~ZuTextFile();
    ZuTextFile(const ZuTextFile&) = delete;
    ZuTextFile& operator=(const ZuTextFile&) = delete;

    // A read mode loads the first significant line; a write mode reads
    // nothing. Whether the stream is open.
    bool Open(const char* path, const char* mode);
    // A write mode ("w..."), as a safe save: a new file beside the path,
    // which takes the path's name only at Commit.
    bool OpenReplacing(const char* path, const char* mode);
    // True only when a stream was closed without error. A file being
    // written is removed: the file of its name stays as it was.
    bool Close();
    // Of a file being written: its last bytes go out and it takes its name;
    // false, as Close, when a byte did not reach it. Other files: Close.
    bool Commit();
    // Since the last open: a write, flush or commit failed for want of space.
    bool IsOutOfSpace() const { return m_outOfSpace; }
    bool IsOpen() const { return m_file != nullptr; }
    bool Rewind();
    bool NextLine();
    // NextLine, then again past every significant line whose first character
    // the test refuses, to the state those calls would leave; the lines
    // passed are not copied out of the chunk they are in.
    bool NextLineStartingWith(bool (*accepts)(char));
    bool IsEndOfFile() const { return m_endOfFile; }
    // The stream failed, or a line would pass the int range. NextLine then
    // acts as at the end of input; a read error is never the end of a file.
    bool HasReadError() const { return m_readError; }
    int GetLineNumber() const { return m_lineNumber; }
    bool SkippedLines() const { return m_skippedLines; }
    // Bytes of the file not yet handed out as lines; 0 when unknown.
    std::int64_t GetBytesLeft() const;
    // The current line from the cursor on.
    const char* GetCursor() const { return m_buffer + m_cursor; }

    int MatchKeyword(ZuTextKeyword* table);
    int FindKeyword(const ZuTextKeyword* table) const;
    // As MatchKeyword, counting nothing: for tables shared by files on any
    // thread.
    int AcceptKeyword(const ZuTextKeyword* table);
    static void ResetKeywordCounters(ZuTextKeyword* table);

    // At most maximum characters, then the NUL: buffers pass their size
    // minus one.
    bool ReadToken(char* buffer, int maximum);
    bool ReadString(ZuString& text);
    bool ReadInt(int* value)
    {
        const char* at = m_buffer + m_cursor;
        const int n = value ? ZuScanShortCInt(at, *value) : 0;
        if (n == 0)
            return ReadAnyInt(value);
        EndNumberAt(at + n);
        return true;
    }
    // The short numbers of motion files are read inline; the others, and
    // infinities, by ReadAnyDouble, to the same result.
    bool ReadDouble(double* value, double scale)
    {
        const char* at = m_buffer + m_cursor;
        double read = 0.0;
        const int n = value ? ZuScanShortCDouble(at, read) : 0;
        if (n == 0)
            return ReadAnyDouble(value, scale);
        *value = read * scale;
        EndNumberAt(at + n);
        return true;
    }
    bool ReadDoublePair(double values[2], double scale);
    bool ReadVector(double values[3], double scale);
    bool PeekChar(char* c) const;
    bool ReadChar(char* c);
    const char* SetBlankSet(const char* characters);
    const char* SetDelimiterSet(const char* characters);
    int CompareText(const char* a, const char* b) const;

    bool ReportDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReportWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetDebugCallback(ReportCallback callback) { m_debugCallback = callback; }
    void SetWarningCallback(ReportCallback callback) { m_warningCallback = callback; }
    void SetErrorCallback(ReportCallback callback) { m_errorCallback = callback; }

    // Two blanks per indent level, then the text; no newline is added. The
    // bytes written, or -1 when the format is refused or the stream fails.
    int WriteLine(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The bytes as they are; false when the stream fails.
    bool WriteText(const char* text, std::size_t length);
    // False when the stream reports an error or buffered bytes could not be
    // written.
    bool Flush();

protected:
    bool IsBlank(char c) const { return m_blanks.Has(c); }
    bool IsDelimiter(char c) const { return m_delimiters.Has(c); }
    void SkipBlanks();

private:
    // The members of a set, one bit a character, made when the set is given:
    // every character of a line is tested against one.
    struct CharacterSet
    {
        std::uint64_t bits[4] = {0, 0, 0, 0};
        void Assign(const char* set);
        bool Has(char c) const
        {
            const unsigned u = static_cast<unsigned char>(c);
            return (bits[u >> 6] >> (u & 63)) & 1;
        }
    };

    void Report(ReportCallback callback, const char* kind, const char* format, std::va_list arguments);
    void ClearLine();
    // The next physical line into the buffer, without its "\n"; false at the
    // end of input or on a read error.
    bool ReadRawLine();
    bool FillChunk();
    bool GrowBuffer(std::int64_t needed);
    // The value of the rest of the line when it is "inf" or "-inf" with only
    // blanks after it.
    bool InfinityAtEnd(double* value, int* length) const;
    // "inf" or "-inf" in any letter case at p.
    static int InfinityAt(const char* p, double* value);
    bool ReadAnyInt(int* value);
    bool ReadAnyDouble(double* value, double scale);
    // The cursor past the number ending at after and the blanks after it.
    void EndNumberAt(const char* after)
    {
        while (*after && IsBlank(*after))
            ++after;
        m_cursor = int(after - m_buffer);
    }

    bool OpenFile(const char* path, const char* mode, bool replacing);
    void NoteWriteFailure();

    sbos::File* m_file;
    // The temporary and the path of a file being written, empty otherwise.
    ZuString m_temporary;
    ZuString m_target;
    bool m_outOfSpace = false;
    int m_lineNumber;
    int m_bufferSize;
    char* m_buffer;
    int m_cursor;
    int m_lineLength;
    bool m_lineHadNewline;
    bool m_reportEnabled;
    bool m_caseSensitive;
    const char* m_blankSet;
    const char* m_delimiterSet;
    const char* m_commentSet;
    CharacterSet m_blanks;
    CharacterSet m_delimiters;
    CharacterSet m_comments;
    const char* m_formatName;
    bool m_endOfFile;
    bool m_skippedLines;
    bool m_readError;
    bool m_inputDone;
    ReportCallback m_debugCallback;
    ReportCallback m_warningCallback;
    ReportCallback m_errorCallback;
    // The chunk read ahead of the lines.
    char* m_chunk;
    int m_chunkStart;
    int m_chunkEnd;
};

}  // namespace moxsdk_2005_08_beta1
