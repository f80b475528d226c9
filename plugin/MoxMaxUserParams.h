#pragma once

#include "plugin/ZuMoxUserParams.h"

namespace moxsdk_2005_08_beta1 {

// The plug-in's own options, after the base table's.
enum EMoxMaxUserParam : int
{
    eParamImportZUPRotation = 51,
    eParamImportRescaleScene = 52,
    eParamImportTakeIndex = 53,
    eParamImportCharacter = 54,
    eParamImportBoneWidthHeghtLock = 55,
    eParamImportAddMaterialToEdit = 56,
    eParamImportEnableTexDisplay = 57,
    eParamExportGeomNormalPerPoly = 58,
    eParamExportMaxBoneAsBone = 59,
    eParamEportYUPRotation = 60,
    eParamExportMeshPrimitive = 61,
    eParamExportMeshTriangle = 62,
    eParamExportMeshPoly = 63,
    eParamExportNurbs = 64,
    eParamExportPatch = 65,
    eParamExportBip2Mox = 66,
    eParamCount = 67,
};

// The number of the plug-in's own options.
inline constexpr int MoxMaxPluginParamCount = int(eParamCount) - int(eParamBaseCount);

// The import modes.
enum ELoadMode : int
{
    eLoadExclusiveMerge = 0,
    eLoadMerge = 1,
    eLoadCreate = 2,
};

// The plug-in's option object: the table with the plug-in's keys, a few
// options in plain fields, the host's units and frame rate, and the
// registry form: the group UserParams of the sub-key Max60 of RegistryKey
// under the current user. Registry failures are silent: a value that is
// missing, of another type or unreadable keeps the option's current value.
class MoxMaxUserParams : public ZuMoxUserParams
{
public:
    static constexpr const char* RegistryKey = "SOFTWARE\\Norel\\MOX_Plugins_2005.08";
    static constexpr const char* RegistryGroup = "UserParams";
    static constexpr int ExportGeometryModeCount = 5;

    // The table, the resets from the host, then Load.
    MoxMaxUserParams();
    // Save, then the members go.
    ~MoxMaxUserParams() override;

    void BuildTable() override;
    void Load() override;
    void Save() override;
    int GetHostUnit() override;
    double GetUnitScale(int unitCode) override;
    void ResetExportDefaults() override;
    void ResetImportDefaults() override;

    // Unit text and scale of the direction from the host's unit.
    void ApplyHostUnits(bool import) { DetectUnits(import, false); }
    void ResetBoneDefaults();
    void ResetExportGeometryDefaults();

    // None of these checks its value.
    int GetLoadMode() const { return m_loadMode; }
    void SetLoadMode(int mode) { m_loadMode = mode; }
    int GetEnvelopeSystem() const { return m_envelopeSystem; }
    void SetEnvelopeSystem(int system) { m_envelopeSystem = system; }
    double GetBoneWidth() const { return m_boneWidth; }
    void SetBoneWidth(double width) { m_boneWidth = width; }
    double GetBoneHeight() const { return m_boneHeight; }
    void SetBoneHeight(double height) { m_boneHeight = height; }
    double GetBoneTaper() const { return m_boneTaper; }
    void SetBoneTaper(double taper) { m_boneTaper = taper; }
    int GetNurbsStep() const { return m_nurbsStep; }
    void SetNurbsStep(int step) { m_nurbsStep = step; }
    // An index outside 0 to 4 reads 0 and writes nothing.
    int GetExportGeometryMode(int index) const;
    void SetExportGeometryMode(int index, int mode);
    const ZuString& GetSubKeyName() const { return m_subKey; }

private:
    void AppendPluginEntries();

    int m_exportGeometryModes[ExportGeometryModeCount] = {1, 0, 2, 0, 0};
    int m_loadMode = eLoadMerge;
    int m_envelopeSystem = 0;
    double m_boneWidth = 1.0;
    double m_boneHeight = 1.0;
    double m_boneTaper = 0.9;
    int m_nurbsStep = 3;
    ZuString m_subKey;
};

// The one instance of the loaded plug-in, built (and loaded from the
// registry) on the first call and saved when the module is unloaded. The
// module's start-up file calls it from its static initialisers after the
// script primitives and the descriptor's exit hook; the registry value
// object it uses is built on first use too, so it outlives this one.
MoxMaxUserParams& GetUserParams();

}  // namespace moxsdk_2005_08_beta1
