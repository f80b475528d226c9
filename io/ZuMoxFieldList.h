#pragma once

#include <cstdint>

#include "base/ZuArrayTemplate.h"
#include "base/ZuNameMap.h"

class ZuChainedFile;

namespace moxsdk_2005_08_beta1 {

// A string value holding an object name type::name is stored as name, a zero
// byte, 0x01 and type, of the same length. Writes length bytes to out, the
// name form rebuilt when the bytes hold it, and a terminating zero.
void ZuMoxRestoreObjectName(const char* bytes, int length, char* out);

// One occurrence of a field: its values and where its nested block starts.
// Binary values stay in the bytes read from the file (type code, body) and
// are decoded in place; ascii values are texts the instance owns, read as
// numbers in the C locale's form whatever the process locale. Every read
// checks the value index against the count and the value list, and gives the
// type's zero outside it.
class ZuMoxFieldInstance
{
public:
    ZuMoxFieldInstance();
    ~ZuMoxFieldInstance();

    int GetValueCount() const;
    // 'S' past the last value and for every ascii value.
    char GetType(int index) const;
    char GetChar(int index) const;
    // The body's first bytes whatever the type; bytes past the value list read as 0.
    int GetInt(int index) const;
    std::int64_t GetInt64(int index) const;
    float GetFloat(int index) const;
    double GetDouble(int index) const;
    // count values from first on through GetDouble or GetFloat, zeros past the last.
    int GetDoubles(int first, double* out, int count) const;
    int GetFloats(int first, float* out, int count) const;
    // Binary: an 'S' value with the type, "::" and name form restored. The
    // text stays valid until the instance is freed, whatever is read after it.
    const char* GetString(int index);
    // Binary: the first four body bytes as a length and the bytes behind them;
    // null and 0 for a length of 0 or one that passes the value list.
    const void* GetBytes(int index, int* length) const;

    // Ascii: appends a copy of the text, cut at a zero byte it may hold;
    // false when memory ran out or the instance holds binary values.
    // bytesLeft, when not negative, is how many bytes the file still holds
    // from this text on: each text takes at least its length and one more
    // there, so the texts' storage never grows past what the file can fill.
    bool AddText(const char* text, int length, std::int64_t bytesLeft = -1);
    // Binary: indexes count values over data (length bytes). False for an
    // unknown type code, a value passing the list, or too little memory; the
    // instance takes data over when ownsData is set, also on failure.
    bool BuildValueIndex(int count, int length, const char* data, bool swap, bool ownsData);

    // Absolute offset of the nested block; 0 when there is none.
    std::int64_t GetBlockOffset() const { return m_blockOffset; }
    void SetBlockOffset(std::int64_t offset) { m_blockOffset = offset; }
    // Where the record holding the block ends: the block must end before it.
    std::int64_t GetBlockLimit() const { return m_blockLimit; }
    void SetBlockLimit(std::int64_t limit) { m_blockLimit = limit; }

    int GetValueCursor() const { return m_valueCursor; }
    void SetValueCursor(int cursor) { m_valueCursor = cursor; }
    // The position of the value to read; the cursor moves on even past the end.
    int TakeValueCursor();
    // Moves the cursor on by count, as that many reads would.
    int TakeValueCursor(int count);

private:
    // The text of an ascii value, null outside the texts or in a binary instance.
    const char* TextAt(int index) const;
    // Binary: the body offset of a value in the value list; ascii: the
    // offset of its text among the texts; -1 outside the values.
    int BodyOffset(int index) const;
    // The offset of the value after the one that starts there.
    int NextBodyOffset(int offset) const;
    template <class T>
    int GetArray(int first, T* out, int count, T (ZuMoxFieldInstance::*read)(int) const) const;
    // Up to size body bytes of the value, zeros past the value list.
    void CopyBody(int index, void* out, int size) const;

    std::int64_t m_blockOffset;
    std::int64_t m_blockLimit;
    int m_valueCursor;
    bool m_binary;
    bool m_swap;
    bool m_ownsValues;
    const unsigned char* m_values;  // type codes and bodies
    int m_valuesLength;
    int m_valueCount;
    // Values of one fixed-size type sit at a constant stride. Other lists,
    // and the ascii texts, keep the offset of every CheckpointStep-th value,
    // and reads walk from there or from the last value found, so sequential
    // reads step once.
    static constexpr int CheckpointStep = 64;
    int m_stride;
    int* m_checkpoints;
    int m_checkpointCapacity;
    mutable int m_lastIndex;
    mutable int m_lastOffset;
    // Decoded texts, each where its string value lies in the value list: the
    // text over the value's length and body, its terminator on the next
    // value's code, and a mark on the first length byte once decoded. So the
    // texts stay put, and need no more room than the value list.
    char* m_shadow;
    // Ascii: the texts one after the other, each with its terminator.
    char* m_texts;
    int m_textsLength;
    int m_textsCapacity;

    ZuMoxFieldInstance(const ZuMoxFieldInstance&) = delete;
    ZuMoxFieldInstance& operator=(const ZuMoxFieldInstance&) = delete;
};

// Every field of one name in a block, in file order, with the cursor that
// reading moves along them.
class ZuMoxFieldEntry
{
public:
    explicit ZuMoxFieldEntry(const char* name);
    ~ZuMoxFieldEntry();

    const char* GetName() const { return m_name; }
    bool IsValid() const { return m_name != nullptr; }
    int GetInstanceCount() const { return m_instances.GetCount(); }
    // Null outside 0 .. count - 1.
    ZuMoxFieldInstance* GetInstance(int index) const;
    // Appends an instance and makes it the one being built; null when memory ran out.
    ZuMoxFieldInstance* AddInstance();
    ZuMoxFieldInstance* GetBuildInstance() const { return GetInstance(m_buildCursor); }

    int GetReadCursor() const { return m_readCursor; }
    void SetReadCursor(int cursor) { m_readCursor = cursor; }
    // The instance the read cursor is on, or null when every one was read.
    ZuMoxFieldInstance* GetReadInstance() const { return GetInstance(m_readCursor); }
    void Rewind();

private:
    char* m_name;
    ZuArrayTemplate<ZuMoxFieldInstance*> m_instances;
    int m_buildCursor;
    int m_readCursor;

    ZuMoxFieldEntry(const ZuMoxFieldEntry&) = delete;
    ZuMoxFieldEntry& operator=(const ZuMoxFieldEntry&) = delete;
};

// The index of one block of a field file: a section's top level or the nested
// block of one field. Parsing reads the block once and files every field
// under its name (without regard to case); nested blocks are indexed only
// when a reader enters them. Every offset and length read from the stream is
// checked against the block's limit: a block must end, with its null record,
// before the limit it is given.
class ZuMoxFieldList
{
public:
    // The stream is not owned. A shared buffer (binary only) is used without
    // being owned when the block's values fit its capacity.
    ZuMoxFieldList(ZuChainedFile* stream, std::int64_t startOffset, std::int64_t limit, bool binary, bool swap,
                   char* sharedBuffer = nullptr, std::int64_t sharedCapacity = 0);
    ~ZuMoxFieldList();

    bool Parse();
    bool ParseBinary();
    // The bytes of the values of this level's records, -1 when a record
    // header is not sound; and the room kept after them for inner blocks.
    std::int64_t LevelValueBytes();
    static constexpr std::int64_t kInnerBlockRoom = std::int64_t(1) << 20;
    // Reads the block's lines up to its closing brace: each name before a
    // colon starts an instance, the words and quoted texts after it are its
    // values, and an opening brace gives the instance its block, which is
    // passed over here and read when a reader enters it. False when memory
    // ran out, the nested scanning budget is spent, or the text was cut
    // short (IsCutShort).
    bool ParseAscii();
    // Looks for a first field of exactly that name with a block; the list
    // then starts at that block. Binary: afterPosition receives where the
    // field ends (past a null record that follows it) and the stream stands
    // there; ascii leaves both as they are.
    bool FindSection(const char* name, std::int64_t* afterPosition);
    bool FindSectionBinary(const char* name, std::int64_t* afterPosition);
    bool FindSectionAscii(const char* name, std::int64_t* afterPosition);

    // One token of an ascii line: its text, the delimiter that ended it
    // (':' after a name, ',' or ' ' after a value, '@' after a word that is
    // neither) and where scanning goes on.
    struct Token
    {
        std::int64_t begin;
        std::int64_t length;
        char delimiter;
        bool emptyQuotes;  // a pair of quotes with nothing between
        std::int64_t next;
    };
    // Where the last look ahead for a colon started and stopped: one that
    // starts in between stops at the same place, so looking ahead along a
    // line of many words stays linear in the line's length.
    struct LookAhead
    {
        std::int64_t from = -1;
        std::int64_t stop = -1;
        std::int64_t colon = -1;
    };
    // The token at position (not white space) of text[.. end).
    static Token NextToken(const char* text, std::int64_t position, std::int64_t end, LookAhead* memo);
    // The position of a ':' from position on that comes before a line end,
    // a quote, a comma or an at-sign; -1 when there is none.
    static std::int64_t FindColonAhead(const char* text, std::int64_t position, std::int64_t end, LookAhead* memo);

    // Null when absent; index receives the entry's place in the name index or -1.
    ZuMoxFieldEntry* FindEntry(const char* name, int* index = nullptr);
    // Entries by their place in the name index (names sorted without regard to case).
    ZuMoxFieldEntry* GetEntryAt(int index);
    int GetEntryCount();
    void SetCurrent(int index) { m_current = index; }
    int GetCurrent() const { return m_current; }
    ZuMoxFieldEntry* GetCurrentEntry();
    // The entry of that name, created when absent, with a new instance being
    // built; null when memory ran out.
    ZuMoxFieldEntry* AddInstance(const char* name);

    ZuMoxFieldList* CreateChild(std::int64_t offset, std::int64_t limit);
    void DestroyChild();
    ZuMoxFieldList* GetParent() const { return m_parent; }
    ZuMoxFieldList* GetChild() const { return m_child; }
    // 0 for a section's top level.
    int GetDepth() const { return m_depth; }
    int Rewind();
    void Clear();

    // For tests: limits of the ascii block-end tables made from now on (one
    // per field file, see BlockEnds): the memory a table keeps for ends (by
    // default the bytes of the block it is made for), and the bytes the lists
    // sharing it may scan inside blocks nested two deep in their own before a
    // parse fails (by default 64 times those bytes and 1 MiB). A negative
    // value restores the default.
    static void SetAsciiLimits(std::int64_t blockEndBytes, std::int64_t nestedScanBytes);

    std::int64_t GetStartOffset() const { return m_startOffset; }
    // Binary, after a successful parse: the position right after the null
    // record that ends the block.
    std::int64_t GetEndPosition() const { return m_endPosition; }
    // Ascii, a list without a parent, after a parse: its text ended inside
    // a block, a quoted text or a list of values that goes on after a comma,
    // as a file cut short does. ParseAscii then fails.
    bool IsCutShort() const { return m_cutShort; }
    bool IsBinary() const { return m_binary; }
    bool IsSwapped() const { return m_swap; }
    ZuChainedFile* GetStream() const { return m_stream; }

private:
    struct RecordHeader
    {
        std::uint32_t end;  // 0 for the null record
        std::uint32_t count;
        std::uint32_t length;
        int nameLength;
        std::int64_t valuesStart;
        std::int64_t valuesEnd;
        char name[256];
    };

    bool ReadAt(std::int64_t position, void* buffer, int size);
    // False unless the record lies inside the block: its values inside the
    // record, and room for a record or the null record after it.
    bool ReadRecordHeader(std::int64_t position, RecordHeader* header);
    // Entries are found through a hash while a block is filled; they join
    // the sorted name index at the next look-up by name or place, so filling
    // a block sorts the index once instead of at every new name.
    ZuMoxFieldEntry* FindBuilt(const char* name) const;
    bool IndexBuilt(ZuMoxFieldEntry* entry);
    void Insert(ZuMoxFieldEntry* entry);
    bool PublishBuilt();
    void FreeEntries();

    // Ascii reading. The text buffer holds a window of the block's bytes
    // from m_textOffset on; lines are taken from it whole.
    template <class Sink>
    bool ScanAscii(Sink& sink);
    // The next line that holds content, from its first character that is not
    // white space to its end (its line feed included); comment and empty
    // lines are passed over. A resumed line is the rest of one after a block
    // passed over at once: never a comment. False at the end of the block.
    bool FillBuffer(std::int64_t* begin, std::int64_t* end, bool resumed);
    // Moves the unread text to the front of the buffer, grows a buffer that
    // is full, and reads on; false when nothing more can be read.
    bool ReadMore();
    template <class Sink>
    bool ScanLine(std::int64_t begin, std::int64_t end, Sink& sink);
    template <class Sink>
    bool ScanTokens(std::int64_t begin, std::int64_t end, Sink& sink);

    // Every ascii list nested in a block is parsed when a reader enters it,
    // and passes over its own nested blocks by their braces. So that the
    // bytes of a deep file are not scanned once per enclosing list, the lists
    // of one field file share where each block that holds a nested one ends,
    // as found by the first scan that passed over it, and the number of bytes
    // they may still scan inside blocks nested two deep in their own.
    struct BlockEnds;
    bool CreateBlockEnds();
    void FreeBlockEnds();
    // The brace at start - 1 opens a block one deeper; the one at end - 1 closes one.
    void OpenBlock(std::int64_t start);
    bool CloseBlock(std::int64_t end);
    // Counts the bytes inside blocks nested two deep up to there; false once
    // the budget is spent.
    bool ChargeDeep(std::int64_t upTo);
    // Goes on reading at a later position of the block.
    bool MoveTo(std::int64_t position);

    int m_current;
    ZuNameMap m_entries;
    ZuChainedFile* m_stream;
    std::int64_t m_startOffset;
    std::int64_t m_limit;
    std::int64_t m_endPosition;
    std::int64_t m_streamPosition;  // where the stream stands, -1 when unknown
    bool m_binary;
    bool m_swap;
    char* m_data;
    bool m_ownsData;
    std::int64_t m_capacity;
    std::int64_t m_parsePosition;  // binary: the next free byte of the buffer; ascii: the next character
    std::int64_t m_textLength;     // ascii: characters in the buffer
    std::int64_t m_textOffset;     // ascii: the file offset of the buffer's first character
    std::int64_t m_braceDepth;     // ascii: blocks opened and not closed since the list's start
    bool m_blockFinished;          // ascii: the block's closing brace was met
    bool m_outOfMemory;            // ascii: a line could not be held
    bool m_refused;                // ascii: the scan spent the budget of nested bytes
    bool m_lineLeftOpen;           // ascii: the last line read at the top ends inside a text or after a comma
    bool m_cutShort;               // ascii: see IsCutShort
    std::int64_t m_resumeAt;       // ascii: where the scan goes on after a block passed over at once, or -1
    std::int64_t m_deepFrom;       // ascii: the first byte not yet counted inside a block nested two deep
    int m_recordable;              // ascii: braces at depths below this can be entered: their ends are kept
    BlockEnds* m_blockEnds;        // ascii: shared with the lists this one creates
    bool m_ownsBlockEnds;
    ZuMoxFieldList* m_child;
    ZuMoxFieldList* m_parent;
    int m_depth;

    // Every entry, owned, in the order of first appearance; those from
    // m_publishedCount on are not in the sorted index yet.
    ZuArrayTemplate<ZuMoxFieldEntry*> m_all;
    int m_publishedCount;
    // Open addressing over m_all by case-folded name, at most half full.
    ZuMoxFieldEntry** m_hash;
    int m_hashCapacity;

    ZuMoxFieldList(const ZuMoxFieldList&) = delete;
    ZuMoxFieldList& operator=(const ZuMoxFieldList&) = delete;
};

}  // namespace moxsdk_2005_08_beta1
