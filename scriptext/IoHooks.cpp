// The script extension iohooks: two superclass objects of the script engine,
// registered by their construction when the engine loads the library and
// destroyed when it unloads it. Both stand in this one file, export_plugin
// first, so they are made in that order and destroyed in the reverse one.
#include "platform/script/Script.h"

#define IOHOOKS_EXPORT __attribute__((visibility("default")))

namespace {

constexpr unsigned long SceneExportSuperClass = 0xA20;
constexpr unsigned long SceneImportSuperClass = 0xA10;

// The engine's own values for superclasses of plug-in classes, passed on.
constexpr unsigned long FirstFurther = 8;
constexpr unsigned long SecondFurther = 0xC0000400;

}  // namespace

// Exported under their plain names, which the engine looks for.
extern "C" {

IOHOOKS_EXPORT MAXSuperClass export_plugin("ExportPlugins", SceneExportSuperClass, &non_reftarg_maxwrapper_class,
                                           nullptr, FirstFurther, SecondFurther);
IOHOOKS_EXPORT MAXSuperClass import_plugin("ImportPlugins", SceneImportSuperClass, &non_reftarg_maxwrapper_class,
                                           nullptr, FirstFurther, SecondFurther);

// The engine calls it after loading; the superclasses are already made.
IOHOOKS_EXPORT void LibInit() {}

}  // extern "C"
