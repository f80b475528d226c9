// The 3DS reader's frame: options, errors, the take and the kit's lifetime.
#include "Tds3dsFixture.h"

#include "geometry/ZuMoxMesh.h"
#include "scene/ZuMoxTakeInfo.h"

namespace tdstest {
namespace {

class Reader3dsTest : public Tds3dsTest
{
};

TEST_F(Reader3dsTest, MeshesWithoutKeyframerGetANodeEach)
{
    Tds3dsFile file;
    file.AddMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    file.AddMesh("Cone", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok) << r.text << r.status;
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(NameOf(Root()->GetChild(0)), "Box");
    EXPECT_EQ(NameOf(Root()->GetChild(1)), "Cone");
    ZuMoxNode* box = Node("Box");
    EXPECT_NE(box->GetMesh<fmt::ZuMoxMesh>(), nullptr);
    EXPECT_EQ(box->GetLocalTranslation(), ZugeTVector(0, 0, 0));
    EXPECT_EQ(box->GetLocalScaling(), ZugeTVector(1, 1, 1));
    EXPECT_STREQ(box->GetCurrentTakeNodeName(), "default take");
    fmt::ZuMoxTakeInfo* info = m_scene->GetTakeInfo("default take");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 0);
    EXPECT_DOUBLE_EQ(info->mLocalTimeSpan.GetStop().ToSeconds(), 5.0);
}

}  // namespace
}  // namespace tdstest
