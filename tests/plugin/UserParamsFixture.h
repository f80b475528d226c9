/*
 * Gives option tests a written-out table of the expected options, a way to turn a whole
 * ZuMoxUserParams into one string, and a ZuMoxUserParams with a fixed host behind it. The expected
 * rows are spelled out here instead of being read from the plug-in, so a changed default shows up
 * as a difference. Table and function are inline, which lets several test sources include the
 * header without duplicate definitions.
 */
#pragma once
// The option table as a user of the plug-in meets it, and small helpers of
// the option tests.
#include "plugin/ZuMoxUserParams.h"

#include <gtest/gtest.h>

#include <string>

namespace paramtest {

using namespace moxsdk_2005_08_beta1;

// One expected option. The default is kept as text for numbers and switches too, so the spelling
// counts: "1.0" and "1.0000" are different values in a text comparison.
struct TableRow
{
    // Equals the row's position in Table, so a new row has to keep the numbering without gaps.
    int index;
    const char* key;
    // Tells how the text in value is to be read: as free text, a switch or a number.
    EUserParamKind kind;
    const char* value;
};

// Every option with its table default: 0 to 50 the base table's, 51 to 66
// the plug-in's.
inline constexpr TableRow Table[] = {
    {0, "kExportMasterUnitStr", eUserParamText, "Detected source world unit = Unit\n1 unit = 1 centimeter"},
    {1, "kImportMasterUnitStr", eUserParamText, "Detected destination world unit = Unit\n1 centimeter = 1 unit"},
    {2, "kShowWarnings", eUserParamBool, "true"},
    {3, "kAsciiMox", eUserParamBool, "false"},
    {4, "kExportMasterScale", eUserParamNumber, "1.0"},
    {5, "kExportSamplingRate", eUserParamNumber, "30.0"},
    {6, "kExportAnimation", eUserParamBool, "true"},
    {7, "kExportEmbedTextures", eUserParamBool, "false"},
    {8, "kExportConvert_2Tiff", eUserParamBool, "false"},
    {9, "kExportCameras", eUserParamBool, "true"},
    {10, "kExportLights", eUserParamBool, "true"},
    {11, "kExportGeometries", eUserParamBool, "true"},
    {12, "kExportSkins", eUserParamBool, "true"},
    {13, "kExportShapes", eUserParamBool, "true"},
    {14, "kExportBindPose", eUserParamBool, "true"},
    {15, "kExportPivotToNull", eUserParamBool, "false"},
    {16, "kExportApplyCstKeyRed", eUserParamBool, "true"},
    {17, "kExportCstKeyRedTPrec", eUserParamNumber, "0.00009"},
    {18, "kExportCstKeyRedRPrec", eUserParamNumber, "0.009"},
    {19, "kExportCstKeyRedSPrec", eUserParamNumber, "0.004"},
    {20, "kExportCstKeyRedOPrec", eUserParamNumber, "0.009"},
    {21, "kExportApplyKeyReduce", eUserParamBool, "false"},
    {22, "kExportKeyReducePrec", eUserParamNumber, "1.0000"},
    {23, "kExportApplyKeySync", eUserParamBool, "false"},
    {24, "kExportApplyKeysOnFrm", eUserParamBool, "true"},
    {25, "kExportApplyUnroll", eUserParamBool, "true"},
    {26, "kExportUnrollPrec", eUserParamNumber, "0.25"},
    {27, "kExportUnrollPath", eUserParamBool, "true"},
    {28, "kImportLoadMode", eUserParamText, "kCreate"},
    {29, "kImportMasterScale", eUserParamNumber, "1.0"},
    {30, "kImportSamplingRate", eUserParamNumber, "30.0"},
    {31, "kImportAnimation", eUserParamBool, "true"},
    {32, "kImportCameras", eUserParamBool, "true"},
    {33, "kImportLights", eUserParamBool, "true"},
    {34, "kImportGeometries", eUserParamBool, "true"},
    {35, "kImportSkins", eUserParamBool, "true"},
    {36, "kImportShapes", eUserParamBool, "true"},
    {37, "kImportMarkers", eUserParamBool, "false"},
    {38, "kImportNullsToPivot", eUserParamBool, "false"},
    {39, "kImportApplyCstKeyRed", eUserParamBool, "true"},
    {40, "kImportCstKeyRedTPrec", eUserParamNumber, "0.00009"},
    {41, "kImportCstKeyRedRPrec", eUserParamNumber, "0.009"},
    {42, "kImportCstKeyRedSPrec", eUserParamNumber, "0.004"},
    {43, "kImportCstKeyRedOPrec", eUserParamNumber, "0.009"},
    {44, "kImportApplyKeyReduce", eUserParamBool, "false"},
    {45, "kImportKeyReducePrec", eUserParamNumber, "1.0000"},
    {46, "kImportApplyKeySync", eUserParamBool, "false"},
    {47, "kImportApplyKeysOnFrm", eUserParamBool, "true"},
    {48, "kImportApplyUnroll", eUserParamBool, "true"},
    {49, "kImportUnrollPrec", eUserParamNumber, "0.25"},
    {50, "kImportUnrollPath", eUserParamBool, "true"},
    {51, "kImportZUPRotation", eUserParamBool, "true"},
    {52, "kImportRescaleScene", eUserParamBool, "true"},
    {53, "kImportTakeIndex", eUserParamNumber, "-1"},
    {54, "kImportCharacter", eUserParamBool, "false"},
    {55, "kImportBoneWidthHeghtLock", eUserParamBool, "true"},
    {56, "kImportAddMaterialToEdit", eUserParamBool, "true"},
    {57, "kImportEnableTexDisplay", eUserParamBool, "true"},
    {58, "kExportGeomNormalPerPoly", eUserParamBool, "false"},
    {59, "kExportMaxBoneAsBone", eUserParamBool, "true"},
    {60, "kEportYUPRotation", eUserParamBool, "true"},
    {61, "kExportMeshPrimitive", eUserParamBool, "true"},
    {62, "kExportMeshTriangle", eUserParamBool, "true"},
    {63, "kExportMeshPoly", eUserParamBool, "true"},
    {64, "kExportNurbs", eUserParamBool, "true"},
    {65, "kExportPatch", eUserParamBool, "true"},
    {66, "kExportBip2Mox", eUserParamBool, "false"},
};
// Follows from the array, so it grows with the rows; indices 0 to 66 make 67.
inline constexpr int TableSize = int(sizeof Table / sizeof Table[0]);

// Every value, one a line, to compare whole tables in one assertion.
inline std::string Values(const ZuMoxUserParams& params)
{
    // Each option gives its index, a space and its text, so option 2 at its default reads "2
    // true". The index shows which option differs when two long strings are compared. The defaults
    // of options 0 and 1 contain a line break themselves and so spread over two lines.
    std::string text;
    // Runs to the object's own count and not to TableSize, so it also suits a table that holds
    // fewer options, and a wrong count shows up as missing or additional lines.
    for (int i = 0; i < params.GetCount(); ++i)
        text += std::to_string(i) + " " + std::string(params.GetText(i)) + "\n";
    return text;
}

// A host that answers a unit code and scales every unit by a fixed factor.
class FixedHostParams : public ZuMoxUserParams
{
public:
    // Load and Save only count their calls. The option values stay as they are, and a test can
    // check how often each was asked for.
    void Load() override { ++loads; }
    void Save() override { ++saves; }
    int GetHostUnit() override { return unitCode; }
    double GetUnitScale(int code) override
    {
        // Keeps the latest code, so a test can check which unit was asked for; the answer is 2.0
        // for every code, which makes a scaled result exactly twice the unscaled one.
        askedCode = code;
        return 2.0;
    }

    // A test sets this to choose the unit that GetHostUnit reports.
    int unitCode = eUnitGeneric;
    // Stays at -100 until GetUnitScale is called, which tells "not asked" from a call with a real
    // code.
    int askedCode = -100;
    int loads = 0;
    int saves = 0;
};

}  // namespace paramtest
