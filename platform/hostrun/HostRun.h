#pragma once
// The host runner: loads and checks a plug-in module as the platform's
// loader does, runs scripts and imports through it, unloads it and writes
// the dump, the stable text form of what the host holds. sbhost is a thin
// main over RunCommandLine; tests and benchmarks use the parts in process.
#include "platform/hostsdk/Inspection.h"

#include <string>
#include <vector>

class ClassDesc;

namespace sbhost {

struct RunOptions
{
    std::string command;  // info, import or registry
    std::vector<std::string> files;
    std::string plugin;  // empty: scenebridge.so in the plug-in folder beside sbhost
    bool suppressPrompts = false;
    std::string answers;
    std::string registry;
    std::string temp;
    std::string dump;  // empty: standard output
    bool exact = false;
    bool force = false;
    std::string hostScene;
    std::vector<std::string> scripts;
    std::vector<std::string> scriptExtensions;
    HostOptions host;
};

// Parses the arguments after the program name; false with the reason.
bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& options, std::string& error);
std::string Usage();

// A loaded and checked module.
struct LoadedModule
{
    void* library = nullptr;
    ModuleHandle handle = nullptr;
    std::string path;
    ClassDesc* importClass = nullptr;
    std::vector<ClassDesc*> classes;
    std::string pluginSection;  // the dump's plugin section, asked before unload
    std::vector<std::string> extensions;
};

// The default module path beside the running program.
std::string DefaultPluginPath();
// Loads, attaches and checks the module; false with a one-line reason.
bool LoadModule(const std::string& path, LoadedModule& module, std::string& error);
// Detaches and unloads; the module's static destructors run in it.
void UnloadModule(LoadedModule& module);
// One import through the module's scene-import class: its result.
int RunImport(LoadedModule& module, const std::string& file, bool suppressPrompts);

// A loaded script extension of the engine.
struct LoadedExtension
{
    void* library = nullptr;
    std::string path;
};

// Loads the extension under the module's trust rule (its static
// initialisers register with the engine) and calls its LibInit; false with
// a one-line reason.
bool LoadScriptExtension(const std::string& path, LoadedExtension& extension, std::string& error);
// Unloads it; its static destructors run in it.
void UnloadScriptExtension(LoadedExtension& extension);

// Number forms of the dump: 6 significant digits, or with exact the
// shortest form that reads back the same; -0 as 0, nan, inf, -inf.
std::string DumpNumber(double value, bool exact);
std::string DumpNumber(float value, bool exact);

// The sections after the plugin and import ones: dialogs, scripts, script
// extensions (when any), listener, scene, materials, log (given), registry
// (given) and faults.
struct DumpInput
{
    std::string plugin;
    std::string logText;
    std::string registryText;
    bool registry = false;
    bool exact = false;
    std::vector<std::string> inputFolders;
};
std::string DumpText(const DumpInput& input);
// The store as sbhost registry lists it.
std::string ListRegistry();

// The whole program: standard output and error texts and the exit code.
int RunCommandLine(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace sbhost
