// The 3DS writer's frame: options, errors, renaming, the walk and the save.
#include "Tds3dsWriteFixture.h"

#include "base/ZuObjectName.h"
#include "formats/ZuRenamingStrategy3DS.h"

namespace tdswrite {
namespace {

using tk3dstest::S;

class Writer3dsTest : public Tds3dsWriteTest
{
};

TEST_F(Writer3dsTest, SmokeMeshLightCamera)
{
    Triangle("Box");
    LightNode("Lamp", 0);
    CameraNode("Cam");
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    ASSERT_TRUE(w.file.loaded);
    EXPECT_EQ(w.file.meshes.size(), 1u);
    EXPECT_EQ(w.file.omnis.size(), 1u);
    EXPECT_EQ(w.file.cameras.size(), 1u);
    EXPECT_EQ(w.file.objectNodes.size(), 1u);
    EXPECT_EQ(w.file.keyframer.animationLength, 100);
}

}  // namespace
}  // namespace tdswrite
