/*
 * Holds the plug-in's import and export options, adding its own entries and plain fields to the
 * base option table. Construction builds the table, fills in defaults, some of them asked from the
 * host, and then lets registry values replace them; destruction writes everything back. Load and
 * Save must go through the same keys in the same form, so an option kept in a field outside the
 * table needs a line in both.
 */
#include "plugin/MoxMaxUserParams.h"

#include "base/ZuRegistry.h"
#include "curves/ZuFCurveMath.h"
#include "platform/hostsdk/Interface.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr EUserParamKind B = eUserParamBool;
constexpr EUserParamKind N = eUserParamNumber;

// Key, kind and default text. Rows are appended after the base entries and addressed by the eParam
// constants, so a row moved here without its constant would make the setters reach another option.
constexpr ZuMoxUserParamSpec s_pluginTable[MoxMaxPluginParamCount] = {
    {"kImportZUPRotation", B, "true"},
    {"kImportRescaleScene", B, "true"},
    {"kImportTakeIndex", N, "-1"},
    {"kImportCharacter", B, "false"},
    {"kImportBoneWidthHeghtLock", B, "true"},
    {"kImportAddMaterialToEdit", B, "true"},
    {"kImportEnableTexDisplay", B, "true"},
    {"kExportGeomNormalPerPoly", B, "false"},
    {"kExportMaxBoneAsBone", B, "true"},
    {"kEportYUPRotation", B, "true"},
    {"kExportMeshPrimitive", B, "true"},
    {"kExportMeshTriangle", B, "true"},
    {"kExportMeshPoly", B, "true"},
    {"kExportNurbs", B, "true"},
    {"kExportPatch", B, "true"},
    {"kExportBip2Mox", B, "false"},
};

// Registry names by geometry mode index; the order has to match that of m_exportGeometryModes.
constexpr const char* s_geometryModeNames[MoxMaxUserParams::ExportGeometryModeCount] = {
    "eEXPORT_GEOMETRY_MESH_PRIMITIVE_AS", "eEXPORT_GEOMETRY_MESH_TRIANGLE_AS", "eEXPORT_GEOMETRY_MESH_POLY_AS",
    "eEXPORT_GEOMETRY_NURBS_AS", "eEXPORT_GEOMETRY_PATCH_AS",
};
constexpr const char* s_envelopeSystemName = "eIMPORT_PREFERED_ENVELOPPE_SYSTEM";
constexpr const char* s_boneWidthName = "eIMPORT_MAX4BONE_WIDTH";
constexpr const char* s_boneHeightName = "eIMPORT_MAX4BONE_HEIGHT";
constexpr const char* s_boneTaperName = "eIMPORT_MAX4BONE_TAPER";
constexpr const char* s_nurbsStepName = "eEXPORT_NURBS_STEP";

// The host's unit types (inch, foot, mile, mm, cm, m, km) as unit codes.
constexpr int s_codeOfHostType[] = {eUnitInch,       eUnitFoot,  eUnitMile,     eUnitMillimetre,
                                    eUnitCentimetre, eUnitMetre, eUnitKilometre};
constexpr int s_hostTypeCount = int(sizeof s_codeOfHostType / sizeof s_codeOfHostType[0]);

// Opens the shared registry object; the caller closes it when done.
ZuRegistryValue& OpenRegistry(const ZuString& subKey)
{
    ZuRegistryValue& registry = ZuGetRegistryValue();
    // A key that cannot be made leaves every read at its default.
    registry.Open(MoxMaxUserParams::RegistryKey, subKey);
    return registry;
}

}  // namespace

// The order matters: the resets write to table entries by index, so the plug-in's rows must
// already be appended, and Load comes last because it uses the defaults as fallbacks and
// overwrites them.
MoxMaxUserParams::MoxMaxUserParams() : m_subKey(ZuString("Max") + 60)
{
    ZuMoxUserParams::BuildTable();
    AppendPluginEntries();
    ResetImportDefaults();
    ResetBoneDefaults();
    ResetExportGeometryDefaults();
    ResetExportDefaults();
    Load();
}

MoxMaxUserParams::~MoxMaxUserParams()
{
    Save();
}

void MoxMaxUserParams::AppendPluginEntries()
{
    AppendEntries(s_pluginTable, MoxMaxPluginParamCount);
}

// Returns the options to their defaults without reading the registry, unlike the constructor. The
// base class builds its part first so that the plug-in's rows keep their positions.
void MoxMaxUserParams::BuildTable()
{
    ZuMoxUserParams::BuildTable();
    AppendPluginEntries();
    ResetImportDefaults();
    ResetBoneDefaults();
    ResetExportDefaults();
    ResetExportGeometryDefaults();
}

void MoxMaxUserParams::ResetImportDefaults()
{
    ZuMoxUserParams::ResetImportDefaults();
    m_loadMode = eLoadMerge;
    m_envelopeSystem = 0;
    // Set after the base reset, so the host's frame rate replaces the base default.
    SetFloat(eParamImportSamplingRate, ::GetFrameRate());
    DetectUnits(true, true);
}

void MoxMaxUserParams::ResetExportDefaults()
{
    ZuMoxUserParams::ResetExportDefaults();
    m_nurbsStep = 3;
    SetFloat(eParamExportSamplingRate, ::GetFrameRate());
    DetectUnits(false, true);
}

void MoxMaxUserParams::ResetBoneDefaults()
{
    m_boneWidth = 1.0;
    m_boneHeight = 1.0;
    SetBool(eParamImportBoneWidthHeghtLock, true);
    m_boneTaper = 0.9;
}

void MoxMaxUserParams::ResetExportGeometryDefaults()
{
    // Relies on the geometry constants being consecutive from mesh primitive to patch; another
    // option placed between them would be switched on as well.
    for (int i = eParamExportMeshPrimitive; i <= eParamExportPatch; ++i)
        SetBool(i, true);
    // By geometry index: primitives get mode 1, polygon meshes 2, and triangle meshes, NURBS and
    // patches 0.
    static constexpr int defaults[ExportGeometryModeCount] = {1, 0, 2, 0, 0};
    for (int i = 0; i < ExportGeometryModeCount; ++i)
        m_exportGeometryModes[i] = defaults[i];
}

// An index out of range reads as 0, and the setter ignores it.
int MoxMaxUserParams::GetExportGeometryMode(int index) const
{
    return index >= 0 && index < ExportGeometryModeCount ? m_exportGeometryModes[index] : 0;
}

void MoxMaxUserParams::SetExportGeometryMode(int index, int mode)
{
    if (index >= 0 && index < ExportGeometryModeCount)
        m_exportGeometryModes[index] = mode;
}

int MoxMaxUserParams::GetHostUnit()
{
    // Starts out of range, so a type the host does not fill in ends as eUnitGeneric. Type 4, for
    // instance, gives eUnitCentimetre.
    int type = -1;
    float scale = 0.0f;
    ::GetMasterUnitInfo(&type, &scale);
    return type >= 0 && type < s_hostTypeCount ? s_codeOfHostType[type] : eUnitGeneric;
}

// The reverse of the lookup in GetHostUnit: eUnitCentimetre becomes host type 4. A code without a
// row is passed to the host unchanged.
double MoxMaxUserParams::GetUnitScale(int unitCode)
{
    int type = unitCode;
    for (int t = 0; t < s_hostTypeCount; ++t)
        if (s_codeOfHostType[t] == unitCode)
            type = t;
    // The host, not the option of the same name.
    return ::GetMasterScale(type);
}

// Each read passes the current value as its fallback, so an option absent from the registry keeps
// what it had. Numbers pass through float on the way, both here and in Save.
void MoxMaxUserParams::Load()
{
    ZuRegistryValue& registry = OpenRegistry(m_subKey);
    // The mode's current value is the field, which the entry only mirrors:
    // a registry without the mode keeps it, as every other option.
    SetText(eParamImportLoadMode, LoadModeToText(m_loadMode));
    for (int i = 0; i < GetCount(); ++i) {
        const ZuMoxUserParamEntry* entry = GetEntry(i);
        const char* key = entry->GetKey();
        switch (entry->GetKind()) {
        case eUserParamBool:
            SetBool(i, registry.ReadInt(RegistryGroup, key, GetBool(i)) != 0);
            break;
        case eUserParamNumber:
            SetFloat(i, registry.ReadFloat(RegistryGroup, key, ZuFCurveToFloat(GetDouble(i))));
            break;
        case eUserParamText: {
            ZuString text;
            SetText(i, registry.ReadString(RegistryGroup, key, GetText(i), text));
            break;
        }
        default:
            break;
        }
    }
    // These values and the envelope system are taken as stored, without a range check, so code
    // that uses them as an index has to test them.
    for (int i = 0; i < ExportGeometryModeCount; ++i)
        m_exportGeometryModes[i] = registry.ReadInt(RegistryGroup, s_geometryModeNames[i], m_exportGeometryModes[i]);
    m_envelopeSystem = registry.ReadInt(RegistryGroup, s_envelopeSystemName, m_envelopeSystem);
    // Must follow the loop, which is where the mode's text is read from the registry; before it,
    // the text is just the copy of the field made above.
    m_loadMode = TextToLoadMode(GetText(eParamImportLoadMode));
    m_boneWidth = registry.ReadFloat(RegistryGroup, s_boneWidthName, ZuFCurveToFloat(m_boneWidth));
    m_boneHeight = registry.ReadFloat(RegistryGroup, s_boneHeightName, ZuFCurveToFloat(m_boneHeight));
    m_boneTaper = registry.ReadFloat(RegistryGroup, s_boneTaperName, ZuFCurveToFloat(m_boneTaper));
    m_nurbsStep = registry.ReadInt(RegistryGroup, s_nurbsStepName, m_nurbsStep);
    registry.Close();
}

void MoxMaxUserParams::Save()
{
    ZuRegistryValue& registry = OpenRegistry(m_subKey);
    // The field is the current mode, so its text is refreshed before the loop writes it; otherwise
    // a mode changed through the field would be saved with its old text.
    SetText(eParamImportLoadMode, LoadModeToText(m_loadMode));
    for (int i = 0; i < GetCount(); ++i) {
        const ZuMoxUserParamEntry* entry = GetEntry(i);
        const char* key = entry->GetKey();
        switch (entry->GetKind()) {
        case eUserParamBool:
            // Written as 1 or 0; Load takes any nonzero number as true.
            registry.WriteInt(RegistryGroup, key, GetBool(i) ? 1 : 0);
            break;
        case eUserParamNumber:
            registry.WriteFloat(RegistryGroup, key, ZuFCurveToFloat(GetDouble(i)));
            break;
        case eUserParamText:
            registry.WriteString(RegistryGroup, key, entry->GetValue());
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < ExportGeometryModeCount; ++i)
        registry.WriteInt(RegistryGroup, s_geometryModeNames[i], m_exportGeometryModes[i]);
    registry.WriteInt(RegistryGroup, s_envelopeSystemName, m_envelopeSystem);
    registry.WriteFloat(RegistryGroup, s_boneWidthName, ZuFCurveToFloat(m_boneWidth));
    registry.WriteFloat(RegistryGroup, s_boneHeightName, ZuFCurveToFloat(m_boneHeight));
    registry.WriteFloat(RegistryGroup, s_boneTaperName, ZuFCurveToFloat(m_boneTaper));
    registry.WriteInt(RegistryGroup, s_nurbsStepName, m_nurbsStep);
    registry.Close();
}

// Built on the first call, which also reads the registry, and destroyed when the program ends or
// the module is unloaded, which saves. Changes made in between are not written unless Save is
// called.
MoxMaxUserParams& GetUserParams()
{
    static MoxMaxUserParams params;
    return params;
}

}  // namespace moxsdk_2005_08_beta1
