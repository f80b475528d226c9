/*
 * Holds the fields of one block of a scene file, binary or text, and reads their values by index.
 * A list parses its level into entries, one per name ignoring case, and a repeated field becomes a
 * further instance of its entry. Binary instances keep the raw bytes and find values by a fixed
 * stride or checkpoints; text instances keep zero-ended texts and convert on reading. Inner blocks
 * are read by a child list, which may borrow the unused end of its parent's buffer, so the child
 * must go before the parent reuses or frees it.
 */
#include "io/ZuMoxFieldList.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "base/ZuChainedFile.h"
#include "base/ZuHeap.h"
#include "base/ZuString.h"
#include "io/ZuMoxBytes.h"
#include "io/ZuMoxFormat.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char s_emptyText[] = "";

// Body size of a fixed-size value type; 0 for the two length-prefixed types,
// -1 for a code no value has.
int FixedBodySize(unsigned char code)
{
    switch (code) {
    case 'C':
        return 1;
    case 'I':
    case 'F':
        return 4;
    case 'L':
    case 'D':
        return 8;
    case 'S':
    case 'R':
        return 0;
    default:
        return -1;
    }
}

// Storage for count items; null when the size overflows or the heap refuses.
template <class T>
T* ReallocItems(T* block, std::size_t count)
{
    std::size_t size = 0;
    return ZuHeapBytes(count, sizeof(T), 1, &size) ? static_cast<T*>(ZuHeapRealloc(block, size)) : nullptr;
}

char* CopyText(const char* text, std::size_t length)
{
    char* copy = static_cast<char*>(ZuHeapRealloc(nullptr, length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Ascii numbers have the C locale's form whatever the locale of the process
// (a host may set a comma as its decimal separator). As the standard
// conversions do, white space and a plus sign may lead, the longest number
// at the start counts, and text without one reads as 0.
const char* NumberStart(const char* text, const char** end)
{
    if (!text) {
        *end = s_emptyText;
        return s_emptyText;
    }
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    // A sign of its own would otherwise be taken for a second one.
    if (*text == '+' && text[1] != '-')
        ++text;
    *end = text + std::strlen(text);
    return text;
}

// Reads the longest integer at the start: "12.7" gives 12 and "abc" 0. Beyond 64 bits the nearest
// limit is returned. In "+-5" the plus stays, from_chars refuses it and the result is 0.
std::int64_t TextToInteger(const char* text)
{
    const char* end;
    const char* first = NumberStart(text, &end);
    std::int64_t value = 0;
    std::from_chars_result result = std::from_chars(first, end, value);
    if (result.ec == std::errc::result_out_of_range)
        return *first == '-' ? INT64_MIN : INT64_MAX;
    return result.ec == std::errc() ? value : 0;
}

// Whether a decimal number out of the double range is too large rather than
// too small: the power of ten of its first significant digit.
bool IsOverflow(const char* first, const char* end)
{
    // from_chars reports too large and too small with the same code, hence this estimate. "1e400"
    // has one integer digit: power 0 + 400, an overflow. "0.001e-400" has two zeros after the
    // point: power -3 - 400, too small. The limits of double lie far from power 0, so the sign
    // decides.
    const char* p = first + (*first == '-');
    std::int64_t integerDigits = 0;
    std::int64_t leadingZeros = 0;
    bool significant = false;
    bool point = false;
    for (; p < end && ((*p >= '0' && *p <= '9') || (*p == '.' && !point)); ++p) {
        if (*p == '.')
            point = true;
        else if (!point) {
            significant = significant || *p != '0';
            integerDigits += significant;
        } else if (!significant) {
            significant = *p != '0';
            leadingZeros += !significant;
        }
    }
    std::int64_t power = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
    if (p < end && (*p == 'e' || *p == 'E')) {
        std::int64_t exponent = 0;
        const char* e = p + 1;
        if (e < end && *e == '+')
            ++e;
        std::from_chars_result result = std::from_chars(e, end, exponent);
        if (result.ec == std::errc::result_out_of_range)
            exponent = *e == '-' ? -(INT64_MAX / 2) : INT64_MAX / 2;
        // The clamp leaves room for the digit count in the sum, which could otherwise overflow 64
        // bits.
        power += std::clamp<std::int64_t>(exponent, -(INT64_MAX / 4), INT64_MAX / 4);
    }
    return power >= 0;
}

// Values so small that the type would hold them as denormals read as 0.
double TextToDouble(const char* text, int minExponent)
{
    // minExponent is on the scale of frexp, whose fraction lies from 0.5 up to 1. The smallest
    // normal float, 2 to the power -126, is 0.5 times 2 to the power -125, hence -125 for float
    // and likewise -1021 for double.
    const char* end;
    const char* first = NumberStart(text, &end);
    double value = 0.0;
    std::from_chars_result result = std::from_chars(first, end, value);
    if (result.ec == std::errc::result_out_of_range)
        value = IsOverflow(first, end) ? (*first == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
    else if (result.ec != std::errc())
        return 0.0;
    if (value == 0.0 || !std::isfinite(value))
        return value;
    int exponent = 0;
    std::frexp(value, &exponent);
    return exponent < minExponent ? 0.0 : value;
}

float NarrowToFloat(double value)
{
    // Beyond the float range the narrowing itself would be undefined.
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

// FNV-1a over the lower-cased bytes. The folding has to agree with SameNameNoCase: names that
// compare equal must hash alike, or FindBuilt would miss an entry and a second one of the same
// name would be made.
unsigned int HashName(const char* name)
{
    unsigned int hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        hash = (hash ^ ZuFoldAsciiLower(*p)) * 16777619u;
    return hash;
}

bool SameNameNoCase(const char* a, const char* b)
{
    return ZuStricmp(a, b) == 0;
}

}  // namespace

// Turns name, 00, 01, type into type::name. For "Cube", 00 01, "Model" the size is 11, nameLength
// 4 and typeLength 11 - 4 - 2 = 5, giving "Model::Cube". The colons replace the two separator
// bytes, so the length stays the same and out needs length + 1 bytes, apart from the input. Other
// bytes are copied as they are.
void ZuMoxRestoreObjectName(const char* bytes, int length, char* out)
{
    std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    const char* zero = static_cast<const char*>(std::memchr(bytes, 0, size));
    if (zero && zero + 1 < bytes + size && zero[1] == 0x01) {
        std::size_t nameLength = static_cast<std::size_t>(zero - bytes);
        std::size_t typeLength = size - nameLength - 2;
        std::memcpy(out, zero + 2, typeLength);
        std::memcpy(out + typeLength, "::", 2);
        std::memcpy(out + typeLength + 2, bytes, nameLength);
    } else
        std::memcpy(out, bytes, size);
    out[size] = 0;
}

// ---------------------------------------------------------------------------
// ZuMoxFieldInstance

ZuMoxFieldInstance::ZuMoxFieldInstance()
    : m_blockOffset(0),
      m_blockLimit(0),
      m_valueCursor(0),
      m_binary(false),
      m_swap(false),
      m_ownsValues(false),
      m_values(nullptr),
      m_valuesLength(0),
      m_valueCount(0),
      m_stride(0),
      m_checkpoints(nullptr),
      m_checkpointCapacity(0),
      m_lastIndex(0),
      m_lastOffset(1),
      m_shadow(nullptr),
      m_texts(nullptr),
      m_textsLength(0),
      m_textsCapacity(0)
{
}

// The value bytes are freed only when they were handed over; otherwise they lie in the buffer of a
// list.
ZuMoxFieldInstance::~ZuMoxFieldInstance()
{
    ZuHeapFree(m_shadow);
    ZuHeapFree(m_texts);
    ZuHeapFree(m_checkpoints);
    if (m_ownsValues)
        ZuHeapFree(const_cast<unsigned char*>(m_values));
}

int ZuMoxFieldInstance::GetValueCount() const
{
    return m_valueCount;
}

// Gives the index to read now and moves on. The cursor may pass the last value and stops at
// INT_MAX rather than overflowing.
int ZuMoxFieldInstance::TakeValueCursor()
{
    int cursor = m_valueCursor;
    if (m_valueCursor < INT_MAX)
        ++m_valueCursor;
    return cursor;
}

int ZuMoxFieldInstance::TakeValueCursor(int count)
{
    int cursor = m_valueCursor;
    m_valueCursor = count > 0 && cursor > INT_MAX - count ? INT_MAX : cursor + (count > 0 ? count : 0);
    return cursor;
}

// Finds a value's body, or -1 for a bad index. In binary lists the type code stands at offset - 1;
// in text lists the offset is the first character. The place found is remembered although the
// method is const, so one instance must not be read from two threads at once.
int ZuMoxFieldInstance::BodyOffset(int index) const
{
    if (index < 0 || index >= m_valueCount)
        return -1;
    // With doubles the stride is 9, so index 2 gives 1 + 18 = 19, just past its code at 18.
    if (m_stride)
        return 1 + static_cast<int>(static_cast<std::int64_t>(index) * m_stride);
    int from = index / CheckpointStep * CheckpointStep;
    int offset = m_checkpoints[index / CheckpointStep];
    // The last place read is the nearer start when it lies between the checkpoint and the index,
    // so reading in order takes one step a value.
    if (m_lastIndex <= index && m_lastIndex > from) {
        from = m_lastIndex;
        offset = m_lastOffset;
    }
    for (; from < index; ++from)
        offset = NextBodyOffset(offset);
    m_lastIndex = index;
    m_lastOffset = offset;
    return offset;
}

int ZuMoxFieldInstance::NextBodyOffset(int offset) const
{
    if (!m_binary)
        return offset + static_cast<int>(std::strlen(m_texts + offset)) + 1;
    // The list was walked when it was indexed: every body lies inside it.
    int fixed = FixedBodySize(m_values[offset - 1]);
    // The step covers the body and the next value's code. An 'I' at 1 leads to 1 + 4 + 1 = 6; an
    // 'S' of three characters at 1 leads to 1 + 4 + 3 + 1 = 9, the 4 being its length number.
    int body = fixed > 0 ? fixed : 4 + static_cast<int>(ZuMoxLoad32(m_values + offset, m_swap));
    return offset + body + 1;
}

// The type code is not looked at. The fill makes a bad index read as zeros, and the copy is cut at
// the end of the list.
void ZuMoxFieldInstance::CopyBody(int index, void* out, int size) const
{
    std::memset(out, 0, static_cast<std::size_t>(size));
    int offset = m_binary ? BodyOffset(index) : -1;
    if (offset < 0)
        return;
    int available = m_valuesLength - offset;
    std::memcpy(out, m_values + offset, static_cast<std::size_t>(available < size ? available : size));
}

const char* ZuMoxFieldInstance::TextAt(int index) const
{
    if (m_binary)
        return nullptr;
    int offset = BodyOffset(index);
    return offset < 0 ? nullptr : m_texts + offset;
}

char ZuMoxFieldInstance::GetType(int index) const
{
    int offset = m_binary ? BodyOffset(index) : -1;
    return offset < 0 ? 'S' : static_cast<char>(m_values[offset - 1]);
}

char ZuMoxFieldInstance::GetChar(int index) const
{
    if (!m_binary) {
        const char* text = TextAt(index);
        return text ? text[0] : 0;
    }
    int offset = BodyOffset(index);
    return offset >= 0 && m_values[offset - 1] == 'C' ? static_cast<char>(m_values[offset]) : 0;
}

int ZuMoxFieldInstance::GetInt(int index) const
{
    if (!m_binary) {
        std::int64_t value = TextToInteger(TextAt(index));
        // The 64-bit value is held to the int range: "3000000000" gives 2147483647.
        return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    }
    unsigned char body[4];
    CopyBody(index, body, sizeof body);
    return static_cast<int>(ZuMoxLoad32(body, m_swap));
}

std::int64_t ZuMoxFieldInstance::GetInt64(int index) const
{
    if (!m_binary)
        return TextToInteger(TextAt(index));
    unsigned char body[8];
    CopyBody(index, body, sizeof body);
    return static_cast<std::int64_t>(ZuMoxLoad64(body, m_swap));
}

float ZuMoxFieldInstance::GetFloat(int index) const
{
    if (!m_binary)
        return NarrowToFloat(TextToDouble(TextAt(index), -125));
    switch (GetType(index)) {
    case 'F':
        return ZuMoxLoadFloat(m_values + BodyOffset(index), m_swap);
    case 'D':
        return NarrowToFloat(ZuMoxLoadDouble(m_values + BodyOffset(index), m_swap));
    default:
        return 0.0f;
    }
}

double ZuMoxFieldInstance::GetDouble(int index) const
{
    if (!m_binary)
        return TextToDouble(TextAt(index), -1021);
    switch (GetType(index)) {
    case 'D':
        return ZuMoxLoadDouble(m_values + BodyOffset(index), m_swap);
    case 'F':
        return ZuMoxLoadFloat(m_values + BodyOffset(index), m_swap);
    default:
        return 0.0;
    }
}

template <class T>
int ZuMoxFieldInstance::GetArray(int first, T* out, int count, T (ZuMoxFieldInstance::*read)(int) const) const
{
    // The stride alone would not tell 'F' from 'I', as both take 5 bytes, so the first code is
    // tested too.
    constexpr char code = sizeof(T) == 8 ? 'D' : 'F';
    constexpr int stride = sizeof(T) + 1;
    int done = 0;
    // A run of the type itself at a stride converts without a look at each code.
    if (m_binary && m_stride == stride && m_values[0] == code && first >= 0 && first < m_valueCount) {
        int run = m_valueCount - first < count ? m_valueCount - first : count;
        const unsigned char* p = m_values + 1 + static_cast<std::size_t>(first) * stride;
        for (; done < run; ++done, p += stride) {
            if constexpr (sizeof(T) == 8)
                out[done] = ZuMoxLoadDouble(p, m_swap);
            else
                out[done] = ZuMoxLoadFloat(p, m_swap);
        }
    }
    // Takes what the run did not cover: other or mixed types, a negative first, and places past
    // the end, which become 0. The index is summed in 64 bits so that a large first cannot wrap.
    // Filled places count in the result.
    for (; done < count; ++done) {
        std::int64_t index = static_cast<std::int64_t>(first) + done;
        out[done] = index < m_valueCount ? (this->*read)(static_cast<int>(index)) : 0;
    }
    return done;
}

int ZuMoxFieldInstance::GetDoubles(int first, double* out, int count) const
{
    return GetArray(first, out, count, &ZuMoxFieldInstance::GetDouble);
}

int ZuMoxFieldInstance::GetFloats(int first, float* out, int count) const
{
    return GetArray(first, out, count, &ZuMoxFieldInstance::GetFloat);
}

// Text fields return a pointer into m_texts, which a later AddText may move. Binary strings carry
// no terminator, so each is rebuilt once into m_shadow and stays there until the instance is
// destroyed.
const char* ZuMoxFieldInstance::GetString(int index)
{
    if (!m_binary) {
        const char* text = TextAt(index);
        return text ? text : s_emptyText;
    }
    int offset = BodyOffset(index);
    if (offset < 0 || m_values[offset - 1] != 'S')
        return s_emptyText;
    int length = 0;
    const char* bytes = static_cast<const char*>(GetBytes(index, &length));
    if (!bytes)
        return s_emptyText;
    // The shadow has the layout of the value list, so a string needs no allocation of its own. The
    // extra byte takes the terminator of a string that ends the list.
    if (!m_shadow) {
        m_shadow = static_cast<char*>(ZuHeapRealloc(nullptr, static_cast<std::size_t>(m_valuesLength) + 1));
        if (!m_shadow)
            return s_emptyText;
        std::memset(m_shadow, 0, static_cast<std::size_t>(m_valuesLength) + 1);
    }
    // The place of the first length byte serves as the done mark. For three characters at body
    // offset 1 the mark is at 1, the text at 5 to 7 and the terminator at 8, the place of the next
    // code; the next mark, at 9, is not touched.
    char* text = m_shadow + offset + 4;
    if (!m_shadow[offset]) {
        ZuMoxRestoreObjectName(bytes, length, text);
        m_shadow[offset] = 1;
    }
    return text;
}

const void* ZuMoxFieldInstance::GetBytes(int index, int* length) const
{
    if (length)
        *length = 0;
    // The length number must fit before it is read, and the bytes it announces must fit after it.
    // An empty value gives null just as a broken one does.
    int offset = m_binary ? BodyOffset(index) : -1;
    if (offset < 0 || m_valuesLength - offset < 4)
        return nullptr;
    std::uint32_t stored = ZuMoxLoad32(m_values + offset, m_swap);
    if (stored == 0 || stored > static_cast<std::uint32_t>(m_valuesLength - offset - 4))
        return nullptr;
    if (length)
        *length = static_cast<int>(stored);
    return m_values + offset + 4;
}

// bytesLeft bounds what can still follow, a negative value meaning no bound. Memory is obtained
// before the text and the counts are written, so a refusal leaves the earlier values readable.
bool ZuMoxFieldInstance::AddText(const char* text, int length, std::int64_t bytesLeft)
{
    if (m_binary || !text || length < 0 || m_valueCount == INT_MAX)
        return false;
    // Texts are walked by their terminators: a zero byte inside would end one early.
    std::size_t size = strnlen(text, static_cast<std::size_t>(length));
    std::int64_t needed = static_cast<std::int64_t>(m_textsLength) + static_cast<std::int64_t>(size) + 1;
    if (needed > INT_MAX)
        return false;
    if (needed > m_textsCapacity) {
        // Capacity doubles, but not beyond what the rest could fill. With 6 bytes used of 6, a
        // text of 3 needs 10: doubling gives 12, and a bytesLeft of 4 lowers that to 6 + 4 + 1 =
        // 11.
        std::int64_t capacity = std::min<std::int64_t>(2 * std::int64_t(m_textsCapacity), INT_MAX);
        if (bytesLeft >= 0)
            capacity = std::min(capacity, m_textsLength + bytesLeft + 1);
        capacity = std::max(capacity, needed);
        char* texts = ReallocItems(m_texts, static_cast<std::size_t>(capacity));
        if (!texts)
            return false;
        m_texts = texts;
        m_textsCapacity = static_cast<int>(capacity);
    }
    // The start of each CheckpointStep-th text is noted, as BodyOffset expects when it divides the
    // index by the same step.
    if (m_valueCount % CheckpointStep == 0) {
        int slot = m_valueCount / CheckpointStep;
        if (slot == m_checkpointCapacity) {
            int capacity = m_checkpointCapacity ? m_checkpointCapacity * 2 : 1;
            int* checkpoints = ReallocItems(m_checkpoints, static_cast<std::size_t>(capacity));
            if (!checkpoints)
                return false;
            m_checkpoints = checkpoints;
            m_checkpointCapacity = capacity;
        }
        m_checkpoints[slot] = m_textsLength;
    }
    std::memcpy(m_texts + m_textsLength, text, size);
    m_texts[m_textsLength + size] = 0;
    m_textsLength = static_cast<int>(needed);
    ++m_valueCount;
    return true;
}

// Checks the whole list once, so that later reads can step through it by its own lengths. After a
// refusal the count is 0 and every index is out of range.
bool ZuMoxFieldInstance::BuildValueIndex(int count, int length, const char* data, bool swap, bool ownsData)
{
    m_binary = true;
    m_swap = swap;
    m_values = reinterpret_cast<const unsigned char*>(data);
    m_valuesLength = length;
    // Set before the checks: an owned buffer belongs to the instance from here on, also when false
    // is returned, so the caller must not free it.
    m_ownsValues = ownsData;
    m_valueCount = 0;
    m_stride = 0;
    // Each value takes at least its code and one byte: a larger count is a lie.
    if (count < 0 || length < 0 || (count > 0 && !data) || count > length / 2)
        return false;
    // The common large field: one fixed-size type throughout, read at a stride.
    int fixed = count > 0 ? FixedBodySize(m_values[0]) : 0;
    if (fixed > 0 && static_cast<std::int64_t>(count) * (fixed + 1) <= length) {
        const unsigned char code = m_values[0];
        const std::size_t stride = static_cast<std::size_t>(fixed + 1);
        const unsigned char* p = m_values;
        const unsigned char* end = m_values + stride * static_cast<std::size_t>(count);
        // One look per stride is enough: while the codes match, the bodies have one size and the
        // next code must lie one stride on. Three 'I' values have their codes at 0, 5 and 10.
        while (p < end && *p == code)
            p += stride;
        if (p == end) {
            m_stride = fixed + 1;
            m_valueCount = count;
            return true;
        }
    }
    int* checkpoints = nullptr;
    if (count > 0) {
        // One checkpoint per started group of CheckpointStep values. They stay in a local until
        // the walk succeeds, so each refusal below frees them.
        checkpoints = ReallocItems<int>(nullptr, static_cast<std::size_t>((count - 1) / CheckpointStep + 1));
        if (!checkpoints)
            return false;
    }
    // Runs of one fixed-size type need no walking when read.
    bool uniform = count > 0 && FixedBodySize(m_values[0]) > 0;
    std::int64_t position = 0;
    for (int i = 0; i < count; ++i) {
        if (position >= length) {
            ZuHeapFree(checkpoints);
            return false;
        }
        unsigned char code = m_values[position];
        fixed = FixedBodySize(code);
        std::int64_t body = fixed;
        if (fixed == 0) {
            if (length - position < 5) {
                ZuHeapFree(checkpoints);
                return false;
            }
            // Summed in 64 bits: a stored length of 4294967295 plus 4 would wrap to 3 in 32 bits
            // and could pass the test below.
            body = 4 + static_cast<std::int64_t>(ZuMoxLoad32(m_values + position + 1, swap));
        }
        if (fixed < 0 || body > length - position - 1) {
            ZuHeapFree(checkpoints);
            return false;
        }
        uniform = uniform && code == m_values[0];
        if (i % CheckpointStep == 0)
            checkpoints[i / CheckpointStep] = static_cast<int>(position + 1);
        position += 1 + body;
    }
    if (uniform) {
        ZuHeapFree(checkpoints);
        checkpoints = nullptr;
        m_stride = FixedBodySize(m_values[0]) + 1;
    }
    m_checkpoints = checkpoints;
    m_checkpointCapacity = checkpoints ? (count - 1) / CheckpointStep + 1 : 0;
    m_lastIndex = 0;
    m_lastOffset = 1;
    m_valueCount = count;
    return true;
}

// ---------------------------------------------------------------------------
// ZuMoxFieldEntry

ZuMoxFieldEntry::ZuMoxFieldEntry(const char* name)
    : m_name(CopyText(name, std::strlen(name))), m_instances(16), m_buildCursor(-1), m_readCursor(0)
{
}

ZuMoxFieldEntry::~ZuMoxFieldEntry()
{
    m_instances.DeleteAll();
    ZuHeapFree(m_name);
}

ZuMoxFieldInstance* ZuMoxFieldEntry::GetInstance(int index) const
{
    return m_instances.IsValidIndex(index) ? m_instances.GetAt(index) : nullptr;
}

ZuMoxFieldInstance* ZuMoxFieldEntry::AddInstance()
{
    ZuMoxFieldInstance* instance = new (std::nothrow) ZuMoxFieldInstance;
    if (!instance)
        return nullptr;
    int index = m_instances.Add(instance);
    if (index < 0) {
        delete instance;
        return nullptr;
    }
    m_buildCursor = index;
    return instance;
}

void ZuMoxFieldEntry::Rewind()
{
    m_buildCursor = 0;
    m_readCursor = 0;
}

// ---------------------------------------------------------------------------
// ZuMoxFieldList

ZuMoxFieldList::ZuMoxFieldList(ZuChainedFile* stream, std::int64_t startOffset, std::int64_t limit, bool binary,
                               bool swap, char* sharedBuffer, std::int64_t sharedCapacity)
    : m_current(0),
      m_entries(20),
      m_stream(stream),
      m_startOffset(startOffset),
      m_limit(limit),
      m_endPosition(0),
      m_streamPosition(-1),
      m_binary(binary),
      m_swap(swap),
      m_data(binary && sharedCapacity > 0 ? sharedBuffer : nullptr),
      m_ownsData(false),
      m_capacity(m_data ? sharedCapacity : 0),
      m_parsePosition(0),
      m_textLength(0),
      m_textOffset(0),
      m_braceDepth(0),
      m_blockFinished(false),
      m_outOfMemory(false),
      m_refused(false),
      m_lineLeftOpen(false),
      m_cutShort(false),
      m_resumeAt(-1),
      m_deepFrom(0),
      m_recordable(0),
      m_blockEnds(nullptr),
      m_ownsBlockEnds(false),
      m_child(nullptr),
      m_parent(nullptr),
      m_depth(0),
      m_all(16),
      m_publishedCount(0),
      m_hash(nullptr),
      m_hashCapacity(0)
{
}

ZuMoxFieldList::~ZuMoxFieldList()
{
    Clear();
}

void ZuMoxFieldList::FreeEntries()
{
    // m_entries and the hash table hold plain pointers, while m_all owns the entries. The
    // published count restarts with the emptied m_entries.
    m_entries.Clear();
    m_all.DeleteAll();
    m_publishedCount = 0;
    ZuHeapFree(m_hash);
    m_hash = nullptr;
    m_hashCapacity = 0;
}

void ZuMoxFieldList::Clear()
{
    // The child goes first because its values may lie in this list's m_data.
    DestroyChild();
    // A borrowed buffer belongs to the list above and is merely let go.
    if (m_ownsData)
        ZuHeapFree(m_data);
    m_data = nullptr;
    m_ownsData = false;
    m_capacity = 0;
    m_parsePosition = 0;
    m_textLength = 0;
    m_current = 0;
    FreeEntries();
    FreeBlockEnds();
}

ZuMoxFieldEntry* ZuMoxFieldList::FindBuilt(const char* name) const
{
    if (!m_hash)
        return nullptr;
    // The capacity starts at 64 and doubles, so it stays a power of two and the mask keeps each
    // slot inside the table.
    unsigned int mask = static_cast<unsigned int>(m_hashCapacity - 1);
    for (unsigned int slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
        ZuMoxFieldEntry* entry = m_hash[slot];
        if (!entry)
            return nullptr;
        if (SameNameNoCase(entry->GetName(), name))
            return entry;
    }
}

bool ZuMoxFieldList::IndexBuilt(ZuMoxFieldEntry* entry)
{
    // Kept at most half full, so a probe always meets an empty slot.
    int count = m_all.GetCount();
    // The 33rd entry gives 33 * 2 = 66, more than 64, and doubles the table to 128. The entries
    // are inserted anew, since their slots depend on the mask.
    if ((count + 1) * 2 > m_hashCapacity) {
        if (m_hashCapacity > INT_MAX / 4)
            return false;
        int capacity = m_hashCapacity ? m_hashCapacity * 2 : 64;
        ZuMoxFieldEntry** table = ReallocItems<ZuMoxFieldEntry*>(nullptr, static_cast<std::size_t>(capacity));
        if (!table)
            return false;
        std::memset(table, 0, sizeof(ZuMoxFieldEntry*) * static_cast<std::size_t>(capacity));
        ZuHeapFree(m_hash);
        m_hash = table;
        m_hashCapacity = capacity;
        for (int i = 0; i < count; ++i)
            Insert(m_all.GetAt(i));
    }
    // m_all takes the entry before the hash does, so after a failure no table refers to the entry
    // the caller deletes.
    if (m_all.Add(entry) < 0)
        return false;
    Insert(entry);
    return true;
}

void ZuMoxFieldList::Insert(ZuMoxFieldEntry* entry)
{
    unsigned int mask = static_cast<unsigned int>(m_hashCapacity - 1);
    unsigned int slot = HashName(entry->GetName()) & mask;
    while (m_hash[slot])
        slot = (slot + 1) & mask;
    m_hash[slot] = entry;
}

bool ZuMoxFieldList::PublishBuilt()
{
    // Hands the entries built so far to m_entries, which the lookups use. It resumes at
    // m_publishedCount, so repeated calls cost little and an Add that failed is tried again by the
    // next one.
    while (m_publishedCount < m_all.GetCount()) {
        ZuMoxFieldEntry* entry = m_all.GetAt(m_publishedCount);
        int before = m_entries.GetCount();
        if (m_entries.Add(entry->GetName(), entry) == before)
            return false;
        ++m_publishedCount;
    }
    return true;
}

// Fields of the same name share one entry and add an instance each. A new entry is deleted here
// only while m_all does not own it; if just the instance fails, the entry stays.
ZuMoxFieldEntry* ZuMoxFieldList::AddInstance(const char* name)
{
    ZuMoxFieldEntry* entry = FindBuilt(name);
    if (!entry) {
        entry = new (std::nothrow) ZuMoxFieldEntry(name);
        if (!entry || !entry->IsValid() || !IndexBuilt(entry)) {
            delete entry;
            return nullptr;
        }
    }
    return entry->AddInstance() ? entry : nullptr;
}

ZuMoxFieldEntry* ZuMoxFieldList::FindEntry(const char* name, int* index)
{
    if (index)
        *index = -1;
    if (!name)
        return nullptr;
    PublishBuilt();
    return static_cast<ZuMoxFieldEntry*>(m_entries.Find(name, index));
}

ZuMoxFieldEntry* ZuMoxFieldList::GetEntryAt(int index)
{
    PublishBuilt();
    return static_cast<ZuMoxFieldEntry*>(m_entries.GetAt(index));
}

int ZuMoxFieldList::GetEntryCount()
{
    PublishBuilt();
    return m_entries.GetCount();
}

ZuMoxFieldEntry* ZuMoxFieldList::GetCurrentEntry()
{
    return GetEntryAt(m_current);
}

// A list has one child at a time: making another destroys the last one, and pointers into it end
// with it. The result is null when memory is short.
ZuMoxFieldList* ZuMoxFieldList::CreateChild(std::int64_t offset, std::int64_t limit)
{
    DestroyChild();
    // The unused tail of this buffer holds the child's values: the child's block
    // lies inside this block, apart from this block's own value lists.
    char* shared = m_binary && m_data ? m_data + m_parsePosition : nullptr;
    // With a capacity of 4096 and 1000 bytes used, the child borrows 3096 from offset 1000 on.
    std::int64_t capacity = shared ? m_capacity - m_parsePosition : 0;
    m_child = new (std::nothrow) ZuMoxFieldList(m_stream, offset, limit, m_binary, m_swap, shared, capacity);
    if (m_child) {
        m_child->m_parent = this;
        m_child->m_depth = m_depth + 1;
        m_child->m_blockEnds = m_blockEnds;
    }
    return m_child;
}

void ZuMoxFieldList::DestroyChild()
{
    delete m_child;
    m_child = nullptr;
}

int ZuMoxFieldList::Rewind()
{
    DestroyChild();
    m_current = 0;
    for (int i = 0; i < m_all.GetCount(); ++i)
        m_all.GetAt(i)->Rewind();
    return GetEntryCount();
}

bool ZuMoxFieldList::Parse()
{
    // The old child and entries go before parsing, which fills the buffer from its start and would
    // overwrite their values.
    DestroyChild();
    FreeEntries();
    m_current = 0;
    return m_binary ? ParseBinary() : ParseAscii();
}

bool ZuMoxFieldList::FindSection(const char* name, std::int64_t* afterPosition)
{
    return m_binary ? FindSectionBinary(name, afterPosition) : FindSectionAscii(name, afterPosition);
}

bool ZuMoxFieldList::ReadAt(std::int64_t position, void* buffer, int size)
{
    // The seek is left out when the stream is known to stand there. After a failure the place is
    // unknown, and -1 makes the next read seek.
    if (position != m_streamPosition && m_stream->SetPosition(position) != 0) {
        m_streamPosition = -1;
        return false;
    }
    if (m_stream->Read(buffer, size) != size) {
        m_streamPosition = -1;
        return false;
    }
    m_streamPosition = position + size;
    return true;
}

bool ZuMoxFieldList::ReadRecordHeader(std::int64_t position, RecordHeader* header)
{
    unsigned char bytes[ZuMoxRecordHeaderSize];
    if (position < 0 || m_limit - position < ZuMoxRecordHeaderSize || !ReadAt(position, bytes, sizeof bytes))
        return false;
    // The record's end is a position in the stream, not a length; value count, value bytes and a
    // one-byte name length follow.
    header->end = ZuMoxLoad32(bytes, m_swap);
    header->count = ZuMoxLoad32(bytes + 4, m_swap);
    header->length = ZuMoxLoad32(bytes + 8, m_swap);
    header->nameLength = bytes[12];
    header->name[0] = 0;
    // A null record closes the level. It counts as success but leaves valuesStart and valuesEnd
    // unset, so callers test end first.
    if (header->end == 0)
        return true;
    std::int64_t nameStart = position + ZuMoxRecordHeaderSize;
    header->valuesStart = nameStart + header->nameLength;
    header->valuesEnd = header->valuesStart + header->length;
    // The values lie inside the record, and a record of the level, or the
    // null record, follows it inside the block: so the walk only moves on.
    if (header->valuesEnd > header->end || m_limit - static_cast<std::int64_t>(header->end) < ZuMoxRecordHeaderSize)
        return false;
    if (header->nameLength && !ReadAt(nameStart, header->name, header->nameLength))
        return false;
    header->name[header->nameLength] = 0;
    return true;
}

// Jumps from record to record, over the inner blocks. Records with a count of 0 are left out, as
// ParseBinary stores nothing for them.
std::int64_t ZuMoxFieldList::LevelValueBytes()
{
    std::int64_t total = 0;
    std::int64_t position = m_startOffset;
    RecordHeader header;
    for (;;) {
        if (!ReadRecordHeader(position, &header))
            return -1;
        if (header.end == 0)
            return total;
        if (header.count != 0)
            total += header.length;
        position = header.end;
    }
}

bool ZuMoxFieldList::ParseBinary()
{
    // Without an open stream the list stays empty, which counts as success.
    if (!m_stream || !m_stream->IsOpen())
        return true;
    std::int64_t size = m_limit - m_startOffset;
    if (m_startOffset < 0 || size < ZuMoxRecordHeaderSize)
        return false;
    bool large = size > ZuMoxLargeBlockSize;
    if (!large && (!m_data || size > m_capacity)) {
        // The values of the block are fewer bytes than the block itself, and
        // of a section or a block of many objects most bytes are the blocks
        // inside, read one at a time into the room after these values (or a
        // buffer of their own): so the room is the level's values and some.
        std::int64_t need = size;
        if (std::int64_t values = LevelValueBytes(); values >= 0)
            need = std::min(size, values + kInnerBlockRoom);
        if (!m_data || need > m_capacity) {
            // Only a buffer of this list's own is freed; a borrowed one still belongs to the
            // parent.
            if (m_ownsData)
                ZuHeapFree(m_data);
            m_data = static_cast<char*>(ZuHeapRealloc(nullptr, static_cast<std::size_t>(need)));
            m_ownsData = m_data != nullptr;
            m_capacity = m_data ? need : 0;
            // When the common buffer cannot be had, each field is tried with a smaller one of its
            // own.
            large = !m_data;
        }
    }
    m_parsePosition = 0;
    m_textLength = 0;
    std::int64_t position = m_startOffset;
    RecordHeader header;
    for (;;) {
        if (!ReadRecordHeader(position, &header))
            return false;
        if (header.end == 0)
            break;
        if (header.count > INT_MAX || header.length > INT_MAX)
            return false;
        ZuMoxFieldEntry* entry = AddInstance(header.name);
        if (!entry)
            return false;
        ZuMoxFieldInstance* instance = entry->GetBuildInstance();
        if (header.count != 0) {
            int length = static_cast<int>(header.length);
            char* values;
            // A length of 0 still asks for one byte, so that null can be taken for a refusal by
            // the heap.
            if (large)
                values = static_cast<char*>(ZuHeapRealloc(nullptr, length ? static_cast<std::size_t>(length) : 1));
            else if (length <= m_capacity - m_parsePosition)
                values = m_data + m_parsePosition;
            else
                return false;
            if (!values)
                return false;
            // The instance has not taken the bytes yet, so a separate buffer is freed here; from
            // BuildValueIndex on that is the instance's duty.
            if (!ReadAt(header.valuesStart, values, length)) {
                if (large)
                    ZuHeapFree(values);
                return false;
            }
            if (!large)
                m_parsePosition += length;
            if (!instance->BuildValueIndex(static_cast<int>(header.count), length, values, m_swap, large))
                return false;
        }
        // Bytes between the values and the record's end are an inner block. Its bounds alone are
        // noted, and the walk goes on at header.end without reading it.
        if (header.valuesEnd < header.end) {
            instance->SetBlockOffset(header.valuesEnd);
            instance->SetBlockLimit(header.end);
        }
        position = header.end;
    }
    m_endPosition = position + ZuMoxRecordHeaderSize;
    return PublishBuilt();
}

bool ZuMoxFieldList::FindSectionBinary(const char* name, std::int64_t* afterPosition)
{
    if (!m_stream || !m_stream->IsOpen() || !name)
        return false;
    RecordHeader header;
    // The section has to be the record at m_startOffset, with an inner block; no search goes
    // further. Case counts, and the length test refuses a stored name with a zero byte inside:
    // "Foo", 00, "bar" has 7 bytes and is not "Foo", though strcmp would say so.
    if (!ReadRecordHeader(m_startOffset, &header) || header.end == 0 || std::strcmp(header.name, name) != 0 ||
        std::strlen(name) != static_cast<std::size_t>(header.nameLength) || header.valuesEnd >= header.end)
        return false;
    std::int64_t after = header.end;
    unsigned char next[4];
    // A null record right after the section is stepped over too. The test needs m_limit as it was,
    // before it is narrowed below.
    if (ReadAt(after, next, sizeof next) && ZuMoxLoad32(next, m_swap) == 0 &&
        m_limit - after >= ZuMoxRecordHeaderSize)
        after += ZuMoxRecordHeaderSize;
    // From here on the list covers the section's inner block, which the next Parse reads.
    m_startOffset = header.valuesEnd;
    m_limit = header.end;
    if (m_stream->SetPosition(after) != 0)
        return false;
    m_streamPosition = after;
    if (afterPosition)
        *afterPosition = after;
    return true;
}

}  // namespace moxsdk_2005_08_beta1
