/*
 * Checks the search for nodes, materials, videos and containers whose names clash, and the
 * strategy that numbers repeated names. Small trees and tables pin down the order of the results
 * and which earlier entries count. Random rounds then run the hashed lookups beside plain scans of
 * the same input and compare the outcome. The fixture owns the meshes and media, while the manager
 * makes the nodes; the finder gets at a mesh's layers through a function the fixture installs in a
 * shared table. Meshes must leave their nodes, and media are taken out of the content, before
 * their owners let them go.
 */
#include "scene/ZuMoxNodeFinder.h"

#include "NodeFixture.h"
#include "base/ZuObjectName.h"
#include "objects/ZuObjectList.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuNumberRenamingStrategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

using Names = std::vector<std::string>;

// A material, texture or video: a named object whose holder a texture's
// holder may take as source, as a texture takes its video.
class MediaHolder : public OwnedHolder
{
public:
    ZU_CLASS(MediaHolder, ZuMoxPropertyHandler)
    using OwnedHolder::OwnedHolder;
};

using Media = Listed<MediaHolder>;

// A mesh whose layers hold the materials and textures given, as the
// geometry folder makes its layers known.
class TestMesh : public ZuMoxNodeAttribute
{
public:
    TestMesh() : ZuMoxNodeAttribute(nullptr) {}
    int GetAttributeType() const override { return eMesh; }

    // Called through the shared table with a plain attribute; the cast holds because the meshes in
    // these tests are all TestMesh. Element 2 asks for materials, any other value gets textures.
    // Entries are added to out in order with repeats kept, so a mesh listing red, blue, red hands
    // over three.
    static void LayerObjects(ZuMoxNodeAttribute* geometry, int element, ZuArrayTemplate<ZuMoxTakeNodeContainer*>& out)
    {
        auto* mesh = static_cast<TestMesh*>(geometry);
        for (Media* object : element == 2 ? mesh->m_materials : mesh->m_textures)
            out.AddDoubling(object);
    }

    // Not owned: the fixture keeps the media alive, and one object may be listed by several meshes
    // or twice by one.
    std::vector<Media*> m_materials;
    std::vector<Media*> m_textures;
};

// Registering a class makes plugs: before the fixture counts them.
struct FinderClasses
{
    // Called only for the registration they cause; the returned ids are not needed.
    FinderClasses()
    {
        MediaHolder::ClassId();
        ZuGenericObjectList::ClassId();
    }
};

// Bases are built in the order listed, so FinderClasses must stay first for its plugs to exist
// before NodeTest counts.
class ZuMoxNodeFinderTest : public FinderClasses, public NodeTest
{
protected:
    // The table is shared by the whole program, so the destructor has to put it back.
    ZuMoxNodeFinderTest() { GetSceneLaterKinds().mLayerObjects = &TestMesh::LayerObjects; }
    ~ZuMoxNodeFinderTest() override
    {
        // Done in the destructor's body, while the meshes still exist. The members that own them
        // are destroyed right after it, and a node still holding one would point at freed memory.
        for (ZuMoxNode* node : m_meshNodes)
            node->SetNodeAttribute(nullptr);
        // Back to an empty table, so tests that run later do not call into this fixture.
        GetSceneLaterKinds() = ZuMoxSceneLaterKinds();
    }

    // A tree of nodes: parents[i] is the index of node i's parent (-1 for
    // none; parents come first).
    std::vector<ZuMoxNode*> Tree(const Names& names, const std::vector<int>& parents)
    {
        // Names Top, Arm, Leg, Arm with parents -1, 0, 0, 2 hang the second Arm under Leg. The
        // result keeps the order of the names, so index 0 is the top.
        std::vector<ZuMoxNode*> nodes;
        for (size_t i = 0; i < names.size(); ++i) {
            nodes.push_back(Node(names[i].c_str()));
            if (parents[i] >= 0) {
                EXPECT_TRUE(nodes[size_t(parents[i])]->AddChild(nodes.back()));
            }
        }
        return nodes;
    }
    // Each object has its own allocation, so the returned pointer stays good when the vector
    // grows.
    Media* Object(const std::string& name)
    {
        m_media.push_back(std::make_unique<Media>(name.c_str()));
        return m_media.back().get();
    }
    // Gives the node an empty mesh to be filled by the caller, and notes the node so that the mesh
    // can be detached before it is destroyed.
    TestMesh* MeshOf(ZuMoxNode* node)
    {
        m_meshes.push_back(std::make_unique<TestMesh>());
        node->SetNodeAttribute(m_meshes.back().get());
        m_meshNodes.push_back(node);
        return m_meshes.back().get();
    }

    std::vector<std::unique_ptr<Media>> m_media;
    std::vector<std::unique_ptr<TestMesh>> m_meshes;
    // Must name only nodes that still exist, since the destructor calls each one. A test that
    // destroys its nodes early has to clear this list first.
    std::vector<ZuMoxNode*> m_meshNodes;
};

template <class T>
Names NamesIn(const ZuArrayTemplate<T*>& objects)
{
    Names names;
    for (int i = 0; i < objects.GetCount(); ++i)
        names.push_back(objects[i]->GetName());
    return names;
}

TEST_F(ZuMoxNodeFinderTest, NodeClashesWithinTheSubtreeAndWithTheContent)
{
    const struct
    {
        const char* label;
        Names contentNames;
        Names names;
        std::vector<int> parents;
        bool checkNodes;
        // Written with the Model:: prefix, as a node created from the bare name Arm answers
        // Model::Arm.
        Names duplicates;
    } cases[] = {
        // The second one met, parents before children, children in order.
        {"two arms", {}, {"Top", "Arm", "Leg", "Arm"}, {-1, 0, 0, 2}, true, {"Model::Arm"}},
        {"arm in a child's subtree first", {}, {"Top", "Leg", "Arm", "Arm"}, {-1, 0, 1, 0}, true, {"Model::Arm"}},
        {"three of one name", {}, {"Top", "A", "A", "A"}, {-1, 0, 0, 0}, true, {"Model::A", "Model::A"}},
        {"the content holds an arm", {"Arm"}, {"Top", "Arm"}, {-1, 0}, true, {"Model::Arm"}},
        {"the content's root is not searched", {}, {"RootNode"}, {-1}, true, {}},
        {"a prefixed name is the same name", {"Arm"}, {"Model::Arm"}, {-1}, true, {"Model::Arm"}},
        {"node check off", {"Arm"}, {"Arm", "Arm"}, {-1, 0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new content for each case, so names placed by one case cannot clash in the next.
        ZuMoxSceneContent content(m_manager);
        for (const std::string& name : c.contentNames)
            ASSERT_TRUE(content.GetRootNode()->AddChild(Node(name.c_str())));
        std::vector<ZuMoxNode*> nodes = Tree(c.names, c.parents);
        ZuMoxNodeFinderDuplicateName finder(&content);
        finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckNodes, c.checkNodes);
        ZuArrayTemplate<ZuMoxNode*>& found = finder.Find(nodes[0]);
        // Find hands back the finder's own list, not a copy, so the result changes with later runs
        // and with Reset.
        EXPECT_EQ(&found, &finder.GetFound());
        EXPECT_EQ(finder.GetStartNode(), nodes[0]);
        EXPECT_EQ(NamesIn(finder.GetDuplicateNodes()), c.duplicates);
        // No node here has a mesh, so only a node clash can put a node in the found list, and the
        // two lists must agree.
        EXPECT_EQ(NamesIn(found), c.duplicates);
        // Clashing nodes are listed as well, and so are nodes met with the check off.
        EXPECT_EQ(finder.GetNodes().GetCount(), int(c.names.size()));
        EXPECT_EQ(finder.GetClashCode(), c.duplicates.empty() ? 0 : int(ZuMoxNode::eNodeNameClash));
    }
}

TEST_F(ZuMoxNodeFinderTest, RunsWithoutResetAddToTheLists)
{
    std::vector<ZuMoxNode*> nodes = Tree({"Top", "A", "B"}, {-1, 0, 0});
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    EXPECT_EQ(finder.Find(nodes[0]).GetCount(), 0);
    // Each node meets its own earlier entry, and is seen once.
    EXPECT_EQ(NamesIn(finder.Find(nodes[0])), (Names{"Model::Top", "Model::A", "Model::B"}));
    // The second run reports all three nodes as clashes but adds none to the seen list, as each is
    // already in it.
    EXPECT_EQ(finder.GetNodes().GetCount(), 3);
    EXPECT_EQ(finder.GetDuplicateNodes().GetCount(), 3);

    // A rename between runs is seen: B's new name is taken, its old one free.
    finder.Reset();
    EXPECT_EQ(finder.GetFound().GetCount(), 0);
    EXPECT_EQ(finder.GetNodes().GetCount(), 0);
    EXPECT_EQ(finder.GetDuplicateNodes().GetCount(), 0);
    // Searches B alone, so that its entry is the only one the list holds when it is renamed.
    EXPECT_EQ(finder.Find(nodes[2]).GetCount(), 0);
    nodes[2]->SetName("C");
    std::vector<ZuMoxNode*> other = Tree({"Other", "B", "C"}, {-1, 0, 0});
    EXPECT_EQ(NamesIn(finder.Find(other[0])), (Names{"Model::C"}));
    EXPECT_EQ(finder.GetStartNode(), other[0]);

    // Without the node check every run appends every node again.
    ZuMoxNodeFinderDuplicateName unchecked(nullptr);
    unchecked.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckNodes, false);
    unchecked.Find(nodes[0]);
    unchecked.Find(nodes[0]);
    // Two runs over three nodes, with no test for repeats.
    EXPECT_EQ(unchecked.GetNodes().GetCount(), 6);
    EXPECT_EQ(unchecked.GetFound().GetCount(), 0);
}

TEST_F(ZuMoxNodeFinderTest, CheckFlagsHaveFiveSlots)
{
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    // Slots 0 and 4 start on: nodes and take node containers. Slots 1 to 3, for materials,
    // textures and videos, start off.
    const bool defaults[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(finder.GetCheckFlag(i), defaults[i]) << i;
    // Setting an index outside 0 to 4 has no effect and reading one gives false. 5 is the first
    // past the end, and the large values would land far from the array if they were used.
    for (int index : {-1, 5, 6, 1 << 20, -(1 << 20)}) {
        finder.SetCheckFlag(index, true);
        EXPECT_FALSE(finder.GetCheckFlag(index)) << index;
    }
    // Read again to show that none of the writes above spilled into a real slot.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(finder.GetCheckFlag(i), defaults[i]) << i;
    finder.SetCheckFlag(2, true);
    EXPECT_TRUE(finder.GetCheckFlag(2));
}

TEST_F(ZuMoxNodeFinderTest, MaterialsTexturesAndVideosOfGeometry)
{
    ZuMoxSceneContent content(m_manager);
    Media* taken = Object("Material::Taken");
    content.AddMaterial(taken);
    Media* takenClip = Object("Video::Taken");
    content.AddVideo(takenClip);

    std::vector<ZuMoxNode*> nodes = Tree({"Top", "Cube", "Ball"}, {-1, 0, 0});
    TestMesh* cube = MeshOf(nodes[1]);
    TestMesh* ball = MeshOf(nodes[2]);
    Media* red = Object("Material::Red");
    Media* blue = Object("Material::Blue");
    Media* otherRed = Object("Material::Red");
    Media* otherTaken = Object("Material::Taken");
    Media* wood = Object("Texture::Wood");
    Media* clip = Object("Video::Taken");
    // No mesh lists the clip; the finder can reach it only as the source of the texture wood.
    wood->GetPropertyHandler()->ConnectSrc(clip->GetPropertyHandler());
    cube->m_materials = {red, blue, red};
    cube->m_textures = {wood};
    ball->m_materials = {otherRed, otherTaken, blue};

    // Collected with the default flags, never reported.
    {
        // With the material check off, each mention is appended, repeats included: three from the
        // cube and three from the ball.
        ZuMoxNodeFinderDuplicateName finder(&content);
        EXPECT_EQ(finder.Find(nodes[0]).GetCount(), 0);
        EXPECT_EQ(NamesIn(finder.GetMaterials()),
                  (Names{"Material::Red", "Material::Blue", "Material::Red", "Material::Red", "Material::Taken",
                         "Material::Blue"}));
        EXPECT_EQ(NamesIn(finder.GetTextures()), (Names{"Texture::Wood"}));
        EXPECT_EQ(NamesIn(finder.GetVideos()), (Names{"Video::Taken"}));
        EXPECT_EQ(finder.GetDuplicateMaterials().GetCount(), 0);
        EXPECT_EQ(finder.GetClashCode(), 0);
    }
    // Checked: the cube's second red meets its first one's entry, and after
    // that clash only the content is asked; the ball's red meets the cube's,
    // its taken the content's; its blue, seen, is not looked for.
    ZuMoxNodeFinderDuplicateName finder(&content);
    for (int flag = 1; flag <= 3; ++flag)
        finder.SetCheckFlag(flag, true);
    // The cube is found through its repeated red, the ball through its own red and its taken.
    EXPECT_EQ(NamesIn(finder.Find(nodes[0])), (Names{"Model::Cube", "Model::Ball"}));
    // Six mentions but four objects: red, blue, the other red and the other taken. Entries are
    // told apart by object here, not by name.
    EXPECT_EQ(finder.GetMaterials().GetCount(), 4);
    EXPECT_EQ(NamesIn(finder.GetDuplicateMaterials()), (Names{"Material::Red", "Material::Red", "Material::Taken"}));
    EXPECT_EQ(finder.GetDuplicateMaterials()[0], red);
    EXPECT_EQ(finder.GetDuplicateMaterials()[1], otherRed);
    // A video clash is recorded but makes no node found.
    EXPECT_EQ(finder.GetDuplicateVideos().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateVideos()[0], clip);
    EXPECT_EQ(finder.GetDuplicateTextures().GetCount(), 0);
    // One code is left for the whole run: materials clash as well, yet the video's code is the one
    // that shows.
    EXPECT_EQ(finder.GetClashCode(), int(ZuMoxNode::eVideoNameClash));
    // A cube met again: its red was seen, and is only looked for first.
    EXPECT_TRUE(finder.CheckMaterials(cube));
    // Red matches its own entry and takes the count from 3 to 4. Blue and the second red are then
    // asked only of the content, which has neither.
    EXPECT_EQ(finder.GetDuplicateMaterials().GetCount(), 4);
    EXPECT_EQ(finder.GetMaterials().GetCount(), 4);
    EXPECT_FALSE(finder.CheckTextures(nullptr));
    content.RemoveVideo(takenClip);
    content.RemoveMaterial(taken);
}

TEST_F(ZuMoxNodeFinderTest, TakeNodeContainerNames)
{
    ZuMoxSceneContent content(m_manager);
    Media* generic = Object("Generic");
    content.AddTakeNodeContainer(generic);
    ZuMoxNodeFinderDuplicateName finder(&content);
    EXPECT_FALSE(finder.CheckTakeNodeContainerName(nullptr));
    EXPECT_FALSE(finder.CheckTakeNodeContainerName("Other"));
    EXPECT_TRUE(finder.CheckTakeNodeContainerName("Generic"));
    // The lookups of null and of an unknown name left nothing behind; only the match was recorded.
    ASSERT_EQ(finder.GetDuplicateTakeNodeContainers().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateTakeNodeContainers()[0], generic);
    finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckTakeNodeContainers, false);
    EXPECT_FALSE(finder.CheckTakeNodeContainerName("Generic"));
    ZuMoxNodeFinderDuplicateName alone(nullptr);
    // Without a content there is nothing to search, so no name can clash.
    EXPECT_FALSE(alone.CheckTakeNodeContainerName("Generic"));
    EXPECT_EQ(alone.GetTakeNodeContainers().GetCount(), 0);
    content.RemoveTakeNodeContainer(generic);
}

// The finder as a plain search would run it: every lookup a scan.
struct ReferenceFinder
{
    // Holds the content's tree without its root, which the finder does not search.
    std::vector<ZuMoxNode*> contentNodes;
    std::vector<ZuMoxTakeNodeContainer*> contentMaterials;
    // Slot 0 is the node check, slot 1 the material check, with the finder's own defaults.
    bool checks[2] = {true, false};
    std::vector<ZuMoxNode*> seen, duplicates, found;
    std::vector<ZuMoxTakeNodeContainer*> materials, duplicateMaterials;

    static bool Named(const std::vector<ZuMoxNode*>& nodes, const std::string& name)
    {
        return std::any_of(nodes.begin(), nodes.end(), [&](ZuMoxNode* node) { return name == node->GetName(); });
    }
    static bool Named(const std::vector<ZuMoxTakeNodeContainer*>& list, const char* name)
    {
        return std::any_of(list.begin(), list.end(),
                           [&](ZuMoxTakeNodeContainer* object) { return std::string(name) == object->GetName(); });
    }
    // Compares pointers, so two objects with the same name are both kept, while one object met
    // twice is listed once.
    template <class T>
    static void AppendNew(std::vector<T*>& list, T* item)
    {
        if (std::find(list.begin(), list.end(), item) == list.end())
            list.push_back(item);
    }
    bool CheckNode(ZuMoxNode* node)
    {
        if (!checks[0]) {
            seen.push_back(node);
            return false;
        }
        // The content is asked by the prefixed name, the seen list by the name as it stands. Names
        // are read at the time of the search, so a rename between runs counts at once.
        bool duplicate = Named(contentNodes, MakeObjectName("Model::", node->GetName()).Buffer()) ||
                         Named(seen, node->GetName());
        if (duplicate)
            duplicates.push_back(node);
        // Added only after the lookup, or a node would match itself on its first visit. On a later
        // run it does match its own entry, which is the expected result.
        AppendNew(seen, node);
        return duplicate;
    }
    bool CheckMaterials(TestMesh* mesh)
    {
        bool result = false;
        for (Media* material : mesh->m_materials) {
            if (!checks[1]) {
                materials.push_back(material);
                continue;
            }
            // Once a material of this mesh has clashed, the rest are compared with the content
            // only. With red, blue, red, blue the second red is reported and the second blue is
            // not.
            bool duplicate = Named(contentMaterials, material->GetName()) ||
                             (!result && Named(materials, material->GetName()));
            if (duplicate) {
                duplicateMaterials.push_back(material);
                result = true;
            }
            AppendNew(materials, static_cast<ZuMoxTakeNodeContainer*>(material));
        }
        return result;
    }
    void Find(ZuMoxNode* top)
    {
        // Parents before children and children in order, the same order as the finder, because the
        // lists are compared item by item.
        std::vector<ZuMoxNode*> stack{top};
        while (!stack.empty()) {
            ZuMoxNode* node = stack.back();
            stack.pop_back();
            bool hit = CheckNode(node);
            // The material check stands first in the "or" on purpose: with hit in front, a
            // clashing node would skip it and its materials would never be collected. The cast
            // relies on meshes being the only geometry these tests attach.
            if (auto* mesh = static_cast<TestMesh*>(node->GetGeometryAttribute()))
                hit = CheckMaterials(mesh) || hit;
            if (hit)
                found.push_back(node);
            for (int i = node->GetChildCount() - 1; i >= 0; --i)
                stack.push_back(node->GetChild(i));
        }
    }
};

// Keeps the pointers, so the comparisons tell apart objects that share a name.
template <class T>
std::vector<T*> Items(const ZuArrayTemplate<T*>& array)
{
    std::vector<T*> items;
    for (int i = 0; i < array.GetCount(); ++i)
        items.push_back(array[i]);
    return items;
}

TEST_F(ZuMoxNodeFinderTest, HashedLookupsGiveWhatScansGive)
{
    std::mt19937 random(20050802);
    // Uses the generator's raw output, whose sequence the standard fixes for a given seed. The
    // count must be at least 1, as the remainder by 0 is undefined.
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Only 2 to 31 names for trees of up to 40 nodes, so clashes come up often.
        const int names = 2 + pick(30);
        auto name = [&](int i) { return "N" + std::to_string(i); };
        // A content whose tree holds some of the names, its root included.
        ZuMoxSceneContent content(m_manager);
        // The root gets a name from the same pool, so a finder that wrongly searched the root
        // would report more than the scans do.
        content.GetRootNode()->SetName(name(pick(names)).c_str());
        std::vector<ZuMoxNode*> inContent{content.GetRootNode()};
        for (int i = pick(6); i > 0; --i) {
            ZuMoxNode* node = Node(name(pick(names)).c_str());
            ASSERT_TRUE(inContent[size_t(pick(int(inContent.size())))]->AddChild(node));
            inContent.push_back(node);
        }
        // Eight materials share at most six names, so at least two of them have the same one.
        std::vector<Media*> materials;
        for (int i = 0; i < 8; ++i)
            materials.push_back(Object("Material::M" + std::to_string(pick(6))));
        // Taken from the pool the meshes draw on, so a mesh may hold the very object the content
        // holds, and it must be reported too.
        ZuMoxTakeNodeContainer* contentMaterial = materials[size_t(pick(8))];
        content.AddMaterial(contentMaterial);

        ReferenceFinder reference;
        // Skips the first entry, the content's root.
        reference.contentNodes.assign(inContent.begin() + 1, inContent.end());
        reference.contentMaterials = {contentMaterial};
        ZuMoxNodeFinderDuplicateName finder(&content);
        const bool checkNodes = pick(4) != 0, checkMaterials = pick(2) != 0;
        finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckNodes, checkNodes);
        finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckMaterials, checkMaterials);
        reference.checks[0] = checkNodes;
        reference.checks[1] = checkMaterials;

        // Three runs without Reset over trees that may share nodes, with
        // renames between them.
        std::vector<ZuMoxNode*> all;
        for (int run = 0; run < 3; ++run) {
            std::vector<ZuMoxNode*> tree{Node(name(pick(names)).c_str())};
            for (int i = pick(40); i > 0; --i) {
                // The first run has no earlier nodes. Testing run before the draws keeps pick from
                // being called with 0.
                ZuMoxNode* node = run > 0 && pick(4) == 0 ? all[size_t(pick(int(all.size())))] : nullptr;
                // Earlier trees were taken apart: a node is free unless this tree has it.
                if (node && (node->GetParent() || node == tree[0]))
                    node = nullptr;
                if (!node)
                    node = Node(name(pick(names)).c_str());
                ASSERT_TRUE(tree[size_t(pick(int(tree.size())))]->AddChild(node));
                tree.push_back(node);
                if (pick(5) == 0) {
                    // A reused node may already have a mesh. The new one takes its place, and the
                    // old one stays owned by the fixture.
                    TestMesh* mesh = MeshOf(node);
                    for (int m = pick(4); m > 0; --m)
                        mesh->m_materials.push_back(materials[size_t(pick(8))]);
                }
            }
            // Reused nodes enter a second time, which only makes them likelier to be picked again.
            all.insert(all.end(), tree.begin(), tree.end());
            finder.Find(tree[0]);
            reference.Find(tree[0]);
            // Neither side is reset between runs, so these lists cover all runs so far, and a
            // wrong entry from an early run keeps showing.
            EXPECT_EQ(Items(finder.GetFound()), reference.found);
            EXPECT_EQ(Items(finder.GetNodes()), reference.seen);
            EXPECT_EQ(Items(finder.GetDuplicateNodes()), reference.duplicates);
            EXPECT_EQ(Items(finder.GetMaterials()), reference.materials);
            EXPECT_EQ(Items(finder.GetDuplicateMaterials()), reference.duplicateMaterials);
            // Renames come after the comparison and take effect in the next run. A hashed entry
            // still filed under its old name would then give a different answer from the scan.
            for (int i = pick(3); i > 0; --i)
                all[size_t(pick(int(all.size())))]->SetName(name(pick(names)).c_str());
            // Loose the trees again so a later run may take their nodes.
            for (ZuMoxNode* node : tree)
                if (ZuMoxNode* parent = node->GetParent())
                    parent->RemoveChild(node);
        }
        content.RemoveMaterial(contentMaterial);
        // Meshes leave their nodes and the list is emptied before the nodes are destroyed, as the
        // fixture's destructor would otherwise call nodes that are gone.
        for (ZuMoxNode* node : m_meshNodes)
            node->SetNodeAttribute(nullptr);
        m_meshNodes.clear();
        content.ClearContent();
        m_manager->DestroyAllObjects();
    }
}

// Renaming

struct RenameRow
{
    const char* name;
    const char* renamed;
    bool changed;
};

TEST(ZuNumberRenamingStrategyTest, RepeatedNamesAreNumbered)
{
    // The rows run in order through one strategy, so each result depends on the rows above it. The
    // last Cube gets 3 although other names came in between, because each name has its own count.
    const RenameRow rows[] = {
        {"Model::Cube", "Model::Cube", false},
        {"Model::Cube", "Model::Cube1", true},
        {"Model::Cube", "Model::Cube2", true},
        // The names it made are not known to it.
        {"Model::Cube1", "Model::Cube1", false},
        {"Model::Cube1", "Model::Cube11", true},
        {"Model::Ball", "Model::Ball", false},
        {"", "", false},
        {"", "1", true},
        {"Model::Cube", "Model::Cube3", true},
    };
    ZuNumberRenamingStrategy strategy;
    for (const RenameRow& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.renamed);
        ZuObjectName name(row.name);
        EXPECT_EQ(strategy.Rename(name), row.changed);
        EXPECT_STREQ(name.GetCurrentName(), row.renamed);
        // Renaming changes only the current name; the one asked for can still be read.
        EXPECT_STREQ(name.GetInitialName(), row.name);
    }
    // Four different names were asked for: Model::Cube, Model::Cube1, Model::Ball and the empty
    // one. Names given out, such as Model::Cube2, add no entry.
    EXPECT_EQ(strategy.GetEntryCount(), 4);

    std::unique_ptr<ZuRenamingStrategy> clone(strategy.Clone());
    ASSERT_NE(dynamic_cast<ZuNumberRenamingStrategy*>(clone.get()), nullptr);
    // A clone is of the same type but starts without entries, so the first Cube it meets keeps its
    // name.
    EXPECT_EQ(static_cast<ZuNumberRenamingStrategy*>(clone.get())->GetEntryCount(), 0);
    ZuObjectName cube("Model::Cube");
    EXPECT_FALSE(clone->Rename(cube));

    strategy.Clear();
    EXPECT_EQ(strategy.GetEntryCount(), 0);
    // The clone left this name unchanged, so the same object can serve as a first and then as a
    // second Cube after Clear.
    EXPECT_FALSE(strategy.Rename(cube));
    EXPECT_STREQ(cube.GetCurrentName(), "Model::Cube");
    EXPECT_TRUE(strategy.Rename(cube));
    EXPECT_STREQ(cube.GetCurrentName(), "Model::Cube1");
}

// A manager as a plug-in derives one, with its strategy installed.
class NumberingManager : public ZuMoxSdkManager
{
public:
    // Set in the constructor, so that even the first node made goes through the strategy.
    NumberingManager() { SetNodeRenamingStrategy(new ZuNumberRenamingStrategy()); }
};

TEST_F(ZuMoxNodeFinderTest, TheManagerNumbersNodesThroughItsStrategy)
{
    NumberingManager manager;
    const char* expected[] = {"Model::Cube", "Model::Cube1", "Model::Cube2"};
    for (const char* name : expected) {
        ZuMoxNode* node = manager.CreateNode("Cube");
        EXPECT_STREQ(node->GetName(), name);
        // The strategy sees the name with its prefix, and each node remembers what was asked for
        // before the number was added.
        EXPECT_STREQ(node->GetInitialName(), "Model::Cube");
    }
    // A tree made of numbered nodes has no clash.
    ZuMoxNode* top = manager.CreateNode("Cube");
    // The top is the fourth Cube and becomes Model::Cube3; its children follow as Model::Cube4 to
    // Model::Cube6, so no two names in the tree are equal.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(top->AddChild(manager.CreateNode("Cube")));
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    EXPECT_EQ(finder.Find(top).GetCount(), 0);
    manager.DestroyAllObjects();
}

TEST(ZuNumberRenamingStrategyTest, HashedEntriesGiveWhatAScanGives)
{
    std::mt19937 random(20050803);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        struct Entry
        {
            std::string name;
            // How often the name has come again since its first use, which is also the last number
            // given out for it.
            int count;
        };
        std::vector<Entry> entries;
        ZuNumberRenamingStrategy strategy;
        const int names = 1 + int(random() % 200);
        for (int i = 0; i < 2000; ++i) {
            // About four times in the 2,000 steps both sides forget everything, so numbering also
            // has to start over correctly.
            if (random() % 500 == 0) {
                strategy.Clear();
                entries.clear();
            }
            // Some names are ones the strategy made.
            std::string text = "Model::N" + std::to_string(random() % unsigned(names));
            // Model::N1 with a 2 added is Model::N12, which is also what the second repeat of
            // Model::N1 is renamed to. Such a text must be treated by its own history alone.
            if (random() % 8 == 0)
                text += std::to_string(random() % 4);
            std::string expected = text;
            auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == text; });
            // Decided before the list changes: adding an entry may move the vector's storage and
            // leave the iterator invalid.
            const bool known = at != entries.end();
            if (known)
                expected += std::to_string(++at->count);
            else
                entries.push_back({text, 0});
            ZuObjectName name(text.c_str());
            // ASSERT, since after one wrong answer the two sides may hold different counts and
            // later differences would say little.
            ASSERT_EQ(strategy.Rename(name), known);
            ASSERT_EQ(name.GetCurrentName(), expected);
        }
        EXPECT_EQ(strategy.GetEntryCount(), int(entries.size()));
    }
}

} // namespace
