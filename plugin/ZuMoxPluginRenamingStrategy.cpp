/*
 * Marks names that clash for a scene and takes the marks off again. Rename follows the direction
 * fixed at construction and can set a type prefix aside first. Encoding looks the current name up
 * among the names already seen, marks it on a clash and records the result; decoding uses no
 * earlier names, since the marker carries what it needs. The seen records and the two lookup maps
 * share indexes and are filled and emptied together.
 */
#include "plugin/ZuMoxPluginRenamingStrategy.h"

#include "base/ZuObjectName.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Folds the letters A to Z only, whatever the locale, so names that differ in the case of other
// characters do not clash.
char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string FoldName(const ZuString& name)
{
    std::string folded(name.Buffer(), std::size_t(name.GetLen()));
    for (char& c : folded)
        c = FoldCase(c);
    return folded;
}

bool IsUpper(char c)
{
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}

// The decimal digits at the text, saturating: a mask read from a file can
// be of any length.
std::uint32_t ReadMask(const char* text)
{
    std::uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + std::uint64_t(*text - '0');
        // Clamped at each digit, so the next step, 4294967295 times 10 plus a digit, still fits in
        // 64 bits.
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
    }
    return std::uint32_t(value);
}

// The mask after the marker in the tail, 0 without the marker.
std::uint32_t MaskAfter(const ZuString& tail, const char* marker)
{
    int at = tail.Find(marker);
    return at < 0 ? 0 : ReadMask(tail.Buffer() + at + 2);
}

// Bits past the name's end have no character to act on.
void SetCase(ZuString& name, std::uint32_t mask, bool upper)
{
    // The test against 32 comes before the shift, as shifting a 32-bit value by 32 or more is
    // undefined.
    for (int i = 0; i < 32 && i < name.GetLen() && (mask >> i) != 0; ++i) {
        if ((mask >> i) & 1u) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            name[i] = char(upper ? std::toupper(c) : std::tolower(c));
        }
    }
}

}  // namespace

ZuMoxPluginRenamingStrategy::ZuMoxPluginRenamingStrategy(int direction, bool brackets)
    : m_direction(direction), m_brackets(brackets)
{
}

ZuMoxPluginRenamingStrategy::~ZuMoxPluginRenamingStrategy()
{
    ForgetSeen();
}

void ZuMoxPluginRenamingStrategy::ForgetSeen()
{
    // The maps hold indexes into m_seen, so all three are emptied as one. Clear does not come
    // here: names stay seen until the mode changes or the object goes.
    for (int i = m_seen.GetCount() - 1; i >= 0; --i)
        delete m_seen.GetAt(i);
    m_seen.Clear();
    m_folded.clear();
    m_exact.clear();
}

void ZuMoxPluginRenamingStrategy::SetMode(int mode)
{
    if (mode != m_mode)
        ForgetSeen();
    m_mode = mode;
}

bool ZuMoxPluginRenamingStrategy::Rename(ZuObjectName& name)
{
    if (!m_typePrefixed)
        return RenamePlain(name);
    ZuString current(name.GetCurrentName());
    int separator = current.Find("::");
    if (separator < 0)
        return RenamePlain(name);
    // Only the first separator splits, and the rest alone is compared: "A::Box" and "B::Box" clash
    // when one strategy sees both. Left in place, the "::" would be overwritten by the base
    // CleanName when decoding.
    ZuString prefix = current.Left(separator + 2);
    ZuString initial(name.GetInitialName());
    if (initial.Find(prefix.Buffer()) == 0)
        initial = initial.Mid(prefix.GetLen());
    ZuObjectName record(initial);
    record.SetCurrentName(current.Mid(separator + 2));
    bool changed = RenamePlain(record);
    name.SetName((prefix + record.GetInitialName()).Buffer());
    name.SetCurrentName((prefix + record.GetCurrentName()).Buffer());
    return changed;
}

bool ZuMoxPluginRenamingStrategy::RenamePlain(ZuObjectName& name)
{
    ZuString before(name.GetCurrentName());
    if (m_direction)
        DecodeName(name);
    else
        EncodeName(name);
    // Compared by text, not by what the two methods return: decoding answers false without a
    // marker, yet may still change the name.
    return before != name.GetCurrentName();
}

int ZuMoxPluginRenamingStrategy::FindClash(const ZuString& name, const std::string& folded) const
{
    if (m_mode == eExactDuplicates) {
        auto exact = m_exact.find(std::string(name.Buffer(), std::size_t(name.GetLen())));
        return exact == m_exact.end() ? -1 : exact->second;
    }
    auto group = m_folded.find(folded);
    if (group == m_folded.end())
        return -1;
    int first = group->second.first;
    if (m_mode == eBothClashes)
        return first;
    // Case-only clashes: the first record whose text is not the name's.
    return m_seen.GetAt(first)->name != name ? first : group->second.firstOther;
}

bool ZuMoxPluginRenamingStrategy::EncodeName(ZuObjectName& record)
{
    ZuString name(record.GetCurrentName());
    std::string folded = FoldName(name);
    bool changed = false;
    int clash = FindClash(name, folded);
    if (clash >= 0) {
        Seen* seen = m_seen.GetAt(clash);
        const ZuString& s = seen->name;
        if (s != name) {
            std::uint32_t upper = 0, lower = 0;
            // Both texts fold to the same string here, so their lengths are equal and name[i]
            // stays in range.
            for (int i = 0; i < s.GetLen(); ++i) {
                if (s[i] == name[i])
                    continue;
                std::uint32_t bit = std::uint32_t(1) << (i % 32);
                if (IsUpper(s[i]))
                    upper |= bit;
                else
                    lower |= bit;
            }
            // With "Box" seen first, "BOX" differs at positions 1 and 2, both lower case in the
            // first, so lower is 2 + 4 = 6 and the result is "Box_ncl2_lu6".
            ZuString marked = s + "_ncl2_";
            if (upper)
                marked += (ZuString("ul") + ZuString(std::to_string(upper).c_str())).Buffer();
            if (lower)
                marked += (ZuString("lu") + ZuString(std::to_string(lower).c_str())).Buffer();
            record.SetCurrentName(marked);
        } else {
            // The count sits on the first record of the text, so repeats of "Box" give
            // "Box_ncl1_1", then "Box_ncl1_2".
            ++seen->count;
            record.SetCurrentName((s + "_ncl1_" + seen->count).Buffer());
        }
        changed = true;
    }

    Seen* added = new Seen{ZuString(record.GetCurrentName()), 0};
    int index = m_seen.Add(added);
    const ZuString& text = added->name;
    std::string addedFolded = FoldName(text);
    Folded& group = m_folded[addedFolded];
    if (group.first < 0)
        group.first = index;
    else if (group.firstOther < 0 && m_seen.GetAt(group.first)->name != text)
        group.firstOther = index;
    // An existing key is left alone, so the index stays that of the first record, which holds the
    // count.
    m_exact.emplace(std::string(text.Buffer(), std::size_t(text.GetLen())), index);
    return changed;
}

bool ZuMoxPluginRenamingStrategy::DecodeName(ZuObjectName& record)
{
    ZuString s(record.GetCurrentName());
    bool decoded = false;
    int p = s.Find("_ncl1_");
    bool bracketMarker = true;
    int a = -1;
    if (p < 0) {
        int b = s.ReverseFind('(');
        a = s.ReverseFind(')');
        if (b >= 0 && a >= 0 && b < a) {
            // Only digits between the last brackets count as a marker: "Box(12)" has one,
            // "Lamp(old)" has none.
            for (int i = b + 1; i < a; ++i) {
                if (s[i] < '0' || s[i] > '9') {
                    bracketMarker = false;
                    break;
                }
            }
        }
        p = bracketMarker ? b : -1;
    }
    if (p > 0) {
        // Changes only the text kept as the initial name: "Box(12)" is stored as "Box_12_".
        if (m_brackets) {
            s[p] = '_';
            if (p < a && a < s.GetLen())
                s[a] = '_';
        }
        record.SetName(s);
        record.SetCurrentName(s.Left(p));
        decoded = true;
    } else {
        int c = s.Find("_ncl2_");
        if (c < 0) {
            ZuString initial(record.GetInitialName());
            record.SetName(s);
            record.SetCurrentName(initial);
        } else {
            // Cut from the marker on, so that "ul" or "lu" inside the name itself, as in "Bulb",
            // is not read as a mask.
            ZuString tail = s.Mid(c);
            std::uint32_t upperToLower = MaskAfter(tail, "ul");
            std::uint32_t lowerToUpper = MaskAfter(tail, "lu");
            // Stored before SetCase alters s, so the initial name stays as read. "Box_ncl2_lu6"
            // then has positions 1 and 2 raised and is cut to "BOX".
            record.SetName(s);
            SetCase(s, upperToLower, false);
            SetCase(s, lowerToUpper, true);
            record.SetCurrentName(s.Left(c));
            decoded = true;
        }
    }
    ZuString clean(record.GetCurrentName());
    // Comes last, since cleaning first would overwrite the brackets a marker is found by.
    CleanName(clean, "_");
    record.SetCurrentName(clean);
    return decoded;
}

void ZuMoxPluginRenamingStrategy::CleanName(ZuString& name, const char* replacement)
{
    char with = replacement && *replacement ? *replacement : '_';
    for (int i = 0; i < name.GetLen(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            name[i] = with;
    }
}

void MoxMaxRenamingStrategy::CleanName(ZuString&, const char*) {}

}  // namespace moxsdk_2005_08_beta1
