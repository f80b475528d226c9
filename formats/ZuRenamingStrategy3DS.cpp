/*
 * Makes names unique within a byte limit by cutting each to a base and numbering it when the base
 * was seen before or is already taken as a result. m_bases drives the counters and m_given settles
 * every clash, so both last until Clear.
 */
#include "formats/ZuRenamingStrategy3DS.h"

#include "base/ZuObjectName.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

// Null gives an empty string. In "aé" cut to 2 bytes, the cut would split the é, so only "a"
// stays.
ZuString ZuCutUtf8(const char* text, int count)
{
    if (!text)
        return ZuString("");
    const size_t length = std::strlen(text);
    if (count < 0)
        count = 0;
    size_t cut = length;
    if (length > size_t(count)) {
        cut = size_t(count);
        // A continuation byte at the cut belongs to the sequence before it.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return ZuString(text, int(cut));
}

void ZuRenamingStrategy3DS::Clear()
{
    ZuNumberRenamingStrategy::Clear();
    m_bases.Clear();
    m_given.Clear();
}

bool ZuRenamingStrategy3DS::Rename(ZuObjectName& name)
{
    return RenameToLength(name, 10);
}

ZuRenamingStrategy* ZuRenamingStrategy3DS::Clone()
{
    return new (std::nothrow) ZuRenamingStrategy3DS;
}

bool ZuRenamingStrategy3DS::RenameToLength(ZuObjectName& name, int maxLength)
{
    if (maxLength < 4)
        maxLength = 4;
    const char* current = name.GetCurrentName() ? name.GetCurrentName() : "";
    if (const char* prefix = std::strstr(current, "::"))
        current = prefix + 2;
    const ZuString base = ZuCutUtf8(current, maxLength - 3);

    bool added = false;
    const int entry = m_bases.Insert(base.Buffer(), added);
    ZuString result = base;
    bool numbered = false;
    // A new base can still be taken: once "Box" has yielded "Box1", a node named "Box1" becomes
    // "Box11".
    if (!added || m_given.Contains(base.Buffer())) {
        int spare = 0;
        // Without an entry the count starts from zero each time, and the loop still finds a free
        // name.
        int& counter = entry >= 0 ? m_bases.Value(entry) : spare;
        do {
            ++counter;
            ZuString digits;
            digits += counter;
            // A counter too long for the base's room shortens the base.
            result = ZuCutUtf8(base.Buffer(), maxLength - digits.GetLen()) + digits;
        } while (m_given.Contains(result.Buffer()));
        numbered = true;
    }
    m_given.Add(result.Buffer());
    name.SetCurrentName(result.Buffer());
    return numbered;
}

} // namespace moxsdk_2005_08_beta1
