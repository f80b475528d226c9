// The entry points of the plug-in module, as the host's loader asks them.
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/PluginProtocol.h"
#include "formats/ZuFormatKinds.h"
#include "motion/ZuMotionKinds.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxResources.h"
#include "plugin/MoxMaxScriptPrimitives.h"
#include "plugin/MoxMaxUserParams.h"
#include "platform/os/OsLibrary.h"
#include "platform/script/Script.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The allocator's own query; gcc ships no header for it.
extern "C" int __sanitizer_get_ownership(const volatile void* pointer);
#endif

using namespace moxsdk_2005_08_beta1;

namespace {

// The script functions of the import options, registered while the module
// is loaded: before the options are built below, and gone from the engine
// once the module unloads, so that no script reaches into unloaded code.
Primitive s_setParam("MOXImporterSetParam", MOXImporterSetParam, 0);
Primitive s_getParam("MOXImporterGetParam", MOXImporterGetParam, 0);

// Load: the readers of the other folders join the importer's kinds, and the
// options are built and read from the registry. Unload: the descriptor goes,
// then the options are saved by their own exit.
struct ModuleLifetime
{
    ModuleLifetime()
    {
        ZuRegisterFormatKinds();
        ZuRegisterMotionKinds();
        GetUserParams();
    }
    ~ModuleLifetime() { MoxMaxModule::DeleteClassDesc(); }
};

ModuleLifetime s_lifetime;

// The library keeps some tables for the life of the process, held only by
// the module's own globals. Once the host unloads the module nothing holds
// them, and the leak checker of a sanitizer build would count them: the
// blocks the globals point at are kept as the process's own.
#if defined(__SANITIZE_ADDRESS__)
// Reads the redzones between the globals as well.
__attribute__((no_sanitize_address)) void KeepBlocksOf(const void* begin, unsigned long size, void*)
{
    const auto* words = static_cast<void* const*>(begin);
    for (unsigned long i = 0; i < size / sizeof(void*); ++i) {
        if (words[i] && __sanitizer_get_ownership(words[i]))
            __lsan_ignore_object(words[i]);
    }
}
#endif

void KeepProcessTables()
{
#if defined(__SANITIZE_ADDRESS__)
    sbos::VisitWritableSegments(reinterpret_cast<const void*>(&KeepProcessTables), KeepBlocksOf, nullptr);
#endif
}

}  // namespace

SB_PLUGIN_EXPORT const char* LibDescription()
{
    return "MOX File Import DLL";
}

SB_PLUGIN_EXPORT int LibNumberClasses()
{
    return 1;
}

SB_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i)
{
    return i == 0 ? MoxMaxModule::GetClassDesc() : nullptr;
}

SB_PLUGIN_EXPORT unsigned long LibVersion()
{
    return 0x17700D00;
}

SB_PLUGIN_EXPORT int CanAutoDefer()
{
    return 1;
}

SB_PLUGIN_EXPORT int DllMain(ModuleHandle instance, unsigned long reason, void*)
{
    if (reason == kModuleDetach)
        KeepProcessTables();
    MoxMaxModule::SetInstance(instance);
    InitCustomControls(instance);
    InitCommonControls();
    return 1;
}

SB_PLUGIN_EXPORT const ResourceTable* ModuleResources()
{
    return GetMoxMaxResources();
}
