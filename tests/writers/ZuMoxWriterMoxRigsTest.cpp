// Characters, control sets, poses and character poses in the version 5
// layout: read back through the importer, the blocks of the Parts' cases,
// and nested pose scenes up to the file's nesting limit.
#include "Mox5Fixture.h"
#include "io/ZuMoxKindRegistry.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "rigging/ZuMoxControlSet.h"
#include "writers/ZuMoxCharacterBlocks.h"

namespace mox5test {
namespace {

using scenedump::DumpPose;
using scenedump::SameDump;
using V = std::vector<std::string>;

std::string NameOf(const ZuMoxObject* object)
{
    return object ? object->GetName() : "(none)";
}

// The node ids of the groups, sorted, each once.
std::vector<int> GroupIds(std::vector<int> ids, std::initializer_list<int> groups)
{
    for (int group : groups)
        for (int row = 0; row < GetCharacterGroupCount(group); ++row)
            if (GetCharacterGroupNodeId(group, row) >= 0)
                ids.push_back(GetCharacterGroupNodeId(group, row));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Every character node id the layout has a link for: the single nodes,
// the groups and the game-mode parents.
std::vector<int> LinkIds()
{
    return GroupIds({67, 68, 69, 88, 89}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

// The ids of a control set's FK links: the reference and the groups but props.
std::vector<int> FkIds()
{
    return GroupIds({67}, {0, 1, 2, 3, 4, 5, 6, 9, 10, 11});
}

// A character as the layout holds it: links with their offsets, the input,
// solver parameters, and the control set's type, FK links, effectors and
// first auxiliary effectors.
std::string DumpCharacter(ZuMoxCharacter* character)
{
    std::ostringstream out;
    out << "Character " << character->GetName() << " input " << character->GetInputType() << " "
        << NameOf(character->GetInputObject()) << "\n";
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxCharacterLinkRecord record;
        if (!character->GetLinkRecord(id, &record) || !record.IsSet())
            continue;
        out << "  link " << id << " " << NameOf(record.node) << " " << record.name.Buffer() << " T "
            << scenedump::Vector(record.translationOffset) << " R " << scenedump::Vector(record.rotationOffset)
            << " S " << scenedump::Vector(record.scalingOffset) << "\n";
    }
    const ZuCharacterParamValues* params = character->GetParamValues();
    for (int i = 0; i < ZuCharacterParamCount(); ++i)
        out << "  param " << i << " " << params->GetMode(i) << " " << scenedump::Number(params->GetValue(i)) << "\n";
    ZuMoxControlSet* set = character->GetControlSet();
    out << "  controlSet type " << set->GetType() << "\n";
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxControlSetLink link;
        if (set->GetFKLink(id, &link) && (link.node || !link.name.IsEmpty()))
            out << "  fk " << id << " " << NameOf(link.node) << "\n";
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        ZuMoxControlSetEffector effector;
        if (set->GetEffector(id, &effector) && effector.node)
            out << "  effector " << id << " " << NameOf(effector.node) << " " << effector.show << effector.tActive
                << effector.rActive << effector.candidateTActive << effector.candidateRActive << "\n";
        ZuMoxNode* aux = nullptr;
        if (set->GetAuxEffector(id, &aux, 1) && aux)
            out << "  aux " << id << " " << NameOf(aux) << "\n";
    }
    return out.str();
}

// Characters over nodes of their own: "Hero" with a link on every id,
// solver parameters, a control set of type 1 with FK links, effectors and
// auxiliary effectors; "Follower", a few links, driven by Hero; "Plugged",
// driven by a control-set plug, with one FK link.
struct RigScene
{
    ZuMoxSceneContainer* scene = nullptr;
    ZuMoxCharacter* hero = nullptr;
    ZuMoxCharacter* follower = nullptr;
    ZuMoxCharacter* plugged = nullptr;
};

RigScene BuildRigScene(ZuMoxSdkManager* m)
{
    RigScene s;
    s.scene = m->CreateSceneContainer();
    ZuMoxNode* root = s.scene->GetRootNode();
    s.hero = s.scene->GetCharacter(s.scene->CreateCharacter("Hero"));
    s.follower = s.scene->GetCharacter(s.scene->CreateCharacter("Follower"));
    s.plugged = s.scene->GetCharacter(s.scene->CreateCharacter("Plugged"));
    s.follower->SetInput(ZuMoxCharacter::eInputCharacter, s.hero);
    // The plug input first: it sets the control set from the plug.
    ZuMoxControlSetPlug* plug = s.scene->GetControlSetPlug(s.scene->CreateControlSetPlug("Rig"));
    s.plugged->SetInput(ZuMoxCharacter::eInputControlSet, plug);
    s.plugged->GetControlSet()->SetType(ZuMoxControlSet::EType(1));
    ZuMoxControlSetLink fk;
    fk.node = Below(m, root, "PluggedHips", m->CreateNull());
    s.plugged->GetControlSet()->SetFKLink(1, fk);
    for (int id : LinkIds()) {
        ZuMoxNode* bone = Below(m, root, ("Bone" + std::to_string(id)).c_str(), m->CreateNull());
        ZuMoxCharacterLinkRecord record;
        record.node = bone;
        record.name = bone->GetName();
        record.translationOffset = ZugeTVector(id, 0.5, -1);
        record.rotationOffset = ZugeTVector(0, id * 0.25, 3);
        record.scalingOffset = ZugeTVector(1, 1, 1 + id / 64.0);
        s.hero->SetLinkRecord(id, record, true);
        if (id % 7 == 0)
            s.follower->SetLinkRecord(id, record, true);
    }
    for (int id : FkIds()) {
        ZuMoxControlSetLink fk;
        fk.node = Below(m, root, ("Fk" + std::to_string(id)).c_str(), m->CreateNull());
        s.hero->GetControlSet()->SetFKLink(id, fk);
    }
    for (int i = 0; i < ZuCharacterParamCount(); i += 5) {
        s.hero->GetParamValues()->SetMode(i, 1);
        s.hero->GetParamValues()->SetValue(i, ZuCharacterParamGetMin(i) + 0.5 * (ZuCharacterParamGetMax(i) -
                                                                                    ZuCharacterParamGetMin(i)));
    }
    ZuMoxControlSet* set = s.hero->GetControlSet();
    set->SetType(ZuMoxControlSet::EType(1));
    for (int id = 0; id < eCharacterEffectorCount; id += 3) {
        ZuMoxControlSetEffector effector;
        effector.node = Below(m, root, ("Effector" + std::to_string(id)).c_str(), m->CreateNull());
        effector.show = id % 2 == 0;
        effector.tActive = true;
        effector.rActive = id % 4 == 0;
        effector.candidateTActive = id % 5 == 0;
        effector.candidateRActive = true;
        set->SetEffector(id, effector);
        set->SetAuxEffector(id, Below(m, root, ("Aux" + std::to_string(id)).c_str(), m->CreateNull()), 1);
        // Only the first auxiliary level has a place in the layout.
        set->SetAuxEffector(id, Below(m, root, ("Aux2_" + std::to_string(id)).c_str(), m->CreateNull()), 2);
    }
    return s;
}

class Mox5RigsTest : public Mox5Test, public ::testing::WithParamInterface<int>
{
};

TEST_P(Mox5RigsTest, CharactersAndControlSetsReadBack)
{
    RigScene s = BuildRigScene(manager);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(s.scene, options.get(), GetParam(), "rigs.mox")) << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("rigs.mox");
    ASSERT_NE(read, nullptr) << readCode;
    ASSERT_EQ(read->GetCharacterCount(), 3);
    scenedump::AsciiDigits digits(GetParam() == 0);
    EXPECT_TRUE(SameDump(DumpCharacter(s.hero), DumpCharacter(read->GetCharacter(0))));
    EXPECT_TRUE(SameDump(DumpCharacter(s.follower), DumpCharacter(read->GetCharacter(1))));
    // Plugs are not written: a control set of another type than 0 comes
    // back with a plug of its own, which becomes a plug input.
    std::string plugged = DumpCharacter(s.plugged);
    const std::string plugInput = "input 2 " + NameOf(s.plugged->GetInputObject());
    ASSERT_NE(plugged.find(plugInput), std::string::npos);
    plugged.replace(plugged.find(plugInput), plugInput.size(), "input 2 ControlSetPlug::Plugged_Ctrl");
    EXPECT_TRUE(SameDump(plugged, DumpCharacter(read->GetCharacter(2))));
    ASSERT_EQ(read->GetControlSetPlugCount(), 2);
    EXPECT_STREQ(read->GetControlSetPlug(0)->GetName(), "ControlSetPlug::Hero_Ctrl");
}

INSTANTIATE_TEST_SUITE_P(Modes, Mox5RigsTest, ::testing::Values(0, 1));

// The names of the "LINK" blocks of a group, in file order.
V LinkNames(const std::string& text, const std::string& character, const char* group)
{
    V names;
    for (const std::string& line : AsciiBlock(text, {"CHARACTER", group}))
        if (line.compare(0, 6, "LINK: ") == 0)
            names.push_back(line.substr(6));
    (void)character;
    return names;
}

TEST_F(Mox5Test, CharacterBlocksOfThePartsCases)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxCharacter* bare = scene->GetCharacter(scene->CreateCharacter("Bare"));
    ZuMoxSceneContainer* other = manager->CreateSceneContainer();
    ZuMoxNode* elsewhere = Below(manager, other->GetRootNode(), "Elsewhere", manager->CreateNull());
    // A 4000 row and a 4500 row bound to a node of another scene.
    int oldRow = -1, newRow = -1;
    for (int row = 0; row < GetCharacterGroupCount(0); ++row) {
        int version = GetCharacterGroupNodeVersion(0, row);
        (version <= 4000 ? oldRow : newRow) = oldRow < 0 || version > 4000 ? row : oldRow;
    }
    ASSERT_GE(oldRow, 0);
    ZuMoxCharacterLinkRecord foreign;
    foreign.node = elsewhere;
    foreign.translationOffset = ZugeTVector(5, 5, 5);
    bare->SetLinkRecord(GetCharacterGroupNodeId(0, oldRow), foreign, true);
    if (newRow >= 0)
        bare->SetLinkRecord(GetCharacterGroupNodeId(0, newRow), foreign, true);

    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 0, "bare.mox")) << lastStatus.Buffer();
    std::string text = dir.ReadBytes("bare.mox");
    // Every 4000 row has a block with the identity offsets, no 4500 row has one.
    for (const ZuCharacterLinkGroup& group : kZuCharacterLinkGroups) {
        SCOPED_TRACE(group.field);
        V expected;
        for (int row = 0; row < GetCharacterGroupCount(group.group); ++row)
            if (GetCharacterGroupNodeId(group.group, row) >= 0 && GetCharacterGroupNodeVersion(group.group, row) <= 4000)
                expected.push_back("\"" + std::string(GetCharacterGroupNodeName(group.group, row)) + "\"");
        EXPECT_EQ(LinkNames(text, "Bare", group.field), expected);
    }
    const std::string oldName = GetCharacterGroupNodeName(0, oldRow);
    V oldLink = AsciiBlock(text, {"CHARACTER", "BASE", "LINK: \"" + oldName + "\""});
    EXPECT_EQ(oldLink, (V{"TOFFSETX: 0", "TOFFSETY: 0", "TOFFSETZ: 0", "ROFFSETX: 0", "ROFFSETY: 0", "ROFFSETZ: 0",
                          "SOFFSETX: 1", "SOFFSETY: 1", "SOFFSETZ: 1"}));
    V character = AsciiBlock(text, {"CHARACTER"});
    EXPECT_EQ(Line(character, "CONSTRAINT"), "CONSTRAINT: \"Constraint::Bare\"");
    // Without an input: type 4, and both indexes -1.
    EXPECT_EQ(Line(character, "ACTORINDEX"), "ACTORINDEX: -1");
    EXPECT_EQ(Line(character, "CHARACTERINDEX"), "CHARACTERINDEX: -1");
    V constraints = AsciiBlock(text, {"Constraints", "Group", "Constraint: \"Constraint::Bare\""});
    EXPECT_EQ(constraints, (V{"Type: \"Character\"", "MultiLayer: 1", "Flags: \"Active\"", "Description: \"Character\""}));

    // Input types: a plug gives both indexes -1, an actor neither.
    ZuMoxControlSetPlug* plug = scene->GetControlSetPlug(scene->CreateControlSetPlug("Plug"));
    bare->SetInput(ZuMoxCharacter::eInputControlSet, plug);
    ASSERT_TRUE(Write5(scene, options.get(), 0, "plug.mox"));
    character = AsciiBlock(dir.ReadBytes("plug.mox"), {"CHARACTER"});
    EXPECT_EQ(Line(character, "INPUTOUTPUTTYPE"), "INPUTOUTPUTTYPE: 2");
    EXPECT_EQ(Line(character, "ACTORINDEX"), "ACTORINDEX: -1");
    EXPECT_EQ(Line(character, "CHARACTERINDEX"), "CHARACTERINDEX: -1");
    // The scene model has no actor: a constraint that answers the actor's type.
    struct Actor : ZuMoxConstraintParent
    {
        using ZuMoxConstraintParent::ZuMoxConstraintParent;
        int GetObjectType() const override { return eMoxObjectConstraintKind6; }
    };
    Actor actor(manager, "Actor");
    bare->SetInput(ZuMoxCharacter::eInputActor, &actor);
    ASSERT_EQ(bare->GetInputType(), 0);
    ASSERT_TRUE(Write5(scene, options.get(), 0, "actor.mox"));
    character = AsciiBlock(dir.ReadBytes("actor.mox"), {"CHARACTER"});
    EXPECT_EQ(Line(character, "ACTORINDEX"), "(absent)");
    EXPECT_EQ(Line(character, "CHARACTERINDEX"), "(absent)");

    // Option 8 off: neither the characters nor their list.
    options->SetOption(eMoxOptionCharacters, false);
    ASSERT_TRUE(Write5(scene, options.get(), 0, "off.mox"));
    text = dir.ReadBytes("off.mox");
    EXPECT_EQ(text.find("CHARACTER:"), std::string::npos);
    EXPECT_EQ(text.find("Constraints:"), std::string::npos);
    options->SetOption(eMoxOptionCharacters, true);
    scene->DestroyCharacter(0);
    ASSERT_TRUE(Write5(scene, options.get(), 0, "none.mox"));
    text = dir.ReadBytes("none.mox");
    EXPECT_EQ(text.find("CHARACTER:"), std::string::npos);
    EXPECT_EQ(text.find("Constraints:"), std::string::npos);
}

TEST_F(Mox5Test, PosesReadBackWithModelNames)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* hips = Below(manager, scene->GetRootNode(), "Hips", manager->CreateNull());
    ZugeMatrix identity;
    ZugeMatrix moved(ZugeTVector(1, 2, 3), ZugeTVector(0, 90, 0), ZugeTVector(1, 2, 1));
    ZuMoxPose* rest = manager->CreatePose("Rest", 0);
    rest->Add(hips->GetName(), identity);
    rest->Add("Loose", moved, true);
    scene->AddPose(rest);
    ZuMoxPose* bind = manager->CreatePose("Bind", 1);
    bind->Add(hips->GetName(), moved);
    scene->AddPose(bind);
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write5(scene, options.get(), mode, "poses.mox"));
        if (mode == 0) {
            std::string text = dir.ReadBytes("poses.mox");
            V node = AsciiBlock(text, {"SceneGenericPersistence", "Pose: \"Pose::Rest\"", "PoseNode"});
            EXPECT_EQ(Names(node), (V{"Node", "Matrix", "Local"}));
            EXPECT_EQ(Names(AsciiBlock(text, {"SceneGenericPersistence", "Pose: \"Pose::Bind\"", "PoseNode"})),
                      (V{"Node", "Matrix"}));
            EXPECT_NE(text.find("Local: 1"), std::string::npos);
            EXPECT_EQ(Line(AsciiBlock(text, {"SceneGenericPersistence", "Pose: \"Pose::Bind\""}), "Type"),
                      "Type: \"BindPose\"");
        }
        ZuMoxSceneContainer* read = ReadFile("poses.mox");
        ASSERT_NE(read, nullptr) << readCode;
        ASSERT_EQ(read->GetPoseCount(), 2);
        scenedump::AsciiDigits digits(mode == 0);
        std::string expected = DumpPose(rest);
        expected.replace(expected.find("\"Loose\""), 7, "\"Model::Loose\"");
        EXPECT_TRUE(SameDump(expected, DumpPose(read->GetPose(0))));
        EXPECT_TRUE(SameDump(DumpPose(bind), DumpPose(read->GetPose(1))));
    }
}

// A character pose whose scene holds a mesh and its character linked to
// it, with the next level's pose inside it, levels deep.
void NestPoses(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, int levels)
{
    for (int level = 0; level < levels; ++level) {
        ZuMoxCharacterPose* pose = scene->GetCharacterPose(scene->CreateCharacterPose(("Level" + std::to_string(level)).c_str()));
        ASSERT_NE(pose, nullptr);
        scene = pose->GetScene();
        ZuMoxMesh* mesh = mox6test::QuadMesh(m, 3);
        ZuMoxNode* body = Below(m, scene->GetRootNode(), ("Body" + std::to_string(level)).c_str(), mesh);
        ZuMoxCharacterLinkRecord record;
        record.node = body;
        record.name = body->GetName();
        record.translationOffset = ZugeTVector(level, 0, 0);
        ASSERT_NE(pose->GetCharacter(), nullptr);
        pose->GetCharacter()->SetLinkRecord(1, record, true);
    }
}

TEST_F(Mox5Test, CharacterPosesNestSevenLevelsDeep)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    NestPoses(manager, scene, 7);
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write5(scene, options.get(), mode, "nested.mox")) << lastCode << " " << lastStatus.Buffer();
        ZuMoxSceneContainer* read = ReadFile("nested.mox");
        ASSERT_NE(read, nullptr) << readCode;
        for (int level = 0; level < 7; ++level) {
            SCOPED_TRACE(level);
            ASSERT_EQ(read->GetCharacterPoseCount(), 1);
            ZuMoxCharacterPose* pose = read->GetCharacterPose(0);
            EXPECT_STREQ(pose->GetName(), ("Pose::Level" + std::to_string(level)).c_str());
            read = pose->GetScene();
            ASSERT_NE(read, nullptr);
            ZuMoxNode* body = read->GetRootNode()->FindChild(("Model::Body" + std::to_string(level)).c_str(), false);
            ASSERT_NE(body, nullptr);
            // Geometry is not read inside a pose: a null stands in.
            ASSERT_NE(body->GetNodeAttribute(), nullptr);
            EXPECT_EQ(body->GetNodeAttribute()->GetAttributeType(), ZuMoxNodeAttribute::eNull);
            ASSERT_NE(pose->GetCharacter(), nullptr);
            ZuMoxCharacterLinkRecord record;
            ASSERT_TRUE(pose->GetCharacter()->GetLinkRecord(1, &record));
            EXPECT_EQ(record.node, body);
            EXPECT_EQ(record.translationOffset[0], level);
        }
        EXPECT_EQ(read->GetCharacterPoseCount(), 0);
    }
}

// The binary field file has a record table of fixed depth; an ascii file
// nests without end, and the reader stops at its own cap.
TEST_F(Mox5Test, PoseScenesPastTheNestingLimitFailTheWrite)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    NestPoses(manager, scene, 70);
    Options options = NewOptions();
    EXPECT_FALSE(Write5(scene, options.get(), 1, "deep.mox"));
    // Not a full disk: the field file's own text.
    EXPECT_EQ(lastCode, 5);
    EXPECT_FALSE(dir.Exists("deep.mox"));
    EXPECT_NE(std::string(lastStatus.Buffer()).find("Blocks nested too deep"), std::string::npos)
        << lastStatus.Buffer();
}

TEST_F(Mox5Test, PoseSceneWithoutItsWriterFailsTheWrite)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    NestPoses(manager, scene, 1);
    Options options = NewOptions();
    ZuWriterFactory kept = ZuSetWriterFactory(3, nullptr);
    bool ok = Write5(scene, options.get(), 1, "lost.mox");
    ZuSetWriterFactory(3, kept);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lastCode, 5);
    EXPECT_FALSE(lastStatus.IsEmpty());
}

}  // namespace
}  // namespace mox5test
