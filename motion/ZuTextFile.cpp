/*
 * Reads and writes line-based text over a platform stream. Reading is layered: FillChunk fetches
 * blocks, ReadRawLine cuts them into physical lines in a growing buffer, NextLine stops at the
 * first line holding more than blanks and comments, and the token, keyword and number readers move
 * m_cursor through that line. m_endOfFile tells that there is no current line, and m_readError
 * tells that the input broke off through a failure. Written text goes straight to the stream;
 * after OpenReplacing only Commit gives it the target name, while Close and the destructor discard
 * it.
 */
#include "motion/ZuTextFile.h"

#include "base/ZuNumberText.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsFormat.h"
#include "platform/os/OsPath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kInitialBufferSize = 10240;
constexpr int kChunkSize = 1 << 16;
// The longest line text kept: the buffer and its NUL stay within the int range.
constexpr std::int64_t kMaxLineLength = INT_MAX - 1;

// The range from tab to carriage return also takes in newline, vertical tab and form feed. The
// test depends neither on the process locale nor on the blank set of the file.
bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* SkipCSpace(const char* p)
{
    // The NUL is no space, so the scan stops at the end of the line at the latest.
    while (IsCSpace(*p))
        ++p;
    return p;
}

}  // namespace

// No stream is open yet, so the object starts in the end-of-file state. The set strings and the
// format name are kept as pointers and must outlive the object.
ZuTextFile::ZuTextFile(const char* formatName, const char* separators, const char* commentCharacters,
                       bool caseSensitive, bool reportEnabled)
    : m_file(nullptr), m_lineNumber(0), m_bufferSize(0), m_buffer(nullptr), m_cursor(0), m_lineLength(0),
      m_lineHadNewline(false), m_reportEnabled(reportEnabled), m_caseSensitive(caseSensitive),
      m_blankSet(separators), m_delimiterSet(separators), m_commentSet(commentCharacters),
      m_formatName(formatName ? formatName : ""), m_endOfFile(true), m_skippedLines(false), m_readError(false),
      m_inputDone(false), m_debugCallback(nullptr), m_warningCallback(nullptr), m_errorCallback(nullptr),
      m_chunk(nullptr), m_chunkStart(0), m_chunkEnd(0)
{
    m_blanks.Assign(m_blankSet);
    m_delimiters.Assign(m_delimiterSet);
    m_comments.Assign(m_commentSet);
    m_buffer = static_cast<char*>(std::malloc(kInitialBufferSize));
    if (m_buffer) {
        m_bufferSize = kInitialBufferSize;
        m_buffer[0] = 0;
    } else {
        // A line of its own, so the cursor always reads a text.
        static char empty[1] = {0};
        // m_bufferSize stays 0 here, which marks the text as not allocated: the destructor then
        // does not free it, and GrowBuffer calls malloc instead of realloc.
        m_buffer = empty;
    }
}

ZuTextFile::~ZuTextFile()
{
    if (m_file)
        Close();
    if (m_bufferSize > 0)
        std::free(m_buffer);
    std::free(m_chunk);
}

bool ZuTextFile::Open(const char* path, const char* mode)
{
    return OpenFile(path, mode, false);
}

bool ZuTextFile::OpenReplacing(const char* path, const char* mode)
{
    // The mode is checked first, so a refused mode leaves a stream that is already open untouched.
    return mode && mode[0] == 'w' && OpenFile(path, mode, true);
}

// Closes the stream in use, then opens by one of three ways: regular files only for reading, a
// temporary beside the path for a replacing write, or a plain open. A failed open leaves the
// object closed and at end of file.
bool ZuTextFile::OpenFile(const char* path, const char* mode, bool replacing)
{
    if (m_file)
        Close();
    m_lineNumber = 0;
    m_readError = false;
    if (!path || !mode) {
        m_endOfFile = true;
        return false;
    }
    const bool reading = mode[0] == 'r';
    m_outOfSpace = false;
    if (reading) {
        // A reader never waits on a pipe or reads a device without end.
        m_file = sbos::FileOpenRegular(path, mode);
    } else if (replacing) {
        char temporary[sbos::PathMax + 1];
        m_file = sbos::FileCreateReplacing(path, mode, temporary, int(sizeof temporary));
        if (m_file) {
            // A temporary name that is not empty is what tells Commit and Close that this stream
            // is a replacing write.
            m_temporary = temporary;
            m_target = path;
        }
    } else {
        m_file = sbos::FileOpen(path, mode);
    }
    if (!m_file) {
        m_endOfFile = true;
        return false;
    }
    m_endOfFile = false;
    // The result is dropped on purpose of the contract: a file without a significant line still
    // opens, and IsEndOfFile then returns true.
    if (reading)
        Rewind();
    return true;
}

// Flushes first, because a file whose bytes did not all go out must not replace the target. A
// failed flush discards the temporary; a plain stream is closed in either case, and both steps
// must succeed for a true result.
bool ZuTextFile::Commit()
{
    if (!m_file)
        return Close();
    bool committed = Flush();
    if (m_temporary.IsEmpty())
        return Close() && committed;
    sbos::File* file = m_file;
    // The stream now belongs to the commit or discard call. With m_file cleared, the later Close
    // only resets the reading state and does not dispose of the stream again.
    m_file = nullptr;
    if (committed)
        committed = sbos::FileCommitReplacing(file, m_temporary, m_target);
    else
        sbos::FileDiscardReplacing(file, m_temporary);
    m_temporary.Empty();
    Close();
    return committed;
}

void ZuTextFile::NoteWriteFailure()
{
    if (sbos::LastFailureWasNoSpace())
        m_outOfSpace = true;
}

// Ends the stream and empties the current line, so the readers find a NUL at the cursor.
// m_readError is kept, so a caller can still ask for it after closing. Without an open stream the
// result is false.
bool ZuTextFile::Close()
{
    bool closed = false;
    if (m_file && !m_temporary.IsEmpty()) {
        sbos::FileDiscardReplacing(m_file, m_temporary);
        closed = true;
    } else if (m_file) {
        closed = sbos::FileClose(m_file);
    }
    m_temporary.Empty();
    m_file = nullptr;
    m_lineNumber = 0;
    m_endOfFile = true;
    m_chunkStart = m_chunkEnd = 0;
    m_inputDone = false;
    ClearLine();
    return closed;
}

bool ZuTextFile::Rewind()
{
    if (!m_file || !sbos::FileSeek(m_file, 0, 0))
        return false;
    // The error and end marks of the stream go, and so does the chunk, since its bytes belong to
    // the old position. Then the first significant line is loaded again.
    sbos::FileClearError(m_file);
    m_chunkStart = m_chunkEnd = 0;
    m_inputDone = false;
    m_readError = false;
    m_endOfFile = false;
    return NextLine();
}

// The cursor must return to 0 together with the text, or it would point past the new NUL.
void ZuTextFile::ClearLine()
{
    m_buffer[0] = 0;
    m_lineLength = 0;
    m_cursor = 0;
    m_lineHadNewline = false;
}

// Replaces the chunk, so it may be called only when the old one is used up. A read shorter than
// kChunkSize is taken as the last: its bytes are still handed out, and m_inputDone stops the next
// call before it touches the stream.
bool ZuTextFile::FillChunk()
{
    if (m_inputDone || !m_file)
        return false;
    if (!m_chunk) {
        m_chunk = static_cast<char*>(std::malloc(kChunkSize));
        if (!m_chunk) {
            m_readError = true;
            return false;
        }
    }
    std::size_t n = sbos::FileRead(m_file, m_chunk, kChunkSize);
    m_chunkStart = 0;
    m_chunkEnd = int(n);
    if (n < std::size_t(kChunkSize)) {
        // A failure ends the input at once: the file never reads as a
        // shorter one.
        m_inputDone = true;
        if (sbos::FileError(m_file)) {
            m_readError = true;
            m_chunkEnd = 0;
            return false;
        }
    }
    return n > 0;
}

// Makes room for needed bytes, the NUL included, by doubling: from 10240, a need of 30000 goes
// through 20480 to 40960. The size is capped at INT_MAX, which is enough because ReadRawLine
// refuses longer lines first. On failure the old buffer and its size remain valid.
bool ZuTextFile::GrowBuffer(std::int64_t needed)
{
    if (needed <= m_bufferSize)
        return true;
    std::int64_t size = m_bufferSize > 0 ? m_bufferSize : kInitialBufferSize;
    while (size < needed)
        size *= 2;
    if (size > kMaxLineLength + 1)
        size = kMaxLineLength + 1;
    char* grown = static_cast<char*>(m_bufferSize > 0 ? std::realloc(m_buffer, std::size_t(size))
                                                      : std::malloc(std::size_t(size)));
    if (!grown)
        return false;
    m_buffer = grown;
    m_bufferSize = int(size);
    return true;
}

// Joins pieces from as many chunks as the line covers. The bytes "ab", NUL, "cd", newline give the
// text "ab" with m_lineHadNewline false, and the next call starts after the newline. A last line
// without a newline still counts as a line; false without a read error means that no bytes were
// left.
bool ZuTextFile::ReadRawLine()
{
    m_lineLength = 0;
    m_buffer[0] = 0;
    m_lineHadNewline = false;
    bool any = false;
    bool cut = false;
    for (;;) {
        if (m_chunkStart >= m_chunkEnd && !FillChunk()) {
            if (m_readError)
                return false;
            break;
        }
        const char* start = m_chunk + m_chunkStart;
        const int available = m_chunkEnd - m_chunkStart;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', std::size_t(available)));
        const int take = newline ? int(newline - start) : available;
        any = true;
        // After a NUL the remaining bytes of the line are passed over without being stored, even
        // when they run into further chunks.
        if (!cut) {
            const char* nul = static_cast<const char*>(std::memchr(start, 0, std::size_t(take)));
            const int copy = nul ? int(nul - start) : take;
            // The sum is made in 64 bits so that the limit is tested before the length is narrowed
            // to int.
            const std::int64_t length = std::int64_t(m_lineLength) + copy;
            if (length > kMaxLineLength || !GrowBuffer(length + 1)) {
                m_readError = true;
                return false;
            }
            std::memcpy(m_buffer + m_lineLength, start, std::size_t(copy));
            m_lineLength = int(length);
            cut = nul != nullptr;
        }
        // The newline is consumed along with the text but not stored.
        m_chunkStart += take + (newline ? 1 : 0);
        if (newline) {
            m_lineHadNewline = !cut;
            break;
        }
    }
    m_buffer[m_lineLength] = 0;
    return any;
}

// Reads physical lines until one has a character that is neither blank nor the start of a comment,
// and leaves the cursor on it. Leading blanks are thus already skipped for the readers. Lines
// passed on the way still count in m_lineNumber and set m_skippedLines. At the end of input or on
// a read error the line is emptied.
bool ZuTextFile::NextLine()
{
    m_skippedLines = false;
    bool first = true;
    for (;;) {
        if (!m_file || !ReadRawLine()) {
            m_endOfFile = true;
            ClearLine();
            return false;
        }
        if (!first)
            m_skippedLines = true;
        first = false;
        // The count stays at INT_MAX instead of overflowing.
        if (m_lineNumber < INT_MAX)
            ++m_lineNumber;
        m_cursor = 0;
        for (;;) {
            const char c = m_buffer[m_cursor];
            if (c == 0) {
                // The line's own "\n" is the last character: a set without it
                // makes the line significant.
                if (m_lineHadNewline && !IsBlank('\n') && !m_comments.Has('\n'))
                    return true;
                break;
            }
            // The comment test comes before the blank test, so a character in both sets starts a
            // comment.
            if (m_comments.Has(c))
                break;
            if (!IsBlank(c))
                return true;
            ++m_cursor;
        }
    }
}

// Scans the chunk for a line whose first significant character passes the test, then lets NextLine
// load it. For a refused line, two blank lines and an accepted line, only the refused line is
// passed here: NextLine reads the other three, adds 3 to the line number and sets m_skippedLines.
// The test function must cope with a NUL when line ends count as significant.
bool ZuTextFile::NextLineStartingWith(bool (*accepts)(char))
{
    // Lines wholly inside the chunk are judged where they lie; a line that
    // runs past the chunk, the last one, or any line when its end would count
    // goes through NextLine.
    const bool endCounts = !IsBlank('\n') && !m_comments.Has('\n');
    const CharacterSet blanks = m_blanks;
    const CharacterSet comments = m_comments;
    for (;;) {
        if (m_file && !endCounts) {
            const char* at = m_chunk + m_chunkStart;
            const char* const end = m_chunk + m_chunkEnd;
            // Passed up to the last refused line only: the blank lines after
            // it belong to the NextLine call that reads the next one, which
            // tells whether it skipped lines.
            const char* resume = at;
            int lines = 0;
            int passed = 0;
            while (at < end) {
                const char* newline = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
                if (!newline)
                    break;
                const char* p = at;
                while (p < newline && *p != 0 && !comments.Has(*p) && blanks.Has(*p))
                    ++p;
                // A line cut by a NUL ends there, and its end does not count.
                const bool significant = p < newline && *p != 0 && !comments.Has(*p);
                if (significant && accepts(*p))
                    break;
                at = newline + 1;
                ++lines;
                if (significant) {
                    resume = at;
                    passed = lines;
                }
            }
            // Moves the chunk position and the line number together, both just past the last
            // refused line, so that NextLine goes on counting correctly.
            m_chunkStart = int(resume - m_chunk);
            m_lineNumber = int(std::min<std::int64_t>(std::int64_t(m_lineNumber) + passed, INT_MAX));
        }
        const bool read = NextLine();
        // NextLine may have loaded a line that the scan could not judge, such as one crossing into
        // the next chunk, so the test is made again here.
        if (!read || accepts(m_buffer[m_cursor]))
            return read;
    }
}

// Measures by seeking to the end and back, so reading can go on where it was. Bytes in the chunk
// that are not yet used are added, because the stream is already past them. In a file of 200000
// bytes with 100 consumed from the first chunk, this is 200000 - 65536 + 65436 = 199900.
std::int64_t ZuTextFile::GetBytesLeft() const
{
    if (!m_file)
        return 0;
    const std::int64_t position = sbos::FileTell(m_file);
    if (position < 0 || !sbos::FileSeek(m_file, 0, 2))
        return 0;
    const std::int64_t size = sbos::FileTell(m_file);
    if (!sbos::FileSeek(m_file, position, 0) || size < position)
        return 0;
    return size - position + (m_chunkEnd - m_chunkStart);
}

// The set's own characters, folded as the set is matched: a test of all
// 256 characters against the set costs more than a short file takes to read.
void ZuTextFile::CharacterSet::Assign(const char* set)
{
    bits[0] = bits[1] = bits[2] = bits[3] = 0;
    for (; set && *set; ++set) {
        const unsigned u = ZuFoldAsciiLower(static_cast<unsigned char>(*set));
        // The upper bits pick one of four words and the lower six the bit in it: 's' is 115, so it
        // sets bit 51 of word 1.
        bits[u >> 6] |= std::uint64_t(1) << (u & 63);
    }
}

void ZuTextFile::SkipBlanks()
{
    while (m_buffer[m_cursor] && IsBlank(m_buffer[m_cursor]))
        ++m_cursor;
}

// Compares without regard to letter case, whatever m_caseSensitive says, and only as far as the
// keyword goes. "FRAMES" therefore matches an entry "FRAME", so a longer keyword must stand before
// its own prefix in the table. The cursor does not move, and -1 means no match.
int ZuTextFile::FindKeyword(const ZuTextKeyword* table) const
{
    if (!table)
        return -1;
    const char* at = m_buffer + m_cursor;
    for (int i = 0; table[i].text && table[i].text[0]; ++i) {
        const char* k = table[i].text;
        int n = 0;
        while (k[n] && ZuFoldAsciiLower(static_cast<unsigned char>(k[n])) ==
                           ZuFoldAsciiLower(static_cast<unsigned char>(at[n])))
            ++n;
        if (!k[n])
            return i;
    }
    return -1;
}

// Moves the cursor past the keyword and the blanks after it, ready for the value; without a match
// the cursor stays.
int ZuTextFile::AcceptKeyword(const ZuTextKeyword* table)
{
    const int index = FindKeyword(table);
    if (index < 0)
        return -1;
    m_cursor += int(std::strlen(table[index].text));
    SkipBlanks();
    return index;
}

// Adds a count to what AcceptKeyword does. It writes to the table, so a table shared between
// threads must not be passed here.
int ZuTextFile::MatchKeyword(ZuTextKeyword* table)
{
    const int index = AcceptKeyword(table);
    if (index >= 0 && table[index].matchCount < INT_MAX)
        ++table[index].matchCount;
    return index;
}

void ZuTextFile::ResetKeywordCounters(ZuTextKeyword* table)
{
    for (int i = 0; table && table[i].text && table[i].text[0]; ++i)
        table[i].matchCount = 0;
}

// Copies up to a delimiter, the end of the line or maximum characters, and then writes a NUL, so
// the buffer needs maximum + 1 bytes. A delimiter that is not also a blank stays at the cursor: a
// further call there returns true with an empty token and does not move, so the caller has to take
// it with ReadChar.
bool ZuTextFile::ReadToken(char* buffer, int maximum)
{
    if (!m_buffer[m_cursor] || !buffer)
        return false;
    int n = 0;
    while (n < maximum && m_buffer[m_cursor] && !IsDelimiter(m_buffer[m_cursor]))
        buffer[n++] = m_buffer[m_cursor++];
    buffer[n] = 0;
    SkipBlanks();
    return true;
}

bool ZuTextFile::ReadString(ZuString& text)
{
    char token[1024];
    // A token longer than 1023 characters is split: one of 1500 gives 1023 now and leaves 477 at
    // the cursor.
    if (!ReadToken(token, sizeof token - 1))
        return false;
    text = token;
    return true;
}

// Takes over when the inline scan in ReadInt finds nothing, and also allows leading white space
// outside the blank set. On failure the cursor stays where it was.
bool ZuTextFile::ReadAnyInt(int* value)
{
    if (!m_buffer[m_cursor] || !value)
        return false;
    const char* p = SkipCSpace(m_buffer + m_cursor);
    const int n = ZuScanCInt(p, *value);
    if (n == 0)
        return false;
    EndNumberAt(p + n);
    return true;
}

// Returns the number of characters used, 3 or 4, or 0 when there is no match. The tests run in
// order and stop at the first mismatch, so they do not read past the NUL.
int ZuTextFile::InfinityAt(const char* p, double* value)
{
    const bool negative = *p == '-';
    const char* q = negative ? p + 1 : p;
    if (ZuFoldAsciiLower(static_cast<unsigned char>(q[0])) != 'i' ||
        ZuFoldAsciiLower(static_cast<unsigned char>(q[1])) != 'n' ||
        ZuFoldAsciiLower(static_cast<unsigned char>(q[2])) != 'f')
        return 0;
    *value = negative ? -HUGE_VAL : HUGE_VAL;
    return negative ? 4 : 3;
}

bool ZuTextFile::InfinityAtEnd(double* value, int* length) const
{
    // Only the word itself with blanks after it qualifies: a number is told
    // apart by its first character, without a look at the rest of the line.
    const char* rest = m_buffer + m_cursor;
    const int n = rest[0] == '-' ? 4 : 3;
    // n - 3 is the index of the first letter: 0 for "inf" and 1 for "-inf".
    if (rest[n - 3] != 'i' && rest[n - 3] != 'I')
        return false;
    char word[5] = {};
    for (int i = 0; i < n; ++i) {
        if (!rest[i] || IsBlank(rest[i]))
            return false;
        word[i] = rest[i];
    }
    double infinity = 0.0;
    // CompareText follows m_caseSensitive, so "INF" is taken here only when the file ignores case.
    if (CompareText(word, "-inf") == 0)
        infinity = -HUGE_VAL;
    else if (CompareText(word, "inf") == 0)
        infinity = HUGE_VAL;
    else
        return false;
    for (const char* p = rest + n; *p; ++p) {
        if (!IsBlank(*p))
            return false;
    }
    *value = infinity;
    *length = n;
    return true;
}

// Tries the infinity first, and only for a word starting with the right letter, so ordinary
// numbers skip that check. An infinity is stored without the scale; a number is multiplied by it.
// If nothing can be read, neither the value nor the cursor changes.
bool ZuTextFile::ReadAnyDouble(double* value, double scale)
{
    if (!m_buffer[m_cursor] || !value)
        return false;
    // Only a word starting with the letter i can be an infinity.
    const char* rest = m_buffer + m_cursor;
    const char letter = rest[0] == '-' ? rest[1] : rest[0];
    int length = 0;
    if ((letter == 'i' || letter == 'I') && InfinityAtEnd(value, &length)) {
        m_cursor += length;
        SkipBlanks();
        return true;
    }
    const char* p = SkipCSpace(rest);
    double read = 0.0;
    const int n = ZuScanCDouble(p, read);
    if (n == 0)
        return false;
    *value = read * scale;
    EndNumberAt(p + n);
    return true;
}

// Reads both numbers into a local pair and stores them only when both are there. Unlike
// ReadDouble, it accepts an infinity with more text behind it, so the first of the two may be one.
bool ZuTextFile::ReadDoublePair(double values[2], double scale)
{
    if (!values)
        return false;
    const int start = m_cursor;
    double read[2];
    for (int i = 0; i < 2; ++i) {
        const char* p = SkipCSpace(m_buffer + m_cursor);
        int n = InfinityAt(p, &read[i]);
        if (n == 0) {
            n = ZuScanCDouble(p, read[i]);
            if (n == 0) {
                // The first number may already have moved the cursor, so it goes back to let the
                // caller try another reading of the same text.
                m_cursor = start;
                return false;
            }
            read[i] *= scale;
        }
        m_cursor = int(p + n - m_buffer);
        SkipBlanks();
    }
    values[0] = read[0];
    values[1] = read[1];
    return true;
}

// Works on a local pointer and moves the cursor only after the third number, so a line with two
// numbers leaves both the cursor and the values as they were. Infinities get no treatment of their
// own here.
bool ZuTextFile::ReadVector(double values[3], double scale)
{
    if (!values)
        return false;
    const char* p = m_buffer + m_cursor;
    double read[3];
    for (double& v : read) {
        p = SkipCSpace(p);
        const int n = ZuScanCDouble(p, v);
        if (n == 0)
            return false;
        p += n;
    }
    for (int i = 0; i < 3; ++i)
        values[i] = read[i] * scale;
    m_cursor = int(p - m_buffer);
    SkipBlanks();
    return true;
}

bool ZuTextFile::PeekChar(char* c) const
{
    if (!m_buffer[m_cursor])
        return false;
    if (c)
        *c = m_buffer[m_cursor];
    return true;
}

// Takes exactly one character and, unlike the token and number readers, leaves the blanks after
// it. A null c just steps over the character.
bool ZuTextFile::ReadChar(char* c)
{
    if (!PeekChar(c))
        return false;
    ++m_cursor;
    return true;
}

// Returns the earlier set so that a caller can put it back after a special line. The new set takes
// effect from the next skip on; blanks already passed are not looked at again. A null set has no
// members.
const char* ZuTextFile::SetBlankSet(const char* characters)
{
    const char* previous = m_blankSet;
    m_blankSet = characters;
    m_blanks.Assign(characters);
    return previous;
}

const char* ZuTextFile::SetDelimiterSet(const char* characters)
{
    const char* previous = m_delimiterSet;
    m_delimiterSet = characters;
    m_delimiters.Assign(characters);
    return previous;
}

int ZuTextFile::CompareText(const char* a, const char* b) const
{
    if (!m_caseSensitive)
        return ZuStricmp(a, b);
    // Null counts as empty text here, and the result is reduced to -1, 0 or 1.
    const int c = std::strcmp(a ? a : "", b ? b : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void ZuTextFile::Report(ReportCallback callback, const char* kind, const char* format, std::va_list arguments)
{
    if (!m_reportEnabled || !callback || !format)
        return;
    char message[1024];
    int n = std::snprintf(message, sizeof message, "%s read %s (line %d): ", m_formatName, kind, m_lineNumber);
    if (n < 0)
        n = 0;
    // A prefix that fills the whole array leaves no room, and the subtraction for the remaining
    // size must not wrap.
    if (n < int(sizeof message))
        sbos::FormatCLocale(message + n, sizeof message - std::size_t(n), format, arguments);
    callback(message);
}

bool ZuTextFile::ReportDebug(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    Report(m_debugCallback, "debug", format, arguments);
    va_end(arguments);
    return false;
}

bool ZuTextFile::ReportWarning(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    Report(m_warningCallback, "warning", format, arguments);
    va_end(arguments);
    return false;
}

bool ZuTextFile::ReportError(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    Report(m_errorCallback, "error", format, arguments);
    va_end(arguments);
    // True here, while the debug and warning forms return false; neither depends on whether a
    // callback was run.
    return true;
}

// Formats into a local array first and allocates only when the text needs 512 bytes or more with
// its NUL. The text is complete before the indent goes out, so a refused format writes nothing.
// The result counts the indent too: indent 2 with "abc" gives 7.
int ZuTextFile::WriteLine(int indent, const char* format, ...)
{
    if (!m_file || !format)
        return -1;
    char local[512];
    char* text = local;
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    // The first formatting uses up the argument list, so a second pass for long text needs its own
    // copy.
    va_copy(again, arguments);
    int n = sbos::FormatCLocale(local, sizeof local, format, arguments);
    va_end(arguments);
    if (n >= int(sizeof local)) {
        // The line is never cut.
        text = static_cast<char*>(std::malloc(std::size_t(n) + 1));
        n = text ? sbos::FormatCLocale(text, std::size_t(n) + 1, format, again) : -1;
    }
    va_end(again);
    std::int64_t written = -1;
    if (n >= 0) {
        written = 0;
        static const char blanks[] = "                                ";
        // The indent goes out in blocks of at most 32 blanks: a level of 20 makes 40 blanks,
        // written as 32 and 8.
        for (std::int64_t left = indent > 0 ? std::int64_t(indent) * 2 : 0; left > 0;) {
            const std::size_t step = std::size_t(left < 32 ? left : 32);
            if (sbos::FileWrite(m_file, blanks, step) != step) {
                NoteWriteFailure();
                written = -1;
                break;
            }
            left -= std::int64_t(step);
            written += std::int64_t(step);
        }
        if (written >= 0 && sbos::FileWrite(m_file, text, std::size_t(n)) == std::size_t(n)) {
            written += n;
        } else {
            // A negative value means that the format or the indent already failed, so this only
            // notes a failure of the text write itself.
            if (written >= 0)
                NoteWriteFailure();
            written = -1;
        }
    }
    if (text != local)
        std::free(text);
    return written > INT_MAX ? INT_MAX : int(written);
}

bool ZuTextFile::WriteText(const char* text, std::size_t length)
{
    if (!m_file)
        return false;
    if (sbos::FileWrite(m_file, text, length) == length)
        return true;
    // The cause is asked for right after the failed write, before another call can replace it.
    NoteWriteFailure();
    return false;
}

bool ZuTextFile::Flush()
{
    if (!m_file)
        return false;
    // An error left by an earlier write fails the flush even if the remaining bytes would go out,
    // which keeps Commit from accepting an incomplete file.
    if (sbos::FileError(m_file))
        return false;
    if (sbos::FileFlush(m_file))
        return true;
    NoteWriteFailure();
    return false;
}

}  // namespace moxsdk_2005_08_beta1
