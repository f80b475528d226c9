/*
 * Runs a plug-in module and script extensions inside the calling process and turns the outcome
 * into a text dump and an exit code. RunCommandLine drives the order: reset the host, snapshot the
 * log files, load extensions, load the module, run scripts, import files, unload, then build the
 * dump. A LoadedModule carries state between the steps: LoadModule fills its classes, extension
 * list and plugin text, RunImport creates importers from it, and Release empties it. Problems that
 * do not stop a run are collected with AddFault and decide the exit code at the end.
 */
#include "platform/hostrun/HostRun.h"

#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostText.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/PluginProtocol.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsLibrary.h"
#include "platform/os/OsPath.h"
#include "platform/os/OsSystem.h"
#include "platform/registry/Registry.h"
#include "platform/script/Script.h"

#include <map>

namespace sbhost {

namespace {

// Upper bound on the count a module reports, tested before any descriptor is requested: 1000 is
// accepted, 1001 is refused.
constexpr int MaxClasses = 1000;

// Splits at the last slash of either kind, so "/a/b.so" gives "b.so". A path without a slash comes
// back whole.
std::string BaseName(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Counterpart of BaseName: "scene/x.obj" gives "scene", and a bare "x.obj" gives ".", which keeps
// the result usable as a prefix for "/...".
std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Plug-in methods may return null, which could not be turned into a string. A null is dumped as
// the quoted text (null).
std::string Text(const char* text)
{
    return Quote(text ? text : "(null)");
}

// Upper-case digits without padding: 2576 becomes 0xA10.
std::string Hex(unsigned long v)
{
    return Format("0x%lX", v);
}

std::string IdText(const ClassId& id)
{
    return Format("(0x%lX, 0x%lX)", id.PartA(), id.PartB());
}

// F must be the function pointer type that matches the export, as nothing checks the cast. Callers
// test the result for null before calling through it.
template <class F>
F Symbol(void* library, const char* name)
{
    return reinterpret_cast<F>(sbos::FindLibrarySymbol(static_cast<sbos::Library*>(library), name));
}

// Undoes a load from whatever stage it reached, so LoadModule uses it on its error paths as well.
// Pass attached as true once DllMain has been called with the attach reason, even if it refused.
void Release(LoadedModule& module, bool attached)
{
    if (attached)
        if (auto dllMain = Symbol<DllMainFunction>(module.library, "DllMain"))
            dllMain(module.handle, kModuleDetach, nullptr);
    // The descriptors come from the library, so the directory has to drop them before the library
    // is freed.
    GetCOREInterface()->GetClassDirectory().RemovePluginClasses();
    if (module.library)
        sbos::FreeLibrary(static_cast<sbos::Library*>(module.library));
    if (module.handle)
        UnregisterModule(module.handle);
    // Clears the class pointers, which would otherwise dangle, and the null library turns a later
    // UnloadModule into a no-op.
    module = LoadedModule();
}

// What the plug-in answers about itself, for the dump.
std::string PluginSection(LoadedModule& module, LibDescriptionFunction description, unsigned long version,
                          int count, int autoDefer)
{
    // Besides building text, this fills module.extensions, which Offered reads later. It calls
    // into the plug-in throughout, so the library must still be loaded and importClass must be
    // set.
    std::string s = "plugin\n";
    s += "  module " + Quote(BaseName(module.path)) + "\n";
    s += "  description " + Text(description()) + "\n";
    s += "  version " + Hex(version) + "\n";
    s += Format("  classes %d\n", count);
    s += Format("  auto-defer %d\n", autoDefer);
    for (std::size_t i = 0; i < module.classes.size(); ++i) {
        ClassDesc* d = module.classes[i];
        s += Format("  class %d\n", int(i));
        s += Format("    public %d\n", d->IsPublicClass());
        s += "    name " + Text(d->GetClassName()) + "\n";
        s += "    super class " + Hex(d->GetSuperClassId()) + "\n";
        s += "    class id " + IdText(d->GetClassId()) + "\n";
        s += "    category " + Text(d->GetCategory()) + "\n";
        s += "    internal name " + Text(d->GetInternalName()) + "\n";
    }
    // The cast relies on LoadModule having picked importClass by its scene import super class id.
    SceneImport* import = static_cast<SceneImport*>(module.importClass->CreateInstance(false));
    // Without an instance the section ends here and the extension list stays empty, so Offered
    // then rejects every file unless the run is forced.
    if (!import) {
        AddFault("the scene import class made no instance");
        return s;
    }
    int extensions = import->GetExtensionCount();
    s += Format("  extensions %d", extensions);
    // The dump shows the count as reported but asks for at most 100 names, which bounds the loop:
    // a reported 150 prints 150 followed by 100 names.
    for (int i = 0; i < extensions && i < 100; ++i) {
        const char* ext = import->GetExtension(i);
        // A null name is stored as an empty string, while the dump line below still shows it as
        // (null).
        module.extensions.push_back(ext ? ext : "");
        s += " " + Text(ext);
    }
    s += "\n";
    s += "  long description " + Text(import->GetLongDescription()) + "\n";
    s += "  short description " + Text(import->GetShortDescription()) + "\n";
    s += "  author " + Text(import->GetAuthorText()) + "\n";
    s += "  legal notice " + Text(import->GetLegalNotice()) + "\n";
    s += "  extra text 1 " + Text(import->GetExtraText1()) + "\n";
    s += "  extra text 2 " + Text(import->GetExtraText2()) + "\n";
    s += Format("  plugin version %u\n", import->GetPluginVersion());
    delete import;
    return s;
}

struct LogSnapshot
{
    std::map<std::string, std::int64_t> sizes;
};

// Maps each log file's name to its size. The pattern is appended directly, so the folder must end
// with a separator. The map sorts by name, which gives LogText a fixed file order, and a search
// that finds nothing gives an empty map.
std::map<std::string, std::int64_t> LogFiles(const std::string& folder)
{
    std::map<std::string, std::int64_t> files;
    sbos::FindEntry entry;
    sbos::Find* find = sbos::FindFirst((folder + "*.log").c_str(), &entry);
    if (!find)
        return files;
    do {
        // Directories and links are left out, so only the remaining entries are ever opened by
        // LogText.
        if (!(entry.attributes & (sbos::AttributeDirectory | sbos::AttributeLink)))
            files[entry.name] = entry.size;
    } while (sbos::FindNext(find, &entry));
    sbos::FindClose(find);
    return files;
}

// What the run wrote to the log files of the temporary folder.
std::string LogText(const std::string& folder, const std::map<std::string, std::int64_t>& before)
{
    std::string text;
    for (const auto& [name, size] : LogFiles(folder)) {
        auto old = before.find(name);
        // Only growth since the snapshot counts. A file that went from 100 to 160 bytes yields its
        // last 60, a new file is read from 0, and one that is unchanged or shorter is skipped.
        std::int64_t from = old == before.end() ? 0 : old->second;
        if (size <= from)
            continue;
        sbos::File* file = sbos::FileOpenNoFollow((folder + name).c_str(), "rb");
        if (!file)
            continue;
        std::string content;
        if (sbos::FileSeek(file, from, 0)) {
            char buffer[65536];
            std::size_t n;
            // The size is tested before each read, so reading stops once 16 MiB have been
            // gathered, and the last block may go slightly past that.
            while (content.size() < (std::size_t(16) << 20) && (n = sbos::FileRead(file, buffer, sizeof buffer)) > 0)
                content.append(buffer, n);
        }
        sbos::FileClose(file);
        text += "  file " + Quote(name) + "\n";
        std::size_t at = 0;
        while (at < content.size()) {
            std::size_t end = content.find('\n', at);
            std::string line = content.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Date lines differ from run to run, so a fixed text replaces them to keep dumps
            // comparable.
            if (line.rfind("Date: ", 0) == 0)
                line = "Date: <date>";
            text += "    " + Quote(line) + "\n";
            if (end == std::string::npos)
                break;
            // Stepping past the newline ends the loop when it was the last byte, so "a\n" gives
            // one line and no empty second one.
            at = end + 1;
        }
    }
    return text;
}

// Writes to a temporary file in the target's own folder and renames it into place, so a failed
// write never leaves a partial dump under the target name.
bool WriteDump(const std::string& target, const std::string& text, std::string& error)
{
    char name[sbos::PathMax + 1];
    sbos::File* file = sbos::FileCreateTemp(FolderOf(target).c_str(), ".sbhost-", name, sizeof name);
    if (!file) {
        error = target + ": cannot write the dump";
        return false;
    }
    bool ok = sbos::FileWrite(file, text.data(), text.size()) == text.size();
    // FileClose stands first so that it runs even after a short write. Its result counts too,
    // since buffered data may fail only at close.
    ok = sbos::FileClose(file) && ok;
    if (!ok || !sbos::RenameFile(name, target.c_str())) {
        sbos::RemoveFile(name);
        error = target + ": cannot write the dump";
        return false;
    }
    return true;
}

// Compares the text after the last dot with the names collected by PluginSection, which are
// expected without a dot.
bool Offered(const LoadedModule& module, const std::string& file)
{
    std::size_t dot = file.rfind('.');
    std::size_t slash = file.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "dir.x/file" has its dot at 3 and its slash
    // at 5, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = file.substr(dot + 1);
    for (const std::string& offered : module.extensions)
        if (SameFolded(offered, ext))
            return true;
    return false;
}

// Code runs only from a file that may be trusted with it.
bool TrustedPath(const std::string& path, std::string& resolvedPath, std::string& error)
{
    // The check is made on the resolved path, and that same path is handed back for loading. Error
    // texts keep the path as the caller gave it.
    char resolved[sbos::PathMax + 1];
    if (!sbos::ResolvePath(path.c_str(), resolved, sizeof resolved)) {
        error = path + ": no such module";
        return false;
    }
    if (!sbos::IsTrustedFile(resolved)) {
        error = path + ": not a regular file owned by the user or root and writable by no one else";
        return false;
    }
    resolvedPath = resolved;
    return true;
}

}  // namespace

// For a program at /opt/sb/bin/sbhost this gives /opt/sb/bin/../plugins/scenebridge.so. If the
// program's path cannot be found, the bare file name is returned, relative to the current folder.
std::string DefaultPluginPath()
{
    char exe[sbos::PathMax + 1];
    if (!sbos::GetExecutablePath(exe, sizeof exe))
        return "scenebridge.so";
    return FolderOf(exe) + "/../plugins/scenebridge.so";
}

// Each check guards the next call into the module: exports first, then attach, interface version,
// class count and descriptors. Every failure after the library is loaded goes through Release, so
// the caller has nothing to unload.
bool LoadModule(const std::string& path, LoadedModule& module, std::string& error)
{
    module = LoadedModule();
    if (!TrustedPath(path, module.path, error))
        return false;
    module.library = sbos::LoadLibrary(module.path.c_str());
    if (!module.library) {
        error = path + ": does not load";
        return false;
    }
    auto description = Symbol<LibDescriptionFunction>(module.library, "LibDescription");
    auto number = Symbol<LibNumberClassesFunction>(module.library, "LibNumberClasses");
    auto classDesc = Symbol<LibClassDescFunction>(module.library, "LibClassDesc");
    auto version = Symbol<LibVersionFunction>(module.library, "LibVersion");
    auto defer = Symbol<CanAutoDeferFunction>(module.library, "CanAutoDefer");
    auto dllMain = Symbol<DllMainFunction>(module.library, "DllMain");
    // Names the first missing export in this order, so a module lacking both LibVersion and
    // DllMain is reported for LibVersion.
    const char* missing = !description ? "LibDescription"
                          : !number    ? "LibNumberClasses"
                          : !classDesc ? "LibClassDesc"
                          : !version   ? "LibVersion"
                          : !defer     ? "CanAutoDefer"
                          : !dllMain   ? "DllMain"
                                       : nullptr;
    if (missing) {
        error = path + ": exports no " + missing;
        // DllMain has not been called yet, so no detach is sent.
        Release(module, false);
        return false;
    }
    auto resources = Symbol<ModuleResourcesFunction>(module.library, "ModuleResources");
    // The handle must exist before the attach because DllMain receives it. ModuleResources is
    // optional, and without it null is registered.
    module.handle = RegisterModule(BaseName(module.path).c_str(), resources ? resources() : nullptr);
    if (dllMain(module.handle, kModuleAttach, nullptr) != 1) {
        error = path + ": DllMain refused the attach";
        // A refused attach is still followed by a detach call, as the Windows loader does.
        Release(module, true);
        return false;
    }
    unsigned long word = version();
    if (word != hostid::InterfaceVersion) {
        error = path + ": interface version " + Hex(word) + " is not " + Hex(hostid::InterfaceVersion);
        Release(module, true);
        return false;
    }
    int count = number();
    if (count < 1 || count > MaxClasses) {
        error = path + Format(": %d classes", count);
        Release(module, true);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        ClassDesc* d = classDesc(i);
        if (!d) {
            error = path + Format(": class descriptor %d is null", i);
            Release(module, true);
            return false;
        }
        module.classes.push_back(d);
        // The first scene import class wins. Later ones are still listed and registered but are
        // not used for imports.
        if (!module.importClass && d->GetSuperClassId() == hostid::SceneImport)
            module.importClass = d;
    }
    if (!module.importClass) {
        error = path + ": no class of super class 0xA10";
        Release(module, true);
        return false;
    }
    // Classes enter the directory only after every check has passed, and before PluginSection
    // creates an importer that might look them up.
    for (ClassDesc* d : module.classes)
        GetCOREInterface()->GetClassDirectory().AddPluginClass(d);
    module.pluginSection = PluginSection(module, description, word, count, defer());
    return true;
}

// May be called again, or on a module that failed to load: a null library means there is nothing
// to do.
void UnloadModule(LoadedModule& module)
{
    if (module.library)
        Release(module, true);
}

bool LoadScriptExtension(const std::string& path, LoadedExtension& extension, std::string& error)
{
    extension = LoadedExtension();
    if (!TrustedPath(path, extension.path, error))
        return false;
    std::string name = Quote(BaseName(extension.path));
    // Noted before the load, so that events raised by the library's static initialisers follow it.
    sbscript::NoteExtensionEvent("load " + name);
    extension.library = sbos::LoadLibrary(extension.path.c_str());
    if (!extension.library) {
        error = path + ": does not load";
        return false;
    }
    auto init = Symbol<ScriptExtensionInit>(extension.library, "LibInit");
    if (!init) {
        error = path + ": exports no LibInit";
        UnloadScriptExtension(extension);
        return false;
    }
    sbscript::NoteExtensionEvent("LibInit " + name);
    init();
    return true;
}

void UnloadScriptExtension(LoadedExtension& extension)
{
    if (!extension.library)
        return;
    // Noted while the path is still known and before the library's static destructors run.
    sbscript::NoteExtensionEvent("unload " + Quote(BaseName(extension.path)));
    sbos::FreeLibrary(static_cast<sbos::Library*>(extension.library));
    extension = LoadedExtension();
}

// BeginImport and EndImport bracket every path, including the one where no importer could be
// created. That path records a fault and returns 0, which the caller counts as a failed import.
int RunImport(LoadedModule& module, const std::string& file, bool suppressPrompts)
{
    HostCore& core = HostCore::Get();
    core.BeginImport(BaseName(file), suppressPrompts);
    int result = 0;
    SceneImport* import =
        module.importClass ? static_cast<SceneImport*>(module.importClass->CreateInstance(false)) : nullptr;
    if (!import) {
        AddFault("the scene import class made no instance");
    } else {
        // One interface object serves all imports of the process.
        static ImportInterface importInterface;
        result = import->ImportFile(file.c_str(), &importInterface, GetCOREInterface(), suppressPrompts);
        delete import;
    }
    // Whatever ran scripts during the import closed what it opened.
    if (sbscript::OpenAllocFrames() != 0 || GetValueFrame() != nullptr)
        AddFault(Format("the import left %d allocation frames and %s value frame open", sbscript::OpenAllocFrames(),
                        GetValueFrame() ? "a" : "no"));
    core.EndImport(result);
    return result;
}

// Returns 2 for bad arguments, a setup step that fails or a dump that cannot be written, 3 when
// faults were recorded, 1 when an import returned 0, and otherwise 0.
int RunCommandLine(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    out.clear();
    err.clear();
    RunOptions o;
    std::string error;
    if (!ParseCommandLine(args, o, error)) {
        err = "sbhost: " + error + "\n" + Usage();
        return 2;
    }
    // Listing the registry needs neither a module nor host state, so it returns before anything is
    // reset.
    if (o.command == "registry") {
        sbreg::UseStoreFile(o.registry.c_str());
        out = ListRegistry();
        return 0;
    }
    Reset();
    sbscript::Reset();
    SetOptions(o.host);
    // The steps stop at the first failure, so error holds that step's reason. Empty options skip
    // their step.
    if (!ChooseTempFolder(o.temp.empty() ? nullptr : o.temp.c_str(), &error) ||
        (!o.hostScene.empty() && !LoadHostScene(o.hostScene.c_str(), &error)) ||
        (!o.answers.empty() && !LoadAnswers(o.answers.c_str(), &error))) {
        err = "sbhost: " + error + "\n";
        return 2;
    }
    if (!o.registry.empty())
        sbreg::UseStoreFile(o.registry.c_str());
    // Taken before any extension or plug-in code runs, so whatever they log counts as written by
    // this run.
    std::map<std::string, std::int64_t> logs = LogFiles(TempFolder());
    // Extensions load before the plug-in and go after it, in reverse.
    std::vector<LoadedExtension> extensions;
    auto unloadExtensions = [&extensions] {
        for (auto it = extensions.rbegin(); it != extensions.rend(); ++it)
            UnloadScriptExtension(*it);
    };
    for (const std::string& path : o.scriptExtensions) {
        // The entry is added before loading, so a failed one is in the list too. Its library is
        // null by then, and unloading skips it.
        extensions.emplace_back();
        if (!LoadScriptExtension(path, extensions.back(), error)) {
            unloadExtensions();
            err = "sbhost: " + error + "\n";
            return 2;
        }
    }
    LoadedModule module;
    if (!LoadModule(o.plugin.empty() ? DefaultPluginPath() : o.plugin, module, error)) {
        unloadExtensions();
        err = "sbhost: " + error + "\n";
        return 2;
    }
    // All files are checked before any script or import runs, so an unsuitable second file
    // prevents the first from being imported as well.
    for (const std::string& file : o.files) {
        if (!o.force && !Offered(module, file)) {
            UnloadModule(module);
            unloadExtensions();
            err = "sbhost: " + file + ": its extension is not among the importer's\n";
            return 2;
        }
    }
    // Copied because unloading resets the module, while the dump is built afterwards.
    std::string plugin = module.pluginSection;
    for (const std::string& text : o.scripts)
        sbscript::RunText(text);
    bool failed = false;
    // RunImport stands left of the || so that the remaining files are still imported after one has
    // failed.
    for (const std::string& file : o.files)
        failed = RunImport(module, file, o.suppressPrompts) == 0 || failed;
    FinishAnswers();
    UnloadModule(module);
    unloadExtensions();
    DumpInput input;
    input.plugin = plugin;
    input.exact = o.exact;
    // Read after unloading, so lines logged during detach or by static destructors are included.
    input.logText = LogText(TempFolder(), logs);
    input.registry = !o.registry.empty();
    if (input.registry)
        input.registryText = ListRegistry();
    for (const std::string& file : o.files)
        input.inputFolders.push_back(FolderOf(file));
    std::string text = DumpText(input);
    if (o.dump.empty()) {
        out = text;
    } else if (!WriteDump(o.dump, text, error)) {
        err = "sbhost: " + error + "\n";
        return 2;
    }
    // Faults outrank failed imports: a run with both returns 3. The dump has been delivered by now
    // in either case.
    if (!Faults().empty())
        return 3;
    return failed ? 1 : 0;
}

}  // namespace sbhost
