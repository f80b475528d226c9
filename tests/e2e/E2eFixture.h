#pragma once
// sbhost in process over the plug-in module, with a private temporary
// folder and registry store per test.
#include "GoldenFile.h"
#include "io/ZuStreamOptions.h"
#include "ScratchDir.h"
#include "platform/hostrun/HostRun.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/registry/Registry.h"
#include "platform/script/Script.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "writers/ZuMoxWriterMox6.h"
#include "writers/ZuMoxWriters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace mox = moxsdk_2005_08_beta1;

struct SbhostResult
{
    int code = -1;
    std::string out, err;
};

class E2eTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Host options stay across resets; a run in process starts from the
        // defaults.
        sbhost::SetOptions(sbhost::HostOptions());
        sbhost::Reset();
        sbscript::Reset();
        ASSERT_TRUE(mScratch.Ok());
        std::filesystem::create_directories(mScratch.Path("temp"));
        // A module loaded in process keeps its options in this test's
        // registry, never the user's.
        sbreg::UseStoreFile(mScratch.Path("registry").c_str());
    }
    void TearDown() override
    {
        sbreg::UseStoreFile(nullptr);
        sbhost::Reset();
    }

    // Off the main thread: the module's thread-local blocks, freed when the
    // run unloads it, then go with the run's own thread instead of staying
    // in the main thread's records for the leak check at exit, which would
    // read them there. A run on a thread of the test's own stays on it.
    SbhostResult Run(std::vector<std::string> args)
    {
        SbhostResult r;
        if (syscall(SYS_gettid) != getpid()) {
            r.code = sbhost::RunCommandLine(args, r.out, r.err);
            return r;
        }
        std::thread run([&] { r.code = sbhost::RunCommandLine(args, r.out, r.err); });
        run.join();
        return r;
    }

    // The module with this test's temporary folder and registry.
    SbhostResult Sbhost(const std::string& command, std::vector<std::string> files, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{command};
        args.insert(args.end(), files.begin(), files.end());
        for (const char* a : {"--plugin", SB_SCENEBRIDGE})
            args.push_back(a);
        args.push_back("--temp");
        args.push_back(mScratch.Path("temp"));
        args.push_back("--registry");
        args.push_back(mScratch.Path("registry"));
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }

    // A fixture copied into the scratch folder under the name given.
    std::string Fixture(const std::string& fixture, const std::string& as = "")
    {
        std::string target = mScratch.Path(as.empty() ? fixture : as);
        std::filesystem::copy_file(std::string(SB_FIXTURES_DIR) + "/" + fixture, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // The scene the build function makes, written by the version 6 writer
    // (ascii or binary) under the name given.
    template <class Build>
    std::string WriteScene(const std::string& name, bool binary, Build build)
    {
        mox::ZuRegisterMoxWriters();
        std::unique_ptr<mox::ZuMoxSdkManager> manager(mox::ZuMoxSdkManager::Create());
        mox::ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        build(*manager, scene);
        mox::ZuMoxWriterMox6 writer(manager.get(), nullptr);
        writer.SetFileMode(binary ? mox::ZuMoxWriterMox6::eBinary : mox::ZuMoxWriterMox6::eAscii);
        std::string path = mScratch.Path(name);
        EXPECT_TRUE(writer.FileCreate(path.c_str()));
        mox::ZuStreamOptions* options = writer.GetWriteOptions();
        EXPECT_TRUE(writer.Write(scene, options));
        options->Destroy();
        writer.FileClose();
        manager->DestroyAllObjects();
        return path;
    }

    static mox::ZuMoxNode* Node(mox::ZuMoxSdkManager& manager, mox::ZuMoxNode* parent, const char* name)
    {
        mox::ZuMoxNode* node = manager.CreateNode(name);
        node->SetNodeAttribute(manager.CreateNull());
        parent->AddChild(node);
        return node;
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        mScratch.WriteBytes(name, bytes);
        return mScratch.Path(name);
    }

    ScratchDir mScratch;
};

// The dump's section of that name: its header line and the indented lines
// after it.
inline std::string DumpSection(const std::string& dump, const std::string& name)
{
    std::string out;
    bool in = false;
    std::size_t at = 0;
    while (at < dump.size()) {
        std::size_t end = dump.find('\n', at);
        std::string line = dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? dump.size() : end + 1;
        bool header = !line.empty() && line[0] != ' ';
        if (header)
            in = line == name || line.rfind(name + " ", 0) == 0;
        if (in)
            out += line + "\n";
    }
    return out;
}

// The dump without its plugin and registry sections (the registry's keys
// stand at the margin too; the faults section follows it).
inline std::string ImportPart(const std::string& dump)
{
    std::string out;
    bool keep = true;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line == "plugin" || line == "registry")
            keep = false;
        else if (!keep && (line == "import" || line.rfind("import ", 0) == 0 || line == "trace" || line == "faults"))
            keep = true;
        if (keep)
            out += line + "\n";
    }
    return out;
}

inline std::string Faults(const std::string& dump)
{
    std::string section = DumpSection(dump, "faults");
    return section.empty() ? "no faults section" : section.substr(std::strlen("faults\n"));
}

// The animated axis below the node's dump: "keys N" and its printed key
// times and values, or "value V" without keys.
struct AxisKeys
{
    int count = -1;
    std::vector<int> times;
    std::vector<double> values;
};

inline AxisKeys FindAxis(const std::string& dump, const std::string& node, const std::string& channel, const char* axis)
{
    AxisKeys out;
    std::size_t at = dump.find("node \"" + node + "\"");
    at = at == std::string::npos ? at : dump.find(channel + " #", at);
    at = at == std::string::npos ? at : dump.find(std::string(axis) + " #", at);
    if (at == std::string::npos)
        return out;
    std::istringstream lines(dump.substr(dump.rfind('\n', at) + 1));
    std::string line;
    std::getline(lines, line);
    std::size_t keys = line.find(" keys ");
    if (keys == std::string::npos)
        return out;
    out.count = std::stoi(line.substr(keys + 6));
    std::size_t indent = line.find_first_not_of(' ');
    while (std::getline(lines, line) && line.find_first_not_of(' ') > indent) {
        std::size_t t = line.find(" t=");
        if (t == std::string::npos)
            continue;
        std::istringstream key(line.substr(t + 3));
        int time = 0;
        std::string value;
        key >> time >> value;
        out.times.push_back(time);
        out.values.push_back(std::strtod(value.c_str(), nullptr));
    }
    return out;
}
