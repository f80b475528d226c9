#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"

class ZuSettingsFile;

namespace moxsdk_2005_08_beta1 {

// How an option is persisted; the typed accessors do not look at it.
enum EUserParamKind : int
{
    eUserParamBool = 0,    // "true" or "false"
    eUserParamNumber = 1,  // a decimal number as text
    eUserParamText = 2,
};

// The fixed indexes of the table's options: every caller addresses an
// option by its index, and these never move.
enum EUserParam : int
{
    eParamExportMasterUnitStr = 0,
    eParamImportMasterUnitStr = 1,
    eParamShowWarnings = 2,
    eParamAsciiMox = 3,
    eParamExportMasterScale = 4,
    eParamExportSamplingRate = 5,
    eParamExportAnimation = 6,
    eParamExportEmbedTextures = 7,
    eParamExportConvert_2Tiff = 8,
    eParamExportCameras = 9,
    eParamExportLights = 10,
    eParamExportGeometries = 11,
    eParamExportSkins = 12,
    eParamExportShapes = 13,
    eParamExportBindPose = 14,
    eParamExportPivotToNull = 15,
    eParamExportApplyCstKeyRed = 16,
    eParamExportCstKeyRedTPrec = 17,
    eParamExportCstKeyRedRPrec = 18,
    eParamExportCstKeyRedSPrec = 19,
    eParamExportCstKeyRedOPrec = 20,
    eParamExportApplyKeyReduce = 21,
    eParamExportKeyReducePrec = 22,
    eParamExportApplyKeySync = 23,
    eParamExportApplyKeysOnFrm = 24,
    eParamExportApplyUnroll = 25,
    eParamExportUnrollPrec = 26,
    eParamExportUnrollPath = 27,
    eParamImportLoadMode = 28,
    eParamImportMasterScale = 29,
    eParamImportSamplingRate = 30,
    eParamImportAnimation = 31,
    eParamImportCameras = 32,
    eParamImportLights = 33,
    eParamImportGeometries = 34,
    eParamImportSkins = 35,
    eParamImportShapes = 36,
    eParamImportMarkers = 37,
    eParamImportNullsToPivot = 38,
    eParamImportApplyCstKeyRed = 39,
    eParamImportCstKeyRedTPrec = 40,
    eParamImportCstKeyRedRPrec = 41,
    eParamImportCstKeyRedSPrec = 42,
    eParamImportCstKeyRedOPrec = 43,
    eParamImportApplyKeyReduce = 44,
    eParamImportKeyReducePrec = 45,
    eParamImportApplyKeySync = 46,
    eParamImportApplyKeysOnFrm = 47,
    eParamImportApplyUnroll = 48,
    eParamImportUnrollPrec = 49,
    eParamImportUnrollPath = 50,
    eParamBaseCount = 51,
};

// The unit codes of GetHostUnit and DetectUnits.
enum EUnitCode : int
{
    eUnitGeneric = 0,
    eUnitInch = 1,
    eUnitFoot = 2,
    eUnitYard = 3,
    eUnitMile = 4,
    eUnitMillimetre = 5,
    eUnitCentimetre = 6,
    eUnitMetre = 7,
    eUnitKilometre = 8,
};

// A row of an option table: plain constant data, usable before any
// initialiser of another file has run.
struct ZuMoxUserParamSpec
{
    const char* key;
    EUserParamKind kind;
    const char* value;
};

// One option. The key and the kind never change after creation.
class ZuMoxUserParamEntry
{
public:
    ZuMoxUserParamEntry(const char* key, int kind, const char* value);

    const ZuString& GetKey() const { return m_key; }
    int GetKind() const { return m_kind; }
    const ZuString& GetValue() const { return m_value; }
    void SetValue(const char* value) { m_value = value ? value : ""; }

private:
    ZuString m_key;
    int m_kind;
    ZuString m_value;
};

// The option store of an import: keyed entries whose values are texts,
// read and written by index. Persistence and the host's units belong to
// the subclass.
class ZuMoxUserParams
{
public:
    // Builds the base table, whatever the dynamic type.
    ZuMoxUserParams();
    virtual ~ZuMoxUserParams();
    ZuMoxUserParams(const ZuMoxUserParams&) = delete;
    ZuMoxUserParams& operator=(const ZuMoxUserParams&) = delete;

    // Frees every entry, then appends entries 0 to 50 with their defaults.
    virtual void BuildTable();
    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual ZuString GetUnitText(bool import);
    // The unit scale, 1.0 for a stored value that is not finite or not
    // above 0: the root conversion and every size rest on it.
    virtual double GetMasterScale(bool import);
    virtual void SetMasterScale(double value, bool import);
    // Frames per second, 30.0 for a stored value that is not finite or not
    // above 0: every resampling period rests on it.
    virtual double GetSamplingRate(bool import);
    virtual void SetSamplingRate(double value, bool import);
    virtual int GetHostUnit() = 0;
    virtual double GetUnitScale(int unitCode) = 0;
    // Entries 2 to 27, respectively 2, 3 and 29 to 50, to their defaults,
    // with the reset precisions of the constant key reducer.
    virtual void ResetExportDefaults();
    virtual void ResetImportDefaults();

    int GetCount() const { return m_entries.GetCount(); }
    // Null when the index is outside the table.
    ZuMoxUserParamEntry* GetEntry(int index) const;

    // An index outside the table writes nothing and reads false, 0.0 or the
    // empty text.
    bool GetBool(int index) const;
    double GetDouble(int index) const;
    ZuString GetText(int index) const;
    void SetBool(int index, bool value);
    // Narrowed to single precision, then six decimals.
    void SetFloat(int index, double value);
    void SetText(int index, const char* text);

    void AppendEntries(const ZuMoxUserParamSpec* entries, int count);

    // The unit text of the direction from GetHostUnit and, unless textOnly,
    // its scale: units of the host in one centimetre on import,
    // centimetres in one host system unit on export.
    void DetectUnits(bool import, bool textOnly);

    // The settings-file form: 49 options (not 15, 38, nor the subclass's),
    // by key in the section; Retrieve keeps the options whose key is absent.
    void Store(ZuSettingsFile& file, const char* section) const;
    void Retrieve(ZuSettingsFile& file, const char* section);

protected:
    void ResetRange(int first, int last);

private:
    ZuArrayTemplate<ZuMoxUserParamEntry*> m_entries{16};
};

// "kExclusiveMerge", "kMerge", "kCreate" for 0, 1, 2; empty otherwise.
ZuString LoadModeToText(int mode);
// The exact name's mode; 1 (merge) for any other text.
int TextToLoadMode(const char* text);
// Only the exact text "true".
bool IsTrueText(const char* text);
const char* BoolToText(bool value);
ZuString FloatToText(double value);
double TextToDouble(const char* text);

}  // namespace moxsdk_2005_08_beta1
