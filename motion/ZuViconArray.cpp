/*
 * Holds one typed, many-dimensional parameter value and moves it between memory and a record's
 * bytes. Create, Wrap and Read fill a value, whose two flags say whether it owns its buffers; Row
 * hands out borrowed views into them. The numeric getters and setters meet in Load and Store,
 * which pass the first element through Element, a tagged number that does the conversion. Read,
 * Write and GetWrittenSize share one layout, so a change to one must be made in the others.
 */
#include "motion/ZuViconArray.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "base/ZuHeap.h"
#include "motion/ZuViconFormat.h"
#include "motion/ZuViconRecord.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Create depends on this check: ElementSize takes the low bits of a type as they are, so an
// unlisted value such as 3 would give elements that Load and Store have no case for.
bool KnownType(std::uint32_t type)
{
    switch (type)
    {
    case ZuViconArray::eCharacter:
    case ZuViconArray::eUInt8:
    case ZuViconArray::eInt8:
    case ZuViconArray::eUInt16:
    case ZuViconArray::eInt16:
    case ZuViconArray::eUInt32:
    case ZuViconArray::eInt32:
    case ZuViconArray::eUInt64:
    case ZuViconArray::eInt64:
    case ZuViconArray::eFloat:
    case ZuViconArray::eDouble:
        return true;
    default:
        return false;
    }
}

int ElementSize(std::uint32_t type)
{
    return static_cast<int>(type & 0xF);
}

// Copies the bytes instead of casting the pointer, since wrapped buffers need not be aligned for
// T.
template <class T>
T LoadAs(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

// One number in its widest form; kind tells which of i, u and d holds it, and an empty element
// converts to 0.
struct ZuViconArray::Element
{
    enum EKind
    {
        eEmpty,
        eSigned,
        eUnsigned,
        eFloating,
    };
    EKind kind = eEmpty;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0.0;

    template <class T>
    static Element Of(T value)
    {
        Element e;
        if constexpr (std::is_floating_point_v<T>)
            e.kind = eFloating, e.d = value;
        else if constexpr (std::is_signed_v<T>)
            e.kind = eSigned, e.i = value;
        else
            e.kind = eUnsigned, e.u = value;
        return e;
    }

    // Integers keep their low bits (two's complement); floating values are
    // truncated toward zero into 64 bits first, saturating, NaN as 0.
    template <class T>
    T As() const
    {
        switch (kind)
        {
        case eSigned:
            return static_cast<T>(i);
        case eUnsigned:
            return static_cast<T>(u);
        case eFloating:
            if constexpr (std::is_floating_point_v<T>)
                return static_cast<T>(d);
            else
            {
                if (std::isnan(d))
                    return 0;
                // Unsigned targets go through 64 unsigned bits so that values from 2^63 up to 2^64
                // survive. The bounds are tested before the cast because casting an out-of-range
                // double to an integer is undefined. As std::uint8_t, 300.7 becomes 300 and then
                // 44.
                if (std::is_unsigned_v<T> && d >= 0.0)
                    return static_cast<T>(d >= 18446744073709551616.0 ? UINT64_MAX : static_cast<std::uint64_t>(d));
                if (d >= 9223372036854775808.0)
                    return static_cast<T>(INT64_MAX);
                if (d < -9223372036854775808.0)
                    return static_cast<T>(INT64_MIN);
                return static_cast<T>(static_cast<std::int64_t>(d));
            }
        default:
            return 0;
        }
    }
};

ZuViconArray::ZuViconArray()
    : m_data(nullptr), m_dims(nullptr), m_type(eNone), m_ndims(0), m_count(0), m_ownsData(false), m_ownsDims(false)
{
}

ZuViconArray::~ZuViconArray()
{
    Clear();
}

// Starts from the empty state because the assignment first calls Clear, which reads the ownership
// flags.
ZuViconArray::ZuViconArray(ZuViconArray&& other) noexcept : ZuViconArray()
{
    *this = static_cast<ZuViconArray&&>(other);
}

ZuViconArray& ZuViconArray::operator=(ZuViconArray&& other) noexcept
{
    if (this != &other)
    {
        Clear();
        m_data = other.m_data;
        m_dims = other.m_dims;
        m_type = other.m_type;
        m_ndims = other.m_ndims;
        m_count = other.m_count;
        m_ownsData = other.m_ownsData;
        m_ownsDims = other.m_ownsDims;
        other.m_data = nullptr;
        other.m_dims = nullptr;
        // The flags must be down before Clear runs on the source, or it would lose track of who
        // frees the buffers this value has just taken.
        other.m_ownsData = other.m_ownsDims = false;
        other.Clear();
    }
    return *this;
}

void ZuViconArray::Clear()
{
    if (m_ownsData)
        ZuHeapFree(m_data);
    if (m_ownsDims)
        ZuHeapFree(m_dims);
    m_data = nullptr;
    m_dims = nullptr;
    m_type = eNone;
    m_ndims = 0;
    m_count = 0;
    m_ownsData = false;
    m_ownsDims = false;
}

bool ZuViconArray::Create(void* data, std::uint32_t type, std::initializer_list<int> dims)
{
    return Create(data, type, static_cast<int>(dims.size()), dims.begin());
}

// Drops the old value first, so each failure leaves this one empty. dims must not point into this
// value's own dimensions, which Clear may free before they are read.
bool ZuViconArray::Create(void* data, std::uint32_t type, int ndims, const int* dims)
{
    Clear();
    if (!KnownType(type) || ndims < 1 || ndims > ZuViconMaxDimensions || !dims)
        return false;
    bool zero = false;
    for (int k = 0; k < ndims; ++k)
    {
        if (dims[k] < 0)
            return false;
        zero = zero || dims[k] == 0;
    }
    // A zero dimension makes the count 0 whatever the others are, so {70000, 70000, 0} is accepted
    // while {70000, 70000} is refused for passing INT_MAX. That bound lets Read and Write pass the
    // count as an int.
    std::int64_t count = zero ? 0 : 1;
    for (int k = 0; k < ndims && count > 0; ++k)
        if (__builtin_mul_overflow(count, dims[k], &count) || count > INT_MAX)
            return false;
    // The extra entry of 1 gives the row of a one-dimensional value a dimension pointer that still
    // points at a valid entry.
    int* ownDims = static_cast<int*>(ZuHeapRealloc(nullptr, sizeof(int) * static_cast<std::size_t>(ndims + 1)));
    if (!ownDims)
        return false;
    std::memcpy(ownDims, dims, sizeof(int) * static_cast<std::size_t>(ndims));
    ownDims[ndims] = 1;
    if (!data)
    {
        // One byte more than the elements: the NUL after character values.
        std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(ElementSize(type)) + 1;
        data = ZuHeapRealloc(nullptr, bytes);
        if (!data)
        {
            ZuHeapFree(ownDims);
            return false;
        }
        std::memset(data, 0, bytes);
        m_ownsData = true;
    }
    m_data = data;
    m_dims = ownDims;
    m_ownsDims = true;
    m_type = type;
    m_ndims = ndims;
    m_count = count;
    return true;
}

// Both buffers stay the caller's and must outlive this value and its rows. Type and dimensions are
// taken unchecked. Without dims, a non-null data counts as a single element; {3, 4} gives 12.
void ZuViconArray::Wrap(void* data, const int* dims, std::uint32_t type, int ndims)
{
    Clear();
    m_data = data;
    m_dims = const_cast<int*>(dims);
    m_type = type;
    m_ndims = dims ? ndims : 0;
    m_count = data ? 1 : 0;
    for (int k = 0; k < m_ndims; ++k)
        m_count *= dims[k];
}

// The result borrows this value's buffers, so it must not be used once they are freed. The row of
// a one-dimensional value has no dimension and one element, which the getters and setters can
// reach.
ZuViconArray ZuViconArray::Row(int i) const
{
    ZuViconArray row;
    if (m_ndims < 1 || !m_data || i < 0 || i >= m_dims[0])
        return row;
    // The index check above proves m_dims[0] positive, so this cannot divide by zero. For floats
    // over {3, 4} the stride is 4 elements and row 2 begins 4 * 4 * 2 = 32 bytes in.
    std::int64_t stride = m_count / m_dims[0];
    row.m_data = static_cast<char*>(m_data) + stride * ElementSize(m_type) * i;
    row.m_dims = m_dims + 1;
    row.m_type = m_type;
    row.m_ndims = m_ndims - 1;
    row.m_count = stride;
    return row;
}

const char* ZuViconArray::GetText() const
{
    return m_type == eCharacter ? static_cast<const char*>(m_data) : nullptr;
}

char ZuViconArray::GetChar(std::int64_t i) const
{
    if (m_type != eCharacter || i < 0 || i >= m_count)
        return 0;
    return static_cast<const char*>(m_data)[i];
}

ZuViconArray::Element ZuViconArray::Load() const
{
    if (m_count < 1 || !m_data)
        return Element();
    switch (m_type)
    {
    // Characters convert as unsigned bytes, so 0xFF reads as 255 and not -1.
    case eCharacter:
    case eUInt8:
        return Element::Of(LoadAs<std::uint8_t>(m_data));
    case eInt8:
        return Element::Of(LoadAs<std::int8_t>(m_data));
    case eUInt16:
        return Element::Of(LoadAs<std::uint16_t>(m_data));
    case eInt16:
        return Element::Of(LoadAs<std::int16_t>(m_data));
    case eUInt32:
        return Element::Of(LoadAs<std::uint32_t>(m_data));
    case eInt32:
        return Element::Of(LoadAs<std::int32_t>(m_data));
    case eUInt64:
        return Element::Of(LoadAs<std::uint64_t>(m_data));
    case eInt64:
        return Element::Of(LoadAs<std::int64_t>(m_data));
    case eFloat:
        return Element::Of(LoadAs<float>(m_data));
    case eDouble:
        return Element::Of(LoadAs<double>(m_data));
    default:
        return Element();
    }
}

void ZuViconArray::Store(const Element& e)
{
    if (m_count < 1 || !m_data)
        return;
    // Copies exactly sizeof value bytes, so each case must name a type as wide as its ElementSize.
    auto put = [this](auto value) { std::memcpy(m_data, &value, sizeof value); };
    switch (m_type)
    {
    case eCharacter:
    case eUInt8:
        return put(e.As<std::uint8_t>());
    case eInt8:
        return put(e.As<std::int8_t>());
    case eUInt16:
        return put(e.As<std::uint16_t>());
    case eInt16:
        return put(e.As<std::int16_t>());
    case eUInt32:
        return put(e.As<std::uint32_t>());
    case eInt32:
        return put(e.As<std::int32_t>());
    case eUInt64:
        return put(e.As<std::uint64_t>());
    case eInt64:
        return put(e.As<std::int64_t>());
    case eFloat:
        return put(e.As<float>());
    case eDouble:
        return put(e.As<double>());
    default:
        return;
    }
}

template <class T>
T ZuViconArray::Get() const
{
    return Load().As<T>();
}

template <class T>
T ZuViconArray::Set(T value)
{
    // Reading back shows the caller what was kept: 300 set into an eUInt8 element answers 44.
    Store(Element::Of(value));
    return Get<T>();
}

std::int8_t ZuViconArray::GetInt8() const { return Get<std::int8_t>(); }
std::uint8_t ZuViconArray::GetUInt8() const { return Get<std::uint8_t>(); }
std::int16_t ZuViconArray::GetInt16() const { return Get<std::int16_t>(); }
std::uint16_t ZuViconArray::GetUInt16() const { return Get<std::uint16_t>(); }
std::int32_t ZuViconArray::GetInt32() const { return Get<std::int32_t>(); }
std::uint32_t ZuViconArray::GetUInt32() const { return Get<std::uint32_t>(); }
std::int64_t ZuViconArray::GetInt64() const { return Get<std::int64_t>(); }
std::uint64_t ZuViconArray::GetUInt64() const { return Get<std::uint64_t>(); }
float ZuViconArray::GetFloat() const { return Get<float>(); }
double ZuViconArray::GetDouble() const { return Get<double>(); }
std::int8_t ZuViconArray::SetInt8(std::int8_t value) { return Set(value); }
std::uint8_t ZuViconArray::SetUInt8(std::uint8_t value) { return Set(value); }
std::int16_t ZuViconArray::SetInt16(std::int16_t value) { return Set(value); }
std::uint16_t ZuViconArray::SetUInt16(std::uint16_t value) { return Set(value); }
std::int32_t ZuViconArray::SetInt32(std::int32_t value) { return Set(value); }
std::uint32_t ZuViconArray::SetUInt32(std::uint32_t value) { return Set(value); }
std::int64_t ZuViconArray::SetInt64(std::int64_t value) { return Set(value); }
float ZuViconArray::SetFloat(float value) { return Set(value); }
double ZuViconArray::SetDouble(double value) { return Set(value); }

// Reads type byte, dimension count, dimension sizes and then elements. Once Create has succeeded
// the result is true, and a number whose read fails keeps the zero Create gave it.
bool ZuViconArray::Read(ZuViconRecordReader& reader)
{
    Clear();
    char typeByte = 0;
    unsigned char dimensionCount = 0;
    if (!reader.ReadChar(&typeByte) || typeByte == 0 || !reader.ReadByte(&dimensionCount))
        return false;
    std::uint32_t type = typeByte == -1 ? eCharacter
                         : typeByte == 1 ? eUInt8
                         : typeByte == 2 ? eInt16
                         : typeByte == 4 ? eFloat
                                         : eNone;
    if (type == eNone)
        return false;
    int ndims = dimensionCount ? dimensionCount : 1;
    int dims[ZuViconMaxDimensions + 1];
    dims[0] = 1;
    // The file lists the fastest dimension first, so the array is filled from its end: sizes 4, 20
    // become {20, 4}.
    for (int k = dimensionCount - 1; k >= 0; --k)
    {
        unsigned char size = 0;
        if (!reader.ReadByte(&size))
            return false;
        dims[k] = size;
    }
    // The product of up to 255 dimensions only matters up to the bytes left.
    std::int64_t limit = reader.GetLeft() / ElementSize(type);
    std::int64_t count = 1;
    bool zero = false;
    // Multiplying stops once the count passes the limit, which keeps the product from overflowing.
    // With 10 bytes left, 16-bit elements have a limit of 5, so {3, 2} is refused. A zero
    // dimension is noted apart, since it empties the value even after the limit was passed.
    for (int k = 0; k < ndims; ++k)
    {
        zero = zero || dims[k] == 0;
        if (count <= limit)
            count *= dims[k];
    }
    if (!zero && count > limit)
        return false;
    if (!Create(nullptr, type, ndims, dims))
        return false;
    if (type == eCharacter)
    {
        reader.ReadChars(static_cast<char*>(m_data), static_cast<int>(m_count));
        return true;
    }
    for (std::int64_t k = 0; k < m_count; ++k)
    {
        char* element = static_cast<char*>(m_data) + k * ElementSize(type);
        // A non-zero byte is stored as 1, so a 7 in the file comes back from Write as 1.
        if (type == eUInt8)
        {
            unsigned char byte = 0;
            if (reader.ReadByte(&byte))
                *element = byte != 0;
        }
        else if (type == eInt16)
        {
            std::int16_t word = 0;
            if (reader.ReadWord(&word))
                std::memcpy(element, &word, sizeof word);
        }
        else
        {
            float value = 0.0f;
            if (reader.ReadFloat(&value))
                std::memcpy(element, &value, sizeof value);
        }
    }
    return true;
}

bool ZuViconArray::IsWritable() const
{
    // eUInt16 is written with the same type byte as eInt16, so 65535 written comes back from Read
    // as -1.
    if (m_type != eCharacter && m_type != eUInt8 && m_type != eUInt16 && m_type != eInt16 && m_type != eFloat)
        return false;
    if (m_ndims < 1 || m_ndims > ZuViconMaxDimensions || (m_count > 0 && !m_data))
        return false;
    for (int k = 0; k < m_ndims; ++k)
        if (m_dims[k] < 0 || m_dims[k] > ZuViconMaxDimension)
            return false;
    return true;
}

std::int64_t ZuViconArray::GetWrittenSize() const
{
    if (!IsWritable())
        return 0;
    // Must mirror Write, where one dimension of 1 is stored as a dimension count of 0. A single
    // float takes 2 + 4 = 6 bytes, floats over {20, 4} take 2 + 2 + 320 = 324.
    bool single = m_ndims == 1 && m_dims[0] == 1;
    return 2 + (single ? 0 : m_ndims) + m_count * ElementSize(m_type);
}

bool ZuViconArray::Write(ZuViconRecordWriter& writer) const
{
    if (!IsWritable())
        return false;
    writer.WriteByte(m_type == eCharacter ? -1 : m_type == eUInt8 ? 1 : m_type == eFloat ? 4 : 2);
    if (m_ndims == 1 && m_dims[0] == 1)
        writer.WriteByte(0);
    else
    {
        writer.WriteByte(m_ndims);
        for (int k = m_ndims - 1; k >= 0; --k)
            writer.WriteByte(m_dims[k]);
    }
    const char* data = static_cast<const char*>(m_data);
    if (m_type == eCharacter || m_type == eUInt8)
        writer.WriteBytes(data, static_cast<int>(m_count));
    else if (m_type == eFloat)
        for (std::int64_t k = 0; k < m_count; ++k)
            writer.WriteFloat(LoadAs<float>(data + 4 * k));
    else
        for (std::int64_t k = 0; k < m_count; ++k)
            writer.WriteWord(LoadAs<std::uint16_t>(data + 2 * k));
    return true;
}

}  // namespace moxsdk_2005_08_beta1
