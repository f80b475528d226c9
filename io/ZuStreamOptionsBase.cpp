/*
 * Keeps the numbered options of the OBJ, 3DS and DXF formats in parallel arrays, one slot per
 * option, and fills them from a table per format. The setters and getters go through Store and
 * Fetch, which check the index in one place. A constructor gives every slot a neutral state and
 * then calls its class's Reset, which restores the callbacks and hands the format's rows to
 * ApplyRows. The 3DS and DXF classes hold a little state outside the slots, so their Reset and
 * CopyFrom handle it after the shared part.
 */
#include "io/ZuStreamOptionsBase.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

// Base

ZuStreamOptionsBase::ZuStreamOptionsBase()
    : m_values(),
      m_defined(),
      m_reservedInt1(4),
      m_reservedFlag1(false),
      m_reservedFlag2(false),
      m_reservedInt2(1),
      m_takeName("")
{
    // Starts at slot 0, which InRange turns away: the arrays have 18 slots so that options 1 to 17
    // serve as subscripts unchanged. The values and defined flags are already zero from the
    // initializer list.
    for (int i = 0; i < SlotCount; ++i) {
        m_directions[i] = eStreamOptionBoth;
        m_presentations[i] = eStreamOptionOnOff;
        m_names[i] = "";
        m_linked[i] = 0;
    }
}

// Decides for SetTakeName and GetTakeName whether the stored name counts, so a format turns both
// on by overriding this alone.
bool ZuStreamOptionsBase::HasTakeName() const
{
    return false;
}

int ZuStreamOptionsBase::SetOption(int index, int value)
{
    // The index comes back whether or not it was in range, so the result does not tell if the
    // value was kept: index 20 gives 20 and stores nothing.
    return Store(m_values, index, value);
}

int ZuStreamOptionsBase::GetOption(int index) const
{
    return Fetch(m_values, index, 0);
}

int ZuStreamOptionsBase::SetDefined(int index, bool defined)
{
    return Store(m_defined, index, defined);
}

bool ZuStreamOptionsBase::IsDefined(int index) const
{
    return Fetch(m_defined, index, false);
}

int ZuStreamOptionsBase::SetDirection(int index, int direction)
{
    return Store(m_directions, index, direction);
}

int ZuStreamOptionsBase::GetDirection(int index) const
{
    // Fetch deduces T from the slots and from the fallback alike, so the enum value is cast to
    // int; uncast, the two would disagree and the call would not compile.
    return Fetch(m_directions, index, int(eStreamOptionBoth));
}

int ZuStreamOptionsBase::SetPresentation(int index, int presentation)
{
    return Store(m_presentations, index, presentation);
}

int ZuStreamOptionsBase::GetPresentation(int index) const
{
    // Differs from the constructor's setting: an option in range that no row has described answers
    // on/off, while an index out of range answers hidden.
    return Fetch(m_presentations, index, int(eStreamOptionHidden));
}

int ZuStreamOptionsBase::SetOptionName(int index, const ZuString& name)
{
    return Store(m_names, index, name);
}

ZuString ZuStreamOptionsBase::GetOptionName(int index) const
{
    return Fetch(m_names, index, ZuString(""));
}

int ZuStreamOptionsBase::SetLinkedOption(int index, int linked)
{
    return Store(m_linked, index, linked);
}

int ZuStreamOptionsBase::GetLinkedOption(int index) const
{
    return Fetch(m_linked, index, 0);
}

void ZuStreamOptionsBase::SetTakeName(const char* name)
{
    if (HasTakeName())
        m_takeName = name ? name : "";
}

const char* ZuStreamOptionsBase::GetTakeName() const
{
    // The pointer leads into m_takeName's own buffer, so callers should not keep it past the next
    // SetTakeName or the life of this object.
    return HasTakeName() ? m_takeName.Buffer() : nullptr;
}

// Not virtual: called on a base reference it copies the callbacks and slots, but neither the 3DS
// values nor the DXF derivation.
void ZuStreamOptionsBase::CopyFrom(const ZuStreamOptionsBase& other)
{
    if (&other == this)
        return;
    CopyCallbacks(other);
    for (int i = 0; i < SlotCount; ++i) {
        m_values[i] = other.m_values[i];
        m_defined[i] = other.m_defined[i];
        m_directions[i] = other.m_directions[i];
        m_presentations[i] = other.m_presentations[i];
        m_names[i] = other.m_names[i];
        m_linked[i] = other.m_linked[i];
    }
}

// Each row goes to the slot its own index names, so the order of a table is free. Slots without a
// row are left as they are, and a row outside 1 to 17 is dropped by the setters.
void ZuStreamOptionsBase::ApplyRows(const Row* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const Row& row = rows[i];
        SetOption(row.index, row.value);
        SetDefined(row.index, true);
        SetDirection(row.index, row.direction);
        SetPresentation(row.index, row.presentation);
        SetOptionName(row.index, ZuString(row.name));
        SetLinkedOption(row.index, row.linked);
    }
}

// OBJ

ZuStreamOptionsObj::ZuStreamOptionsObj()
{
    // Runs after the base constructor has put every slot in its neutral state, so options without
    // a row have sound contents too.
    ZuStreamOptionsObj::Reset();
}

ZuStreamOptionsObj* ZuStreamOptionsObj::Create()
{
    // The nothrow form answers null when memory runs out, so callers must check.
    return new (std::nothrow) ZuStreamOptionsObj;
}

void ZuStreamOptionsObj::Reset()
{
    static const Row rows[] = {
        {1, "Create Reference Node", 1, eStreamOptionImport, eStreamOptionOnOff, 0},
        {2, "Force Triangulation", 0, eStreamOptionExport, eStreamOptionOnOff, 0},
        {3, "Evaluate Link/Shape deformations", 1, eStreamOptionExport, eStreamOptionOnOff, 0},
    };
    ZuStreamOptions::Reset();
    ApplyRows(rows, int(sizeof rows / sizeof rows[0]));
}

// 3DS

ZuStreamOptions3ds::ZuStreamOptions3ds() : m_extraValues()
{
    ZuStreamOptions3ds::Reset();
}

ZuStreamOptions3ds* ZuStreamOptions3ds::Create()
{
    return new (std::nothrow) ZuStreamOptions3ds;
}

void ZuStreamOptions3ds::Reset()
{
    // Row 8 names option 7 as its linked option, tying texture mapping to materials. Numbers 2 to
    // 6 have no row, so IsDefined stays false for them after construction.
    static const Row rows[] = {
        {1, "Create Reference Node", 0, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {7, "Materials", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {8, "Texture Mapping", 1, eStreamOptionBoth, eStreamOptionOnOff, 7},
        {9, "Anim", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {10, "Geometries", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {11, "Lights", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {12, "Camera", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {13, "Ambient Light", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {14, "Rescale", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {15, "Reduce Keys", 0, eStreamOptionImport, eStreamOptionOnOff, 0},
        {16, "Smooth Group", 1, eStreamOptionBoth, eStreamOptionOnOff, 0},
        {17, "UV per polygon", 1, eStreamOptionExport, eStreamOptionOnOff, 0},
    };
    ZuStreamOptions::Reset();
    ApplyRows(rows, int(sizeof rows / sizeof rows[0]));
    // These values lie outside the numbered slots, so ApplyRows does not reach them.
    for (int& value : m_extraValues)
        value = 0;
}

void ZuStreamOptions3ds::CopyFrom(const ZuStreamOptions3ds& other)
{
    if (&other == this)
        return;
    // The class name is needed: a plain CopyFrom(other) would pick this same overload and call
    // itself without end.
    ZuStreamOptionsBase::CopyFrom(other);
    for (int i = 0; i < ValueCount; ++i)
        m_extraValues[i] = other.m_extraValues[i];
}

bool ZuStreamOptions3ds::HasTakeName() const
{
    return true;
}

int ZuStreamOptions3ds::SetValue(int index, int value)
{
    // Counts from 0, unlike the numbered options, which start at 1.
    if (index >= 0 && index < ValueCount)
        m_extraValues[index] = value;
    return index;
}

int ZuStreamOptions3ds::GetValue(int index) const
{
    return index >= 0 && index < ValueCount ? m_extraValues[index] : 0;
}

// DXF

ZuStreamOptionsDxf::ZuStreamOptionsDxf() : m_derivation(0)
{
    ZuStreamOptionsDxf::Reset();
}

ZuStreamOptionsDxf* ZuStreamOptionsDxf::Create()
{
    return new (std::nothrow) ZuStreamOptionsDxf;
}

void ZuStreamOptionsDxf::Reset()
{
    // Option 6 is the only choice among the rows: its value 0 selects the first text, "Layer".
    // Option 5 is defined but hidden.
    static const Row rows[] = {
        {1, "Create Reference Node", 1, eStreamOptionImport, eStreamOptionOnOff, 0},
        {4, "Weld Vertices", 1, eStreamOptionImport, eStreamOptionOnOff, 0},
        {5, "Object Derivation", 0, eStreamOptionImport, eStreamOptionHidden, 0},
        {6, "Layer~Block~Entity", 0, eStreamOptionImport, eStreamOptionChoice, 0},
        {2, "Force Triangulation", 1, eStreamOptionExport, eStreamOptionOnOff, 0},
        {3, "Evaluate Link/Shape deformations", 1, eStreamOptionExport, eStreamOptionOnOff, 0},
    };
    ZuStreamOptions::Reset();
    ApplyRows(rows, int(sizeof rows / sizeof rows[0]));
    // Matches the 0 that the table has just given option 6.
    m_derivation = 0;
}

void ZuStreamOptionsDxf::CopyFrom(const ZuStreamOptionsDxf& other)
{
    if (&other == this)
        return;
    ZuStreamOptionsBase::CopyFrom(other);
    m_derivation = other.m_derivation;
}

void ZuStreamOptionsDxf::SetObjectDerivation(int code)
{
    m_derivation = code;
    SetOption(DerivationOption, code);
}

int ZuStreamOptionsDxf::GetObjectDerivation()
{
    // The choices stand as "Layer~Block~Entity"; the codes order them otherwise.
    static const int codes[] = {0, 2, 1};
    int choice = GetOption(DerivationOption);
    if (choice >= 0 && choice <= 2)
        m_derivation = codes[choice];
    return m_derivation;
}

}  // namespace moxsdk_2005_08_beta1
