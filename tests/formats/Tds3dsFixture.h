#pragma once
// 3DS files written by recipe through the 3DS file kit, and read through the
// 3DS reader into a scene of a fresh manager.
#include "ScratchDir.h"
#include "Tds3dsRecipe.h"
#include "curves/ZuFCurve.h"
#include "formats/ZuFormatKinds.h"
#include "formats/ZuMoxReader3DS.h"
#include "io/ZuStreamOptionsBase.h"
#include "platform/tk3ds/Tk3ds.h"
#include "platform/tk3ds/Tk3dsFixture.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tdstest {

namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxNode;
using fmt::ZuMoxReader3DS;
using fmt::ZuMoxSceneContainer;
using fmt::ZuMoxSdkManager;
using fmt::ZuStreamOptions3ds;

struct OptionsDeleter
{
    void operator()(ZuStreamOptions3ds* o) const { o->Destroy(); }
};
using Options = std::unique_ptr<ZuStreamOptions3ds, OptionsDeleter>;

inline Options MakeOptions(std::initializer_list<std::pair<int, int>> values = {})
{
    Options o(ZuStreamOptions3ds::Create());
    for (auto [index, value] : values)
        o->SetOption(index, value);
    return o;
}

// Hand-made chunks, for what the kit's puts refuse to make: repeated
// material names, parents named by ids in any order.
namespace raw {
using tk3dstest::Chunk;
using tk3dstest::File3ds;
using tk3dstest::Floats;
using tk3dstest::Str;
using tk3dstest::U16;

inline std::string Material(const std::string& name, float r, float g, float b)
{
    return Chunk(0xAFFF, Chunk(0xA000, Str(name)) + Chunk(0xA020, Chunk(0x0010, Floats({r, g, b}))));
}
// A triangle, its one face in a group of the material.
inline std::string Triangle(const std::string& name, const std::string& material)
{
    std::string vertices = U16(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    std::string group = Chunk(0x4130, Str(material) + U16(1) + U16(0));
    std::string faces = Chunk(0x4120, U16(1) + U16(0) + U16(1) + U16(2) + U16(7) + group);
    return Chunk(0x4000, Str(name) + Chunk(0x4100, Chunk(0x4110, vertices) + faces));
}
// An object node of the id given whose parent is the node of parent's id.
inline std::string ObjectNode(const std::string& name, int id, int parent)
{
    return Chunk(0xB002, Chunk(0xB030, U16(std::uint16_t(id))) +
                             Chunk(0xB010, Str(name) + U16(0) + U16(0) + U16(std::uint16_t(parent))));
}
}  // namespace raw

struct ReadResult
{
    bool ok = false;
    int code = -1;
    std::string text, status;
};

class Tds3dsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        fmt::ZuRegisterFormatKinds();
        sb3ds::ClearErrors();
        m_manager = ZuMoxSdkManager::Create();
        m_scene = m_manager->CreateSceneContainer();
        m_folder = std::make_unique<ScratchDir>();
        ASSERT_TRUE(m_folder->Ok());
    }
    void TearDown() override
    {
        delete m_manager;
        m_manager = nullptr;
        m_folder.reset();
        sb3ds::ClearErrors();
    }
    // A new manager and scene, for table cases that read again.
    void Fresh()
    {
        delete m_manager;
        m_manager = ZuMoxSdkManager::Create();
        m_scene = m_manager->CreateSceneContainer();
    }
    ScratchDir& Dir() { return *m_folder; }
    ZuMoxNode* Root() { return m_scene->GetRootNode(); }

    // Opens and reads the file into the scene, with the options given (the
    // defaults when null, none at all with noOptions).
    ReadResult ReadPath(const std::string& path, ZuStreamOptions3ds* options = nullptr, bool noOptions = false,
                        ZuMoxSceneContainer* scene = nullptr)
    {
        ZuMoxReader3DS reader(m_manager);
        ReadResult r;
        if (!reader.FileOpen(path.c_str())) {
            r.code = reader.GetErrorCode();
            r.text = reader.GetErrorText();
            return r;
        }
        Options own;
        if (!options && !noOptions) {
            own = MakeOptions();
            options = own.get();
        }
        r.ok = reader.Read(scene ? scene : m_scene, options);
        r.code = reader.GetErrorCode();
        r.text = reader.GetErrorText();
        ::ZuString status;
        reader.GetStatusText(status);
        r.status = status.Buffer();
        return r;
    }
    ReadResult Read(const Tds3dsFile& file, ZuStreamOptions3ds* options = nullptr, bool noOptions = false)
    {
        std::string path = Dir().Path("in.3ds");
        if (!file.Save(path)) {
            ADD_FAILURE() << "the kit did not save the recipe";
            return {};
        }
        return ReadPath(path, options, noOptions);
    }
    ReadResult ReadBytes(const std::string& bytes, ZuStreamOptions3ds* options = nullptr)
    {
        Dir().WriteBytes("raw.3ds", bytes);
        return ReadPath(Dir().Path("raw.3ds"), options);
    }
    ReadResult Read(const Tds3dsFile& file, std::initializer_list<std::pair<int, int>> options)
    {
        Options o = MakeOptions(options);
        return Read(file, o.get());
    }

    // The node of that name (without prefix) anywhere in the scene.
    ZuMoxNode* Node(const char* name) { return Root()->FindChild(name, true); }
    std::string NameOf(const ZuMoxNode* node) { return node ? node->GetNameWithoutPrefix().Buffer() : "(none)"; }
    std::string ParentOf(const char* name)
    {
        ZuMoxNode* node = Node(name);
        return node && node->GetParent() ? NameOf(node->GetParent()) : "(none)";
    }
    fmt::ZuMoxTakeNode* Take(const char* name)
    {
        ZuMoxNode* node = Node(name);
        return node ? node->GetCurrentTakeNode() : nullptr;
    }

    ZuMoxSdkManager* m_manager = nullptr;
    ZuMoxSceneContainer* m_scene = nullptr;
    std::unique_ptr<ScratchDir> m_folder;
};

inline ZuTime FrameTime(int frame)
{
    ZuTime time;
    time.SetFromTimecode(0, 0, 0, frame, 0, ZuMoxReader3DS::kTimeMode);
    return time;
}

// The keys of a curve as (seconds, value) pairs.
inline std::vector<std::pair<double, float>> KeysOf(const ZuFCurve* curve)
{
    std::vector<std::pair<double, float>> keys;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        keys.emplace_back(curve->KeyGetTime(i).ToSeconds(), curve->KeyGetValue(i));
    return keys;
}

}  // namespace tdstest
