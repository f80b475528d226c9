// Scenes written by the version 6 writer and read back by the reader:
// every object of the small scene by name, in each file mode.
#include "Mox6Fixture.h"

namespace mox6test {
namespace {

using scenedump::DumpConstraint;
using scenedump::DumpNode;
using scenedump::DumpObject;
using scenedump::DumpPose;
using scenedump::DumpSceneInfo;
using scenedump::SameDump;

// One way of writing the small scene. The test writes it in this mode, reads it back through
// another manager and compares dumps of both sides object by object. An empty password means the
// file is written without protection, and the label only names the case.
struct ModeCase
{
    const char* label;
    int mode;
    const char* password;
};

class Mox6RoundTripTest : public Mox6Test, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(Mox6RoundTripTest, EveryObjectReadsBackAsWritten)
{
    const ModeCase& c = GetParam();
    SmallScene s = BuildSmallScene(manager);
    Options options = NewOptions();
    // Looks at the first character, so a case without a password must give "" and not a null
    // pointer.
    if (*c.password) {
        options->mPasswordProtection = true;
        options->mPassword = c.password;
    }
    ASSERT_TRUE(WriteFile(s.scene, options.get(), c.mode, "small.mox")) << lastCode << " " << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("small.mox", c.password);
    ASSERT_NE(read, nullptr) << readCode;
    ZuMoxSdkManager* reading = readers.back().get();
    // Has to exist before the first dump and stay alive through the last comparison.
    scenedump::AsciiDigits digits(c.mode == ZuMoxWriterMox6::eAscii);

    ZuMoxNode* root = s.scene->GetRootNode();
    // The loop below adds only direct children of the root, so the two limb nodes are listed by
    // hand. Hips is skipped there because it is already in the list.
    std::vector<ZuMoxNode*> nodes = {s.hips, s.limb, s.limbNode};
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (root->GetChild(i) != s.hips)
            nodes.push_back(root->GetChild(i));
    for (ZuMoxNode* node : nodes) {
        // Searched by name in the whole manager, so this finds a node wherever it hangs and says
        // nothing about its parent.
        ZuMoxNode* back = reading->FindNode(node->GetName(), 0);
        ASSERT_NE(back, nullptr) << node->GetName();
        EXPECT_TRUE(SameDump(DumpNode(node), DumpNode(back))) << node->GetName();
    }
    EXPECT_TRUE(SameDump(DumpNode(s.scene->GetCameraSwitcherNode()), DumpNode(read->GetCameraSwitcherNode())));

    ASSERT_EQ(read->GetTakeNodeContainerCount(), 1);
    EXPECT_TRUE(SameDump(DumpObject("GenericNode", s.scene->GetTakeNodeContainer(0)),
                         DumpObject("GenericNode", read->GetTakeNodeContainer(0))));
    ASSERT_NE(read->GetSceneInfo(), nullptr);
    EXPECT_TRUE(SameDump(DumpSceneInfo(s.scene->GetSceneInfo()), DumpSceneInfo(read->GetSceneInfo())));
    // Poses are compared index by index, so their order in the file counts too.
    ASSERT_EQ(read->GetPoseCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(SameDump(DumpPose(s.scene->GetPose(i)), DumpPose(read->GetPose(i))));
    ASSERT_EQ(read->GetControlSetPlugCount(), 1);
    EXPECT_TRUE(SameDump(DumpObject("ControlSetPlug", s.scene->GetControlSetPlug(0)),
                         DumpObject("ControlSetPlug", read->GetControlSetPlug(0))));
    ASSERT_EQ(read->GetConstraintCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(SameDump(DumpConstraint(s.scene->GetConstraint(i)), DumpConstraint(read->GetConstraint(i))));

    if (*c.password) {
        EXPECT_EQ(ReadFile("small.mox", "wrong"), nullptr);
        EXPECT_EQ(readCode, ZuMoxIO::ePasswordError);
        EXPECT_EQ(ReadFile("small.mox", ""), nullptr);
        EXPECT_EQ(readCode, ZuMoxIO::ePasswordError);
        // The last reader belongs to the failed read with the empty password. It must hold no
        // Hips, so a refused file leaves no such node behind.
        EXPECT_EQ(readers.back()->FindNode("Model::Hips", 0), nullptr);
    }
}

// The label becomes the end of the test's name, so each must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Modes, Mox6RoundTripTest,
                         ::testing::Values(ModeCase{"ascii", 0, ""}, ModeCase{"binary", 1, ""},
                                           ModeCase{"encrypted", 2, ""}, ModeCase{"password", 1, "secret"},
                                           ModeCase{"encryptedPassword", 2, "secret"}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace mox6test
