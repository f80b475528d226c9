#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "base/ZuChainedFile.h"
#include "base/ZuHeap.h"
#include "base/ZuString.h"
#include "io/ZuMoxFieldList.h"
#include "io/ZuMoxFormat.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The first buffer of an ascii list; it grows only for longer lines.
constexpr std::int64_t AsciiBufferSize = 4096;

// Bytes scanned inside blocks nested two deep between two looks at the budget.
constexpr std::int64_t NestedCheckStep = 65536;

// The test hooks' limits; negative for the defaults.
std::int64_t s_blockEndBytes = -1;
std::int64_t s_nestedScanBytes = -1;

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

// The first character from begin on that is not white space, or end.
// Indentation grows with the depth and wrapped values continue after long
// runs of blanks: those go eight at a time.
std::int64_t SkipWhite(const char* text, std::int64_t begin, std::int64_t end)
{
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    std::uint64_t word;
    while (end - begin >= 8 && (std::memcpy(&word, text + begin, 8), word == blanks))
        begin += 8;
    while (begin < end && IsWhite(text[begin]))
        ++begin;
    return begin;
}

// The line's last character before its end that is not white space is a comma.
bool EndsWithComma(const char* text, std::int64_t begin, std::int64_t end)
{
    while (end > begin && IsWhite(text[end - 1]))
        --end;
    return end > begin && text[end - 1] == ',';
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
// Block ends

// Whether a brace is a brace, and where the one that matches it lies, depend
// only on the bytes after it: its own line from the brace on (where quotes
// are counted from the brace, which stands outside a text) and the lines
// after it. So the end one scan found holds for every later scan that meets
// the same brace. Ends are kept only for blocks that hold a nested block (a
// block without one costs as little to scan as to look up) and that can be
// entered, so the scan's open blocks fit a table of the nesting limit.
struct ZuMoxFieldList::BlockEnds
{
    struct End
    {
        std::int64_t start;  // after the opening brace
        std::int64_t end;    // after the closing brace; -1 while unknown
    };
    // Ordered by start: blocks are added as their first nested block opens,
    // which is the order of their starts within one scan.
    End* ends = nullptr;
    int count = 0;
    int capacity = 0;
    int maxCount = 0;
    // The block end all lists of the field file share; a list with another
    // one reads without the table.
    std::int64_t limit = 0;
    std::int64_t nestedLeft = 0;
    // The blocks the running scan holds open, by depth: where each starts and
    // its place in ends (-1 while it holds no nested block, -2 when not kept).
    struct Open
    {
        std::int64_t start;
        int slot;
    };
    Open open[ZuMoxMaxNestingLevels];

    ~BlockEnds() { ZuHeapFree(ends); }

    std::int64_t Find(std::int64_t start) const
    {
        const End* found = std::lower_bound(ends, ends + count, start,
                                            [](const End& end, std::int64_t value) { return end.start < value; });
        return found != ends + count && found->start == start ? found->end : -1;
    }

    int Add(std::int64_t start)
    {
        // Blocks a later scan passes over inside one already read are known or not kept.
        if (count > 0 && ends[count - 1].start >= start)
            return -2;
        if (count == capacity) {
            if (capacity >= maxCount)
                return -2;
            int grown = capacity > maxCount / 2 ? maxCount : std::max(capacity * 2, std::min(64, maxCount));
            End* larger = static_cast<End*>(ZuHeapRealloc(ends, sizeof(End) * static_cast<std::size_t>(grown)));
            if (!larger) {
                // Reading goes on as it would without the table.
                maxCount = capacity;
                return -2;
            }
            ends = larger;
            capacity = grown;
        }
        ends[count] = End{start, -1};
        return count++;
    }
};

void ZuMoxFieldList::SetAsciiLimits(std::int64_t blockEndBytes, std::int64_t nestedScanBytes)
{
    s_blockEndBytes = blockEndBytes;
    s_nestedScanBytes = nestedScanBytes;
}

bool ZuMoxFieldList::CreateBlockEnds()
{
    BlockEnds* shared = new (std::nothrow) BlockEnds;
    if (!shared)
        return false;
    std::int64_t size = std::max<std::int64_t>(m_limit - m_startOffset, 0);
    std::int64_t memory = s_blockEndBytes >= 0 ? s_blockEndBytes : size;
    shared->maxCount = static_cast<int>(std::min<std::int64_t>(memory / std::int64_t(sizeof(BlockEnds::End)), INT_MAX));
    // With the table the nested bytes are scanned about once, by the first
    // scan. The budget ends what a file that defeats the table (or fills it)
    // makes the lists scan again, far above what a file scanned through once
    // per level of a few dozen levels needs.
    constexpr std::int64_t slack = std::int64_t(1) << 20;
    shared->nestedLeft = s_nestedScanBytes >= 0         ? s_nestedScanBytes
                         : size > (INT64_MAX - slack) / 64 ? INT64_MAX
                                                           : 64 * size + slack;
    shared->limit = m_limit;
    m_blockEnds = shared;
    m_ownsBlockEnds = true;
    return true;
}

void ZuMoxFieldList::FreeBlockEnds()
{
    if (!m_ownsBlockEnds)
        return;
    delete m_blockEnds;
    m_blockEnds = nullptr;
    m_ownsBlockEnds = false;
}

void ZuMoxFieldList::OpenBlock(std::int64_t start)
{
    std::int64_t depth = m_braceDepth++;
    if (depth >= 1 && depth - 1 < m_recordable) {
        BlockEnds::Open& outer = m_blockEnds->open[depth - 1];
        if (outer.slot == -1)
            outer.slot = m_blockEnds->Add(outer.start);
    }
    if (depth < m_recordable)
        m_blockEnds->open[depth] = BlockEnds::Open{start, -1};
    if (m_braceDepth == 2)
        m_deepFrom = start - 1;
}

bool ZuMoxFieldList::CloseBlock(std::int64_t end)
{
    std::int64_t depth = --m_braceDepth;
    if (depth < 0)
        return true;
    if (depth < m_recordable && m_blockEnds->open[depth].slot >= 0)
        m_blockEnds->ends[m_blockEnds->open[depth].slot].end = end;
    return depth != 1 || ChargeDeep(end - 1);
}

bool ZuMoxFieldList::ChargeDeep(std::int64_t upTo)
{
    std::int64_t bytes = upTo - m_deepFrom;
    m_deepFrom = upTo;
    if (bytes <= 0)
        return true;
    if (bytes > m_blockEnds->nestedLeft) {
        m_blockEnds->nestedLeft = 0;
        m_refused = true;
        return false;
    }
    m_blockEnds->nestedLeft -= bytes;
    return true;
}

bool ZuMoxFieldList::MoveTo(std::int64_t position)
{
    if (position <= m_textOffset + m_textLength) {
        m_parsePosition = position - m_textOffset;
        return true;
    }
    m_textOffset = position;
    m_textLength = 0;
    m_parsePosition = 0;
    return m_stream->SetPosition(position) == 0;
}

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

bool ZuMoxFieldList::FillBuffer(std::int64_t* begin, std::int64_t* end, bool resumed)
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
        lineBegin = SkipWhite(m_data, lineBegin, lineEnd);
        bool comment = !resumed && lineBegin < lineEnd && m_data[lineBegin] == ';';
        resumed = false;
        if (lineBegin == lineEnd || comment) {
            if (m_braceDepth >= 2 && !ChargeDeep(m_textOffset + lineEnd))
                return false;
            continue;
        }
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
        // Inside blocks nested two deep the budget is looked at as the bytes
        // go by, so that one long line cannot spend it unnoticed.
        std::int64_t stop = m_braceDepth >= 2 ? std::min(end, i + NestedCheckStep) : end;
        while (i < stop && !(ClassOf(m_data[i]) & (Quote | Brace)))
            ++i;
        if (i == stop) {
            if (m_braceDepth >= 2 && !ChargeDeep(m_textOffset + i))
                return false;
            --i;  // the loop's step brings it back to stop
            continue;
        }
        char c = m_data[i];
        if (c == '"')
            ++quotes;
        if (c == '"' || quotes % 2 != 0)
            continue;
        if (c == '{') {
            // Only the list's own fields are read; nested blocks are passed over.
            std::int64_t start = m_textOffset + i + 1;
            if (m_braceDepth == 0) {
                if (!ScanTokens(segment, i, sink))
                    return false;
                if (start > m_startOffset && start <= m_limit && !sink.Block(start))
                    return false;
                std::int64_t after = m_blockEnds->limit == m_limit ? m_blockEnds->Find(start) : -1;
                if (after > start && after <= m_limit) {
                    // Read on after its closing brace, as a scan through it would
                    // (quotes are even there).
                    quotes = 0;
                    if (after - m_textOffset > end) {
                        m_resumeAt = after;
                        m_lineLeftOpen = false;
                        return true;
                    }
                    segment = after - m_textOffset;
                    i = segment - 1;
                    continue;
                }
            }
            OpenBlock(start);
        } else {
            if (!CloseBlock(m_textOffset + i + 1))
                return false;
            if (m_braceDepth < 0) {
                // The brace that closes the list's own block.
                m_blockFinished = true;
                return true;
            }
        }
        // The text before a closing brace is dropped.
        segment = i + 1;
    }
    m_lineLeftOpen = m_braceDepth == 0 && (quotes % 2 != 0 || EndsWithComma(m_data, segment, end));
    if (m_braceDepth >= 2)
        return ChargeDeep(m_textOffset + end);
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
    if (!m_blockEnds && !CreateBlockEnds())
        return false;
    m_textOffset = m_startOffset;
    m_textLength = 0;
    m_parsePosition = 0;
    m_braceDepth = 0;
    m_blockFinished = false;
    m_outOfMemory = false;
    m_refused = false;
    m_lineLeftOpen = false;
    m_cutShort = false;
    m_resumeAt = -1;
    // A list reads without the table when its limit is not the one the table was made for.
    m_recordable = m_blockEnds->limit == m_limit ? std::max(ZuMoxMaxNestingLevels - 1 - m_depth, 0) : 0;
    if (m_startOffset < 0 || m_stream->SetPosition(m_startOffset) != 0)
        return true;
    std::int64_t begin, end;
    bool resumed = false;
    bool stopped = false;
    while (FillBuffer(&begin, &end, resumed)) {
        if (!ScanLine(begin, end, sink)) {
            stopped = true;
            break;
        }
        resumed = m_resumeAt >= 0;
        if (resumed && !MoveTo(m_resumeAt))
            break;
        m_resumeAt = -1;
    }
    if (!stopped && !m_blockFinished && !m_outOfMemory && !m_refused && m_textOffset + m_textLength >= m_limit) {
        // The writer closes every block, text and list of values it opens:
        // a top level that ends inside one is all that is left of a longer
        // file. A nested list's view of braces on the first line may differ
        // from its parent's; only the top level decides.
        m_cutShort = !m_parent && (m_braceDepth > 0 || m_lineLeftOpen);
        // Blocks still open run to the end of the bytes.
        for (std::int64_t depth = 0; depth < std::min<std::int64_t>(m_braceDepth, m_recordable); ++depth)
            if (m_blockEnds->open[depth].slot >= 0)
                m_blockEnds->ends[m_blockEnds->open[depth].slot].end = m_limit;
    }
    return !m_outOfMemory && !m_refused;
}

bool ZuMoxFieldList::ParseAscii()
{
    if (!m_stream || !m_stream->IsOpen())
        return true;
    ParseSink sink(this, m_limit);
    bool scanned = ScanAscii(sink);
    return scanned && !sink.Failed() && !m_cutShort && PublishBuilt();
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
