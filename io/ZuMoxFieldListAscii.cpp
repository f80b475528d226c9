#include <algorithm>
#include <climits>
#include <cstring>

#include "base/ZuChainedFile.h"
#include "base/ZuHeap.h"
#include "base/ZuString.h"
#include "io/ZuMoxFieldList.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The first buffer of an ascii list; it grows only for longer lines.
constexpr std::int64_t AsciiBufferSize = 4096;

// What each character is to the tokens and the line scan. White space is
// the C locale's, whatever the locale of the process.
enum : unsigned char
{
    Plain = 0,
    Delimiter = 1,  // ':' ',' '@'
    Quote = 2,
    White = 4,
    LineEnd = 8,    // also white space
    Brace = 16,
};

struct CharClasses
{
    unsigned char of[256] = {};
    constexpr CharClasses()
    {
        for (unsigned char c : {':', ',', '@'})
            of[c] = Delimiter;
        of[static_cast<unsigned char>('"')] = Quote;
        for (unsigned char c : {' ', '\t', '\v', '\f'})
            of[c] = White;
        for (unsigned char c : {'\n', '\r'})
            of[c] = White | LineEnd;
        for (unsigned char c : {'{', '}'})
            of[c] = Brace;
    }
};

constexpr CharClasses s_classes;

unsigned char ClassOf(char c)
{
    return s_classes.of[static_cast<unsigned char>(c)];
}

bool IsWhite(char c)
{
    return (ClassOf(c) & White) != 0;
}

bool IsLineEnd(char c)
{
    return (ClassOf(c) & LineEnd) != 0;
}

// Fills the entries of a list.
class ParseSink
{
public:
    explicit ParseSink(ZuMoxFieldList* list, std::int64_t limit) : m_list(list), m_limit(limit) {}

    bool Name(const char* name)
    {
        ZuMoxFieldEntry* entry = m_list->AddInstance(name);
        m_instance = entry ? entry->GetBuildInstance() : nullptr;
        m_failed = !m_instance;
        return !m_failed;
    }
    bool Value(const char* text, std::int64_t length, std::int64_t offset)
    {
        // Values before the first name belong to no field.
        if (!m_instance)
            return true;
        m_failed = length > INT_MAX || !m_instance->AddText(text, static_cast<int>(length), m_limit - offset);
        return !m_failed;
    }
    bool Block(std::int64_t offset)
    {
        if (m_instance) {
            m_instance->SetBlockOffset(offset);
            m_instance->SetBlockLimit(m_limit);
        }
        return true;
    }
    bool Failed() const { return m_failed; }

private:
    ZuMoxFieldList* m_list;
    std::int64_t m_limit;
    ZuMoxFieldInstance* m_instance = nullptr;
    bool m_failed = false;
};

// Stops at the first block or the second name: the first field decides.
class SectionSink
{
public:
    explicit SectionSink(const char* wanted) : m_wanted(wanted) {}

    bool Name(const char* name)
    {
        if (m_named)
            return false;
        m_first = name;
        m_named = true;
        return true;
    }
    bool Value(const char*, std::int64_t, std::int64_t) { return true; }
    bool Block(std::int64_t offset)
    {
        m_found = m_named && std::strcmp(m_first, m_wanted) == 0;
        m_offset = offset;
        return false;
    }
    bool Found() const { return m_found; }
    std::int64_t Offset() const { return m_offset; }

private:
    const char* m_wanted;
    ZuString m_first;
    bool m_named = false;
    bool m_found = false;
    std::int64_t m_offset = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Tokens

std::int64_t ZuMoxFieldList::FindColonAhead(const char* text, std::int64_t position, std::int64_t end,
                                            LookAhead* memo)
{
    if (memo && memo->from >= 0 && memo->from <= position && position <= memo->stop)
        return memo->colon;
    std::int64_t i = position;
    std::int64_t colon = -1;
    for (; i < end; ++i) {
        unsigned char kind = ClassOf(text[i]);
        if (kind == Plain || kind == White || kind == Brace)
            continue;
        if (text[i] == ':')
            colon = i;
        break;
    }
    if (memo)
        *memo = LookAhead{position, i, colon};
    return colon;
}

ZuMoxFieldList::Token ZuMoxFieldList::NextToken(const char* text, std::int64_t position, std::int64_t end,
                                                LookAhead* memo)
{
    Token token{position, 0, ' ', false, end};
    std::int64_t stop = end;  // the end of the text ends a token as a blank does
    bool inWord = false;
    bool quoted = false;
    for (std::int64_t i = position; i < end; ++i) {
        if ((ClassOf(text[i]) & ~Brace) == Plain) {
            // The common case: a run of a word's characters.
            while (i + 1 < end && (ClassOf(text[i + 1]) & ~Brace) == Plain)
                ++i;
            inWord = true;
            continue;
        }
        char c = text[i];
        if (ClassOf(c) == Delimiter) {
            token.delimiter = c;
            stop = i;
            break;
        }
        if (c == '"') {
            // A quoted text runs to the next quote, or to the end of its line.
            const char* close = static_cast<const char*>(std::memchr(text + i + 1, '"', std::size_t(end - i - 1)));
            std::int64_t last = close ? close - text : end;
            token.begin = i + 1;
            token.length = last - token.begin;
            while (!close && token.length > 0 && IsLineEnd(text[token.begin + token.length - 1]))
                --token.length;
            token.emptyQuotes = close && token.length == 0;
            quoted = true;
            inWord = false;
            i = close ? last : end - 1;
            continue;
        }
        if (IsLineEnd(c)) {
            stop = i;
            break;
        }
        // White space. Blanks inside a name: the words up to a colon further on are one name.
        std::int64_t colon = inWord ? FindColonAhead(text, i + 1, end, memo) : -1;
        if (colon >= 0) {
            token.delimiter = ':';
            stop = colon;
        } else
            stop = i;
        break;
    }
    if (!quoted) {
        token.length = stop - position;
        // A name found by looking ahead ends at its last word.
        while (token.length > 0 && IsWhite(text[position + token.length - 1]))
            --token.length;
    }
    token.next = stop < end ? stop + 1 : end;
    return token;
}

// ---------------------------------------------------------------------------
// Lines

bool ZuMoxFieldList::ReadMore()
{
    if (m_parsePosition > 0) {
        std::memmove(m_data, m_data + m_parsePosition, static_cast<std::size_t>(m_textLength - m_parsePosition));
        m_textOffset += m_parsePosition;
        m_textLength -= m_parsePosition;
        m_parsePosition = 0;
    }
    std::int64_t left = m_limit - (m_textOffset + m_textLength);
    if (left <= 0)
        return false;
    if (m_textLength == m_capacity) {
        // One line fills the buffer: it is read whole, into a buffer never
        // larger than the bytes the block can still hold.
        std::int64_t capacity = std::min(m_capacity * 2, m_textLength + left);
        char* data = static_cast<char*>(ZuHeapRealloc(m_data, static_cast<std::size_t>(capacity)));
        if (!data) {
            m_outOfMemory = true;
            return false;
        }
        m_data = data;
        m_capacity = capacity;
    }
    std::int64_t room = std::min({m_capacity - m_textLength, left, std::int64_t(1) << 30});
    int read = m_stream->Read(m_data + m_textLength, static_cast<int>(room));
    if (read <= 0)
        return false;
    m_textLength += read;
    return true;
}

bool ZuMoxFieldList::FillBuffer(std::int64_t* begin, std::int64_t* end)
{
    while (!m_blockFinished && !m_outOfMemory) {
        // The line runs to its line feed, or to the end of the block's bytes.
        std::int64_t scanned = m_parsePosition;
        const char* feed;
        while (!(feed = static_cast<const char*>(
                     std::memchr(m_data + scanned, '\n', static_cast<std::size_t>(m_textLength - scanned))))) {
            std::int64_t seen = m_textLength - m_parsePosition;
            if (!ReadMore())
                break;
            scanned = m_parsePosition + seen;
        }
        std::int64_t lineBegin = m_parsePosition;
        std::int64_t lineEnd = feed ? feed - m_data + 1 : m_textLength;
        if (lineBegin == lineEnd || m_outOfMemory)
            return false;
        m_parsePosition = lineEnd;
        while (lineBegin < lineEnd && IsWhite(m_data[lineBegin]))
            ++lineBegin;
        if (lineBegin == lineEnd || m_data[lineBegin] == ';')
            continue;
        *begin = lineBegin;
        *end = lineEnd;
        return true;
    }
    return false;
}

template <class Sink>
bool ZuMoxFieldList::ScanTokens(std::int64_t begin, std::int64_t end, Sink& sink)
{
    LookAhead memo;
    std::int64_t position = begin;
    for (;;) {
        while (position < end && IsWhite(m_data[position]))
            ++position;
        if (position >= end)
            return true;
        Token token = NextToken(m_data, position, end, &memo);
        if (token.length > 0 || token.emptyQuotes) {
            const char* text = m_data + token.begin;
            bool more = true;
            if (token.delimiter == ':')
                more = sink.Name(ZuString(text, static_cast<int>(std::min<std::int64_t>(token.length, INT_MAX))));
            else if (token.delimiter != '@')
                // An at-sign ends a word that is no value: block offsets come
                // only from the braces, never from the text.
                more = sink.Value(text, token.length, m_textOffset + token.begin);
            if (!more)
                return false;
        }
        position = token.next;
    }
}

template <class Sink>
bool ZuMoxFieldList::ScanLine(std::int64_t begin, std::int64_t end, Sink& sink)
{
    // Braces after an odd number of quotes on the line are inside a text.
    std::int64_t quotes = 0;
    std::int64_t segment = begin;
    for (std::int64_t i = begin; i < end; ++i) {
        char c = m_data[i];
        if (!(ClassOf(c) & (Quote | Brace)))
            continue;
        if (c == '"')
            ++quotes;
        if (c == '"' || quotes % 2 != 0)
            continue;
        if (c == '{') {
            // Only the list's own fields are read; nested blocks are passed over.
            if (m_braceDepth == 0) {
                if (!ScanTokens(segment, i, sink))
                    return false;
                std::int64_t offset = m_textOffset + i + 1;
                if (offset > m_startOffset && offset <= m_limit && !sink.Block(offset))
                    return false;
            }
            ++m_braceDepth;
        } else if (--m_braceDepth < 0) {
            // The brace that closes the list's own block.
            m_blockFinished = true;
            return true;
        }
        // The text before a closing brace is dropped.
        segment = i + 1;
    }
    return m_braceDepth != 0 || ScanTokens(segment, end, sink);
}

template <class Sink>
bool ZuMoxFieldList::ScanAscii(Sink& sink)
{
    if (!m_data) {
        m_data = static_cast<char*>(ZuHeapRealloc(nullptr, AsciiBufferSize));
        if (!m_data)
            return false;
        m_ownsData = true;
        m_capacity = AsciiBufferSize;
    }
    m_textOffset = m_startOffset;
    m_textLength = 0;
    m_parsePosition = 0;
    m_braceDepth = 0;
    m_blockFinished = false;
    m_outOfMemory = false;
    if (m_startOffset < 0 || m_stream->SetPosition(m_startOffset) != 0)
        return true;
    std::int64_t begin, end;
    while (FillBuffer(&begin, &end))
        if (!ScanLine(begin, end, sink))
            break;
    return !m_outOfMemory;
}

bool ZuMoxFieldList::ParseAscii()
{
    if (!m_stream || !m_stream->IsOpen())
        return true;
    ParseSink sink(this, m_limit);
    bool scanned = ScanAscii(sink);
    return scanned && !sink.Failed() && PublishBuilt();
}

bool ZuMoxFieldList::FindSectionAscii(const char* name, std::int64_t*)
{
    if (!m_stream || !m_stream->IsOpen() || !name)
        return false;
    SectionSink sink(name);
    ScanAscii(sink);
    m_textLength = 0;
    m_parsePosition = 0;
    m_blockFinished = false;
    if (!sink.Found())
        return false;
    m_startOffset = sink.Offset();
    return true;
}

}  // namespace moxsdk_2005_08_beta1
