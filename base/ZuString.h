#pragma once

// The library's byte string: zero-terminated, inline up to 62 bytes, exact-size
// heap block beyond, and an invalid state (from a null C text or a failed
// allocation) that reads as an empty text but propagates through copies and
// concatenations.

class ZuString
{
public:
    // Texts of this many bytes or fewer live in the object itself.
    static constexpr int InlineMax = 62;
    // FindAndReplace builds its result within this many bytes, terminator included.
    static constexpr int ReplaceBufferSize = 4096;

    ZuString();
    ZuString(const char* text);
    ZuString(const char* buffer, int count);
    ZuString(const ZuString& other);
    ZuString(ZuString&& other) noexcept;
    explicit ZuString(int value);
    explicit ZuString(float value);
    explicit ZuString(double value);
    ZuString(char c, int count);
    ~ZuString();

    ZuString& Empty();
    ZuString& SetInvalid();

    ZuString& operator=(const ZuString& other);
    ZuString& operator=(ZuString&& other) noexcept;
    ZuString& operator=(const char* text);
    ZuString& Assign(int maxCount, const char* text);
    ZuString& operator=(char c);
    ZuString& operator=(int value);
    ZuString& operator=(float value);
    ZuString& operator=(double value);
    ZuString& AssignFloat(float value);
    // Length n, terminator at n, the n bytes uninitialised.
    bool AllocBuffer(int n);

    int GetLen() const { return m_len; }
    // Bytes the current buffer holds; equal to the length after every allocation.
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_len == 0; }
    bool IsValid() const;
    char* Buffer() const { return m_data; }
    operator const char*() const { return m_data; }
    operator char*() { return m_data; }
    char& operator[](int index);
    char operator[](int index) const;

    int Find(const char* pattern, int start = 0) const;
    int Find(char c, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set, int start = 0) const;

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    bool operator==(const ZuString& o) const { return Compare(o.m_data) == 0; }
    bool operator!=(const ZuString& o) const { return Compare(o.m_data) != 0; }
    bool operator<(const ZuString& o) const { return Compare(o.m_data) < 0; }
    bool operator<=(const ZuString& o) const { return Compare(o.m_data) <= 0; }
    bool operator>=(const ZuString& o) const { return Compare(o.m_data) >= 0; }
    bool operator>(const ZuString& o) const { return Compare(o.m_data) > 0; }
    bool operator==(const char* t) const { return Compare(t) == 0; }
    bool operator!=(const char* t) const { return Compare(t) != 0; }
    bool operator<(const char* t) const { return Compare(t) < 0; }
    bool operator<=(const char* t) const { return Compare(t) <= 0; }
    bool operator>=(const char* t) const { return Compare(t) >= 0; }
    bool operator>(const char* t) const { return Compare(t) > 0; }

    ZuString& operator+=(const ZuString& other);
    ZuString& operator+=(const char* text);
    ZuString& Append(const char* text);
    ZuString& Append(const char* text, int maxCount);
    ZuString& operator+=(char c);
    ZuString& operator+=(int value);
    ZuString& operator+=(float value);
    ZuString& operator+=(double value);
    bool AppendBuffer(int count, const char* bytes);

    ZuString Mid(int first, int count) const;
    ZuString Mid(int first) const;
    ZuString Left(int count) const;
    ZuString Right(int count) const;
    ZuString Upper() const;
    ZuString Lower() const;
    ZuString Reverse() const;
    // Mode 0 trims the end, 1 the start, any other both.
    ZuString Trim(int mode) const;
    // Mode 0 fills at the end, 1 in front, 2 on both sides (the smaller half in front).
    ZuString Pad(int mode, int width, char fill) const;
    ZuString ConvertCrLfToLf() const;
    ZuString ConvertLfToCrLf() const;
    int GetTokenCount(const char* separators) const;
    ZuString GetToken(int index, const char* separators) const;

    // Replaces the first occurrence at or after start. False, and the text
    // unchanged, when there is none or the result would not fit the
    // replacement buffer.
    bool FindAndReplace(const char* find, const char* replaceBy, int start = 0);

private:
    char* m_data;
    int m_len;
    int m_capacity;
    char m_inline[InlineMax + 2];

    static char s_empty;
    static char s_invalid;
    static char s_outOfRange;

    bool OnHeap() const { return m_capacity > InlineMax; }
    void Release();
    void BecomeInvalid();
    // The storing rule: a buffer for n bytes; the previous heap block is handed
    // back through setAside so the caller can copy from it before freeing it.
    bool Reserve(int n, char** setAside);
    bool Store(const char* bytes, int n);
    bool Extract(int first, int count, ZuString& out) const;
    void StoreFloat(double value);
    void AppendFloat(double value);
};

ZuString operator+(const ZuString& a, const ZuString& b);
ZuString operator+(const ZuString& a, const char* b);
ZuString operator+(const ZuString& a, char b);
ZuString operator+(const ZuString& a, int b);
ZuString operator+(const ZuString& a, float b);
ZuString operator+(const ZuString& a, double b);

// What a blank or empty object name becomes.
inline constexpr const char ZuDefaultObjectName[] = "Default";

// Strings held by pointer (optional names of the object model).
ZuString* ZuStringPtrNew();
ZuString* ZuStringPtrEnsure(ZuString* s);
void ZuStringPtrDelete(ZuString* s);
ZuString* ZuStringPtrReleaseIfEmpty(ZuString* s);
const ZuString* ZuStringPtrOrEmpty(const ZuString* s);

// ASCII letters to lower case, every other byte as it is: case-insensitive
// texts fold ASCII only, whatever the locale of the process.
inline unsigned char ZuFoldAsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// -1, 0 or 1 comparing with ASCII letters folded to lower case (the order of
// the C run time's _stricmp, which differs from CompareNoCase for the bytes
// between 'Z' and 'a'); a null text reads as empty.
int ZuStricmp(const char* a, const char* b);

// Each multi-byte UTF-8 sequence becomes the replacement character; returns the
// number of characters written before the terminating zero.
int ZuUtf8ToSingleByte(const char* source, char* destination, int destinationSize, char replacement);
