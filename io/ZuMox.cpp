/*
 * Reading half of a field file: a cursor that walks nested field lists and hands out typed values.
 * FindField, FindFieldInstance or SelectField make one instance of a field current, the ReadValue
 * methods take its values in order, and EndReadField moves on to the next instance of the same
 * name. EnterFieldBlock makes a field's nested list current and LeaveFieldBlock returns to the
 * parent, so m_currentList is the state they all share. The ReadField methods bundle find, read
 * and end into one call with a default. Without a current list or field, reads give zero, empty or
 * null results.
 */
#include "io/ZuMox.h"

#include <cstring>

#include "base/ZuChainedFile.h"
#include "io/ZuMoxFieldList.h"

namespace moxsdk_2005_08_beta1 {

// The constructor hands this table to m_error. Its size comes from eErrorCount, so a new code
// without a text leaves a null pointer in the last place, and a surplus text does not compile.
const char* const ZuMox::s_errorTexts[eErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Directory not created",
    "CRC check failed",
    "Section does not exist",
    "Operation canceled",
    "Count error",
    "Invalid data",
    "No space left on device",
    "Read error",
};

// Thousands are the major number, hundreds the minor, the last two digits the revision: 5812 gives
// 5, 8 and 12. A null pointer skips that part.
void SplitFileVersion(int version, int* major, int* minor, int* revision)
{
    if (major)
        *major = version / 1000;
    if (minor)
        *minor = version % 1000 / 100;
    if (revision)
        *revision = version % 100;
}

ZuMox::ZuMox()
    : m_version(6000),
      m_openMode(eOpenReadOnly),
      m_bottom(nullptr),
      m_top(nullptr),
      m_binary(false),
      m_byteSwap(false),
      m_encrypted(false),
      m_memory(false),
      m_writesHeld(false),
      m_sectionOffsets(16),
      m_sectionVersions(16),
      m_currentSection(-1),
      m_sectionBeingWritten(false),
      m_passwordPresent(false),
      m_storedPassword(nullptr),
      m_storedPasswordLength(0),
      m_mediaNames(20),
      m_mediaTargets(16),
      m_mediaExtracted(false),
      m_rootList(nullptr),
      m_currentList(nullptr),
      m_firstSectionList(nullptr),
      m_valueCount(0),
      m_level(0),
      m_indent(0),
      m_continuationIndent(0),
      m_column(0),
      m_rollback{false, 0, 0, nullptr, 0},
      m_update{false, 0, 0, nullptr},
      m_error(s_errorTexts, eErrorCount)
{
    std::memset(m_levels, 0, sizeof m_levels);
    // Paths on this system tell letter case apart.
    m_mediaNames.SetExact(true);
    // Last, so that every member it may look at already has a defined value.
    FullReset();
}

ZuMox::~ZuMox()
{
    // The derived part of the object, such as IMoxObject's, is already gone here, so closing can
    // count on ZuMox's own members only.
    FileClose();
}

// An index outside the table, such as the initial m_currentSection of -1, gives version 0;
// ReadValueTime relies on this needing no check of its own.
int ZuMox::GetSectionVersion(int sectionIndex)
{
    return m_sectionVersions.IsValidIndex(sectionIndex) ? m_sectionVersions.GetAt(sectionIndex) : 0;
}

int ZuMox::GetAppendedSectionCount() const
{
    // The first section does not count as appended: three entries give 2, while one or none gives
    // 0 and never -1.
    int count = m_sectionVersions.GetCount();
    return count >= 2 ? count - 1 : 0;
}

int ZuMox::PeekBytes(void* buffer)
{
    // The buffer must have room for 16 bytes. The read position is put back afterwards, and the
    // result can be below 16 when the file holds less.
    if (!buffer || !m_top || !m_top->IsOpen())
        return 0;
    std::int64_t position = m_top->Tell();
    int count = m_top->Read(buffer, 16);
    m_top->SetPosition(position);
    return count;
}

// ---------------------------------------------------------------------------
// Field navigation

ZuMoxFieldInstance* ZuMox::CurrentInstance()
{
    if (!m_currentList)
        return nullptr;
    ZuMoxFieldEntry* entry = m_currentList->GetCurrentEntry();
    return entry ? entry->GetReadInstance() : nullptr;
}

// Makes the entry at index current and puts the read cursor on instance.
static bool SelectInstance(ZuMoxFieldList* list, ZuMoxFieldEntry* entry, int index, int instance)
{
    // A null entry leaves the current field as it was. The entry becomes current before the
    // instance is checked, so a failed selection by instance number still changes the current
    // field.
    if (!entry)
        return false;
    list->SetCurrent(index);
    if (instance < 0 || instance >= entry->GetInstanceCount())
        return false;
    entry->SetReadCursor(instance);
    // Selecting an instance again starts over at its first value.
    entry->GetReadInstance()->SetValueCursor(0);
    return true;
}

// Continues at the entry's read cursor, so pairs of FindField and EndReadField walk through fields
// of one name. With three instances the fourth call fails, the cursor then being 3. Without
// EndReadField in between, the same instance is found again.
bool ZuMox::FindField(const char* name)
{
    if (!m_currentList)
        return false;
    int index = -1;
    ZuMoxFieldEntry* entry = m_currentList->FindEntry(name, &index);
    return entry && SelectInstance(m_currentList, entry, index, entry->GetReadCursor());
}

// Takes an absolute instance number and moves the read cursor there, so a later FindField of that
// name goes on from this instance.
bool ZuMox::FindFieldInstance(const char* name, int instance)
{
    if (!m_currentList)
        return false;
    int index = -1;
    ZuMoxFieldEntry* entry = m_currentList->FindEntry(name, &index);
    return SelectInstance(m_currentList, entry, index, instance);
}

int ZuMox::GetFieldCount()
{
    return m_currentList ? m_currentList->GetEntryCount() : 0;
}

const char* ZuMox::GetFieldName(int index)
{
    ZuMoxFieldEntry* entry = m_currentList ? m_currentList->GetEntryAt(index) : nullptr;
    return entry ? entry->GetName() : "";
}

int ZuMox::GetFieldInstanceCount(const char* name)
{
    ZuMoxFieldEntry* entry = m_currentList ? m_currentList->FindEntry(name) : nullptr;
    return entry ? entry->GetInstanceCount() : 0;
}

// Equals the instance count once the last instance has been ended.
int ZuMox::GetFieldReadCursor(const char* name)
{
    ZuMoxFieldEntry* entry = m_currentList ? m_currentList->FindEntry(name) : nullptr;
    return entry ? entry->GetReadCursor() : 0;
}

bool ZuMox::SelectField(int index, int instance)
{
    if (!m_currentList)
        return false;
    return SelectInstance(m_currentList, m_currentList->GetEntryAt(index), index, instance);
}

bool ZuMox::EndReadField()
{
    ZuMoxFieldEntry* entry = m_currentList ? m_currentList->GetCurrentEntry() : nullptr;
    if (!entry)
        return false;
    // The cursor stops one past the last instance, the position at which FindField reports the
    // field as missing. Ending an exhausted field again changes nothing and still gives true.
    if (entry->GetReadCursor() < entry->GetInstanceCount())
        entry->SetReadCursor(entry->GetReadCursor() + 1);
    return true;
}

// False can mean two states. Without a block or a child list the current list is unchanged; a
// child nested too deep or failing to parse is current but empty and has to be left. Callers such
// as ReadPropertyBlock therefore ask FieldHasBlock first instead of going by the result.
bool ZuMox::EnterFieldBlock()
{
    ZuMoxFieldInstance* instance = CurrentInstance();
    if (!instance || instance->GetBlockOffset() == 0)
        return false;
    ZuMoxFieldList* child = m_currentList->CreateChild(instance->GetBlockOffset(), instance->GetBlockLimit());
    if (!child) {
        m_error.SetCode(eErrorCorrupted);
        return false;
    }
    // A refused block stays current, empty, so the caller's leave still pairs.
    m_currentList = child;
    // The depth is tested before parsing, so a file with endless nesting stops at the limit
    // without its next block being parsed.
    if (child->GetDepth() >= ZuMoxMaxNestingLevels || !child->Parse()) {
        child->Clear();
        m_error.SetCode(eErrorCorrupted);
        return false;
    }
    return true;
}

bool ZuMox::LeaveFieldBlock()
{
    if (!m_currentList || !m_currentList->GetParent())
        return false;
    // The parent is fetched before DestroyChild, since m_currentList is the child being given up.
    // The parent's current field is still the one whose block was entered, so the caller can end
    // it with EndReadField.
    ZuMoxFieldList* parent = m_currentList->GetParent();
    parent->DestroyChild();
    m_currentList = parent;
    return true;
}

int ZuMox::ResetFieldBlock()
{
    return m_currentList ? m_currentList->Rewind() : 0;
}

bool ZuMox::FieldHasBlock()
{
    ZuMoxFieldInstance* instance = CurrentInstance();
    return instance && instance->GetBlockOffset() != 0;
}

// ---------------------------------------------------------------------------
// Values

ZuMoxFieldInstance* ZuMox::TakeValue(int* index)
{
    // The index is set only when an instance is returned, so callers test the instance before
    // using it. Each call moves the value cursor on.
    ZuMoxFieldInstance* instance = CurrentInstance();
    if (instance)
        *index = instance->TakeValueCursor();
    return instance;
}

int ZuMox::GetFieldValueCount()
{
    ZuMoxFieldInstance* instance = CurrentInstance();
    return instance ? instance->GetValueCount() : 0;
}

int ZuMox::GetRemainingValueCount()
{
    ZuMoxFieldInstance* instance = CurrentInstance();
    if (!instance)
        return 0;
    // With three values and one taken, 2 remain; a cursor past the end gives 0 instead of a
    // negative count. Readers use this to tell a missing value from a zero.
    int remaining = instance->GetValueCount() - instance->GetValueCursor();
    return remaining > 0 ? remaining : 0;
}

// Looks without moving the cursor. The 'S' given without a current field is no proof that a text
// follows; GetRemainingValueCount tells that.
char ZuMox::GetValueType()
{
    ZuMoxFieldInstance* instance = CurrentInstance();
    return instance ? instance->GetType(instance->GetValueCursor()) : 'S';
}

char ZuMox::GetNextValueType()
{
    return GetValueType();
}

char ZuMox::ReadValueChar()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    return instance ? instance->GetChar(index) : 0;
}

const char* ZuMox::ReadValueString()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    return instance ? instance->GetString(index) : "";
}

int ZuMox::ReadValueInt()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    return instance ? instance->GetInt(index) : 0;
}

std::int64_t ZuMox::ReadValueInt64()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    return instance ? instance->GetInt64(index) : 0;
}

float ZuMox::ReadValueFloat()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    return instance ? instance->GetFloat(index) : 0.0f;
}

double ZuMox::ReadValueDouble()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    return instance ? instance->GetDouble(index) : 0.0;
}

const void* ZuMox::ReadValueBytes(int* length)
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    if (!instance) {
        if (length)
            *length = 0;
        return nullptr;
    }
    return instance->GetBytes(index, length);
}

// Shared by the float and double readers, which differ only in the getter passed in. A null buffer
// or a count below 1 returns before the value cursor is touched; without a field the whole buffer
// is zeroed, so callers never see stale numbers.
template <class T>
void ZuMox::ReadValueArray(T* out, int count, int (ZuMoxFieldInstance::*read)(int, T*, int) const)
{
    if (!out || count <= 0)
        return;
    ZuMoxFieldInstance* instance = CurrentInstance();
    if (instance)
        (instance->*read)(instance->TakeValueCursor(count), out, count);
    else
        std::memset(out, 0, sizeof(T) * static_cast<std::size_t>(count));
}

void ZuMox::ReadValueFloats(float* out, int count)
{
    ReadValueArray(out, count, &ZuMoxFieldInstance::GetFloats);
}

void ZuMox::ReadValueDoubles(double* out, int count)
{
    ReadValueArray(out, count, &ZuMoxFieldInstance::GetDoubles);
}

ZuTime ZuMox::ReadValueTime()
{
    int index;
    ZuMoxFieldInstance* instance = TakeValue(&index);
    if (!instance)
        return ZuTime();
    // A binary value tells by its own type whether it holds ticks; a text value is judged by the
    // version of the current section. The type is asked for at the taken index, because the cursor
    // has already moved on and GetValueType would answer for the following value.
    bool ticks = m_binary ? instance->GetType(index) == 'L'
                          : GetSectionVersion(m_currentSection) >= ZuMoxTickTimeVersion;
    if (ticks)
        return ZuTime(instance->GetInt64(index));
    // Otherwise the value is a number of seconds.
    ZuTime time;
    time.SetFromSeconds(instance->GetDouble(index));
    return time;
}

bool ZuMox::ReadValueBool()
{
    return ReadValueInt() != 0;
}

void ZuMox::ReadValueVector3(double out[3])
{
    ReadValueDoubles(out, 3);
}

void ZuMox::ReadValueVector4(double out[4])
{
    ReadValueDoubles(out, 4);
}

void ZuMox::ReadValueTimeSpan(ZuTime* start, ZuTime* stop)
{
    // Both times are read into locals first, so the cursor moves past the pair even when the
    // caller wants only one of them.
    ZuTime first = ReadValueTime();
    ZuTime second = ReadValueTime();
    if (start)
        *start = first;
    if (stop)
        *stop = second;
}

// ---------------------------------------------------------------------------
// Whole fields

template <class T, class Read>
T ZuMox::ReadWholeField(const char* name, T defaultValue, Read read)
{
    // The default stands only for a missing field; a field that is found but holds no value gives
    // what the value reader returns. As the field is ended each time, repeated calls step through
    // its instances: two fields holding 5 and 7 give 5, then 7, then the default.
    if (!FindField(name))
        return defaultValue;
    T value = read();
    EndReadField();
    return value;
}

char ZuMox::ReadFieldChar(const char* name, char defaultValue)
{
    return ReadWholeField(name, defaultValue, [this] { return ReadValueChar(); });
}

// The default comes back as the same pointer, so it must live as long as the result is used.
const char* ZuMox::ReadFieldString(const char* name, const char* defaultValue)
{
    return ReadWholeField(name, defaultValue, [this] { return ReadValueString(); });
}

int ZuMox::ReadFieldInt(const char* name, int defaultValue)
{
    return ReadWholeField(name, defaultValue, [this] { return ReadValueInt(); });
}

std::int64_t ZuMox::ReadFieldInt64(const char* name, std::int64_t defaultValue)
{
    return ReadWholeField(name, defaultValue, [this] { return ReadValueInt64(); });
}

float ZuMox::ReadFieldFloat(const char* name, float defaultValue)
{
    return ReadWholeField(name, defaultValue, [this] { return ReadValueFloat(); });
}

double ZuMox::ReadFieldDouble(const char* name, double defaultValue)
{
    return ReadWholeField(name, defaultValue, [this] { return ReadValueDouble(); });
}

// Defaults are copied only when the field is missing, and null defaults then leave the buffer
// untouched. The buffer and the defaults must not overlap, as memcpy requires. The result tells
// whether the field was found, not how many values it had.
template <class T>
bool ZuMox::ReadFieldArray(const char* name, T* out, const T* defaults, int count, void (ZuMox::*read)(T*, int))
{
    if (!FindField(name)) {
        if (out && defaults && count > 0)
            std::memcpy(out, defaults, sizeof(T) * static_cast<std::size_t>(count));
        return false;
    }
    (this->*read)(out, count);
    EndReadField();
    return true;
}

bool ZuMox::ReadFieldFloatArray(const char* name, float* out, const float* defaults, int count)
{
    return ReadFieldArray(name, out, defaults, count, &ZuMox::ReadValueFloats);
}

bool ZuMox::ReadFieldDoubleArray(const char* name, double* out, const double* defaults, int count)
{
    return ReadFieldArray(name, out, defaults, count, &ZuMox::ReadValueDoubles);
}

bool ZuMox::ReadVector3Field(const char* name, double out[3], const double defaults[3])
{
    return ReadFieldDoubleArray(name, out, defaults, 3);
}

bool ZuMox::ReadFieldBool(const char* name, bool defaultValue)
{
    return ReadFieldInt(name, defaultValue ? 1 : 0) != 0;
}

bool ZuMox::ReadVector4Field(const char* name, double out[4], const double defaults[4])
{
    return ReadFieldDoubleArray(name, out, defaults, 4);
}

const void* ZuMox::ReadFieldBytes(const char* name, int* length)
{
    // Cleared up front because the reader that would set it does not run for a missing field.
    if (length)
        *length = 0;
    // The cast makes the template's value type const void*; a bare nullptr would deduce
    // std::nullptr_t, which cannot hold the result.
    return ReadWholeField(name, static_cast<const void*>(nullptr), [this, length] { return ReadValueBytes(length); });
}

ZuTime ZuMox::ReadFieldTime(const char* name)
{
    return ReadWholeField(name, ZuTime(), [this] { return ReadValueTime(); });
}

void ZuMox::ReadFieldTimeSpan(const char* name, ZuTime* start, ZuTime* stop)
{
    // A missing field gives two default-constructed times, so the caller's variables are
    // overwritten either way.
    ZuTime first, second;
    if (FindField(name)) {
        ReadValueTimeSpan(&first, &second);
        EndReadField();
    }
    if (start)
        *start = first;
    if (stop)
        *stop = second;
}

}  // namespace moxsdk_2005_08_beta1
