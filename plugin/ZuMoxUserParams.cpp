/*
 * Keeps the options of imports and exports as texts in a list addressed by fixed index. The typed
 * getters and setters go through GetEntry and convert at each call, so the text is the only stored
 * form. The resets write the defaults of s_table back, DetectUnits fills the unit texts and scales
 * from the host's answers, and Store and Retrieve move the texts to and from a section of a
 * settings file.
 */
#include "plugin/ZuMoxUserParams.h"

#include "base/ZuNumberText.h"
#include "base/ZuSettingsFile.h"
#include "curves/ZuFCurveMath.h"

#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Kinds for the rows of s_table, whose order has to follow EUserParam, since only its position
// ties a row to its index: row 5 is kExportSamplingRate, as eParamExportSamplingRate is 5.
constexpr EUserParamKind B = eUserParamBool;
constexpr EUserParamKind N = eUserParamNumber;
constexpr EUserParamKind T = eUserParamText;

// The defaults are the table's own texts, not their "%f" forms.
constexpr ZuMoxUserParamSpec s_table[eParamBaseCount] = {
    {"kExportMasterUnitStr", T, "Detected source world unit = Unit\n1 unit = 1 centimeter"},
    {"kImportMasterUnitStr", T, "Detected destination world unit = Unit\n1 centimeter = 1 unit"},
    {"kShowWarnings", B, "true"},
    {"kAsciiMox", B, "false"},
    {"kExportMasterScale", N, "1.0"},
    {"kExportSamplingRate", N, "30.0"},
    {"kExportAnimation", B, "true"},
    {"kExportEmbedTextures", B, "false"},
    {"kExportConvert_2Tiff", B, "false"},
    {"kExportCameras", B, "true"},
    {"kExportLights", B, "true"},
    {"kExportGeometries", B, "true"},
    {"kExportSkins", B, "true"},
    {"kExportShapes", B, "true"},
    {"kExportBindPose", B, "true"},
    {"kExportPivotToNull", B, "false"},
    {"kExportApplyCstKeyRed", B, "true"},
    {"kExportCstKeyRedTPrec", N, "0.00009"},
    {"kExportCstKeyRedRPrec", N, "0.009"},
    {"kExportCstKeyRedSPrec", N, "0.004"},
    {"kExportCstKeyRedOPrec", N, "0.009"},
    {"kExportApplyKeyReduce", B, "false"},
    {"kExportKeyReducePrec", N, "1.0000"},
    {"kExportApplyKeySync", B, "false"},
    {"kExportApplyKeysOnFrm", B, "true"},
    {"kExportApplyUnroll", B, "true"},
    {"kExportUnrollPrec", N, "0.25"},
    {"kExportUnrollPath", B, "true"},
    {"kImportLoadMode", T, "kCreate"},
    {"kImportMasterScale", N, "1.0"},
    {"kImportSamplingRate", N, "30.0"},
    {"kImportAnimation", B, "true"},
    {"kImportCameras", B, "true"},
    {"kImportLights", B, "true"},
    {"kImportGeometries", B, "true"},
    {"kImportSkins", B, "true"},
    {"kImportShapes", B, "true"},
    {"kImportMarkers", B, "false"},
    {"kImportNullsToPivot", B, "false"},
    {"kImportApplyCstKeyRed", B, "true"},
    {"kImportCstKeyRedTPrec", N, "0.00009"},
    {"kImportCstKeyRedRPrec", N, "0.009"},
    {"kImportCstKeyRedSPrec", N, "0.004"},
    {"kImportCstKeyRedOPrec", N, "0.009"},
    {"kImportApplyKeyReduce", B, "false"},
    {"kImportKeyReducePrec", N, "1.0000"},
    {"kImportApplyKeySync", B, "false"},
    {"kImportApplyKeysOnFrm", B, "true"},
    {"kImportApplyUnroll", B, "true"},
    {"kImportUnrollPrec", N, "0.25"},
    {"kImportUnrollPath", B, "true"},
};

// The resets give the T, R, S and O precisions of the constant key reducer
// other values than the table: T, R, S, O in that order from the first.
constexpr const char* s_resetPrecisions[4] = {"0.009", "0.00009", "0.009", "0.004"};

// The value runs opposite ways in the two tables: for inches the import row holds 0.3937 inches in
// a centimetre, the export row 2.54 centimetres in an inch.
struct UnitRow
{
    const char* text;
    double value;
};

// By unit code: entry 1's text and the import factor.
constexpr UnitRow s_importUnits[] = {
    {"Detected destination world unit = Unit\n1 centimeter = 1 unit", 1.0},
    {"Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches", 0.3937},
    {"Detected destination world unit = Feet\n1 centimeter = 0.0328080 feet", 0.0328084},
    {"Detected destination world unit = Yard\n1 centimeter = 0.010936 yards", 0.010936},
    {"Detected destination world unit = Miles\n1 centimeter = 0.0000062 miles", 0.000006213},
    {"Detected destination world unit = Millimeters\n1 centimeter = 10 millimeters", 10.0},
    {"Detected destination world unit = Centimeters\n1 centimeter = 1 centimeter", 1.0},
    {"Detected destination world unit = Meter\n1 centimeter = 0.01 meter", 0.01},
    {"Detected destination world unit = Kilometer\n1 centimeter = 0.00001 kilometer", 0.00001},
};

// By unit code: entry 0's text and the centimetres in one unit.
constexpr UnitRow s_exportUnits[] = {
    {"Detected source world unit = Unit\n1 unit = 1 centimeter", 1.0},
    {"Detected source world unit = Inch\n1 inch = 2.54 centimeters", 2.54},
    {"Detected source world unit = Feet\n1 feet = 30.48 centimeters", 30.48},
    {"Detected source world unit = Yard\n1 yard = 91.44 centimeters", 91.44},
    {"Detected source world unit = Mile\n1 mile = 160934.4 centimeters", 160934.4},
    {"Detected source world unit = Millimeter\n1 millimeter = 0.1 centimeters", 0.1},
    {"Detected source world unit = Centimeter\n1 centimeter = 1 centimeter", 1.0},
    {"Detected source world unit = Meter\n1 meter = 100 centimeters", 100.0},
    {"Detected source world unit = Kilometer\n1 kilometer = 100000 centimeters", 100000.0},
};

// Counted from the import table but used as the limit for both, so a unit added to one needs its
// row at the same position in the other.
constexpr int s_unitCount = int(sizeof s_importUnits / sizeof s_importUnits[0]);

// The settings-file order: 15, 38 and the subclass's entries stay out.
constexpr int s_storeOrder[] = {2,  3,  4,  0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 18,
                                19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 1,  30, 31, 32, 33, 34,
                                35, 36, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// A stored value the sizes and periods can rest on, else the fallback.
double Positive(double value, double fallback)
{
    // The finite test is needed for infinity, which would pass the second one; 0 and negative
    // values fail that.
    return std::isfinite(value) && value > 0.0 ? value : fallback;
}

}  // namespace

ZuMoxUserParamEntry::ZuMoxUserParamEntry(const char* key, int kind, const char* value)
    : m_key(key ? key : ""), m_kind(kind), m_value(value ? value : "")
{
}

ZuMoxUserParams::ZuMoxUserParams()
{
    // A virtual call in a constructor does not reach a subclass, so a subclass with options of its
    // own has to add them from its own constructor.
    ZuMoxUserParams::BuildTable();
}

ZuMoxUserParams::~ZuMoxUserParams()
{
    m_entries.DeleteAll();
}

void ZuMoxUserParams::BuildTable()
{
    // Everything goes, a subclass's options included, and pointers from GetEntry die with it. An
    // override therefore calls this first and appends after, which puts its first option at index
    // 51.
    m_entries.DeleteAll();
    AppendEntries(s_table, eParamBaseCount);
}

void ZuMoxUserParams::AppendEntries(const ZuMoxUserParamSpec* entries, int count)
{
    for (int i = 0; entries && i < count; ++i) {
        auto* entry = new (std::nothrow) ZuMoxUserParamEntry(entries[i].key, entries[i].kind, entries[i].value);
        if (entry && m_entries.Add(entry) < 0)
            delete entry;
    }
}

ZuMoxUserParamEntry* ZuMoxUserParams::GetEntry(int index) const
{
    return index >= 0 && index < m_entries.GetCount() ? m_entries[index] : nullptr;
}

bool ZuMoxUserParams::GetBool(int index) const
{
    const ZuMoxUserParamEntry* entry = GetEntry(index);
    return entry && IsTrueText(entry->GetValue());
}

double ZuMoxUserParams::GetDouble(int index) const
{
    const ZuMoxUserParamEntry* entry = GetEntry(index);
    return entry ? TextToDouble(entry->GetValue()) : 0.0;
}

ZuString ZuMoxUserParams::GetText(int index) const
{
    const ZuMoxUserParamEntry* entry = GetEntry(index);
    return entry ? entry->GetValue() : ZuString("");
}

void ZuMoxUserParams::SetBool(int index, bool value)
{
    SetText(index, BoolToText(value));
}

void ZuMoxUserParams::SetFloat(int index, double value)
{
    SetText(index, FloatToText(value));
}

void ZuMoxUserParams::SetText(int index, const char* text)
{
    // The text is not checked against the kind: "yes" is stored in a bool option and then reads as
    // false.
    if (ZuMoxUserParamEntry* entry = GetEntry(index))
        entry->SetValue(text);
}

ZuString ZuMoxUserParams::GetUnitText(bool import)
{
    return GetText(import ? eParamImportMasterUnitStr : eParamExportMasterUnitStr);
}

double ZuMoxUserParams::GetMasterScale(bool import)
{
    // Corrected on reading only: with "-2.0" stored this answers 1.0, while GetDouble gives -2.0
    // and the stored text stays.
    return Positive(GetDouble(import ? eParamImportMasterScale : eParamExportMasterScale), 1.0);
}

void ZuMoxUserParams::SetMasterScale(double value, bool import)
{
    SetFloat(import ? eParamImportMasterScale : eParamExportMasterScale, value);
}

double ZuMoxUserParams::GetSamplingRate(bool import)
{
    return Positive(GetDouble(import ? eParamImportSamplingRate : eParamExportSamplingRate), 30.0);
}

void ZuMoxUserParams::SetSamplingRate(double value, bool import)
{
    SetFloat(import ? eParamImportSamplingRate : eParamExportSamplingRate, value);
}

void ZuMoxUserParams::ResetRange(int first, int last)
{
    // The index last is included. The table's length is the second limit, as options appended by a
    // subclass have no row in s_table and keep their values.
    for (int i = first; i <= last && i < eParamBaseCount; ++i)
        SetText(i, s_table[i].value);
}

void ZuMoxUserParams::ResetExportDefaults()
{
    ResetRange(eParamShowWarnings, eParamExportUnrollPath);
    // Runs after the range reset, which would put the table's precisions back: T ends at 0.009,
    // not 0.00009. Adding i needs the indexes 17 to 20 to stay adjacent in T, R, S, O order.
    for (int i = 0; i < 4; ++i)
        SetText(eParamExportCstKeyRedTPrec + i, s_resetPrecisions[i]);
}

void ZuMoxUserParams::ResetImportDefaults()
{
    // Options 2 and 3 serve both directions, so either reset touches them; the load mode at 28
    // lies between the two ranges and is kept.
    ResetRange(eParamShowWarnings, eParamAsciiMox);
    ResetRange(eParamImportMasterScale, eParamImportUnrollPath);
    for (int i = 0; i < 4; ++i)
        SetText(eParamImportCstKeyRedTPrec + i, s_resetPrecisions[i]);
}

void ZuMoxUserParams::DetectUnits(bool import, bool textOnly)
{
    int code = GetHostUnit();
    // An unknown code leaves the stored unit text as it is; on import the scale is then 1.0.
    bool known = code >= 0 && code < s_unitCount;
    if (import) {
        double factor = 1.0;
        if (known) {
            SetText(eParamImportMasterUnitStr, s_importUnits[code].text);
            factor = s_importUnits[code].value;
        }
        if (!textOnly)
            SetFloat(eParamImportMasterScale, factor);
        return;
    }
    // Asked with the raw code, so GetUnitScale has to answer for codes outside 0 to 8 too. An
    // answer of 2.0 for inches becomes 2.0 * 2.54 = 5.08; for centimetres it stays 2.0.
    double factor = GetUnitScale(code);
    if (known) {
        SetText(eParamExportMasterUnitStr, s_exportUnits[code].text);
        // Generic units and centimetres have no multiplier.
        if (code != eUnitGeneric && code != eUnitCentimetre)
            factor *= s_exportUnits[code].value;
    }
    // Stored through FloatToText with six decimals, so 5.08 is kept as "5.080000".
    if (!textOnly)
        SetFloat(eParamExportMasterScale, factor);
}

void ZuMoxUserParams::Store(ZuSettingsFile& file, const char* section) const
{
    for (int index : s_storeOrder)
        if (const ZuMoxUserParamEntry* entry = GetEntry(index))
            file.SetValue(section, entry->GetKey(), entry->GetValue(), nullptr);
}

void ZuMoxUserParams::Retrieve(ZuSettingsFile& file, const char* section)
{
    for (int index : s_storeOrder) {
        ZuMoxUserParamEntry* entry = GetEntry(index);
        if (!entry)
            continue;
        // The null default tells an absent key from a present one. The text is taken unchecked;
        // unusable scales and rates are caught by Positive when read.
        if (const char* value = file.GetValue(section, entry->GetKey(), nullptr))
            entry->SetValue(value);
    }
}

ZuString LoadModeToText(int mode)
{
    static const char* const names[] = {"kExclusiveMerge", "kMerge", "kCreate"};
    return ZuString(mode >= 0 && mode < 3 ? names[mode] : "");
}

int TextToLoadMode(const char* text)
{
    // Not a full inverse of LoadModeToText: a mode of 5 gives the empty text, which reads back as
    // 1. The table's default, "kCreate", gives 2.
    if (!text)
        return 1;
    if (std::strcmp(text, "kExclusiveMerge") == 0)
        return 0;
    if (std::strcmp(text, "kMerge") == 0)
        return 1;
    if (std::strcmp(text, "kCreate") == 0)
        return 2;
    return 1;
}

bool IsTrueText(const char* text)
{
    // Case counts: "True" and "1" read as false.
    return text && std::strcmp(text, "true") == 0;
}

const char* BoolToText(bool value)
{
    return value ? "true" : "false";
}

ZuString FloatToText(double value)
{
    // Single precision shows in large values: 160934.4 becomes 160934.40625 and is written
    // "160934.406250". Small values lose what lies past six decimals, so 0.0000004 is stored as
    // "0.000000".
    return ZuFormatFixed(double(ZuFCurveToFloat(value)));
}

double TextToDouble(const char* text)
{
    return ZuTextToDouble(text);
}

}  // namespace moxsdk_2005_08_beta1
