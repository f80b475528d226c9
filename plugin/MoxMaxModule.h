#pragma once

#include "base/ZuString.h"
#include "platform/hostsdk/Interface.h"

namespace moxsdk_2005_08_beta1 {

// The import class the host lists: each instance is a new MoxMaxImport,
// which the caller owns.
class MoxMaxImportClassDesc : public ClassDesc
{
public:
    int IsPublicClass() override;
    void* CreateInstance(bool loading = false) override;
    const char* GetClassName() override;
    SuperClassId GetSuperClassId() override;
    ClassId GetClassId() override;
    const char* GetCategory() override;
    const char* GetInternalName() override;
};

// The module's one record: its instance handle, which every dialog and
// string resource uses, and the class descriptor, made on first request.
class MoxMaxModule
{
public:
    static void SetInstance(ModuleHandle instance);
    static ModuleHandle GetInstance();
    // Null when memory ran out.
    static MoxMaxImportClassDesc* GetClassDesc();
    static void Clear();
    static void DeleteClassDesc();
};

// The module's string resource, empty when it has none of that id.
ZuString GetResourceString(int id);
// The host has the character-solver utility and its function interface.
bool IsCharacterSolverPresent();
// "mox" for every n but 1 to 4, which give "bvh", "htr", "asf" and "amc":
// the exporter's extensions of writer kinds 0, 8, 9, 11 and 12.
const char* GetImportExtension(int n);
// The writer kinds the extensions come from.
int GetImportExtensionTableSize();

}  // namespace moxsdk_2005_08_beta1
