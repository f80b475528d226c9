#pragma once

#include <cstdint>
#include <initializer_list>

namespace moxsdk_2005_08_beta1 {

class ZuViconRecordReader;
class ZuViconRecordWriter;

// One parameter value: elements of one type over any number of dimensions.
// dims[0] is the outermost (slowest) dimension, the reverse of the file's
// order, and the elements are stored row-major over dims. Character values
// keep a NUL after their last element.
class ZuViconArray
{
public:
    // The low four bits give the element size; bit 31 signed, bit 30
    // character, bit 29 floating point.
    enum EType : std::uint32_t
    {
        eNone = 0,
        eCharacter = 0x40000001u,
        eUInt8 = 0x00000001u,
        eInt8 = 0x80000001u,
        eUInt16 = 0x00000002u,
        eInt16 = 0x80000002u,
        eUInt32 = 0x00000004u,
        eInt32 = 0x80000004u,
        eUInt64 = 0x00000008u,
        eInt64 = 0x80000008u,
        eFloat = 0xA0000004u,
        eDouble = 0xA0000008u,
    };

    // Empty: no type, no dimension, no element.
    ZuViconArray();
    ~ZuViconArray();
    ZuViconArray(ZuViconArray&& other) noexcept;
    ZuViconArray& operator=(ZuViconArray&& other) noexcept;

    // Over data without owning it, or with data null over zero-filled
    // storage of its own. False for an unknown type, a negative dimension,
    // more than 255 dimensions, or storage that cannot be had.
    bool Create(void* data, std::uint32_t type, std::initializer_list<int> dims);
    bool Create(void* data, std::uint32_t type, int ndims, const int* dims);
    bool Allocate(std::uint32_t type, int ndims, const int* dims) { return Create(nullptr, type, ndims, dims); }
    // A view of foreign buffers: dims holds ndims + 1 entries, the last 1.
    void Wrap(void* data, const int* dims, std::uint32_t type, int ndims);

    // A view of row i: for two dimensions a row of dims[1] elements, for one
    // dimension element i; empty for an index outside 0 to dims[0] - 1.
    ZuViconArray Row(int i) const;

    int GetDimensionCount() const { return m_ndims; }
    int GetDimension(int i) const { return i >= 0 && i < m_ndims ? m_dims[i] : 0; }
    std::uint32_t GetType() const { return m_type; }
    void* GetData() const { return m_data; }
    std::int64_t GetElementCount() const { return m_count; }
    // The characters, null unless this is a character value; a row view's
    // characters end with the row, not with a NUL.
    const char* GetText() const;
    // Character i, NUL past the elements.
    char GetChar(std::int64_t i) const;

    // The first element converted as integer and floating types convert: a
    // wider integer keeps its low bits, a narrower one is extended by its
    // stored signedness, floating values are truncated toward zero
    // (saturating, NaN 0). A value without elements, or of an unknown type,
    // answers 0.
    std::int8_t GetInt8() const;
    std::uint8_t GetUInt8() const;
    std::int16_t GetInt16() const;
    std::uint16_t GetUInt16() const;
    std::int32_t GetInt32() const;
    std::uint32_t GetUInt32() const;
    std::int64_t GetInt64() const;
    std::uint64_t GetUInt64() const;
    float GetFloat() const;
    double GetDouble() const;
    // Stores the value in the first element converted the same way and
    // answers the stored value read back; nothing is stored without elements.
    std::int8_t SetInt8(std::int8_t value);
    std::uint8_t SetUInt8(std::uint8_t value);
    std::int16_t SetInt16(std::int16_t value);
    std::uint16_t SetUInt16(std::uint16_t value);
    std::int32_t SetInt32(std::int32_t value);
    std::uint32_t SetUInt32(std::uint32_t value);
    std::int64_t SetInt64(std::int64_t value);
    float SetFloat(float value);
    double SetDouble(double value);

    // The value of a parameter record. The value stays empty for a type byte
    // other than -1, 1, 2 and 4, for dimensions the record does not hold, and
    // for elements beyond the record's bytes. False when empty.
    bool Read(ZuViconRecordReader& reader);
    // Characters, bytes, 16-bit values and floats in at most 255 dimensions
    // of at most 255 each can be written.
    bool IsWritable() const;
    // The bytes Write gives: type, dimensions, elements; 0 when not writable.
    std::int64_t GetWrittenSize() const;
    // Type byte, dimensions and elements; false, writing nothing, when the
    // value is not writable.
    bool Write(ZuViconRecordWriter& writer) const;

private:
    struct Element;
    template <class T>
    T Get() const;
    template <class T>
    T Set(T value);
    Element Load() const;
    void Store(const Element& element);
    void Clear();

    void* m_data;
    int* m_dims;  // m_ndims + 1 entries, the last 1
    std::uint32_t m_type;
    int m_ndims;
    std::int64_t m_count;
    bool m_ownsData;
    bool m_ownsDims;

    ZuViconArray(const ZuViconArray&) = delete;
    ZuViconArray& operator=(const ZuViconArray&) = delete;
};

}  // namespace moxsdk_2005_08_beta1
