// Parent references on save, node ids on read, and the pairing of targets.
#include "Tk3dsScenes.h"

#include <vector>

namespace tk3dstest {
namespace {

// Checks how node parents and targets survive a save and a read. The first test puts nodes whose
// parents are given by name, saves them and reads the file back, so that names become ids and ids
// become names again. The other two assemble keyframer chunks by hand to reach id patterns and
// target orders directly. Results are compared in node order, so a node inserted into a scene
// shifts the expected entries and can shift the ids that hand-made parents refer to.
class Tk3dsHierarchy : public Tk3dsTest
{
protected:
    static bool PutObject(Database* db, const char* name, const char* parent, const char* instance = "")
    {
        Held<ObjectNode> node;
        if (!InitObjectNode(node.Slot(), 0, 0, 0, 0, 0))
            return false;
        node->name = name;
        node->parent = parent;
        node->instance = instance;
        return PutObjectNode(db, node.Get());
    }
    // A node that cannot be got adds no entry, so a failed get shows up as a list that is too
    // short.
    static std::vector<std::string> ObjectParents(Database* db)
    {
        std::vector<std::string> parents;
        Held<ObjectNode> node;
        for (int i = 0; i < GetObjectNodeCount(db); ++i)
            if (GetObjectNode(db, i, node.Slot()))
                parents.push_back(S(node->parent));
        return parents;
    }
    // A node chunk with an id (or none, -1), a name and a parent id.
    static std::string NodeChunk(std::uint16_t kind, int id, const std::string& name, std::uint16_t parent)
    {
        // The id chunk goes before the header chunk, and id -1 drops it whole instead of writing a
        // marker. The tests pass 0xFFFF as the parent id of a node that has none.
        return Chunk(kind, (id >= 0 ? Chunk(0xB030, U16(std::uint16_t(id))) : std::string()) +
                               Chunk(0xB010, Str(name) + U16(0) + U16(0) + U16(parent)));
    }
};

TEST_F(Tk3dsHierarchy, ParentNamesResolveToNodesPutBefore)
{
    NewDatabase db, read;
    ASSERT_TRUE(PutObject(db, "Root", ""));
    ASSERT_TRUE(PutObject(db, "$$$DUMMY", "Root", "Arm"));
    ASSERT_TRUE(PutObject(db, "Hand", "$$$DUMMY.Arm"));
    ASSERT_TRUE(PutObject(db, "Lost", "Nobody"));
    // Late is put only on the next line, so the reference finds nothing and Early reads back
    // without a parent.
    ASSERT_TRUE(PutObject(db, "Early", "Late"));
    ASSERT_TRUE(PutObject(db, "Late", "Root"));
    // A node does not count as put before itself, so this reference is dropped too.
    ASSERT_TRUE(PutObject(db, "Self", "Self"));
    ASSERT_TRUE(PutObject(db, "Root", "Root"));  // the first node of a reference is the parent
    ASSERT_TRUE(PutObject(db, "$$$DUMMY", "Hand"));
    ASSERT_TRUE(PutObject(db, "Finger", "$$$DUMMY"));  // not the dummy of instance Arm
    // A spot's target is no parent, its target parent name resolves alike.
    Held<SpotNode> spot;
    ASSERT_TRUE(InitSpotNode(spot.Slot(), 0, 0, 0, 0, 0, 0));
    spot->name = "Spot";
    spot->parent = "Hand";
    // A target may hang on its own spot node: this one reads back as Spot, whereas an object
    // naming itself as parent loses the reference.
    spot->targetParent = "Spot";
    ASSERT_TRUE(PutSpotNode(db, spot.Get()));
    spot->name = "Spot2";
    spot->parent = "Spot";
    spot->targetParent = "Nobody";
    ASSERT_TRUE(PutSpotNode(db, spot.Get()));
    ASSERT_TRUE(Load(Save(db), read));
    // Finger tells the two dummies apart: its parent reads back as plain $$$DUMMY, the ninth
    // object, where the second object would have given $$$DUMMY.Arm.
    EXPECT_EQ(ObjectParents(read), (std::vector<std::string>{"", "Root", "$$$DUMMY.Arm", "", "", "Root", "", "Root",
                                                            "Hand", "$$$DUMMY"}));
    Held<SpotNode> got;
    ASSERT_TRUE(GetSpotNode(read, 0, got.Slot()));
    EXPECT_EQ(S(got->parent), "Hand");
    EXPECT_EQ(S(got->targetParent), "Spot");
    ASSERT_TRUE(GetSpotNode(read, 1, got.Slot()));
    EXPECT_EQ(S(got->parent), "Spot");
    EXPECT_EQ(S(got->targetParent), "");
    // Names that resolve to nothing are dropped without an error.
    EXPECT_EQ(GetErrorCount(), 0);
}

TEST_F(Tk3dsHierarchy, IdsPresentAbsentDuplicatedAndOutOfRange)
{
    std::string keyframer = NodeChunk(0xB002, 5, "A", 0xFFFF) +  // id 5
                            NodeChunk(0xB002, -1, "B", 5) +      // id 1, its position
                            NodeChunk(0xB002, 5, "C", 1) +       // a second id 5: A keeps it
                            NodeChunk(0xB002, -1, "D", 5) +      // id 3
                            NodeChunk(0xB002, 7, "E", 99) +      // no node has id 99
                            NodeChunk(0xB002, 8, "F", 9) +       // F and G name each other
                            NodeChunk(0xB002, 9, "G", 8) +
                            NodeChunk(0xB002, 10, "H", 10) +     // itself
                            NodeChunk(0xB002, 11, "I", 3);
    NewDatabase db;
    ASSERT_TRUE(Load(File3ds("", keyframer), db));
    // Ids, unlike names on save, may refer forward: F finds G, which comes later. Loops are kept
    // as well, so code that climbs parents cannot count on reaching a root.
    EXPECT_EQ(ObjectParents(db), (std::vector<std::string>{"", "A", "B", "A", "", "G", "F", "H", "D"}));
}

TEST_F(Tk3dsHierarchy, TargetsPairWithTheirNodesByName)
{
    auto track = [](float x) { return TrackChunk(0xB020, {{0, Floats({x, 0, 0})}}); };
    auto target = [&](std::uint16_t kind, const std::string& name, float x, std::uint16_t parent = 0xFFFF) {
        // NodeChunk returns a closed chunk, so a track can go inside only if the length in bytes 2
        // to 5 grows by the track's size; otherwise the track would be read as a sibling.
        std::string chunk = NodeChunk(kind, -1, name, parent);
        return chunk.substr(0, 2) + U32(std::uint32_t(chunk.size() + track(x).size())) + chunk.substr(6) + track(x);
    };
    // Without id chunks a node's id is its position among all nodes, targets included: the target
    // Early is 0, the node Early 1, the first Twin 2. So parent 1 reads as Early and parent 2 as
    // Twin.
    std::string keyframer = target(0xB006, "Early", 1) +    // before its node
                            NodeChunk(0xB007, -1, "Early", 0xFFFF) +
                            NodeChunk(0xB007, -1, "Twin", 0xFFFF) + NodeChunk(0xB007, -1, "Twin", 0xFFFF) +
                            target(0xB006, "Twin", 2, 1) + target(0xB006, "Twin", 3) +
                            target(0xB006, "Extra", 4) +    // no node
                            NodeChunk(0xB007, -1, "Alone", 0xFFFF) +
                            NodeChunk(0xB003, -1, "Cam", 0xFFFF) + target(0xB004, "Cam", 5, 2) +
                            target(0xB006, "Cam", 6);       // a spot target is not a camera's
    NewDatabase db;
    ASSERT_TRUE(Load(File3ds("", keyframer), db));
    ASSERT_EQ(GetSpotNodeCount(db), 4);
    struct Expected
    {
        const char* name;
        const char* targetParent;
        float x;  // of the target key, 0 without a target
    };
    // Nodes of one name take their targets in file order, so the first Twin gets x 2 and the
    // second x 3.
    const Expected spots[] = {{"Early", "", 1}, {"Twin", "Early", 2}, {"Twin", "", 3}, {"Alone", "", 0}};
    Held<SpotNode> spot;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetSpotNode(db, i, spot.Slot()));
        EXPECT_EQ(S(spot->name), spots[i].name);
        EXPECT_EQ(S(spot->targetParent), spots[i].targetParent) << i;
        EXPECT_EQ(spot->target.Count(), spots[i].x != 0 ? 1u : 0u) << i;
        // The count check above does not stop the test, so the value is read only where there is
        // one.
        if (spot->target.Count()) {
            EXPECT_EQ(spot->target.values[0].x, spots[i].x);
        }
    }
    Held<CameraNode> camera;
    ASSERT_EQ(GetCameraNodeCount(db), 1);
    ASSERT_TRUE(GetCameraNode(db, 0, camera.Slot()));
    ASSERT_EQ(camera->target.Count(), 1u);
    EXPECT_EQ(camera->target.values[0].x, 5);
    EXPECT_EQ(S(camera->targetParent), "Twin");
}

}  // namespace
}  // namespace tk3dstest
