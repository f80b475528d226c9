#pragma once
// The plug-in library protocol: what a module exports for the host's loader.
// A module exports, undecorated, LibDescription, LibNumberClasses,
// LibClassDesc, LibVersion, CanAutoDefer and DllMain, and may export
// ModuleResources (its dialogs and strings, Dialogs.h).
#include "platform/hostsdk/HostTypes.h"

class ClassDesc;
struct ResourceTable;

#define SB_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// DllMain reasons.
constexpr unsigned long kModuleDetach = 0;
constexpr unsigned long kModuleAttach = 1;

using LibDescriptionFunction = const char* (*)();
using LibNumberClassesFunction = int (*)();
using LibClassDescFunction = ClassDesc* (*)(int index);
using LibVersionFunction = unsigned long (*)();
using CanAutoDeferFunction = int (*)();
using DllMainFunction = int (*)(ModuleHandle instance, unsigned long reason, void* reserved);
