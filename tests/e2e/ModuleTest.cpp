// What the host sees of the module: its identity and its import class.
#include "E2eFixture.h"
#include "platform/hostsdk/PluginProtocol.h"
#include "platform/os/OsLibrary.h"

namespace {

class ModuleTest : public E2eTest
{
};

TEST_F(ModuleTest, TheHostSeesTheModulesIdentityAndExtensions)
{
    SbhostResult plain = Sbhost("info", {});
    ASSERT_EQ(plain.code, 0) << plain.err << plain.out;
    ExpectGolden(DumpSection(plain.out, "plugin"), "info.dump");
    EXPECT_EQ(DumpSection(plain.out, "dialogs"), "dialogs\n") << "the about box opens nothing";

    // The same dump with --solver on the host's command line: the module must then list five
    // extensions, in exactly this order.
    SbhostResult solver = Sbhost("info", {}, {"--solver"});
    ASSERT_EQ(solver.code, 0) << solver.err;
    EXPECT_NE(solver.out.find("  extensions 5 \"mox\" \"bvh\" \"htr\" \"asf\" \"amc\"\n"), std::string::npos)
        << solver.out;
}

TEST_F(ModuleTest, AMoxFileImportsWithPromptsSuppressed)
{
    SbhostResult r = Sbhost("import", {Fixture("three-takes.mox")}, {"--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("  result 1\n"), std::string::npos) << r.out;
}

// The module gives the importer the readers of the foreign formats at load.
TEST_F(ModuleTest, ForeignFormatsImportThroughTheirReaders)
{
    const struct
    {
        const char* name;
        const char* text;
        // A name the import part must hold. The OBJ gives it on its g line, the DXF as the layer
        // of its 3DFACE (group code 8), so finding it shows that the reader took in the file's
        // content.
        const char* node;
    } files[] = {
        {"tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng plate\nf 1 2 3\n", "plate"},
        {"tri.dxf",
         "  0\nSECTION\n  2\nENTITIES\n  0\n3DFACE\n  8\nplate\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n0\n 31\n0\n"
         " 12\n0\n 22\n1\n 32\n0\n 13\n0\n 23\n1\n 33\n0\n  0\nENDSEC\n  0\nEOF\n",
         "plate"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // The host offers the module only its own extensions: forced here.
        SbhostResult r = Sbhost("import", {Write(f.name, f.text)}, {"--suppress-prompts", "--force"});
        // The exit code tells how the host's run went, and the result line what the import
        // returned, so both are checked.
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("  result 1\n"), std::string::npos) << r.out;
        EXPECT_EQ(Faults(r.out), "");
        EXPECT_NE(ImportPart(r.out).find(f.node), std::string::npos) << r.out;
    }
}

// The descriptor is the module's one class; any other index has none.
TEST_F(ModuleTest, OnlyClassZeroHasADescriptor)
{
    sbhost::LoadedModule module;
    std::string error;
    ASSERT_TRUE(sbhost::LoadModule(SB_SCENEBRIDGE, module, error)) << error;
    // Looks the module up again by the path it was loaded from, to reach the exported function
    // itself and compare its answer with the class that LoadModule found.
    sbos::Library* library = sbos::OpenLoadedLibrary(module.path.c_str());
    ASSERT_TRUE(library);
    auto classDesc = reinterpret_cast<LibClassDescFunction>(sbos::FindLibrarySymbol(library, "LibClassDesc"));
    ASSERT_TRUE(classDesc);
    EXPECT_EQ(classDesc(0), module.importClass);
    EXPECT_EQ(classDesc(0), classDesc(0)) << "made once";
    // One below the range, the first past it and one well beyond.
    for (int i : {-1, 1, 7})
        EXPECT_EQ(classDesc(i), nullptr) << i;
    // This handle goes back before UnloadModule lets go of the module; classDesc must not be
    // called after that.
    sbos::FreeLibrary(library);
    sbhost::UnloadModule(module);
}

}  // namespace
