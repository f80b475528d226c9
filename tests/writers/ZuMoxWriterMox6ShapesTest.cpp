// Shapes, flipped surfaces, characters and parent constraints in the
// version 6 layout.
#include "Mox6Fixture.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxShape.h"
#include "rigging/ZuCharacterNodeTable.h"

namespace mox6test {
namespace {

using scenedump::SameDump;

// A mesh and a surface each carry one shape that differs from its base in a few points. After the
// round trip the shape must again hold full point positions, not offsets from the base.
TEST_F(Mox6Test, ShapesReadBackAsTheirPoints)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(4);
    for (int i = 0; i < 4; ++i)
        mesh->SetControlPointAt(ZugeTVector(i, i % 2, 0, 1), ZugeTVector(0, 0, 1, 0), i);
    mesh->BeginPolygon();
    // The points lie in a zigzag, (0,0), (1,1), (2,0), (3,1), so the polygon takes them as 0, 1,
    // 3, 2.
    for (int i : {0, 1, 3, 2})
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    ZuMoxShape* smile = manager->CreateShape();
    smile->InitControlPoints(4);
    // Points 0 and 1 equal the mesh's. Point 2 moves from y 0 to 0.5 and point 3 from z 0 to -1,
    // so both changed and unchanged points are covered.
    for (int i = 0; i < 4; ++i)
        smile->SetControlPointAt(ZugeTVector(i, i % 2 + (i == 2 ? 0.5 : 0.0), i == 3 ? -1.0 : 0.0, 1),
                                 ZugeTVector(0, 0, 1, 0), i);
    mesh->AddShape(smile, "Smile");
    Below(manager, scene->GetRootNode(), "Face", mesh);
    ZuMoxNurb* nurb = manager->CreateNurb();
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 4, ZuMoxNurb::eOpen));
    for (int i = 0; i < 16; ++i)
        nurb->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, 0, 1);
    ZuMoxShape* bulge = manager->CreateShape();
    bulge->InitControlPoints(16);
    // A 4 by 4 grid in which only index 5, at x 1 and y 1, is raised to z 2.
    for (int i = 0; i < 16; ++i)
        bulge->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, i == 5 ? 2.0 : 0.0, 1);
    nurb->AddShape(bulge, "Bulge");
    Below(manager, scene->GetRootNode(), "Sheet", nurb);

    Options options = NewOptions();
    for (int mode : {0, 1}) {
        ASSERT_TRUE(WriteFile(scene, options.get(), mode, "shapes.mox")) << lastStatus.Buffer();
        ASSERT_NE(ReadFile("shapes.mox"), nullptr);
        for (const char* name : {"Model::Face", "Model::Sheet"}) {
            ZuMoxNode* back = readers.back()->FindNode(name, 0);
            ASSERT_NE(back, nullptr) << name;
            ZuMoxGeometry* read = back->GetGeometry<ZuMoxGeometry>();
            ZuMoxGeometry* original = manager->FindNode(name, 0)->GetGeometry<ZuMoxGeometry>();
            ASSERT_EQ(read->GetShapeCount(), 1) << name;
            EXPECT_STREQ(read->GetShapeName(0), original->GetShapeName(0));
            ZuMoxShape* a = original->GetShape(0);
            ZuMoxShape* b = read->GetShape(0);
            ASSERT_EQ(b->GetControlPointsCount(), a->GetControlPointsCount()) << name;
            // Compared exactly, without a tolerance, which works in ascii as well because values
            // such as 0.5 and -1 have short exact decimals. The fourth coordinate is not compared.
            for (int i = 0; i < a->GetControlPointsCount(); ++i)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(b->GetControlPoints()[i][c], a->GetControlPoints()[i][c]) << name << " " << i;
        }
    }
}

// The surface has 4 by 5 points and orders 3 and 4. Both pairs are unequal, so a swap of U and V
// shows in every number checked after reading.
TEST_F(Mox6Test, FlippedSurfaceIsWrittenFromItsCopy)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNurb* nurb = manager->CreateNurb();
    nurb->SetOrder(3, 4);
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 5, ZuMoxNurb::eOpen));
    // The first index runs fastest with 4 points to a row: index 19, the last of 20, lands at x 3
    // and y 4.
    for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
        nurb->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, 0, 1);
    nurb->SetApplyFlipUV(true);
    Below(manager, scene->GetRootNode(), "Flipped", nurb);
    // Taken after the surface is built and before the write, so an attribute the writer made and
    // did not destroy would raise the later count.
    const int attributes = manager->GetNodeAttributeCount();
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "flip.mox"));
    // The copy is gone again.
    EXPECT_EQ(manager->GetNodeAttributeCount(), attributes);
    ASSERT_NE(ReadFile("flip.mox"), nullptr);
    ZuMoxNurb* back = readers.back()->FindNode("Model::Flipped", 0)->GetNurb<ZuMoxNurb>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUCount(), 5);
    EXPECT_EQ(back->GetVCount(), 4);
    EXPECT_EQ(back->GetUOrder(), 4);
    EXPECT_EQ(back->GetVOrder(), 3);
    // The flip swaps the knot vectors too, so the U knots read back are as many as the original's
    // V knots.
    EXPECT_EQ(back->GetUKnotCount(), nurb->GetVKnotCount());
}

// Fills one link in each usable group, five single links by name and one link that cannot be
// written, then counts what comes back. Matching the total catches a lost link as well as one too
// many.
TEST_F(Mox6Test, CharacterLinksInEveryGroupAndUnusableLinksLeftOut)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    // A second scene of the same manager, so the foreign node is a valid object that is simply not
    // part of the scene being written.
    ZuMoxSceneContainer* other = manager->CreateSceneContainer();
    ZuMoxNode* foreign = Below(manager, other->GetRootNode(), "Foreign", nullptr);
    ZuMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter("Full"));
    int linked = 0;
    for (int group = 0; group < 12; ++group) {
        if (group == 8)
            continue;
        // A negative id means the group has no first entry. Such groups are skipped and not
        // counted, which keeps the expected total right.
        int id = GetCharacterGroupNodeId(group, 0);
        if (id < 0)
            continue;
        ZuMoxCharacterLinkRecord record;
        record.node = Below(manager, scene->GetRootNode(), ("G" + std::to_string(group)).c_str(), nullptr);
        // The group number doubles as the x offset, so a link that comes back under another
        // group's id is noticed: group 5 must return 5.
        record.translationOffset = ZugeTVector(group, 0, 0);
        character->SetLinkRecord(id, record, true);
        ++linked;
    }
    // These records carry a name and no node. The total below adds 5 for them, so none of these
    // ids may also be the first entry of a group.
    for (int id : {67, 68, 69, 88, 89}) {
        ZuMoxCharacterLinkRecord record;
        record.name = ("Single" + std::to_string(id)).c_str();
        character->SetLinkRecord(id, record, true);
    }
    // Bound to a node of another scene, without a name: left out.
    int spare = GetCharacterGroupNodeId(2, 1);
    // The spare id is entry 1 of group 2, while the loop above used entry 0, so this does not
    // replace a link that is expected back.
    ZuMoxCharacterLinkRecord away;
    away.node = foreign;
    character->SetLinkRecord(spare, away, true);
    // The static cast is not checked at run time, so type 4 has to be the one that creates a
    // parent constraint.
    auto* parent = static_cast<ZuMoxConstraintParent*>(manager->CreateConstraint("Lonely", 4));
    scene->AddConstraint(parent);

    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "rig.mox"));
    std::string text = dir.ReadBytes("rig.mox");
    // A parent constraint without sources has neither "Version" nor "Offset".
    std::size_t lonely = text.find("Constraint: \"Constraint::Lonely\"");
    ASSERT_NE(lonely, std::string::npos);
    // The block ends at the first closing brace indented by exactly four spaces. Braces of nested
    // blocks are indented further and do not match, so the searches below stay within this
    // constraint.
    std::string block = text.substr(lonely, text.find("\n    }", lonely) - lonely);
    EXPECT_EQ(block.find("Offset:"), std::string::npos);
    EXPECT_EQ(block.find("Version:"), std::string::npos);
    ZuMoxSceneContainer* read = ReadFile("rig.mox");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCharacterCount(), 1);
    ZuMoxCharacter* back = read->GetCharacter(0);
    int found = 0;
    for (int id = 0; id < 191; ++id) {
        ZuMoxCharacterLinkRecord record;
        // A record counts only if the lookup succeeds and the record is set, so an empty entry
        // does not raise the total.
        if (back->GetLinkRecord(id, &record) && record.IsSet())
            ++found;
    }
    // Every group's link and the five single nodes; not the unusable one.
    EXPECT_EQ(found, linked + 5);
    ZuMoxCharacterLinkRecord record;
    // Passes both when there is no record for the id and when there is one that is not set.
    EXPECT_FALSE(back->GetLinkRecord(spare, &record) && record.IsSet());
    for (int group = 0; group < 12; ++group) {
        int id = group == 8 ? -1 : GetCharacterGroupNodeId(group, 0);
        // Links that did not come back are passed over here, since the total above already fails
        // for them. This loop checks only that each offset stayed with its own group.
        if (id >= 0 && back->GetLinkRecord(id, &record) && record.IsSet()) {
            EXPECT_EQ(record.translationOffset[0], group) << group;
        }
    }
}

}  // namespace
}  // namespace mox6test
