/*
 * Reads and writes the records of the parameter section: a length byte, an id, a name, an offset
 * word, array data for parameters and a description. Both directions treat a negative length as
 * the lock flag and a negative id as a record without data. Records built by ReadRecord own their
 * data and description, while records built for writing borrow them from the caller. The point
 * section is first written with placeholders, which RewriteDeferredWords fills in once the data
 * start is known.
 */
#include "motion/ZuViconParameter.h"

#include <cstring>
#include <new>

#include "base/ZuHeap.h"
#include "motion/ZuViconLoaderBase.h"
#include "motion/ZuViconRecord.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Stops at the NUL or at most characters, whichever comes first; null text counts as empty.
int CutLength(const char* text, int most)
{
    int n = 0;
    while (text && n < most && text[n])
        ++n;
    return n;
}

}  // namespace

ZuViconParameter::ZuViconParameter()
    : m_name{},
      m_nameLength(0),
      m_locked(false),
      m_id(0),
      m_data(nullptr),
      m_description(nullptr),
      m_descriptionLength(0),
      m_ownsData(false),
      m_ownsDescription(false)
{
}

// Both ownership flags stay false from the delegated constructor, so description and data must
// outlive the record and are never freed by it. A name past ZuViconMaxNameLength is cut.
ZuViconParameter::ZuViconParameter(const char* name, int id, bool locked, const char* description, ZuViconArray* data)
    : ZuViconParameter()
{
    m_nameLength = CutLength(name, ZuViconMaxNameLength);
    if (m_nameLength > 0)
        std::memcpy(m_name, name, static_cast<std::size_t>(m_nameLength));
    m_id = static_cast<signed char>(id);
    m_locked = locked;
    m_description = const_cast<char*>(description);
    m_descriptionLength = description ? static_cast<int>(std::strlen(description)) : 0;
    m_data = data;
}

ZuViconParameter::~ZuViconParameter()
{
    if (m_ownsData)
        delete m_data;
    if (m_ownsDescription)
        ZuHeapFree(m_description);
}

// The lengths are compared first, so "RATE" does not match a record named "RATES"; case matters.
bool ZuViconParameter::NameIs(const char* name) const
{
    std::size_t length = std::strlen(name);
    return length == static_cast<std::size_t>(m_nameLength) && std::memcmp(m_name, name, length) == 0;
}

// The lock flag travels as the sign of the length byte: a locked five-character name is written as
// -5.
void ZuViconParameter::WriteHead(ZuViconLoaderBase& loader, const char* name, int length, int id, bool locked)
{
    int n = length < ZuViconMaxWrittenNameLength ? length : ZuViconMaxWrittenNameLength;
    loader.WriteByte(locked ? -n : n);
    loader.WriteByte(id);
    loader.WriteBytes(name, n);
}

// Both refusals come before the first byte goes out, so a record that cannot be written leaves no
// partial bytes in the stream.
bool ZuViconParameter::Write(ZuViconLoaderBase& loader) const
{
    bool withData = m_id >= 0 && m_data;
    if (withData && !m_data->IsWritable())
        return false;
    // The length is stored in one byte, so a longer text is cut to 255.
    int descriptionLength = m_descriptionLength < 255 ? m_descriptionLength : 255;
    // The offset word counts itself, the data, the description's length byte and its text, and the
    // sum has to fit 16 bits.
    std::int64_t size = ZuViconOffsetWordSize + (withData ? m_data->GetWrittenSize() : 0) + 1 + descriptionLength;
    if (size > 0xFFFF)
        return false;
    WriteHead(loader, m_name, m_nameLength, m_id, m_locked);
    ZuViconRecordWriter writer(loader);
    writer.Begin();
    if (withData)
        m_data->Write(writer);
    writer.WriteByte(descriptionLength);
    writer.WriteBytes(m_description, descriptionLength);
    return writer.PatchOffset();
}

ZuViconParameter* ZuViconLoaderBase::ReadRecord()
{
    return ReadRecord(GetSectionEnd());
}

// The caller owns the returned record. A zero length or id ends the walk, and a record cut off
// before its offset word is still returned with just its name, id and lock flag.
ZuViconParameter* ZuViconLoaderBase::ReadRecord(std::int64_t bound)
{
    if (bound > m_fileSize)
        bound = m_fileSize;
    if (m_endOfFile || bound - GetPosition() < 2)
        return nullptr;
    signed char length = 0;
    signed char id = 0;
    if (!ReadByte(&length) || !ReadByte(&id) || length == 0 || id == 0)
        return nullptr;
    ZuViconParameter* record = new (std::nothrow) ZuViconParameter();
    if (!record)
        return nullptr;
    record->m_id = id;
    record->m_locked = length < 0;
    int n = length < 0 ? -length : length;
    std::int64_t nameRoom = bound - GetPosition();
    record->m_nameLength = ReadChars(record->m_name, nameRoom < n ? static_cast<int>(nameRoom) : n);

    std::uint16_t offset = 0;
    if (bound - GetPosition() < ZuViconOffsetWordSize || !ReadWord(&offset))
        return record;
    if (offset == 1)
    {
        // No next record can start inside its own offset word: the walk ends.
        delete record;
        // Moving to the bound makes another call with the same bound return null as well.
        SkipBytes(bound - GetPosition());
        return nullptr;
    }
    // Offset 0 marks the last record, which runs to the end of the walk.
    std::int64_t room = bound - GetPosition();
    std::int64_t left = offset == 0 ? room : offset - ZuViconOffsetWordSize;
    // A record claiming more than remains is clipped: with 40 bytes left, an offset of 500 still
    // gives the reader 40.
    ZuViconRecordReader reader(*this, left < room ? left : room);
    if (id > 0)
    {
        record->m_data = new (std::nothrow) ZuViconArray();
        record->m_ownsData = record->m_data != nullptr;
        if (record->m_data)
            record->m_data->Read(reader);
    }
    unsigned char descriptionLength = 0;
    if (reader.ReadByte(&descriptionLength) && descriptionLength > 0 && reader.GetLeft() > 0)
    {
        int most = reader.GetLeft() < descriptionLength ? static_cast<int>(reader.GetLeft()) : descriptionLength;
        // One byte extra for the NUL that ReadChars appends.
        char* description = static_cast<char*>(ZuHeapRealloc(nullptr, most + 1u));
        if (description)
        {
            record->m_descriptionLength = reader.ReadChars(description, most);
            record->m_description = description;
            record->m_ownsDescription = true;
        }
    }
    // The next record starts where the offset says, even if the data and description used fewer
    // bytes or an allocation failed.
    reader.SkipRest();
    return record;
}

// Needs the header's counts, frame range, scale and rate filled in beforehand.
bool ZuViconLoaderBase::WritePointParameters()
{
    WriteByte(ZuViconSectionFirstByte);
    WriteByte(ZuViconKey);
    // The blocks up to the data start, known once the section is complete.
    m_blockCountOffset = Tell();
    WriteByte(0);
    WriteByte(ZuViconWrittenProcessorByte);

    bool ok = ZuViconParameter("POINT", -1, false, nullptr, nullptr).Write(*this);
    auto scalar = [&](const char* name, std::uint32_t type, void* value) {
        ZuViconArray array;
        // ok comes last so that a record is still attempted after an earlier one failed, while the
        // failure is kept.
        ok = array.Create(value, type, {1}) && ZuViconParameter(name, 1, false, nullptr, &array).Write(*this) && ok;
    };
    std::uint16_t used = static_cast<std::uint16_t>(m_header.pointCount);
    // Both ends count: frames 1 to 450 give 450.
    std::uint16_t frames = static_cast<std::uint16_t>(m_header.lastFrame - m_header.firstFrame + 1);
    scalar("USED", ZuViconArray::eUInt16, &used);
    scalar("FRAMES", ZuViconArray::eUInt16, &frames);

    // Written piece by piece instead of through scalar, because the position of its value must be
    // kept for the later rewrite.
    ZuViconParameter::WriteHead(*this, "DATA_START", 10, 1, false);
    ZuViconRecordWriter writer(*this);
    writer.Begin();
    m_dataStartParameterWord = writer.WriteDeferredScalar(m_header.dataStart);
    // An empty description; the byte must precede PatchOffset to be counted in the record.
    writer.WriteByte(0);
    ok = writer.PatchOffset() && ok;

    float scale = m_header.scale;
    float rate = m_header.frameRate;
    scalar("SCALE", ZuViconArray::eFloat, &scale);
    scalar("RATE", ZuViconArray::eFloat, &rate);
    auto text = [&](const char* name, const char* value) {
        ZuViconArray array;
        // The string length is the array's single dimension, so the trailing blanks of "mm  "
        // count and it has 4 characters.
        ok = array.Create(const_cast<char*>(value), ZuViconArray::eCharacter, {static_cast<int>(std::strlen(value))}) &&
             ZuViconParameter(name, 1, false, nullptr, &array).Write(*this) && ok;
    };
    text("X_SCREEN", "+X");
    text("Y_SCREEN", "+Z");
    text("UNITS", "mm  ");
    return ok && !m_writeError;
}

}  // namespace moxsdk_2005_08_beta1
