// Writes a few field files, binary and ascii, into a folder, as a starting
// corpus for mox_fuzz, curve_fuzz and property_fuzz.
#include <cstdio>
#include <string>

#include "base/ZuStringList.h"
#include "curves/ZuFCurve.h"
#include "io/IMoxObject.h"
#include "io/ZuMox.h"
#include "io/ZuMoxHeaderInfo.h"
#include "objects/ZuDataType.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"

using moxsdk_2005_08_beta1::ZuMox;

// Writes one field file in which each section holds its own number as Index and the same typed
// block of mixed values. The result is false when the file or an added section can't be opened, or
// when an error code is set at the end.
static bool Write(const std::string& path, bool binary, bool encrypted, int sections)
{
    ZuMox mox;
    if (!mox.FileCreate(path.c_str(), binary, encrypted, nullptr))
        return false;
    for (int s = 0; s < sections; ++s) {
        // Section 0 is written straight after FileCreate, so a file of three sections makes only
        // two OpenNewSection calls.
        if (s > 0 && !mox.OpenNewSection(false))
            return false;
        if (s == 0)
            mox.WriteNodeId("password");
        mox.WriteIntField("Index", s);
        mox.OpenTypedFieldBlock("Model", "Model::Cube", "Mesh");
        // One field carries six values of mixed types. The 64-bit one, 1 shifted by 40, doesn't
        // fit in 32 bits, and the last string has a comma and braces inside its text.
        mox.BeginField("Values");
        mox.WriteValueChar('c');
        mox.WriteValueInt64(1LL << 40);
        mox.WriteValueFloat(0.5f);
        mox.WriteValueDouble(2.5);
        mox.WriteValueString("Texture::Wood");
        mox.WriteValueString("with, comma {brace}");
        mox.EndField();
        mox.WriteComment(" a comment");
        mox.BeginField("Two words");
        mox.WriteValueTime(ZuTime(-5));
        mox.EndField();
        // The length is given as 4, which leaves out the terminating zero of the literal.
        mox.WriteBytesField("Raw", "\1\2\3\4", 4);
        mox.EndFieldBlock();
        mox.FinishSection();
    }
    mox.FileClose();
    // The code is read after FileClose, so an error raised while closing counts as well. A
    // negative code means that no error was set.
    return mox.GetErrorCode() < 0;
}

static ZuTime Seconds(double seconds)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    return time;
}

// A curve's fields as written by hand: each key a time, a value, then its
// letters up to '|', a digit standing for a double of that value.
static void WriteKeyVersion(ZuMox& mox, int version, const char* keys)
{
    mox.BeginField("Channel");
    mox.OpenFieldBlock();
    mox.WriteDoubleField("Default", 1.0);
    mox.WriteIntField("KeyVer", version);
    int count = 0;
    // Each '|' closes one key, so the last key needs its own '|' to be counted:
    // "Ua7|Us12|Ud5|T123|L|" gives a KeyCount of 5.
    for (const char* k = keys; *k; ++k)
        count += *k == '|';
    mox.WriteIntField("KeyCount", count);
    mox.BeginField("Key");
    double t = 0.0;
    for (const char* k = keys; *k; ++k) {
        // A key starts at the first character or just after a '|'. Its time and value go out
        // before its letters: the first key is at 1 second with value 2, the second at 2 seconds
        // with value 4.
        if (k == keys || k[-1] == '|') {
            mox.WriteValueTime(Seconds(t += 1.0));
            mox.WriteValueDouble(t * 2.0);
        }
        // As the second key, "Ud5l3|" becomes its time, 4.0, 'U', 'd', 5.0, 'l', 3.0. The '|'
        // itself writes nothing.
        if (*k >= '0' && *k <= '9')
            mox.WriteValueDouble(*k - '0');
        else if (*k != '|')
            mox.WriteValueChar(*k);
    }
    mox.EndField();
    mox.CloseFieldBlock();
    mox.EndField();
}

// Curves of every key kind in both auto forms, and keys of the older versions.
static bool WriteCurves(const std::string& path, bool binary)
{
    ZuMox mox;
    if (!mox.FileCreate(path.c_str(), binary, false, nullptr))
        return false;
    ZuFCurve curve;
    // Room for eight keys is made before indices 0 to 7 are set. Their times rise by one second
    // per index, which keeps the keys in order.
    curve.ResizeKeyBuffer(8);
    const float third = ZuFCurveKey::kDefaultWeightValue;
    curve.KeySet(0, Seconds(0), 1.0f, ZuFCurveKey::eInterpolationConstant, ZuFCurveKey::eConstantNext, 0, 0, 0, third,
                 third, 0, 0);
    curve.KeySet(1, Seconds(1), 2.0f, ZuFCurveKey::eInterpolationLinear, 0, 0, 0, 0, third, third, 0, 0);
    curve.KeySetTCB(2, Seconds(2), 0.0f, 0.25f, -0.5f, 0.75f);
    // Keys 3 and 7 flag only the right weight and key 4 flags both. A weight that isn't flagged is
    // passed as the default.
    curve.KeySet(3, Seconds(3), 1.0f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentUser, 1.5f, -2.0f,
                 ZuFCurveKey::eWeightedRight, 0.75f, third, 0, 0);
    curve.KeySet(4, Seconds(4), 3.0f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentBreak, 0.5f, 3.0f,
                 ZuFCurveKey::eWeightedMask, 0.3f, 0.6f, 0, 0);
    curve.KeySet(5, Seconds(5), 1.0f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, -3.0f, 0, 0, third,
                 third, 0, 0);
    curve.KeySet(6, Seconds(6), 0.0f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0, 0, 0, third,
                 third, 0, 0);
    curve.KeySet(7, Seconds(7), 2.0f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAutoBreak, 2.0f, -2.0f,
                 ZuFCurveKey::eWeightedRight, 0.9f, third, 0, 0);
    curve.SetPreExtrapolation(ZuFCurve::eExtrapolationMirror);
    curve.SetPostExtrapolationCount(-1);
    // The same curve is stored twice, each time in its own "Channel" field, and only the last
    // argument of the store call differs.
    for (bool older : {false, true}) {
        mox.BeginField("Channel");
        mox.OpenFieldBlock();
        curve.StoreToFieldFile(&mox, false, true, older);
        mox.CloseFieldBlock();
        mox.EndField();
    }
    // These add three more "Channel" fields to the same section, five in total. Key times start
    // again at 1 second in each, because the clock is local to the call.
    WriteKeyVersion(mox, 4002, "Ua|Ud5l3|Us12r4|Cn|L|Ub12n|");
    WriteKeyVersion(mox, 4000, "Ua7|Us12|Ud5|T123|L|");
    WriteKeyVersion(mox, 3000, "Bs1|Bb57|T000|Ua|Hx4|L|C|Ua|");
    mox.FinishSection();
    mox.FileClose();
    return mox.GetErrorCode() < 0;
}

// Property blocks of both layouts, through the scene-file object.
static bool WriteProperties(const std::string& path, bool binary, bool oldLayout)
{
    using moxsdk_2005_08_beta1::IMoxObject;
    IMoxObject* file = IMoxObject::Create();
    ZuObject* object = new ZuObject;
    file->SetOldLayout(oldLayout);
    bool ok = file->FileCreate(path.c_str(), binary, false, nullptr);
    if (ok) {
        object->CreateDynamicProperty("Count", ZuPropertyInt, nullptr, false, false, nullptr, false)->SetInt(3);
        object->CreateDynamicProperty("Label", ZuPropertyString, nullptr, false, false, nullptr, false);
        object->CreateDynamicProperty("Where", ZuPropertyVector3D, nullptr, false, true, nullptr, false);
        object->CreateDynamicProperty("Intensity", ZuPropertyDouble, FindDataType("Number"), true, false, nullptr,
                                      false);
        ZuProperty* pick =
            object->CreateDynamicProperty("Pick", ZuPropertyEnum, FindDataType("Enum"), false, true, nullptr, false);
        pick->GetEnumList(true)->SetText("Off~On");
        object->CreateDynamicProperty("When", ZuPropertyTime, nullptr, false, false, nullptr, false);
        file->FieldWriteProperties(object);
        file->FinishSection();
        file->FileClose();
        // Replaces the result of FileCreate with the final state of the file. When creation
        // failed, this block is skipped and ok stays false.
        ok = file->GetErrorCode() < 0;
    }
    // Reached whether or not the file could be created, so both objects are released on either
    // path.
    object->Destroy();
    file->Destroy();
    return ok;
}

// Writes nine files into the given folder. The calls are chained with &&, so the first failure
// skips the files after it and the exit code is 1; a wrong argument count gives 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    bool ok = Write(folder + "/plain.mox", true, false, 1) && Write(folder + "/sections.mox", true, false, 3) &&
              Write(folder + "/encrypted.mox", true, true, 2) && Write(folder + "/ascii.mox", false, false, 1) &&
              WriteCurves(folder + "/curves.mox", true) && WriteCurves(folder + "/curves-ascii.mox", false) &&
              WriteProperties(folder + "/properties.mox", true, false) &&
              WriteProperties(folder + "/properties-ascii.mox", false, false) &&
              WriteProperties(folder + "/properties-old.mox", true, true);
    return ok ? 0 : 1;
}
