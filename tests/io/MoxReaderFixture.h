/*
 * Lets tests observe the order in which a MOX reader calls its section readers, without those
 * sections being parsed. LoggingReader overrides the section hooks to append a name to one list,
 * and two flags and a callback decide how the object and take steps turn out. ReaderTest supplies
 * the rest: a recipe is written into a scratch folder, the file is opened with a fresh
 * LoggingReader, its read options are taken, and a read may follow with the same reader. The
 * helpers compare plain-value views, so results outlive the reader and options they came from.
 */
#pragma once
// A MOX reader whose section readers log their calls, with its protected
// members in reach, and the test base that makes scenes and opens files
// with it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MoxSceneFixture.h"
#include "SceneFileFixture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxtest {

using moxsdk_2005_08_beta1::IMoxObject;
using moxsdk_2005_08_beta1::ZuMoxNode;
using moxsdk_2005_08_beta1::ZuMoxReader;
using moxsdk_2005_08_beta1::ZuMoxReaderMox;
using moxsdk_2005_08_beta1::ZuMoxSceneContainer;
using moxsdk_2005_08_beta1::ZuMoxSceneInfo;
using moxsdk_2005_08_beta1::ZuMoxSdkManager;
using moxsdk_2005_08_beta1::ZuMoxThumbnail;
using moxsdk_2005_08_beta1::ZuStreamOptions;

// Overrides returning bool report success through Log unless objectsResult, takesResult or the
// objects callback says otherwise. Light resetting and producer camera copying are logged and then
// still run the base code, so their effects on the scene are real.
class LoggingReader : public ZuMoxReaderMox
{
public:
    explicit LoggingReader(ZuMoxSdkManager* manager) : ZuMoxReaderMox(manager, nullptr) {}

    IMoxObject* File() const { return m_file; }
    ZuStreamOptionsMox* CurrentOptions() const { return m_options; }
    using ZuMoxReaderMox::DestroyReadObject;
    using ZuMoxReaderMox::RegisterModel;

    std::vector<std::string> calls;
    std::vector<std::string> notes;
    // The object loop of either layout, when set.
    std::function<bool(LoggingReader&, ZuMoxSceneContainer*)> objects;
    // ANDed with the callback's result, so false makes ReadObjects and ReadModels fail even when
    // the callback succeeds.
    bool objectsResult = true;
    bool takesResult = true;

protected:
    void Notify(int, const char* text, const char*, float) override { notes.push_back(text); }
    bool ReadDefinitions(ZuMoxSceneContainer*, ZuArrayTemplate<DefinitionEntry*>&) override
    {
        return Log("Definitions");
    }
    void ReadSwitcher(ZuMoxSceneContainer*) override { Log("Switcher"); }
    bool ReadObjects(ZuMoxSceneContainer* scene, ZuArrayTemplate<DefinitionEntry*>&) override
    {
        Log("Objects");
        // The callback stands on the left of the &&, so it runs even when objectsResult is false.
        // Anything it logs follows the "Objects" entry made above.
        return (objects ? objects(*this, scene) : true) && objectsResult;
    }
    bool ReadModels(ZuMoxSceneContainer* scene) override
    {
        Log("Models");
        // Shares the callback with ReadObjects; only the logged name tells which of the two was
        // called.
        return (objects ? objects(*this, scene) : true) && objectsResult;
    }
    bool ReadHierarchy(ZuMoxNode*) override { return Log("Hierarchy"); }
    bool ResolveCameraBackgrounds(ZuMoxSceneContainer*) override { return Log("CameraBackgrounds"); }
    void MergeTextures(ZuMoxSceneContainer*) override { Log("MergeTextures"); }
    void MergeMaterials(ZuMoxSceneContainer*) override { Log("MergeMaterials"); }
    void ReadMedia(ZuMoxSceneContainer*, const char*) override { Log("Media"); }
    void ReadGobos(ZuMoxSceneContainer*) override { Log("Gobos"); }
    void ReadCharacters(ZuMoxSceneContainer*) override { Log("Characters"); }
    void ReadSceneGenericPersistence(ZuMoxSceneContainer*) override { Log("SceneGenericPersistence"); }
    void ResetGlobalLightSettings(ZuMoxSceneContainer* scene) override
    {
        Log("ResetLights");
        ZuMoxReaderMox::ResetGlobalLightSettings(scene);
    }
    void ReadAmbientRenderSettings(ZuMoxSceneContainer*) override { Log("Ambient"); }
    void ReadFogOptions(ZuMoxSceneContainer*) override { Log("Fog"); }
    void ReadShadowPlanes(ZuMoxSceneContainer*) override { Log("ShadowPlanes"); }
    void ReadVersion5Settings(ZuMoxSceneContainer*) override { Log("Version5Settings"); }
    void ReadTimeSettings(ZuMoxSceneContainer*) override { Log("TimeSettings"); }
    void ReadRendererSetting(ZuMoxSceneContainer*) override { Log("Renderer"); }
    bool ReadConnections(ZuMoxSceneContainer*) override { return Log("Connections"); }
    // Log comes first and returns true, so the call is recorded even when takesResult makes it
    // fail.
    bool ReadTakes(ZuMoxSceneContainer*) override { return Log("Takes") && takesResult; }
    void ConvertConnections(ZuMoxSceneContainer*) override { Log("ConvertConnections"); }
    void FixCameraSwitcherIndexes(ZuMoxSceneContainer*) override { Log("FixSwitcherIndexes"); }
    void CopyProducerCamera(ZuMoxSceneContainer* scene, const char* name, ZuMoxNode* camera) override
    {
        // The camera name becomes part of the entry, so a test can tell the copies apart: "X" is
        // logged as "Producer X".
        Log(std::string("Producer ") + name);
        ZuMoxReaderMox::CopyProducerCamera(scene, name, camera);
    }
    ZuMoxSceneInfo* ReadSceneInfo() override
    {
        Log("SceneInfo");
        return nullptr;
    }

private:
    // Returns true so that an override can log and report success in one expression.
    bool Log(const std::string& what)
    {
        calls.push_back(what);
        return true;
    }
};

struct DestroyOptions
{
    void operator()(ZuStreamOptions* options) const
    {
        if (options)
            options->Destroy();
    }
};
using Options = std::unique_ptr<ZuStreamOptionsMox, DestroyOptions>;

inline Options NewOptions()
{
    return Options(ZuStreamOptionsMox::Create());
}

class ReaderTest : public ::testing::Test
{
protected:
    ReaderTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer()) {}
    ~ReaderTest() override { delete manager; }

    // The recipe's file in the folder, and its path.
    std::string Write(const SceneRecipe& recipe, const std::string& name = "scene.mox")
    {
        std::string bytes = WriteSceneFile(dir, recipe, name);
        // A failed expectation does not stop the test, so the path is returned even if nothing was
        // written.
        EXPECT_FALSE(bytes.empty());
        return dir.Path(name);
    }
    std::unique_ptr<LoggingReader> Opened(const std::string& path)
    {
        auto reader = std::make_unique<LoggingReader>(manager);
        EXPECT_TRUE(reader->FileOpen(path.c_str())) << reader->GetErrorText();
        return reader;
    }
    // The read options of a file opened afresh, as values; an empty view
    // with a note when there were none.
    OptionsView OptionsOf(const std::string& path, bool parse = true)
    {
        // Declared before the options, so the reader is destroyed after them.
        std::unique_ptr<LoggingReader> reader = Opened(path);
        Options options(reader->GetReadOptions(nullptr, parse));
        EXPECT_NE(options, nullptr);
        return options ? ViewOf(*options) : OptionsView();
    }

    // The same, followed by a read with those options, as an import takes
    // them: a sound read writes the "Summary" the scan found missing.
    OptionsView ImportedOptions(const std::string& path, const std::string& password = "")
    {
        std::unique_ptr<LoggingReader> reader = Opened(path);
        Options options(reader->GetReadOptions(nullptr, true));
        EXPECT_NE(options, nullptr);
        if (!options)
            return OptionsView();
        // Captured before the password is set and the read runs, so the view holds what
        // GetReadOptions delivered, whatever Read does to the options.
        OptionsView view = ViewOf(*options);
        options->mPassword = password.c_str();
        EXPECT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
        return view;
    }

    ScratchDir dir;
    // Must stay declared before scene: members are initialised in declaration order, and scene is
    // created through manager.
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

}  // namespace moxtest
