// What the host sees of the module: its identity and its import class.
#include "E2eFixture.h"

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

}  // namespace
