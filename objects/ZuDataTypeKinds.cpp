/*
 * Converts five kinds of value between raw memory and text: a number, vectors of three and four
 * doubles, a time and a matrix. Each constructor sets the byte size and component count, and the
 * methods hand the caller's untyped memory to a few shared helpers. Kinds made of doubles are
 * written by FormatComponents, the braced ones are read by ParseBraced, and a time goes through a
 * local ZuTime. Text is built in a local buffer and then cut to the caller's length, so a short
 * buffer shortens the text instead of failing the call.
 */
#include "objects/ZuDataTypeKinds.h"

#include "base/ZuSettingsFile.h"
#include "base/ZuTime.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One component at the widest: sign, the integer digits of the largest
// double, the point and the decimals; a text of sixteen of them with their
// separators and braces always fits the work buffer.
constexpr int kComponentChars = 1 + (DBL_MAX_10_EXP + 1) + 1 + ZuMaxDecimalCount;
// The last 3 holds two braces and the terminator. A kind with more than sixteen components needs a
// larger factor here.
constexpr int kWorkChars = 16 * (kComponentChars + 1) + 3;

const char* const kXyzw[] = {"x", "y", "z", "w"};

bool WriteZeros(void* value, int size)
{
    if (!value)
        return false;
    std::memset(value, 0, size);
    return true;
}

double Component(const void* value, int index)
{
    double v;
    // The byte copy lets value have any alignment, which reading through a double pointer would
    // not.
    std::memcpy(&v, static_cast<const char*>(value) + index * sizeof(double), sizeof v);
    return v;
}

void SetComponent(void* value, int index, double v)
{
    std::memcpy(static_cast<char*>(value) + index * sizeof(double), &v, sizeof v);
}

// At most length - 1 characters, the zero at length - 1.
bool CopyTruncated(char* text, int length, const char* source)
{
    if (!text || length <= 0)
        return false;
    // With length 5, "{1.00,2.00}" becomes "{1.0". The result is still true, so a caller cannot
    // tell from it that text was cut.
    std::strncpy(text, source, size_t(length) - 1);
    text[length - 1] = '\0';
    return true;
}

// The setting, kept within the bound the work buffer is sized for.
int Decimals()
{
    int n = ZuGetDecimalCount();
    return n < 0 ? 0 : n > ZuMaxDecimalCount ? ZuMaxDecimalCount : n;
}

bool FormatComponents(char* text, int length, const void* value, int count, bool braces)
{
    if (!text || length <= 0 || !value)
        return false;
    char work[kWorkChars];
    int used = 0;
    int decimals = Decimals();
    if (braces)
        work[used++] = '{';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            work[used++] = ',';
        // Two characters stay back for the closing brace and the terminator. At the sixteenth
        // component of the widest text, used is 15 * kComponentChars + 16, which leaves room for
        // exactly kComponentChars plus the zero snprintf adds.
        int room = kWorkChars - used - 2;
        int written = std::snprintf(work + used, size_t(room), "%.*f", decimals, Component(value, i));
        // snprintf returns the length it wanted, not the length it wrote, so a cut component
        // advances by room - 1 and a failed one by nothing.
        used += written < 0 ? 0 : written < room ? written : room - 1;
    }
    if (braces)
        work[used++] = '}';
    work[used] = '\0';
    return CopyTruncated(text, length, work);
}

// "{a,b,...}" with count numbers, each read by strtod one character after
// the brace or comma before it. Reads never pass the text's terminator: each
// step starts on a brace or comma just matched.
bool ParseBraced(const char* text, void* value, int count)
{
    if (!text || !value || text[0] != '{')
        return false;
    const char* at = text;
    // For "{1,2,3}" and count 3, at stands on the brace, then on each comma, and the last number
    // must end at the closing brace. Text after that brace is not looked at.
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        double v = std::strtod(at + 1, &end);
        // No number was read, as in "{,2,3}".
        if (end == at + 1)
            return false;
        // Components are stored as they are read, so a text that fails later has already changed
        // the earlier ones.
        SetComponent(value, i, v);
        if (*end != (i + 1 < count ? ',' : '}'))
            return false;
        at = end;
    }
    return true;
}

} // namespace

ZuDataTypeNumber::ZuDataTypeNumber(const char* name) : ZuDataType(name, true)
{
    m_valueSize = sizeof(double);
    m_componentCount = 1;
}

bool ZuDataTypeNumber::SetDefaultValue(void* value) const
{
    return WriteZeros(value, m_valueSize);
}

bool ZuDataTypeNumber::FromText(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    // Text without a leading number stores 0 and still counts as success, because atof reports no
    // error.
    SetComponent(value, 0, std::atof(text));
    return true;
}

bool ZuDataTypeNumber::ToText(char* text, int length, const void* value) const
{
    return FormatComponents(text, length, value, 1, false);
}

const char* ZuDataTypeNumber::GetComponentName(int) const
{
    // Null means the component has no name, unlike the "?" the vector kinds give for an index out
    // of range.
    return nullptr;
}

ZuDataTypeVector::ZuDataTypeVector(const char* name) : ZuDataType(name, true)
{
    m_valueSize = 3 * sizeof(double);
    m_componentCount = 3;
}

bool ZuDataTypeVector::SetDefaultValue(void* value) const
{
    return WriteZeros(value, m_valueSize);
}

bool ZuDataTypeVector::FromText(const char* text, void* value) const
{
    return ParseBraced(text, value, 3);
}

bool ZuDataTypeVector::ToText(char* text, int length, const void* value) const
{
    return FormatComponents(text, length, value, 3, true);
}

const char* ZuDataTypeVector::GetComponentName(int index) const
{
    return index >= 0 && index < 3 ? kXyzw[index] : "?";
}

ZuDataTypeVector4::ZuDataTypeVector4(const char* name) : ZuDataType(name, true)
{
    m_valueSize = 4 * sizeof(double);
    m_componentCount = 4;
}

bool ZuDataTypeVector4::SetDefaultValue(void* value) const
{
    return WriteZeros(value, m_valueSize);
}

bool ZuDataTypeVector4::FromText(const char* text, void* value) const
{
    return ParseBraced(text, value, 4);
}

bool ZuDataTypeVector4::ToText(char* text, int length, const void* value) const
{
    return FormatComponents(text, length, value, 4, true);
}

const char* ZuDataTypeVector4::GetComponentName(int index) const
{
    return index >= 0 && index < 4 ? kXyzw[index] : "?";
}

ZuDataTypeTime::ZuDataTypeTime(const char* name) : ZuDataType(name, true)
{
    m_valueSize = sizeof(ZuTime);
    // A time is not made of doubles, so it offers no components.
    m_componentCount = 0;
}

bool ZuDataTypeTime::SetDefaultValue(void* value) const
{
    return WriteZeros(value, m_valueSize);
}

bool ZuDataTypeTime::FromText(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    ZuTime time;
    // Starts from the stored time, so whatever SetTimeString leaves alone keeps its old value.
    std::memcpy(&time, value, sizeof time);
    time.SetTimeString(text, 0, 2);
    std::memcpy(value, &time, sizeof time);
    return true;
}

bool ZuDataTypeTime::ToText(char* text, int length, const void* value) const
{
    if (!text || length <= 0 || !value)
        return false;
    ZuTime time;
    std::memcpy(&time, value, sizeof time);
    // The full time text goes here first, so the caller's length only decides where it is cut.
    char work[ZuTimeStringSize];
    time.GetTimeString(work, sizeof work, 5, 0, 2);
    return CopyTruncated(text, length, work);
}

const char* ZuDataTypeTime::GetComponentName(int) const
{
    return "?";
}

ZuDataTypeMatrix::ZuDataTypeMatrix(const char* name) : ZuDataType(name, true)
{
    m_valueSize = 16 * sizeof(double);
    m_componentCount = 16;
}

bool ZuDataTypeMatrix::SetDefaultValue(void* value) const
{
    return WriteZeros(value, m_valueSize);
}

bool ZuDataTypeMatrix::FromText(const char* text, void* value) const
{
    return ParseBraced(text, value, 16);
}

bool ZuDataTypeMatrix::ToText(char* text, int length, const void* value) const
{
    return FormatComponents(text, length, value, 16, true);
}

const char* ZuDataTypeMatrix::GetComponentName(int) const
{
    return nullptr;
}
