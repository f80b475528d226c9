/*
 * Checks a table of text options, and the few typed fields beside it, against a host with chosen
 * units and frame rate and a registry held in memory. Constructing an options object fills in
 * defaults, adds what the host reports and then takes what the store holds; destroying it saves
 * everything back. That makes order matter: the host and the stored values have to be in place
 * before construction, and a test that reads the store afterwards first lets the object go out of
 * scope. Numbers are stored as the bits of a float, so a value that has been through the store
 * differs from a fresh default in its digits.
 */
#include "UserParamsFixture.h"

#include "SandboxEnvironment.h"
#include "base/ZuRegistry.h"
#include "plugin/MoxMaxUserParams.h"
#include "platform/hostrun/HostRun.h"
#include "platform/hostsdk/Interface.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace paramtest;

namespace {

// The last part of the path the values live under, after the registry key and "Max60"; the store
// helpers below have to agree on it.
constexpr const char* Group = "UserParams";

// Every test starts on a fresh host and an empty registry kept in memory.
class MoxMaxParamsTest : public testing::Test
{
protected:
    // Generic units at scale 1 and 30 frames a second are what the expected texts assume wherever
    // a test does not call Host again.
    void SetUp() override
    {
        sbreg::UseStoreFile(nullptr);
        Host(sbhost::Generic, 1.0f, 30);
    }
    // The default options are put back as well, so the unit and frame rate chosen here do not
    // reach tests of other fixtures.
    void TearDown() override
    {
        sbreg::UseStoreFile(nullptr);
        sbhost::Reset();
        sbhost::SetOptions(sbhost::HostOptions());
    }

    // A fresh host, and a store emptied as the last options object left it.
    static void Host(int unitType, float unitScale, int frameRate)
    {
        // Tests that loop call Host on every pass. The options object of the pass before saved
        // itself when it was destroyed, and without this its values would be loaded by the next
        // one.
        sbreg::UseStoreFile(nullptr);
        sbhost::Reset();
        sbhost::HostOptions options;
        options.unitType = unitType;
        options.unitScale = unitScale;
        options.frameRate = frameRate;
        sbhost::SetOptions(options);
    }

    // Values as another program would have left them.
    static ZuRegistryValue& Store()
    {
        static ZuRegistryValue store;
        // Opened anew on each call, because Host may have emptied the store since the last one.
        store.Open(MoxMaxUserParams::RegistryKey, "Max60");
        return store;
    }
    // Floats go in this way too, as their bits: Bits(2.5f) stored as an integer is read back as
    // 2.5.
    static void WriteDword(const char* name, std::uint32_t bits)
    {
        Store().WriteInt(Group, name, int(bits));
    }
    static void WriteBinary(const char* name)
    {
        sbreg::Key key = 0;
        // Has to spell the same path that Store and its group lead to, since this goes to the
        // registry layer directly in order to write a binary value.
        std::string path = std::string(MoxMaxUserParams::RegistryKey) + "\\Max60\\" + Group;
        ASSERT_EQ(sbreg::CreateKey(sbreg::CurrentUser, path.c_str(), "", 0, sbreg::AllAccess, nullptr, &key),
                  sbreg::Success);
        const unsigned char bytes[4] = {1, 0, 0, 0};
        sbreg::SetValue(key, name, sbreg::TypeBinary, bytes, sizeof bytes);
        sbreg::CloseKey(key);
    }
    static std::uint32_t Bits(float value)
    {
        // Copied with memcpy because reading a float through an integer pointer is undefined
        // behaviour.
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    SandboxEnvironment sandbox;
};

// "%f" of the text read as a number and narrowed, in the C locale.
std::string SixDecimals(const char* text)
{
    // The longest finite float takes 47 characters with its sign, so 64 are enough.
    char out[64];
    std::snprintf(out, sizeof out, "%f", double(float(std::strtod(text, nullptr))));
    return out;
}

// Puts the fields that live outside the text table into one string, so a single comparison also
// catches a field that should not have changed. The taper gets nine digits to show its history:
// 0.9 straight from the defaults prints as 0.9, and after a trip through the store's float as
// 0.899999976.
std::string Fields(const MoxMaxUserParams& p)
{
    char text[256];
    std::snprintf(text, sizeof text, "mode %d envelope %d bone %g %g %.9g nurbs %d geometry %d %d %d %d %d",
                  p.GetLoadMode(), p.GetEnvelopeSystem(), p.GetBoneWidth(), p.GetBoneHeight(), p.GetBoneTaper(),
                  p.GetNurbsStep(), p.GetExportGeometryMode(0), p.GetExportGeometryMode(1),
                  p.GetExportGeometryMode(2), p.GetExportGeometryMode(3), p.GetExportGeometryMode(4));
    return text;
}

// Longer than the 2048 bytes a text of the store is read into.
const std::string& LongText()
{
    // Static, so the pointer that a table of cases takes from c_str() stays valid.
    static const std::string text(3000, 'a');
    return text;
}

std::string Golden(const std::string& name)
{
    // A file that cannot be opened gives an empty string, so the comparison fails instead of
    // passing unnoticed. Binary mode keeps the line ends as they are.
    std::ifstream in(std::string(SB_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// What a user who never saved sees, on a host in metres at 25 frames a second.
TEST_F(MoxMaxParamsTest, TheTableAfterConstruction)
{
    Host(sbhost::Metre, 1.0f, 25);
    MoxMaxUserParams params;
    ASSERT_EQ(params.GetCount(), TableSize);
    ASSERT_EQ(TableSize, int(eParamCount));
    std::string expected, found;
    for (const TableRow& row : Table) {
        const ZuMoxUserParamEntry* entry = params.GetEntry(row.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->GetKey(), row.key) << row.index;
        EXPECT_EQ(entry->GetKind(), row.kind) << row.index;
        // Construction ends with a load that rewrites numbers, so a table text such as "1.0" is
        // expected as "1.000000".
        std::string value = row.kind == eUserParamNumber ? SixDecimals(row.value) : row.value;
        // The rows whose text after construction is not simply the table's: the host's unit and
        // frame rate decide some of them.
        switch (row.index) {
        case eParamExportMasterUnitStr:
            value = "Detected source world unit = Meter\n1 meter = 100 centimeters";
            break;
        case eParamImportMasterUnitStr:
            value = "Detected destination world unit = Meter\n1 centimeter = 0.01 meter";
            break;
        case eParamExportSamplingRate:
        case eParamImportSamplingRate:
            value = "25.000000";
            break;
        case eParamExportCstKeyRedTPrec:
        case eParamImportCstKeyRedTPrec:
        case eParamExportCstKeyRedSPrec:
        case eParamImportCstKeyRedSPrec:
            value = "0.009000";
            break;
        case eParamExportCstKeyRedRPrec:
        case eParamImportCstKeyRedRPrec:
            value = "0.000090";
            break;
        case eParamExportCstKeyRedOPrec:
        case eParamImportCstKeyRedOPrec:
            value = "0.004000";
            break;
        case eParamImportLoadMode:
            value = "kMerge";
            break;
        }
        expected += std::to_string(row.index) + " " + value + "\n";
    }
    EXPECT_EQ(Values(params), expected);
    EXPECT_EQ(Fields(params), "mode 1 envelope 0 bone 1 1 0.899999976 nurbs 3 geometry 1 0 2 0 0");
    // The unit text already speaks of metres, but the import scale is still 1 and not the 0.01
    // that detection would set.
    EXPECT_EQ(params.GetMasterScale(true), 1.0) << "the scale waits for the user's confirmation";
    EXPECT_STREQ(params.GetSubKeyName(), "Max60");
}

TEST_F(MoxMaxParamsTest, BuildTableRestoresTheDefaults)
{
    MoxMaxUserParams params;
    // The qualified call runs the base class's version alone and leaves a table of only the base
    // entries, which the full BuildTable must extend again.
    params.ZuMoxUserParams::BuildTable();
    EXPECT_EQ(params.GetCount(), int(eParamBaseCount));
    // Marks every base entry, so one that is not rebuilt would still read "x".
    for (int i = 0; i < params.GetCount(); ++i)
        params.SetText(i, "x");
    params.SetBoneWidth(4.0);
    params.SetExportGeometryMode(2, 9);
    params.BuildTable();
    ASSERT_EQ(params.GetCount(), int(eParamCount));
    for (int i = eParamBaseCount; i < eParamCount; ++i)
        EXPECT_STREQ(params.GetText(i), Table[i].value) << i;
    EXPECT_STREQ(params.GetText(eParamImportSamplingRate), "30.000000");
    EXPECT_STREQ(params.GetText(eParamExportCstKeyRedRPrec), "0.00009");
    // Nothing is loaded after BuildTable, so the texts keep their written form, "1.0" and not
    // "1.000000". The taper prints as 0.9 below for the same reason.
    EXPECT_STREQ(params.GetText(eParamImportMasterScale), "1.0");
    EXPECT_EQ(Fields(params), "mode 1 envelope 0 bone 1 1 0.9 nurbs 3 geometry 1 0 2 0 0");
}

// Construction, then Save, over an empty store: every value name and type.
TEST_F(MoxMaxParamsTest, SaveOverAnEmptyStore)
{
    {
        MoxMaxUserParams params;
        params.Save();
        std::string saved = sbhost::ListRegistry();
        // With the variable set, the golden file is rewritten first and the comparison below then
        // reads the new one, so such a run accepts the present output.
        if (std::getenv("SB_UPDATE_GOLDEN"))
            std::ofstream(std::string(SB_GOLDEN_DIR) + "/user_params.registry", std::ios::binary) << saved;
        EXPECT_EQ(saved, Golden("user_params.registry"));
        // Changed after the explicit Save, so the 3.0 found in the store further down can only
        // come from the destructor.
        params.SetBoneWidth(3.0);
    }
    ZuString text;
    EXPECT_STREQ(Store().ReadString(Group, "kImportLoadMode", "", text), "kMerge");
    EXPECT_EQ(Store().ReadFloat(Group, "eIMPORT_MAX4BONE_WIDTH", 0.0f), 3.0f) << "saved once more at destruction";
    EXPECT_EQ(Store().ReadFloat(Group, "eIMPORT_MAX4BONE_HEIGHT", 0.0f), 1.0f);
    // Read as an integer to show the storage form: the bits of the single-precision 0.9.
    EXPECT_EQ(Store().ReadInt(Group, "eIMPORT_MAX4BONE_TAPER", 0), int(Bits(0.9f)));
    EXPECT_EQ(Store().ReadInt(Group, "eEXPORT_NURBS_STEP", 0), 3);
    EXPECT_EQ(Store().ReadInt(Group, "kImportSamplingRate", 0), int(Bits(30.0f)));
    // The fallback of -1 tells a stored true, kept as 1, from a value that is missing.
    EXPECT_EQ(Store().ReadInt(Group, "kImportAnimation", -1), 1);
}

// A stored value counts only if its type fits the entry: a string for a truth value or a number,
// or an integer for a text, leaves what construction had set. The same goes for a text longer than
// the read buffer and for a load mode word that is not known, such as "create" for "kCreate". For
// truth values anything but 0 is true, so 7 gives "true".
TEST_F(MoxMaxParamsTest, LoadTakesWhatTheStoreHolds)
{
    enum Kind { String, Dword, Binary };
    struct Case
    {
        const char* name;
        Kind kind;
        const char* text;
        std::uint32_t bits;
        int index;             // the entry looked at, -1 for the fields
        const char* expected;  // its text, or the fields
        // The text shows what was stored even when it cannot be used, but the getter replaces it:
        // a master scale of 0, -2, NaN or infinity is answered as 1, and a sampling rate of 0 as
        // the host's 30.
        double scale;          // GetMasterScale(true) and GetSamplingRate(true) for their entries
    } cases[] = {
        {"kImportLoadMode", String, "kExclusiveMerge", 0, -1,
         "mode 0 envelope 0 bone 1 1 0.899999976 nurbs 3 geometry 1 0 2 0 0", 0},
        {"kImportLoadMode", String, "create", 0, -1,
         "mode 1 envelope 0 bone 1 1 0.899999976 nurbs 3 geometry 1 0 2 0 0", 0},
        {"kImportLoadMode", String, "kCreate", 0, eParamImportLoadMode, "kCreate", 0},
        {"kImportAnimation", Dword, nullptr, 0, eParamImportAnimation, "false", 0},
        {"kImportAnimation", Dword, nullptr, 7, eParamImportAnimation, "true", 0},
        {"kImportCameras", String, "false", 0, eParamImportCameras, "true", 0},
        {"kImportCameras", Binary, nullptr, 0, eParamImportCameras, "true", 0},
        {"kImportMasterUnitStr", Dword, nullptr, 5, eParamImportMasterUnitStr,
         "Detected destination world unit = Unit\n1 centimeter = 1 unit", 0},
        {"kImportMasterUnitStr", String, LongText().c_str(), 0, eParamImportMasterUnitStr,
         "Detected destination world unit = Unit\n1 centimeter = 1 unit", 0},
        {"kImportMasterUnitStr", String, "typed by a script", 0, eParamImportMasterUnitStr, "typed by a script", 0},
        {"kImportMasterScale", Dword, nullptr, Bits(2.5f), eParamImportMasterScale, "2.500000", 2.5},
        {"kImportMasterScale", Dword, nullptr, Bits(0.0f), eParamImportMasterScale, "0.000000", 1.0},
        {"kImportMasterScale", Dword, nullptr, Bits(-2.0f), eParamImportMasterScale, "-2.000000", 1.0},
        {"kImportMasterScale", Dword, nullptr, 0x7FC00000, eParamImportMasterScale, "nan", 1.0},
        {"kImportMasterScale", Dword, nullptr, 0x7F800000, eParamImportMasterScale, "inf", 1.0},
        {"kImportMasterScale", String, "5", 0, eParamImportMasterScale, "1.000000", 1.0},
        {"kImportSamplingRate", Dword, nullptr, Bits(0.0f), eParamImportSamplingRate, "0.000000", 30.0},
        {"kImportSamplingRate", Dword, nullptr, Bits(24.0f), eParamImportSamplingRate, "24.000000", 24.0},
        {"kImportTakeIndex", Dword, nullptr, Bits(3.0f), eParamImportTakeIndex, "3.000000", 0},
        {"eIMPORT_PREFERED_ENVELOPPE_SYSTEM", Dword, nullptr, 1, -1,
         "mode 1 envelope 1 bone 1 1 0.899999976 nurbs 3 geometry 1 0 2 0 0", 0},
        {"eIMPORT_MAX4BONE_WIDTH", Dword, nullptr, Bits(2.5f), -1,
         "mode 1 envelope 0 bone 2.5 1 0.899999976 nurbs 3 geometry 1 0 2 0 0", 0},
        {"eIMPORT_MAX4BONE_TAPER", String, "0.5", 0, -1,
         "mode 1 envelope 0 bone 1 1 0.899999976 nurbs 3 geometry 1 0 2 0 0", 0},
        {"eEXPORT_NURBS_STEP", Dword, nullptr, 7, -1,
         "mode 1 envelope 0 bone 1 1 0.899999976 nurbs 7 geometry 1 0 2 0 0", 0},
        {"eEXPORT_GEOMETRY_PATCH_AS", Dword, nullptr, 4, -1,
         "mode 1 envelope 0 bone 1 1 0.899999976 nurbs 3 geometry 1 0 2 0 4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << (c.text ? c.text : "") << " " << c.bits);
        Host(sbhost::Generic, 1.0f, 30);
        if (c.kind == String) {
            Store().WriteString(Group, c.name, c.text);
        } else if (c.kind == Dword) {
            WriteDword(c.name, c.bits);
        } else {
            WriteBinary(c.name);
        }
        // Written and closed before the options object exists, because construction is when the
        // store is read.
        Store().Close();
        auto params = std::make_unique<MoxMaxUserParams>();
        // An index of -1 marks a case that shows in the typed fields, so there is no table text to
        // look at.
        if (c.index < 0) {
            EXPECT_EQ(Fields(*params), c.expected);
            continue;
        }
        EXPECT_STREQ(params->GetText(c.index), c.expected);
        if (c.index == eParamImportMasterScale) {
            EXPECT_EQ(params->GetMasterScale(true), c.scale);
        }
        if (c.index == eParamImportSamplingRate) {
            EXPECT_EQ(params->GetSamplingRate(true), c.scale);
        }
    }
}

// Numbers pass through single precision and "%f" on the way to the store
// and back.
TEST_F(MoxMaxParamsTest, SaveThenLoadGivesSixDecimalForms)
{
    {
        // The inner scope ends the first object, whose destructor saves; the second one then loads
        // from the same store.
        MoxMaxUserParams params;
        params.SetText(eParamImportKeyReducePrec, "0.1");
        // Too small for six decimals: the store's float can hold it, but the text made on loading
        // is "0.000000".
        params.SetText(eParamImportUnrollPrec, "1e-7");
        params.SetText(eParamImportTakeIndex, "-1");
        params.SetText(eParamImportMarkers, "TRUE");
        // The load mode is stored from its field and not from this text, so the word comes back as
        // kCreate, mode 2.
        params.SetText(eParamImportLoadMode, "ignored");
        params.SetLoadMode(eLoadCreate);
        params.SetBoneTaper(0.9);
        params.SetEnvelopeSystem(1);
        params.SetExportGeometryMode(0, 2);
    }
    MoxMaxUserParams loaded;
    EXPECT_STREQ(loaded.GetText(eParamImportKeyReducePrec), "0.100000");
    EXPECT_STREQ(loaded.GetText(eParamImportUnrollPrec), "0.000000");
    EXPECT_STREQ(loaded.GetText(eParamImportTakeIndex), "-1.000000");
    EXPECT_STREQ(loaded.GetText(eParamImportMarkers), "false") << "only the exact text is true";
    EXPECT_STREQ(loaded.GetText(eParamImportLoadMode), "kCreate");
    // Compared with the narrowed constant, since the double 0.9 and the float 0.9 are not equal.
    EXPECT_EQ(loaded.GetBoneTaper(), double(0.9f));
    EXPECT_EQ(Fields(loaded), "mode 2 envelope 1 bone 1 1 0.899999976 nurbs 3 geometry 2 0 2 0 0");
}

TEST_F(MoxMaxParamsTest, HostUnitsInBothDirections)
{
    // The import scale is host units per centimetre and leaves the host's own scale out, 0.010000
    // for metres. The export scale includes it: two inches are 2 x 2.54 = 5.080000 centimetres.
    // Odd digits come from single precision, as when 60.96 for two feet prints as 60.959999.
    struct Case
    {
        int hostType;
        int code;
        const char* importUnit;  // the first line of the import text
        const char* importScale;
        const char* exportScale;  // the host's scale 2 times the centimetres per unit
    } cases[] = {
        {sbhost::Inch, eUnitInch, "Inches", "0.393700", "5.080000"},
        {sbhost::Foot, eUnitFoot, "Feet", "0.032808", "60.959999"},
        {sbhost::Mile, eUnitMile, "Miles", "0.000006", "321868.812500"},
        {sbhost::Millimetre, eUnitMillimetre, "Millimeters", "10.000000", "0.200000"},
        {sbhost::Centimetre, eUnitCentimetre, "Centimeters", "1.000000", "2.000000"},
        {sbhost::Metre, eUnitMetre, "Meter", "0.010000", "200.000000"},
        {sbhost::Kilometre, eUnitKilometre, "Kilometer", "0.000010", "200000.000000"},
        {sbhost::Generic, eUnitGeneric, "Unit", "1.000000", "2.000000"},
    };
    for (const Case& c : cases) {
        // With text only, detection leaves both scales at 1.000000, so a scale changes only when
        // the caller asks for it.
        for (bool textOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << "host unit type " << c.hostType << (textOnly ? ", text only" : ""));
            Host(c.hostType, 2.0f, 30);
            MoxMaxUserParams params;
            EXPECT_EQ(params.GetHostUnit(), c.code);
            std::string importText = params.GetText(eParamImportMasterUnitStr).Buffer();
            EXPECT_EQ(importText.substr(0, importText.find('\n')),
                      std::string("Detected destination world unit = ") + c.importUnit)
                << "construction sets the texts";
            params.DetectUnits(true, textOnly);
            params.DetectUnits(false, textOnly);
            EXPECT_STREQ(params.GetText(eParamImportMasterScale), textOnly ? "1.000000" : c.importScale);
            EXPECT_STREQ(params.GetText(eParamExportMasterScale), textOnly ? "1.000000" : c.exportScale);
            // Sets the import scale in both passes, also after a detection that touched only the
            // texts.
            params.ApplyHostUnits(true);
            EXPECT_STREQ(params.GetText(eParamImportMasterScale), c.importScale);
        }
    }
    // Codes without a unit type of their own pass unchanged: yard is type 3.
    Host(sbhost::Inch, 1.0f, 30);
    MoxMaxUserParams params;
    // The scale is the size of the host's unit in the unit asked for. For a host in inches, code 3
    // gives the same 25.4 as millimetres, and feet give 1/12.
    EXPECT_DOUBLE_EQ(params.GetUnitScale(eUnitYard), 25.4);
    EXPECT_DOUBLE_EQ(params.GetUnitScale(eUnitMillimetre), 25.4);
    EXPECT_DOUBLE_EQ(params.GetUnitScale(eUnitGeneric), 1.0);
    EXPECT_DOUBLE_EQ(params.GetUnitScale(eUnitFoot), 1.0 / 12);
    // The options object was built on the host in inches, so the new answer shows that the unit is
    // asked of the host at each call and not remembered.
    Host(9, 1.0f, 30);
    EXPECT_EQ(params.GetHostUnit(), eUnitGeneric) << "an unknown host unit";
}

// Every field is first moved off its default, then the resets run one after another. The field
// string is compared after each, which pins down both what a reset restores and what it has to
// leave alone.
TEST_F(MoxMaxParamsTest, ResetsOfTheFields)
{
    MoxMaxUserParams params;
    params.SetBoneWidth(5.0);
    params.SetBoneHeight(6.0);
    params.SetBoneTaper(0.1);
    params.SetBool(eParamImportBoneWidthHeghtLock, false);
    params.SetLoadMode(eLoadExclusiveMerge);
    params.SetEnvelopeSystem(1);
    params.SetNurbsStep(9);
    for (int i = 0; i < MoxMaxUserParams::ExportGeometryModeCount; ++i)
        params.SetExportGeometryMode(i, 7);
    // Indexes outside the five modes are ignored when set, and reading one gives 0.
    params.SetExportGeometryMode(5, 8);
    params.SetExportGeometryMode(-1, 8);
    EXPECT_EQ(params.GetExportGeometryMode(5), 0);
    params.SetBool(eParamExportNurbs, false);
    params.SetText(eParamImportSamplingRate, "1");

    params.ResetImportDefaults();
    // The import reset brings back the load mode and the envelope system, but leaves the bone
    // sizes, which have a reset of their own.
    EXPECT_EQ(Fields(params), "mode 1 envelope 0 bone 5 6 0.1 nurbs 9 geometry 7 7 7 7 7");
    EXPECT_STREQ(params.GetText(eParamImportSamplingRate), "30.000000");
    params.ResetExportDefaults();
    // Of the typed fields only the NURBS step returns; the geometry modes still hold 7.
    EXPECT_EQ(Fields(params), "mode 1 envelope 0 bone 5 6 0.1 nurbs 3 geometry 7 7 7 7 7");
    params.ResetBoneDefaults();
    EXPECT_EQ(Fields(params), "mode 1 envelope 0 bone 1 1 0.9 nurbs 3 geometry 7 7 7 7 7");
    // The lock between width and height belongs to the bone defaults, though it is kept in the
    // table and not among the fields.
    EXPECT_TRUE(params.GetBool(eParamImportBoneWidthHeghtLock));
    params.ResetExportGeometryDefaults();
    EXPECT_EQ(Fields(params), "mode 1 envelope 0 bone 1 1 0.9 nurbs 3 geometry 1 0 2 0 0");
    // Likewise restored by the geometry reset: the flag was still open after the export reset and
    // is checked only here.
    EXPECT_TRUE(params.GetBool(eParamExportNurbs));
}
