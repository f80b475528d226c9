#pragma once

// The 177 solver parameters of a character: their constant descriptor
// table, the working copy every accessor reads (percentages scaled to
// percent), and the per-character block of one mode and one value each.
//
// Indices outside 0 to 176 are answered with 0, null or false and change
// nothing: readers hand file values straight in.

namespace moxsdk_2005_08_beta1 {

enum ECharacterParamSize : int
{
    eCharacterParamCount = 177,
};

// Kinds: 0 value only; 1 switch (modes 0 off, 1 on); 2 Off/Auto/User
// (modes 0 to 2); 3 Auto/User (modes 0 and 1).
// Units: 0 no value; 1 percentage; 2 to 4 plain values; 5 enumeration
// (maximum = number of choices); 6 a number normalised as value / 100.
struct ZuCharacterParamTable
{
    int mParent;
    int mKind;
    int mUnit;
    // 0 one value, 1 three components; every row has 0.
    int mValueType;
    float mMin;
    float mMax;
    // In Auto mode the normalised value is 1 minus the parent's.
    bool mInverted;
    int mDefaultMode;
    float mDefaultValue;
    const char* mName;
};

int ZuCharacterParamCount();
// Null outside the table.
const char* ZuCharacterParamGetName(int index);
// The first row of that name (byte by byte), -1 when none.
int ZuCharacterParamFind(const char* name);
int ZuCharacterParamGetKind(int index);
int ZuCharacterParamGetUnit(int index);
int ZuCharacterParamGetValueType(int index);
int ZuCharacterParamGetDefaultMode(int index);
float ZuCharacterParamGetDefaultValue(int index);
double ZuCharacterParamGetMin(int index);
double ZuCharacterParamGetMax(int index);
// The working copy: rows of unit 1 have their maximum and default value
// times 100. Built on first use, thread-safely, and never changed.
const ZuCharacterParamTable* ZuCharacterParamGetTable();
// The constant table itself, unscaled.
const ZuCharacterParamTable* ZuCharacterParamGetRawTable();

// One mode and one value per parameter, in an array of its own. Without
// the array (its allocation failed) every read answers 0 and every write is
// ignored; Reset tries again.
class ZuCharacterParamValues
{
public:
    struct Entry
    {
        int mMode;
        // Percentages in percent.
        double mValue;
    };

    ZuCharacterParamValues();
    ~ZuCharacterParamValues();
    ZuCharacterParamValues(const ZuCharacterParamValues&) = delete;
    ZuCharacterParamValues& operator=(const ZuCharacterParamValues&) = delete;

    // A new array with the defaults; null when it could not be had.
    Entry* Reset();
    void SetDefaults();
    // The 177 entries of other; nothing for null.
    void AssignEntries(const Entry* other);
    const Entry* GetEntries() const { return m_entries; }

    int GetMode(int index) const;
    // Kinds 1 and 3 take 0 and 1, kind 2 takes 0 to 2; any other mode, and
    // any mode of kind 0, is dropped.
    void SetMode(int index, int mode);
    // A parameter has one value: the component selects nothing.
    double GetValue(int index, int component = 0) const;
    // Stored as given.
    void SetValue(int index, double value, int component = 0);

    // Kind 2 in mode 1, kind 3 in mode 0.
    bool IsAutoMode(int index) const;
    // 0 to 1, or -1 for none: in Auto mode the parent's (inverted when the
    // row says so; none without parent), else value / 100 for units 1 and 6.
    double GetNormalizedValue(int index) const;
    // Each Auto row with a unit takes minimum + x (maximum - minimum) for its
    // normalised value x, or its default without one.
    void ApplyAutoValues();
    // Index -1 and kind 0 are active; switches and Off/Auto/User choices in
    // mode 0 are not; otherwise a row is as active as its parent.
    bool IsParameterActive(int index) const;

private:
    Entry* EntryAt(int index) const;

    Entry* m_entries;
};

} // namespace moxsdk_2005_08_beta1
