/*
 * Describes the importer to the host and keeps the module's instance handle and single class
 * description in file-wide variables. The instance must be set before resource strings are loaded,
 * as the lookup passes it on. Small queries about the solver and file extensions complete it.
 */
#include "plugin/MoxMaxModule.h"

#include "io/ZuMoxExporter.h"
#include "io/ZuMoxKindRegistry.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostIds.h"
#include "plugin/MoxMaxImport.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

ModuleHandle s_instance = nullptr;
MoxMaxImportClassDesc* s_classDesc = nullptr;

}  // namespace

int MoxMaxImportClassDesc::IsPublicClass()
{
    return 1;
}

void* MoxMaxImportClassDesc::CreateInstance(bool)
{
    // Converted to SceneImport before it becomes a void pointer, so the address is that of the
    // SceneImport part. Null when memory runs out.
    return static_cast<SceneImport*>(new (std::nothrow) MoxMaxImport());
}

const char* MoxMaxImportClassDesc::GetClassName()
{
    return "MOXIMP";
}

SuperClassId MoxMaxImportClassDesc::GetSuperClassId()
{
    return hostid::SceneImport;
}

ClassId MoxMaxImportClassDesc::GetClassId()
{
    return ClassId(0x00D20EA3, 0);
}

const char* MoxMaxImportClassDesc::GetCategory()
{
    return "Scene Import";
}

const char* MoxMaxImportClassDesc::GetInternalName()
{
    return "MoxImporter";
}

void MoxMaxModule::SetInstance(ModuleHandle instance)
{
    s_instance = instance;
}

ModuleHandle MoxMaxModule::GetInstance()
{
    return s_instance;
}

MoxMaxImportClassDesc* MoxMaxModule::GetClassDesc()
{
    // Made on first request; a failed allocation is tried again on the next call.
    if (!s_classDesc)
        s_classDesc = new (std::nothrow) MoxMaxImportClassDesc();
    return s_classDesc;
}

// Forgets the description without freeing it; DeleteClassDesc is the one that frees.
void MoxMaxModule::Clear()
{
    s_instance = nullptr;
    s_classDesc = nullptr;
}

void MoxMaxModule::DeleteClassDesc()
{
    delete s_classDesc;
    s_classDesc = nullptr;
}

ZuString GetResourceString(int id)
{
    char buffer[256];
    int length = LoadStringResource(MoxMaxModule::GetInstance(), id, buffer, int(sizeof buffer));
    // A failed or empty load gives an empty string.
    return length > 0 ? ZuString(buffer, length) : ZuString("");
}

bool IsCharacterSolverPresent()
{
    Interface* main = GetCOREInterface();
    if (!main || !main->GetClassDirectory().FindClass(hostid::Utility, hostid::Solver))
        return false;
    // Both the solver's class and its function interface must be present.
    return GetCOREInterface(hostid::SolverFunctions) != nullptr;
}

const char* GetImportExtension(int n)
{
    static constexpr int kinds[] = {0, 8, 9, 11, 12};
    // Numbers 1 to 4 map to kinds 8, 9, 11 and 12, so 3 gives 11; anything else falls back to kind
    // 0.
    return ZuMoxExporter::GetFileExtension(n >= 1 && n <= 4 ? kinds[n] : 0);
}

int GetImportExtensionTableSize()
{
    return kZuWriterKindCount;
}

}  // namespace moxsdk_2005_08_beta1
