// The plug-in and the host's script engine end to end: the script functions
// of the import options, custom attributes and characters built by script,
// names from files that try to break out of their literals, and the iohooks
// extension beside the plug-in.
#include "E2eFixture.h"

#include "objects/ZuProperty.h"
#include "rigging/ZuMoxCharacter.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"

namespace {

using namespace moxsdk_2005_08_beta1;

class ScriptsTest : public E2eTest
{
protected:
    static void UserProperty(ZuMoxSdkManager& manager, ZuMoxNode* node, const char* name, const char* type)
    {
        ZuMoxCustomProperty* p = manager.CreateNamedCustomProperty(name, type, "");
        p->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
        p->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
        node->AddCustomProperty(p);
    }
    static void Link(ZuMoxCharacter* character, int id, ZuMoxNode* node)
    {
        ZuMoxCharacterLinkRecord link;
        link.node = node;
        link.scalingOffset = {1, 1, 1};
        EXPECT_TRUE(character->SetLinkRecord(id, link, true));
    }

    // What the engine ran, one line each, with its value or error.
    static std::string Scripts(const std::string& dump)
    {
        return DumpSection(dump, "scripts") + DumpSection(dump, "listener");
    }
};

// Each of the 17 names set and read back in another case, and what the
// functions refuse, as the dump's scripts section shows them; then the
// options as the module saved them when it was unloaded.
TEST_F(ScriptsTest, TheImportOptionFunctionsSetAndReadEachName)
{
    const char* texts[] = {
        "MOXImporterSetParam \"mode\" #create",
        "MOXImporterGetParam \"MODE\"",
        "MOXImporterSetParam \"Mode\" \"ExMerge\"",
        "MOXImporterGetParam #mode",
        "MOXImporterSetParam \"Mode\" #blend",
        "MOXImporterGetParam \"Mode\"",
        "MOXImporterSetParam \"geometries\" false",
        "MOXImporterGetParam \"GEOMETRIES\"",
        "MOXImporterSetParam \"SKIN\" false",
        "MOXImporterGetParam \"skin\"",
        "MOXImporterSetParam \"skinmodifier\" \"Physique\"",
        "MOXImporterGetParam \"SkinModifier\"",
        "MOXImporterSetParam \"SkinModifier\" #wrap",
        "MOXImporterSetParam \"cameras\" false",
        "MOXImporterGetParam \"Cameras\"",
        "MOXImporterSetParam \"LIGHTS\" false",
        "MOXImporterGetParam \"lights\"",
        "MOXImporterSetParam \"markers\" true",
        "MOXImporterGetParam \"MARKERS\"",
        "MOXImporterSetParam \"shape\" false",
        "MOXImporterGetParam \"Shape\"",
        "MOXImporterSetParam \"limbrig\" false",
        "MOXImporterGetParam \"LIMBRIG\"",
        "MOXImporterSetParam \"resampling\" 24",
        "MOXImporterGetParam \"RESAMPLING\"",
        "MOXImporterSetParam \"rescaleroot\" false",
        "MOXImporterGetParam \"RescaleRoot\"",
        "MOXImporterSetParam \"yupzup\" false",
        "MOXImporterGetParam \"YUPZUP\"",
        "MOXImporterSetParam \"ANIMATION\" false",
        "MOXImporterGetParam \"animation\"",
        "MOXImporterSetParam \"filterkeyreducer\" false",
        "MOXImporterGetParam \"FilterKeyReducer\"",
        "MOXImporterSetParam \"FILTERUNROLL\" false",
        "MOXImporterGetParam \"filterunroll\"",
        "MOXImporterSetParam \"filterkeysync\" true",
        "MOXImporterGetParam \"FilterKeySync\"",
        "MOXImporterSetParam \"TakeIndex\" 2",
        "MOXImporterGetParam \"TakeIndex\"",
        "MOXImporterSetParam \"Nothing\" true",
        "MOXImporterGetParam \"Nothing\"",
        "MOXImporterGetParam \"Mode\" \"Mode\"",
        "MOXImporterSetParam \"Mode\"",
        "MOXImporterSetParam 3 true",
        "MOXImporterSetParam \"Cameras\" 1",
        "MOXImporterSetParam \"Resampling\" true",
    };
    std::vector<std::string> more;
    for (const char* text : texts) {
        more.push_back("--script");
        more.push_back(text);
    }
    SbhostResult r = Sbhost("info", {}, more);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    // The registry's keys stand at the margin: its import values by name.
    std::string saved;
    std::istringstream lines(r.out.substr(r.out.find("\nregistry\n")));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"kImport") != std::string::npos || line.find("\"eIMPORT_") != std::string::npos)
            saved += line + "\n";
    }
    ExpectGolden(DumpSection(r.out, "scripts") + "registry\n" + saved, "import_option_functions.dump");
}

TEST_F(ScriptsTest, TheFunctionsLeaveWithTheModule)
{
    sbhost::LoadedModule module;
    std::string error;
    ASSERT_TRUE(sbhost::LoadModule(SB_SCENEBRIDGE, module, error)) << error;
    EXPECT_EQ(sbscript::RunText("MOXImporterGetParam \"Mode\""), "#merge");
    sbhost::UnloadModule(module);
    for (const char* text : {"MOXImporterGetParam \"Mode\"", "MOXImporterSetParam \"Mode\" #merge"}) {
        EXPECT_EQ(sbscript::RunText(text), "undefined");
        EXPECT_EQ(sbscript::Records().back().error.rfind("script error: function MOXImporter", 0), 0u)
            << sbscript::Records().back().error;
    }
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(ScriptsTest, ATakeIndexSetByScriptChoosesTheTake)
{
    std::string file = mScratch.Path("demo.mox");
    std::filesystem::copy_file(std::string(SB_SAMPLES_DIR) + "/demo.mox", file);
    SbhostResult r =
        Sbhost("import", {file}, {"--suppress-prompts", "--script", "MOXImporterSetParam \"TakeIndex\" 2"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The second take, Sweep, turns the light and fades it.
    std::size_t light = r.out.find("node \"KeyLight\"");
    ASSERT_NE(light, std::string::npos);
    std::string lightPart = r.out.substr(light, r.out.find("  node \"", light + 1) - light);
    EXPECT_NE(lightPart.find("intensity 1.5 controlled"), std::string::npos) << lightPart;
    EXPECT_NE(lightPart.find("keys 91"), std::string::npos);
    EXPECT_EQ(r.out.find("controller #77 Bezier float (0x2007, 0x0) keys 2"), std::string::npos)
        << "the first take's Speed keys";
}

// Properties of each type, keyed and static, grouped and not, and the
// names of nodes and properties that would end the script's literals:
// attributes where the names can stand, none where they cannot, every node
// there and nothing but the modelled statements run.
TEST_F(ScriptsTest, CustomPropertiesBecomeAttributesAndHostileNamesStayNames)
{
    SbhostResult r = Sbhost("import", {Fixture("custom-properties.mox")}, {"--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(DumpSection(r.out, "scripts") + DumpSection(r.out, "scene"), "custom_properties.dump");
}

// With the solver the character is built by script between the two merge
// calls, its bones the imported nodes, the hostile names quoted.
TEST_F(ScriptsTest, ACharacterIsBuiltByScriptBetweenTheMergeCalls)
{
    std::string file = WriteScene("hero.mox", false, [](ZuMoxSdkManager& manager, ZuMoxSceneContainer* scene) {
        ZuMoxNode* pelvis = Node(manager, scene->GetRootNode(), "Pelvis");
        ZuMoxNode* thigh = Node(manager, pelvis, "b'\\");
        UserProperty(manager, pelvis, "Weight", "Real");
        ZuMoxCharacter* hero = scene->GetCharacter(scene->CreateCharacter("Hero'; delete $*; '"));
        Link(hero, 0, pelvis);
        Link(hero, 1, thigh);
        // The file keeps the character's properties, which set its parameters.
        EXPECT_TRUE(hero->GetPropertyHandler()->FindProperty("FootFloorContact")->SetInt(1));
        EXPECT_TRUE(hero->GetPropertyHandler()->FindProperty("FootBottomToAnkle")->SetDouble(9.25));
    });
    SbhostResult r = Sbhost("import", {file}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    std::string scripts = Scripts(r.out);
    ExpectGolden(scripts, "character_by_script.dump");
    // Attributes before the character, the merge calls around it.
    EXPECT_EQ(scripts.find("  text \"LBG_PreMergeAnimation()\""), scripts.find("  text "));
    EXPECT_LT(scripts.find("_ca0="), scripts.find("LBG_CreateNewLimbrig"));
    EXPECT_LT(scripts.find("characterize"), scripts.find("LBG_PostMergeAnimation()"));
    std::string scene = DumpSection(r.out, "scene");
    for (const char* node : {"node \"Pelvis\"", "node \"b'\\\\\"", "node \"Constraint::Hero'; delete $*; '\""})
        EXPECT_NE(scene.find(node), std::string::npos) << node;
}

// Names with a line break or another control byte have no literal: their
// attribute and character are left out, the rest of the scene is built.
TEST_F(ScriptsTest, NamesWithControlBytesSendNoScript)
{
    std::string file = WriteScene("control.mox", true, [](ZuMoxSdkManager& manager, ZuMoxSceneContainer* scene) {
        ZuMoxNode* line = Node(manager, scene->GetRootNode(), "Line\nBreak");
        ZuMoxNode* ctl = Node(manager, line, "Ctl\x01");
        ZuMoxNode* plain = Node(manager, scene->GetRootNode(), "Plain");
        UserProperty(manager, line, "Weight", "Real");
        UserProperty(manager, plain, "Weight", "Real");
        Link(scene->GetCharacter(scene->CreateCharacter("Bad\x01")), 0, ctl);
        Link(scene->GetCharacter(scene->CreateCharacter("Good")), 0, plain);
    });
    SbhostResult r = Sbhost("import", {file}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    std::string scripts = DumpSection(r.out, "scripts");
    EXPECT_EQ(scripts.find("\\n"), std::string::npos) << scripts;
    EXPECT_EQ(scripts.find("\\x01"), std::string::npos) << scripts;
    EXPECT_NE(scripts.find("custAttributes.add $'Plain' _ca0 #unique"), std::string::npos) << scripts;
    EXPECT_NE(scripts.find("$'Constraint::Good'.Hips = $'Plain'"), std::string::npos) << scripts;
    std::string scene = DumpSection(r.out, "scene");
    for (const char* node : {"node \"Line\\x0ABreak\"", "node \"Ctl\\x01\"", "node \"Plain\""})
        EXPECT_NE(scene.find(node), std::string::npos) << node << scene;
}

// The extension beside the plug-in: the importer's class among the host's
// import plug-ins.
TEST_F(ScriptsTest, TheIoHooksListTheImportersClass)
{
    SbhostResult r = Sbhost("info", {}, {"--script-extension", SB_IOHOOKS, "--script", "ImportPlugins.classes"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    EXPECT_NE(DumpSection(r.out, "scripts").find("text \"ImportPlugins.classes\" value #(MOXIMP)"), std::string::npos)
        << DumpSection(r.out, "scripts");
}

}  // namespace
