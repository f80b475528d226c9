#pragma once

#include "base/ZuString.h"
#include "io/ZuStreamOptions.h"

namespace moxsdk_2005_08_beta1 {

// What an option serves (GetDirection).
enum EStreamOptionDirection : int
{
    eStreamOptionImport = 0,
    eStreamOptionExport = 1,
    eStreamOptionBoth = 2,
};

// How an option is shown (GetPresentation): 1 on/off, 2 a choice among the
// "~"-separated texts of its name (the value is the index), 0 not shown.
enum EStreamOptionPresentation : int
{
    eStreamOptionHidden = 0,
    eStreamOptionOnOff = 1,
    eStreamOptionChoice = 2,
};

// The numbered options of the OBJ, 3DS and DXF readers and writers: up to
// seventeen options, 1 to 17, each with a value and a description. Each
// format fills its own in its Reset; readers and writers test a value
// against 1.
class ZuStreamOptionsBase : public ZuStreamOptions
{
public:
    static constexpr int FirstOption = 1;
    static constexpr int LastOption = 17;

    ZU_CLASS(ZuStreamOptionsBase, ZuStreamOptions)

    // Whether the format has a take name; only 3DS has.
    virtual bool HasTakeName() const;

    // Outside 1 to 17 the setters change nothing and return the index, and
    // the getters answer 0, false, 2 (both), 0 (not shown), "" and 0.
    int SetOption(int index, int value);
    int GetOption(int index) const;
    int SetDefined(int index, bool defined);
    bool IsDefined(int index) const;
    int SetDirection(int index, int direction);
    int GetDirection(int index) const;
    int SetPresentation(int index, int presentation);
    int GetPresentation(int index) const;
    int SetOptionName(int index, const ZuString& name);
    ZuString GetOptionName(int index) const;
    int SetLinkedOption(int index, int linked);
    int GetLinkedOption(int index) const;

    // The callbacks and every option's value and description (not the
    // reserved settings or the take name). A copy onto itself changes nothing.
    void CopyFrom(const ZuStreamOptionsBase& other);

    // Stored only when HasTakeName; null without a take name.
    void SetTakeName(const char* name);
    const char* GetTakeName() const;

    // Settings no reader or writer reads, kept as they are given.
    int GetReservedInt1() const { return m_reservedInt1; }
    void SetReservedInt1(int value) { m_reservedInt1 = value; }
    bool GetReservedFlag1() const { return m_reservedFlag1; }
    void SetReservedFlag1(bool value) { m_reservedFlag1 = value; }
    bool GetReservedFlag2() const { return m_reservedFlag2; }
    void SetReservedFlag2(bool value) { m_reservedFlag2 = value; }
    int GetReservedInt2() const { return m_reservedInt2; }
    void SetReservedInt2(int value) { m_reservedInt2 = value; }

protected:
    ZuStreamOptionsBase();
    ~ZuStreamOptionsBase() override = default;

    // One row of a format's table: defined, linked option as given.
    struct Row
    {
        int index;
        const char* name;
        int value;
        int direction;
        int presentation;
        int linked;
    };
    void ApplyRows(const Row* rows, int count);

private:
    static constexpr int SlotCount = LastOption + 1;
    static bool InRange(int index) { return index >= FirstOption && index <= LastOption; }
    template <class T>
    static int Store(T* slots, int index, const T& value)
    {
        if (InRange(index))
            slots[index] = value;
        return index;
    }
    template <class T>
    static T Fetch(const T* slots, int index, const T& fallback)
    {
        return InRange(index) ? slots[index] : fallback;
    }

    int m_values[SlotCount];
    bool m_defined[SlotCount];
    int m_directions[SlotCount];
    int m_presentations[SlotCount];
    ZuString m_names[SlotCount];
    int m_linked[SlotCount];
    int m_reservedInt1;
    bool m_reservedFlag1;
    bool m_reservedFlag2;
    int m_reservedInt2;
    ZuString m_takeName;
};

class ZuStreamOptionsObj : public ZuStreamOptionsBase
{
public:
    ZU_CLASS(ZuStreamOptionsObj, ZuStreamOptionsBase)

    static ZuStreamOptionsObj* Create();
    void Reset() override;

protected:
    ZuStreamOptionsObj();
    ~ZuStreamOptionsObj() override = default;
};

class ZuStreamOptions3ds : public ZuStreamOptionsBase
{
public:
    static constexpr int ValueCount = 3;

    ZU_CLASS(ZuStreamOptions3ds, ZuStreamOptionsBase)

    static ZuStreamOptions3ds* Create();
    void Reset() override;
    using ZuStreamOptionsBase::CopyFrom;
    // The base's copy and the three values.
    void CopyFrom(const ZuStreamOptions3ds& other);
    bool HasTakeName() const override;

    // Indexes 0 to 2; outside, nothing changes and 0 is answered.
    int SetValue(int index, int value);
    int GetValue(int index) const;

protected:
    ZuStreamOptions3ds();
    ~ZuStreamOptions3ds() override = default;

private:
    int m_extraValues[ValueCount];
};

class ZuStreamOptionsDxf : public ZuStreamOptionsBase
{
public:
    static constexpr int DerivationOption = 6;

    ZU_CLASS(ZuStreamOptionsDxf, ZuStreamOptionsBase)

    static ZuStreamOptionsDxf* Create();
    void Reset() override;
    using ZuStreamOptionsBase::CopyFrom;
    // The base's copy and the derivation code.
    void CopyFrom(const ZuStreamOptionsDxf& other);

    // Stores the code, and option 6's value as the same number.
    void SetObjectDerivation(int code);
    // Option 6's choice as a code: 0 gives 0, 1 gives 2, 2 gives 1, each
    // stored; any other value answers the stored code.
    int GetObjectDerivation();

protected:
    ZuStreamOptionsDxf();
    ~ZuStreamOptionsDxf() override = default;

private:
    int m_derivation;
};

}  // namespace moxsdk_2005_08_beta1
