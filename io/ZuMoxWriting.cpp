/*
 * Writes fields, values and nested blocks to a stream in one of two encodings, binary records or
 * indented text. A field is begun, given its values, perhaps opened as a block, and then ended;
 * m_valueCount is 0 between fields and one more than the number of values while a field takes
 * them. In binary, a record header goes out unfilled and is completed once the next field or the
 * end of the block shows where the record stops, so the stream must be able to seek. After an
 * error, the calls that test CanWrite do nothing more.
 */
#include <charconv>
#include <cstring>

#include "base/ZuChainedFile.h"
#include "io/ZuMox.h"
#include "io/ZuMoxBytes.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int AsciiWrapColumn = 120;

const char s_fieldNotOpened[] = "Write field error : Field not opened";
const char s_nullValue[] = "Write field error : NULL value";

// Numbers are written in the C locale's form whatever the locale of the
// process: a host may set a comma as its decimal separator.
template <class... Format>
void FormatNumber(char* text, std::size_t size, Format... format)
{
    // One byte is held back for the terminator, which to_chars does not write. A number that does
    // not fit leaves an empty text.
    std::to_chars_result result = std::to_chars(text, text + size - 1, format...);
    *(result.ec == std::errc() ? result.ptr : text) = 0;
}

// "%f" without the zeros after the point, and without a point left at the end.
void FormatAsciiFloat(char* text, std::size_t size, float value)
{
    // 1.5 becomes 1.500000 and then 1.5; 2 becomes 2.000000 and then 2. Infinity and NaN have no
    // point and are left as they are. A value such as 0.0000001 ends as 0.
    FormatNumber(text, size, static_cast<double>(value), std::chars_format::fixed, 6);
    if (!std::strchr(text, '.'))
        return;
    char* end = text + std::strlen(text);
    while (end > text && end[-1] == '0')
        *--end = 0;
    if (end > text && end[-1] == '.')
        *--end = 0;
}

}  // namespace

bool ZuMox::CanWrite() const
{
    // A negative code means that no error has been set.
    return m_error.GetCode() < 0 && m_top && m_top->IsOpen();
}

void ZuMox::SetWriteError(const char* text)
{
    m_error.SetCodeAndText(eErrorInvalidData, text);
}

void ZuMox::SetStreamWriteError(const char* prefix)
{
    // Both branches set the same code, so m_outOfSpace and the text are what tell a full disk from
    // another failure.
    m_outOfSpace = m_top && m_top->IsOutOfSpace();
    if (m_outOfSpace)
        m_error.SetCode(eErrorNoSpaceLeft);
    else
        SetPathError(eErrorNoSpaceLeft, prefix, m_filePath);
}

void ZuMox::CheckStream()
{
    if (m_top && m_top->IsError())
        SetStreamWriteError();
}

bool ZuMox::Put(const void* data, int size)
{
    if (size <= 0)
        return true;
    // Tests the stream and not m_error, so bytes still go out after an error unless the caller
    // asks CanWrite first.
    if (!m_top || m_top->Write(data, size) != size || m_top->IsError()) {
        SetStreamWriteError();
        return false;
    }
    return true;
}

void ZuMox::PutText(const char* text)
{
    Put(text, static_cast<int>(std::strlen(text)));
}

void ZuMox::WriteIndent()
{
    if (m_binary || !CanWrite())
        return;
    for (int i = 0; i < m_indent; ++i)
        PutText("    ");
}

// Prepares a name for the text encoding. A stays A, while A B gets quotes on both sides. A name
// with a quote at one end gets the other, so "A becomes "A", and one that has both is kept. A lone
// quote comes back unchanged, and null becomes an empty name.
ZuString ZuMox::QuoteName(const char* name)
{
    if (!name || !*name)
        return ZuString("");
    std::size_t length = std::strlen(name);
    bool opens = name[0] == '"';
    bool closes = length > 1 && name[length - 1] == '"';
    if (opens && length == 1)
        return ZuString(name);
    if (opens && !closes)
        return ZuString(name) + "\"";
    if (closes && !opens)
        return ZuString("\"") + name;
    if (opens || !std::strpbrk(name, "@:;, \t\n\r"))
        return ZuString(name);
    return ZuString("\"") + name + "\"";
}

// ---------------------------------------------------------------------------
// Records of the binary encoding

void ZuMox::CompleteRecord(int level, std::int64_t end)
{
    // A start of 0 stands for no open record, as in a block that has no fields yet.
    Level& record = m_levels[level];
    if (record.start == 0)
        return;
    if (end > UINT32_MAX) {
        SetWriteError("Write field error : File too large");
        return;
    }
    // End position, value count and value bytes. A field with the single string Mesh has count 1
    // and length 9: the type code, four length bytes and four characters.
    unsigned char header[12];
    ZuMoxStore32(header, static_cast<std::uint32_t>(end), m_byteSwap);
    ZuMoxStore32(header + 4, record.count, m_byteSwap);
    ZuMoxStore32(header + 8, record.length, m_byteSwap);
    std::int64_t here = m_top->Tell();
    // The header lies behind the write position, so that position is saved and restored; otherwise
    // the next bytes would overwrite the record's own.
    if (m_top->SetPosition(record.start) != 0 || !Put(header, sizeof header) || m_top->SetPosition(here) != 0)
        SetStreamWriteError();
    record.start = 0;
}

void ZuMox::WriteNullRecord()
{
    // The last field of the block ends where the zeros begin, so it is completed before they are
    // written.
    CompleteRecord(m_level, m_top->Tell());
    static const unsigned char zeros[ZuMoxRecordHeaderSize] = {};
    Put(zeros, sizeof zeros);
    m_levels[m_level] = Level{0, 0, 0};
}

// ---------------------------------------------------------------------------
// Fields and blocks

void ZuMox::BeginField(const char* name)
{
    if (!CanWrite())
        return;
    if (!name) {
        SetWriteError(s_nullValue);
        return;
    }
    if (m_valueCount != 0)
        SetWriteError("Begin Field error last field not closed");
    m_valueCount = 1;
    if (m_binary) {
        std::size_t length = std::strlen(name);
        // A quoted name is stored without its quotes.
        if (name[0] == '"') {
            // "A B" has length 5 with its quotes and is stored as the 3 characters between them.
            ++name;
            length = length >= 2 ? length - 2 : 0;
        }
        if (length > ZuMoxMaxNameLength) {
            SetWriteError("Write field error : Field name too long");
            return;
        }
        // The field before this one on the same level ends here. Its end could not be known
        // sooner, since a nested block may have followed its values.
        std::int64_t position = m_top->Tell();
        CompleteRecord(m_level, position);
        m_levels[m_level] = Level{position, 0, 0};
        // The first 12 bytes stay zero until CompleteRecord fills them in. Byte 12 holds the name
        // length, and the name follows without a terminator.
        unsigned char header[ZuMoxRecordHeaderSize + ZuMoxMaxNameLength] = {};
        header[12] = static_cast<unsigned char>(length);
        std::memcpy(header + ZuMoxRecordHeaderSize, name, length);
        Put(header, ZuMoxRecordHeaderSize + static_cast<int>(length));
    } else {
        WriteIndent();
        PutText(QuoteName(name));
        PutText(": ");
        m_column = m_continuationIndent = m_indent * m_indent + 4;
    }
}

void ZuMox::EndField()
{
    if (!CanWrite())
        return;
    if (!m_binary)
        PutText("\n");
    m_valueCount = 0;
}

void ZuMox::OpenFieldBlock()
{
    if (!CanWrite())
        return;
    if (m_valueCount == 0)
        SetWriteError(s_fieldNotOpened);
    // The fields inside count their own values, and BeginField reports an error when the count is
    // not 0.
    m_valueCount = 0;
    if (m_binary) {
        // The record table has one entry per level; deeper blocks are refused.
        if (m_level + 1 >= ZuMoxMaxNestingLevels) {
            SetWriteError("Write field error : Blocks nested too deep");
            return;
        }
        // The record that owns the block stays open on the level it was begun on, so its end will
        // take in the nested records.
        ++m_level;
        m_levels[m_level] = Level{0, 0, 0};
    } else
        PutText(" {\n");
    ++m_indent;
}

void ZuMox::CloseFieldBlock()
{
    if (!CanWrite())
        return;
    if (m_indent == 0) {
        // Closing the top level would end the section early.
        SetWriteError("Write field error : No block opened");
        return;
    }
    if (m_binary) {
        // The null record belongs to the inner level, so it is written before m_level drops and
        // the owner's record becomes current again.
        WriteNullRecord();
        --m_level;
    }
    // Lowered first, so that the closing brace lines up with the field that opened the block.
    --m_indent;
    if (!m_binary) {
        WriteIndent();
        PutText("}");
    }
    m_valueCount = 0;
}

void ZuMox::EndFieldBlock()
{
    CloseFieldBlock();
    EndField();
}

void ZuMox::OpenTypedFieldBlock(const char* name, const char* value, const char* type)
{
    // The block is left open: the caller adds its fields and then calls EndFieldBlock. A null
    // value is an error, while a null type just leaves out the Type field.
    BeginField(name);
    WriteValueString(value);
    OpenFieldBlock();
    if (type)
        WriteStringField("Type", type);
}

void ZuMox::WriteCharField(const char* name, char value)
{
    BeginField(name);
    WriteValueChar(value);
    EndField();
}

void ZuMox::WriteIntField(const char* name, int value)
{
    BeginField(name);
    WriteValueInt(value);
    EndField();
}

void ZuMox::WriteDoubleField(const char* name, double value)
{
    BeginField(name);
    WriteValueDouble(value);
    EndField();
}

void ZuMox::WriteStringField(const char* name, const char* value)
{
    BeginField(name);
    WriteValueString(value);
    EndField();
}

void ZuMox::WriteBytesField(const char* name, const void* data, int length)
{
    BeginField(name);
    // In text the field is written with its name alone.
    if (m_binary)
        WriteValueBytes(data, length);
    EndField();
}

void ZuMox::WriteComment(const char* text)
{
    // CanWrite is not used here, so that a stream that is not open gets an error of its own.
    if (m_error.GetCode() >= 0)
        return;
    if (!m_top || !m_top->IsOpen()) {
        m_error.SetCode(eErrorFileNotOpened);
        return;
    }
    if (m_binary)
        return;
    WriteIndent();
    if (text && *text) {
        PutText(";");
        PutText(text);
    }
    PutText("\n");
}

// ---------------------------------------------------------------------------
// Values

bool ZuMox::BeginValue(std::uint32_t bodySize)
{
    if (!CanWrite())
        return false;
    // The value is still written: the error already marks the file as failed.
    if (m_valueCount == 0)
        SetWriteError(s_fieldNotOpened);
    if (m_valueCount < INT32_MAX)
        ++m_valueCount;
    if (m_binary) {
        Level& record = m_levels[m_level];
        // The 1 is the type code in front of the body: an int adds 1 + 4 = 5 bytes. The sum is
        // made in 64 bits so that it cannot wrap before it is compared.
        std::uint64_t length = std::uint64_t(record.length) + 1 + bodySize;
        if (length > UINT32_MAX) {
            SetWriteError("Write field error : Field too large");
            return false;
        }
        ++record.count;
        record.length = static_cast<std::uint32_t>(length);
    }
    return true;
}

void ZuMox::WriteBinaryValue(char code, const void* body, int size)
{
    // Room for the code and a body of at most 8 bytes, the size of a double.
    unsigned char bytes[9];
    bytes[0] = static_cast<unsigned char>(code);
    std::memcpy(bytes + 1, body, static_cast<std::size_t>(size));
    Put(bytes, 1 + size);
}

void ZuMox::WriteAsciiValue(const char* text, bool isString)
{
    // The count is 2 once the first value was counted.
    const char* separator = m_valueCount > 2 ? (isString ? ", " : ",") : "";
    PutText(separator);
    PutText(text);
    m_column += static_cast<int>(std::strlen(separator) + std::strlen(text));
    // Tested after the value is out, so a line can run past the limit, and the separator of the
    // next value starts the new line.
    if (m_column > AsciiWrapColumn) {
        PutText("\n");
        for (int i = 0; i < m_continuationIndent; ++i)
            PutText(" ");
        m_column = m_continuationIndent;
    }
}

void ZuMox::WriteValueChar(char value)
{
    if (!BeginValue(1))
        return;
    if (m_binary)
        WriteBinaryValue('C', &value, 1);
    else {
        char text[2] = {value, 0};
        WriteAsciiValue(text, false);
    }
}

template <class Bits, class Format>
void ZuMox::WriteNumber(char code, Bits bits, Format format)
{
    if (!BeginValue(sizeof(Bits)))
        return;
    if (m_binary) {
        unsigned char body[sizeof(Bits)];
        if constexpr (sizeof(Bits) == 4)
            ZuMoxStore32(body, bits, m_byteSwap);
        else
            ZuMoxStore64(body, bits, m_byteSwap);
        WriteBinaryValue(code, body, sizeof body);
    } else {
        char text[64];
        format(text, sizeof text);
        WriteAsciiValue(text, false);
    }
}

void ZuMox::WriteValueInt(int value)
{
    WriteNumber('I', static_cast<std::uint32_t>(value),
                [value](char* text, std::size_t size) { FormatNumber(text, size, value); });
}

void ZuMox::WriteValueInt64(std::int64_t value)
{
    WriteNumber('L', static_cast<std::uint64_t>(value),
                [value](char* text, std::size_t size) { FormatNumber(text, size, value); });
}

void ZuMox::WriteValueFloat(float value)
{
    WriteNumber('F', std::bit_cast<std::uint32_t>(value),
                [value](char* text, std::size_t size) { FormatAsciiFloat(text, size, value); });
}

void ZuMox::WriteValueDouble(double value)
{
    // As "%.15g".
    WriteNumber('D', std::bit_cast<std::uint64_t>(value), [value](char* text, std::size_t size) {
        // 15 digits print 0.1 as 0.1, where 17 would give 0.10000000000000001. The binary form
        // keeps all the bits.
        FormatNumber(text, size, value, std::chars_format::general, 15);
    });
}

void ZuMox::WriteValueString(const char* text)
{
    if (!CanWrite())
        return;
    if (!text) {
        SetWriteError(s_nullValue);
        return;
    }
    std::size_t length = std::strlen(text);
    // These characters would end the quoted text or the line early. Binary puts the length in
    // front and can take them.
    if (!m_binary && std::strpbrk(text, "\"\r\n")) {
        // Named, so that a caller can tell the user which object it was.
        m_error.SetCodeAndText(eErrorInvalidData,
                               ZuString("Write field error : Text holds a quote or a line end: ") + text);
        return;
    }
    WriteStringValue(text, length);
}

void ZuMox::WriteStringValue(const char* text, std::size_t length)
{
    if (length > INT32_MAX - 8) {
        SetWriteError("Write field error : Field too large");
        return;
    }
    if (!BeginValue(4 + static_cast<std::uint32_t>(length)))
        return;
    if (!m_binary) {
        ZuString quoted = ZuString("\"") + ZuString(text, static_cast<int>(length)) + "\"";
        WriteAsciiValue(quoted, true);
        return;
    }
    unsigned char header[5];
    header[0] = 'S';
    ZuMoxStore32(header + 1, static_cast<std::uint32_t>(length), m_byteSwap);
    Put(header, sizeof header);
    // An object name type::name is stored as name, 0, 1, type: the same length.
    const char* separator = static_cast<const char*>(memmem(text, length, "::", 2));
    if (!separator) {
        Put(text, static_cast<int>(length));
        return;
    }
    // For Model::Cube, typeLength is 5 and nameLength is 11 - 5 - 2 = 4, so 4 + 2 + 5 = 11 bytes
    // go out, as the header says. The split is at the first ::, so a later one stays in the name.
    std::size_t typeLength = static_cast<std::size_t>(separator - text);
    const char* name = separator + 2;
    std::size_t nameLength = length - typeLength - 2;
    static const char marker[2] = {0, 1};
    Put(name, static_cast<int>(nameLength));
    Put(marker, 2);
    Put(text, static_cast<int>(typeLength));
}

void ZuMox::WriteValueTime(ZuTime time)
{
    // Sections from this version on hold the time as a 64-bit integer; older ones, and a write
    // with no current section, hold seconds.
    if (m_currentSection >= 0 && GetSectionVersion(m_currentSection) >= ZuMoxTickTimeVersion)
        WriteValueInt64(time.Get());
    else
        WriteValueDouble(time.ToSeconds());
}

void ZuMox::WriteValueTimeSpan(ZuTime start, ZuTime stop)
{
    WriteValueTime(start);
    WriteValueTime(stop);
}

void ZuMox::WriteValueVector4(const double values[4])
{
    // A null pointer writes zeros, so that the field still gets its four values.
    for (int i = 0; i < 4; ++i)
        WriteValueDouble(values ? values[i] : 0.0);
}

void ZuMox::WriteValueVector3(const double values[3])
{
    for (int i = 0; i < 3; ++i)
        WriteValueDouble(values ? values[i] : 0.0);
}

void ZuMox::WriteVector3Field(const char* name, const double values[3])
{
    BeginField(name);
    WriteValueVector3(values);
    EndField();
}

bool ZuMox::BeginRawValue(int length)
{
    if (!CanWrite())
        return false;
    // BeginValue would go on after this error, so the test is made here to stop before the header.
    if (m_valueCount == 0) {
        SetWriteError(s_fieldNotOpened);
        return false;
    }
    if (length < 0) {
        m_error.SetCode(eErrorInvalidData);
        return false;
    }
    // Counts the four length bytes and all the data at once. The caller must follow with exactly
    // length bytes, in one or more WriteRawBytes calls, or the record's length will not match its
    // content.
    if (!BeginValue(4 + static_cast<std::uint32_t>(length)))
        return false;
    if (!m_binary)
        return true;
    unsigned char header[5];
    header[0] = 'R';
    ZuMoxStore32(header + 1, static_cast<std::uint32_t>(length), m_byteSwap);
    return Put(header, sizeof header);
}

bool ZuMox::WriteRawBytes(const void* data, int length)
{
    if (!CanWrite())
        return false;
    // Text drops the bytes and reports success, so a caller can make the same calls for both
    // encodings.
    if (!m_binary)
        return true;
    if (!data) {
        SetWriteError(s_nullValue);
        return false;
    }
    return Put(data, length);
}

bool ZuMox::WriteValueBytes(const void* data, int length)
{
    if (!m_binary || !CanWrite())
        return false;
    // Checked first: a raw value begun without its bytes would break the record.
    if (!data && length > 0) {
        SetWriteError(s_nullValue);
        return false;
    }
    // Zero bytes write the header alone; WriteRawBytes is left out then because it would refuse a
    // null pointer.
    return BeginRawValue(length) && (length == 0 || WriteRawBytes(data, length));
}

}  // namespace moxsdk_2005_08_beta1
