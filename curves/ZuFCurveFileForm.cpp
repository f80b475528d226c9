#include "curves/ZuFCurve.h"

#include "base/IZuFieldFile.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

using Key = ZuFCurveKey;

// Key versions at which the reading of the "Key" field changes.
constexpr int kVersionCurrentTangents = 4000; // below: slopes and TCB values of the oldest writers
constexpr int kVersionWeights = 4002;         // from here user, break and derivative keys carry weights
// From kKeyVersion on: constant modes, auto parameters, and no auto parameter
// of 100 implied after constant and linear keys.

// A tick count below even the open span ends: a key whose time was never set.
constexpr int64_t kUnsetTicks = INT64_MIN;

char ExtrapolationLetter(int type)
{
    static const char letters[] = "0CRMK";
    return type >= ZuFCurve::eExtrapolationConstant && type <= ZuFCurve::eExtrapolationKeepSlope ? letters[type] : '0';
}

int ExtrapolationType(char letter)
{
    switch (letter) {
    case 'C':
        return ZuFCurve::eExtrapolationConstant;
    case 'R':
        return ZuFCurve::eExtrapolationRepetition;
    case 'M':
        return ZuFCurve::eExtrapolationMirror;
    case 'K':
        return ZuFCurve::eExtrapolationKeepSlope;
    default:
        return 0;
    }
}

bool IsCubicWithMode(const Key* key, int mode)
{
    return key->IsCubic() && key->GetTangentMode() == mode;
}

bool IsCubicWithBit(const Key* key, int bit)
{
    return key->IsCubic() && (key->GetTangentMode() & bit) != 0;
}

bool IsUserOrBreak(const Key* key)
{
    return IsCubicWithMode(key, Key::eTangentUser) || IsCubicWithMode(key, Key::eTangentBreak);
}

void SetData(Key* key, float data0, float data1)
{
    key->SetRawData(0, data0);
    key->SetRawData(1, data1);
}

void WriteWeights(IZuFieldFile& file, const Key* key)
{
    bool right = (key->GetTangentWeightMode() & Key::eWeightedRight) != 0;
    bool nextLeft = (key->GetTangentWeightMode() & Key::eWeightedNextLeft) != 0;
    file.WriteValueChar(right ? (nextLeft ? 'a' : 'r') : (nextLeft ? 'l' : 'n'));
    if (right)
        file.WriteValueDouble(key->GetDataDouble(2));
    if (nextLeft)
        file.WriteValueDouble(key->GetDataDouble(3));
}

void WriteIntField(IZuFieldFile& file, const char* name, int value)
{
    file.BeginField(name);
    file.WriteValueInt(value);
    file.EndField();
}

void WriteExtrapolation(IZuFieldFile& file, const char* name, int type, int count)
{
    // Constant without repetitions is what a reader assumes when the block is absent.
    if (type == 0 || (type == ZuFCurve::eExtrapolationConstant && count == 0))
        return;
    file.BeginField(name);
    file.OpenFieldBlock();
    file.BeginField("Type");
    file.WriteValueChar(ExtrapolationLetter(type));
    file.EndField();
    WriteIntField(file, "Repetition", count);
    file.CloseFieldBlock();
    file.EndField();
}

} // namespace

// --- Writing -------------------------------------------------------------

bool ZuFCurve::StoreToFieldFile(IZuFieldFile* file, bool defaultOnly, bool withColor, bool olderAutoForm) const
{
    if (!file)
        return false;
    file->BeginField("Default");
    file->WriteValueDouble(mDefaultValue);
    file->EndField();
    if (defaultOnly)
        return true;
    if (mKeyCount > 0) {
        WriteIntField(*file, "KeyVer", kKeyVersion);
        WriteIntField(*file, "KeyCount", mKeyCount);
        file->BeginField("Key");
        for (int i = 0; i < mKeyCount; ++i)
            WriteKey(*file, i, olderAutoForm);
        file->EndField();
        WriteExtrapolation(*file, "Pre-Extrapolation", mPreExtrapolation, mPreExtrapolationCount);
        WriteExtrapolation(*file, "Post-Extrapolation", mPostExtrapolation, mPostExtrapolationCount);
    }
    if (withColor) {
        file->BeginField("Color");
        for (float component : mColor)
            file->WriteValueDouble(component);
        file->EndField();
    }
    return true;
}

void ZuFCurve::WriteKey(IZuFieldFile& file, int index, bool olderAutoForm) const
{
    const Key* key = KeyGetPtr(index);
    file.WriteValueTime(key->GetTime());
    file.WriteValueDouble(key->GetValue());
    switch (key->GetInterpolation()) {
    case Key::eInterpolationConstant:
        file.WriteValueChar('C');
        file.WriteValueChar(key->GetConstantMode() ? 'n' : 's');
        return;
    case Key::eInterpolationLinear:
        file.WriteValueChar('L');
        return;
    case Key::eInterpolationCubic:
        file.WriteValueChar('U');
        break;
    default:
        return;
    }
    float data0 = key->GetDataFloat(0);
    float data1 = key->GetDataFloat(1);
    int mode = key->GetTangentMode();
    switch (mode) {
    case Key::eTangentTCB:
        file.WriteValueChar('t');
        file.WriteValueDouble(data0);
        file.WriteValueDouble(data1);
        file.WriteValueDouble(key->GetBias());
        return;
    case Key::eTangentUser:
    case Key::eTangentBreak:
        file.WriteValueChar(mode == Key::eTangentUser ? 's' : 'b');
        file.WriteValueDouble(data0);
        file.WriteValueDouble(data1);
        WriteWeights(file, key);
        return;
    case Key::eTangentAuto:
    case Key::eTangentAutoBreak:
        if (olderAutoForm) {
            WriteOlderAutoKey(file, index);
        } else if (data0 != 0.0f || data1 != 0.0f) {
            file.WriteValueChar(mode == Key::eTangentAuto ? 'p' : 'q');
            file.WriteValueDouble(data0);
            file.WriteValueDouble(data1);
            WriteWeights(file, key);
        } else {
            file.WriteValueChar('a');
        }
        return;
    default:
        return;
    }
}

// An auto key as the readers before auto parameters know it: plain auto when
// both its tangents are the computed ones, else the slopes themselves.
void ZuFCurve::WriteOlderAutoKey(IZuFieldFile& file, int index) const
{
    const Key* key = KeyGetPtr(index);
    bool hasNext = index + 1 < mKeyCount;
    bool leftSet = index > 0 && KeyGetPtr(index - 1)->GetDataFloat(1) != 0.0f;
    if (leftSet || key->GetDataFloat(0) != 0.0f) {
        file.WriteValueChar(key->GetBreak() ? 'b' : 's');
        file.WriteValueDouble(KeyGetRightDerivative(index));
        file.WriteValueDouble(hasNext ? KeyGetLeftDerivative(index + 1) : 0.0);
        WriteWeights(file, key);
    } else if (hasNext && IsCubicWithBit(KeyGetPtr(index + 1), Key::eTangentUser)) {
        file.WriteValueChar('d');
        file.WriteValueDouble(KeyGetLeftDerivative(index + 1));
        WriteWeights(file, key);
    } else {
        file.WriteValueChar('a');
    }
}

// --- Reading -------------------------------------------------------------

// Reads the keys of one "Key" field in order. In a binary file every value
// carries its type, and a value of the wrong type makes the key bad instead
// of being taken for what it is not; the ascii encoding has no types to check.
class ZuFCurve::KeyFieldReader
{
public:
    KeyFieldReader(ZuFCurve& curve, IZuFieldFile& file, int version)
        : mCurve(curve), mFile(file), mVersion(version), mBinary(file.IsBinary()), mTimeType(file.GetNextValueType()),
          mPreviousWasBezier(false), mHasKept(false)
    {
    }

    // Key i, already counted; false when it is bad.
    bool Read(int i);

private:
    bool NextIs(char type) { return !mBinary || mFile.GetNextValueType() == type; }
    float ReadFloat() { return ZuFCurveToFloat(mFile.ReadValueDouble()); }
    // Data 0, then data 1.
    void ReadData(Key* key)
    {
        float data0 = ReadFloat();
        SetData(key, data0, ReadFloat());
    }
    void ReadTCB(Key* key)
    {
        float tension = ReadFloat();
        float continuity = ReadFloat();
        key->SetTCB(key->GetTime(), key->GetValue(), tension, continuity, ReadFloat());
    }
    bool ReadTime(Key* key);
    bool ReadValue(Key* key);
    void ReadConstant(int i, Key* key, Key* previous);
    void ReadLinear(int i, Key* key, Key* previous);
    void ReadOldCubic(Key* key, Key* previous);
    bool ReadTangent(int i, Key* key, Key* previous);
    void ReadWeights(Key* key);
    void ConvertBezierControls(Key* key, Key* previous, char letter);

    ZuFCurve& mCurve;
    IZuFieldFile& mFile;
    int mVersion;
    bool mBinary;
    // Every key starts with a time, all of the same type: the type of the
    // field's first value.
    char mTimeType;
    bool mPreviousWasBezier;
    // The time of the last key that stays. Compared with the key read just
    // before, a key after one that goes could come before one that stays.
    bool mHasKept;
    ZuTime mKeptTime;
};

bool ZuFCurve::KeyFieldReader::Read(int i)
{
    Key* key = mCurve.KeyGetPtr(i);
    key->Init();
    for (int slot = 0; slot < 4; ++slot)
        key->SetRawData(slot, 0.0f);
    Key* previous = i > 0 ? mCurve.KeyGetPtr(i - 1) : nullptr;

    bool good = ReadTime(key);
    key->SetTangentWeightMode(0);
    key->SetDataFloat(2, Key::kDefaultWeightValue);
    key->SetDataFloat(3, Key::kDefaultWeightValue);
    key->SetDataFloat(4, 0.0f);
    key->SetDataFloat(5, 0.0f);
    good = ReadValue(key) && good;

    char letter = NextIs('C') ? mFile.ReadValueChar() : 0;
    switch (letter) {
    case 'C':
    case 'A':
    case 'Z':
        ReadConstant(i, key, previous);
        break;
    case 'L':
        ReadLinear(i, key, previous);
        break;
    case 'U':
        key->SetInterpolation(Key::eInterpolationCubic);
        good = ReadTangent(i, key, previous) && good;
        break;
    case 'T':
        ReadTCB(key);
        ConvertBezierControls(key, previous, letter);
        break;
    case 'B':
    case 'H':
    case 'I':
    case 'O':
    case 'R':
        ReadOldCubic(key, previous);
        ConvertBezierControls(key, previous, letter);
        break;
    default:
        good = false;
        break;
    }

    if (mHasKept && mKeptTime >= key->GetTime())
        good = false;
    if (good) {
        mHasKept = true;
        mKeptTime = key->GetTime();
    }
    mPreviousWasBezier = letter == 'B';
    return good;
}

bool ZuFCurve::KeyFieldReader::ReadTime(Key* key)
{
    if (mBinary && mFile.GetNextValueType() != mTimeType) {
        // Skip what a damaged key left behind, up to the next time.
        while (mFile.GetRemainingValueCount() > 0 && mFile.GetNextValueType() != mTimeType)
            mFile.ReadValueTime();
        if (mFile.GetNextValueType() != mTimeType) {
            key->SetTime(ZuTimeInfinite);
            return false;
        }
    }
    ZuTime time = mFile.ReadValueTime();
    key->SetTime(time);
    return time.Get() != kUnsetTicks;
}

bool ZuFCurve::KeyFieldReader::ReadValue(Key* key)
{
    if (mBinary && mFile.GetNextValueType() != 'D' && mFile.GetNextValueType() != 'F') {
        key->SetValue(0.0f);
        return false;
    }
    key->SetValue(ReadFloat());
    return true;
}

void ZuFCurve::KeyFieldReader::ReadConstant(int i, Key* key, Key* previous)
{
    key->SetInterpolation(Key::eInterpolationConstant);
    if (mVersion >= kKeyVersion) {
        bool next = NextIs('C') && mFile.ReadValueChar() == 'n';
        key->SetConstantMode(next ? Key::eConstantNext : 0);
        return;
    }
    key->SetConstantMode(0);
    // Older writers left the auto tangent arriving at a constant or linear
    // key as the slope of the segment before it.
    if (previous && IsCubicWithBit(previous, Key::eTangentAuto))
        mCurve.KeySetLeftAutoParameter(i, 100.0f);
}

void ZuFCurve::KeyFieldReader::ReadLinear(int i, Key* key, Key* previous)
{
    key->SetInterpolation(Key::eInterpolationLinear);
    if (mVersion < kKeyVersion && previous && IsCubicWithBit(previous, Key::eTangentAuto))
        mCurve.KeySetLeftAutoParameter(i, 100.0f);
}

// The cubic letters of the oldest writers, followed by a tangent letter of
// their own.
void ZuFCurve::KeyFieldReader::ReadOldCubic(Key* key, Key* previous)
{
    key->SetInterpolation(Key::eInterpolationCubic);
    bool previousTakesSlope = previous && !IsCubicWithMode(previous, Key::eTangentTCB);
    char tangent = mFile.ReadValueChar();
    if (tangent == 'A' || tangent == 'a') {
        key->SetTangentMode(Key::eTangentAuto);
    } else if (tangent == 'B' || tangent == 'b') {
        key->SetTangentMode(Key::eTangentBreak);
        float left = ReadFloat();
        float right = ReadFloat();
        if (previousTakesSlope)
            previous->SetRawData(1, left);
        key->SetRawData(0, right);
    } else {
        key->SetTangentMode(Key::eTangentUser);
        float slope = ReadFloat();
        if (previousTakesSlope)
            previous->SetRawData(1, slope);
        key->SetRawData(0, slope);
    }
}

// The tangent letter of a "U" key.
bool ZuFCurve::KeyFieldReader::ReadTangent(int i, Key* key, Key* previous)
{
    // The next-left weight of the key before belongs to this key's left
    // tangent, which an auto or derivative key defines anew. A TCB key keeps
    // its bias where the weights would be.
    auto resetArrivingWeight = [previous] {
        if (previous) {
            previous->SetTangentWeightMode(0, Key::eWeightedNextLeft);
            if (!IsCubicWithMode(previous, Key::eTangentTCB))
                previous->SetDataFloat(3, Key::kDefaultWeightValue);
        }
    };
    char tangent = NextIs('C') ? mFile.ReadValueChar() : 'a';
    switch (tangent) {
    case 'A':
    case 'a': {
        key->SetTangentMode(Key::eTangentAuto);
        if (mVersion >= kVersionWeights)
            resetArrivingWeight();
        bool older = mVersion < kKeyVersion && previous;
        bool afterLinear = older && previous->GetInterpolation() == Key::eInterpolationLinear;
        SetData(key, afterLinear ? -100.0f : 0.0f, 0.0f);
        if (older && IsCubicWithBit(previous, Key::eTangentUser))
            previous->SetRawData(1, 0.0f);
        if (mVersion == kVersionCurrentTangents)
            key->SetRawData(1, ReadFloat());
        return true;
    }
    case 'D':
    case 'd':
        key->SetTangentMode(Key::eTangentAuto);
        SetData(key, 0.0f, ReadFloat());
        if (mVersion >= kVersionWeights) {
            resetArrivingWeight();
            ReadWeights(key);
        }
        return true;
    case 'S':
    case 's':
    case 'B':
    case 'b': {
        bool user = tangent == 'S' || tangent == 's';
        key->SetTangentMode(user ? Key::eTangentUser : Key::eTangentBreak);
        ReadData(key);
        // The oldest writers kept the slope leaving an auto key on the key after it.
        if (mVersion < kVersionCurrentTangents && previous && IsCubicWithMode(previous, Key::eTangentAuto))
            previous->SetRawData(1, key->GetDataFloat(0));
        if (mVersion >= kVersionWeights)
            ReadWeights(key);
        return true;
    }
    case 'Q':
    case 'q':
    case 'P':
    case 'p': {
        bool autoBreak = tangent == 'Q' || tangent == 'q';
        key->SetTangentMode(autoBreak ? Key::eTangentAutoBreak : Key::eTangentAuto);
        ReadData(key);
        // Parameters that do not cancel break the tangent, whatever the key said.
        if (!autoBreak && previous &&
            std::fabs(double(mCurve.KeyGetRightAutoParameter(i) + mCurve.KeyGetLeftAutoParameter(i))) > 0.001)
            key->SetTangentMode(Key::eTangentAutoBreak);
        ReadWeights(key);
        return true;
    }
    case 'T':
    case 't':
        ReadTCB(key);
        return true;
    default:
        return false;
    }
}

void ZuFCurve::KeyFieldReader::ReadWeights(Key* key)
{
    char mode = mFile.ReadValueChar();
    bool right = mode == 'a' || mode == 'r';
    bool nextLeft = mode == 'a' || mode == 'l';
    key->SetTangentWeightMode((right ? Key::eWeightedRight : 0) | (nextLeft ? Key::eWeightedNextLeft : 0));
    // Nearest, not truncated: a weight read back must keep its code.
    if (right)
        key->SetWeightNearest(2, ReadFloat());
    if (nextLeft)
        key->SetWeightNearest(3, ReadFloat());
}

// The oldest Bezier keys hold control values, which become slopes once the
// key after them gives the segment's length.
void ZuFCurve::KeyFieldReader::ConvertBezierControls(Key* key, Key* previous, char letter)
{
    // A key not after its predecessor is dropped; its span would give no slope.
    if (!mPreviousWasBezier || !previous || previous->GetTime() >= key->GetTime())
        return;
    double seconds = ZuFCurveSeconds(previous->GetTime(), key->GetTime());
    float right = float((double(previous->GetDataFloat(0)) - previous->GetValue()) * 3.0 / seconds);
    float left = letter == 'B' ? float((double(previous->GetDataFloat(1)) - key->GetValue()) * -3.0 / seconds) : 0.0f;
    SetData(previous, right, left);
}

bool ZuFCurve::RetrieveFromFieldFile(IZuFieldFile* file, bool defaultOnly, bool withColor)
{
    if (!file)
        return false;
    CallbackEnable(false);
    KeyClear();
    SetDefaultValue(ZuFCurveToFloat(file->ReadValueDouble()));
    file->EndReadField();
    if (!defaultOnly) {
        int version = file->ReadFieldInt("KeyVer", 0);
        int count = file->ReadFieldInt("KeyCount", 0);
        if (count > 0) {
            ReadKeys(*file, version, count);
            ReadExtrapolation(*file, "Pre-Extrapolation", true);
            ReadExtrapolation(*file, "Post-Extrapolation", false);
        }
        if (withColor && file->FindField("Color")) {
            float color[3];
            for (float& component : color)
                component = ZuFCurveToFloat(file->ReadValueDouble());
            SetColor(color);
            file->EndReadField();
        }
        RemoveMarkedKeys();
        if (version < kVersionCurrentTangents && mKeyCount > 0)
            ConvertLegacyTangents();
    }
    EventClear();
    CallbackEnable(true);
    return true;
}

void ZuFCurve::ReadKeys(IZuFieldFile& file, int version, int count)
{
    KeyClear();
    if (!file.FindField("Key"))
        return;
    // A key that reads anything takes at least one value, and every key
    // after the last value would be bad: the field bounds the count.
    int available = file.GetRemainingValueCount();
    if (count > available)
        count = available;
    if (count > kMaxKeyCount)
        count = kMaxKeyCount;
    if (count > 0 && !ResizeKeyBuffer(count) && count > BlocksAvailable())
        count = BlocksAvailable();
    Bracket bracket(*this);
    KeyFieldReader reader(*this, file, version);
    for (int i = 0; i < count; ++i) {
        mKeyCount = i + 1;
        // Bad keys are marked until they can go, after the last key is read.
        bool good = reader.Read(i);
        KeyGetPtr(i)->SetMark(!good);
    }
    file.EndReadField();
}

void ZuFCurve::ReadExtrapolation(IZuFieldFile& file, const char* name, bool pre)
{
    if (!file.FindField(name))
        return;
    // Without its block the field says nothing, and its sub-fields must not
    // be looked for in the curve's own block.
    if (file.FieldHasBlock()) {
        file.EnterFieldBlock();
        int type = ExtrapolationType(file.ReadFieldChar("Type", '0'));
        pre ? SetPreExtrapolation(type) : SetPostExtrapolation(type);
        int count = file.ReadFieldInt("Repetition", 0);
        pre ? SetPreExtrapolationCount(count) : SetPostExtrapolationCount(count);
        file.LeaveFieldBlock();
    }
    file.EndReadField();
}

// Bad keys go from the last to the first, each by KeyRemoveAt, which hands
// the left tangent of the key after it to the key before. One removal reaches
// at most two keys beyond the removed one, so the keys further on are set
// aside once, instead of being moved down by every removal before them.
void ZuFCurve::RemoveMarkedKeys()
{
    constexpr int kReach = 4; // keys kept past a removal, with room to spare
    int last = mKeyCount - 1;
    while (last >= 0 && !KeyGetMark(last))
        --last;
    if (last < 0)
        return;
    int first = 0;
    while (!KeyGetMark(first))
        ++first;
    float defaultValue = mDefaultValue;
    // Without room to set keys aside the removals simply take longer.
    std::unique_ptr<Key[]> aside(new (std::nothrow) Key[size_t(mKeyCount - first)]);
    int asideCount = 0;
    for (int i = last; i >= first; --i) {
        if (!KeyGetMark(i))
            continue;
        while (aside && mKeyCount - 1 > i + kReach)
            aside[asideCount++] = *KeyGetPtr(--mKeyCount);
        KeyRemoveAt(i);
    }
    while (asideCount > 0)
        *KeyGetPtr(mKeyCount++) = aside[--asideCount];
    // Removing the last key leaves its value as the default; the file's own
    // default holds instead.
    if (mKeyCount == 0)
        SetDefaultValue(defaultValue);
}

// Keys written before version 4000 described tangents differently: the last
// key was auto, TCB keys handed their tangents to the keys after them, and
// an auto key next to user keys meant the slopes of its neighbours.
void ZuFCurve::ConvertLegacyTangents()
{
    int n = mKeyCount;
    Key* last = KeyGetPtr(n - 1);
    last->SetInterpolation(Key::eInterpolationCubic);
    last->SetTangentMode(Key::eTangentAuto);

    for (int j = n - 1; j >= 1; --j) {
        Key* s = KeyGetPtr(j);
        Key* r = KeyGetPtr(j - 1);
        bool afterTCB = IsCubicWithMode(r, Key::eTangentTCB);
        if (IsCubicWithMode(s, Key::eTangentUser) && afterTCB) {
            s->SetTangentMode(Key::eTangentBreak);
        } else if (s->GetInterpolation() == Key::eInterpolationLinear && afterTCB) {
            float d = KeyGetRightDerivative(j);
            s->SetInterpolation(Key::eInterpolationCubic);
            s->SetTangentMode(Key::eTangentBreak);
            SetData(s, d, d);
        } else if (IsCubicWithMode(s, Key::eTangentAuto)) {
            float l = j < n - 1 ? KeyGetRightDerivative(j + 1) : 0.0f;
            if (j + 1 == n - 1)
                l = float((KeyGetValue(j + 1) - KeyGetValue(j)) / ZuFCurveSeconds(KeyGetTime(j), KeyGetTime(j + 1)));
            if (IsUserOrBreak(r)) {
                s->SetTangentMode(Key::eTangentUser);
                SetData(s, r->GetDataFloat(1), l);
            } else if (afterTCB) {
                s->SetTangentMode(Key::eTangentTCB);
                SetData(s, r->GetDataFloat(0), r->GetDataFloat(1));
                s->SetRawData(2, r->GetBias());
                if (j < n - 1) {
                    float arriving = KeyGetLeftDerivative(j);
                    s->SetTangentMode(Key::eTangentUser);
                    SetData(s, arriving, l);
                }
            } else if (r->GetInterpolation() == Key::eInterpolationConstant) {
                s->SetTangentMode(Key::eTangentUser);
                SetData(s, 0.0f, l);
            }
        }
    }

    for (int k = 1; k < n; ++k) {
        Key* a = KeyGetPtr(k - 1);
        if (IsCubicWithMode(a, Key::eTangentAuto) && !IsCubicWithMode(KeyGetPtr(k), Key::eTangentAuto)) {
            float leaving = KeyGetRightDerivative(k - 1);
            float next = KeyGetRightDerivative(k);
            a->SetTangentMode(Key::eTangentUser);
            SetData(a, leaving, next);
        }
    }

    for (int j = n - 1; j >= 1; --j) {
        Key* key = KeyGetPtr(j);
        if (!IsCubicWithMode(key, Key::eTangentTCB) || !IsUserOrBreak(KeyGetPtr(j - 1)))
            continue;
        float leaving = KeyGetRightDerivative(j);
        float arriving = 0.0f;
        if (j + 1 < n)
            arriving = IsCubicWithMode(KeyGetPtr(j + 1), Key::eTangentTCB) ? KeyGetLeftDerivative(j + 1)
                                                                            : TCBSlopeIn(j + 1, j);
        key->SetTangentMode(Key::eTangentBreak);
        SetData(key, leaving, arriving);
    }
    ClearCandidate();
}

bool ZuFCurve::Retrieve(IZuFieldFile* file, bool defaultOnly, bool withColor)
{
    if (!file || !file->FindField("Default"))
        return false;
    return RetrieveFromFieldFile(file, defaultOnly, withColor);
}

ZuFCurve* ZuFCurveRetrieveInto(IZuFieldFile* file, ZuFCurve* curve, bool defaultOnly, bool withColor)
{
    if (!file || !file->FindField("Default"))
        return nullptr;
    if (curve)
        curve->KeyClear();
    else
        curve = ZuFCurve::Create();
    if (!curve) {
        file->EndReadField();
        return nullptr;
    }
    curve->RetrieveFromFieldFile(file, defaultOnly, withColor);
    return curve;
}

ZuFCurve* ZuFCurveRetrieveNew(IZuFieldFile* file, bool defaultOnly, bool withColor)
{
    return ZuFCurveRetrieveInto(file, nullptr, defaultOnly, withColor);
}
