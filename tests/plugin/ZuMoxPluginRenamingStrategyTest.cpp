// Names between the host and the scene: the encoding of duplicate and
// case-only host names, its decoding, and the passes of the managers.
#include "base/ZuObjectName.h"
#include "base/ZugeMatrix.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/ZuMoxPluginRenamingStrategy.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "geometry/ZuMoxMaterial.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using Strategy = ZuMoxPluginRenamingStrategy;

// Runs the whole list through one strategy object, because the result for a name depends on the
// names that object has seen before it.
std::vector<std::string> Encode(Strategy& strategy, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names) {
        ZuObjectName record(name.c_str());
        strategy.Rename(record);
        out.push_back(record.GetCurrentName());
    }
    return out;
}

// The encoding as its description reads: every name compared with every
// name seen, in order.
struct LiteralEncoder
{
    // A name as it left the encoder, marker included, so that later names are compared with
    // encoded names too. The count tells how many exact repeats this entry has already numbered.
    struct Seen
    {
        std::string name;
        int count;
    };
    int mode = 0;
    std::vector<Seen> seen;

    static std::string Fold(std::string s)
    {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // A real change of mode forgets the names seen; setting the current mode again keeps them.
    // Mode 1 marks exact repeats alone, mode 2 case-only clashes alone, and mode 0 both.
    void SetMode(int m)
    {
        if (m != mode)
            seen.clear();
        mode = m;
    }

    // Rewrites the name in place and returns whether it was marked. The first seen entry that
    // clashes decides, so the loop stops there even if a later entry would match as well.
    bool Encode(std::string& n)
    {
        bool changed = false;
        for (Seen& s : seen) {
            bool caseless = Fold(s.name) == Fold(n);
            bool exact = s.name == n;
            if (mode != 1 && caseless && !exact) {
                // Equal folded forms have equal length, so indexing the new name by the seen
                // name's positions stays in range. The masks describe the seen name: with "aB"
                // seen and "Ab" new, position 0 is lower case there (lu1) and position 1 upper
                // case (ul2), giving "aB_ncl2_ul2lu1".
                unsigned upper = 0, lower = 0;
                for (std::size_t i = 0; i < s.name.size(); ++i) {
                    if (s.name[i] == n[i])
                        continue;
                    unsigned bit = 1u << (i % 32);
                    if (std::isupper(static_cast<unsigned char>(s.name[i])))
                        upper |= bit;
                    else
                        lower |= bit;
                }
                n = s.name + "_ncl2_" + (upper ? "ul" + std::to_string(upper) : "") +
                    (lower ? "lu" + std::to_string(lower) : "");
                changed = true;
                break;
            }
            if (mode != 2 && exact) {
                // Counting on the seen entry numbers the repeats: a third "A" finds the count at 1
                // and becomes "A_ncl1_2".
                ++s.count;
                n = s.name + "_ncl1_" + std::to_string(s.count);
                changed = true;
                break;
            }
        }
        // Unchanged names are recorded too, one entry per call, which is what the seen count of
        // the indexed encoder is compared with.
        seen.push_back({n, 0});
        return changed;
    }
};

// "BOX" after "Box" differs at positions 1 and 2, where the seen name is lower case, so the mask
// is 2 + 4 = 6 and the result "Box_ncl2_lu6". In the 33-letter case position 32 falls on bit 0,
// hence lu1.
TEST(ZuMoxPluginRenamingStrategyTest, EncodingMarksClashesAsTheExamplesShow)
{
    struct Case
    {
        int mode;
        std::vector<std::string> names, encoded;
    } cases[] = {
        {Strategy::eBothClashes, {"Box", "BOX"}, {"Box", "Box_ncl2_lu6"}},
        {Strategy::eCaseClashes, {"Box", "BOX"}, {"Box", "Box_ncl2_lu6"}},
        {Strategy::eExactDuplicates, {"Box", "BOX"}, {"Box", "BOX"}},
        {Strategy::eExactDuplicates, {"A", "A", "A"}, {"A", "A_ncl1_1", "A_ncl1_2"}},
        {Strategy::eExactDuplicates, {"A_ncl1_1", "A", "A"}, {"A_ncl1_1", "A", "A_ncl1_1"}},
        {Strategy::eCaseClashes, {"A", "A"}, {"A", "A"}},
        {Strategy::eBothClashes, {"box", "Box", "box"}, {"box", "box_ncl2_lu1", "box_ncl1_1"}},
        // A position past 31 folds onto bit position modulo 32.
        {Strategy::eBothClashes,
         {std::string(33, 'a'), std::string(33, 'a').replace(32, 1, "A")},
         {std::string(33, 'a'), std::string(33, 'a') + "_ncl2_lu1"}},
    };
    for (const Case& c : cases) {
        Strategy strategy(0, false);
        strategy.SetMode(c.mode);
        EXPECT_EQ(Encode(strategy, c.names), c.encoded) << c.names.front() << " mode " << c.mode;
    }
}

// The lu bits turn letters to upper case and the ul bits to lower case, so "BOX" with ul6 gives
// "Box". A bracket tail is dropped if it holds digits or nothing, but stays if it holds letters or
// if no text stands before it. The mask 4294967296 is one more than 32 bits hold and acts as all
// bits set; 1024 is bit 10, beyond the two letters of "ab".
TEST(ZuMoxPluginRenamingStrategyTest, DecodingUndoesMarkersAndKeepsTheNameAsRead)
{
    struct Case
    {
        const char* read;
        const char* decoded;
        bool changed;
    } cases[] = {
        {"Box_ncl1_2", "Box", true},
        {"box_ncl2_lu1", "Box", true},
        {"Box_ncl2_lu6", "BOX", true},
        {"BOX_ncl2_ul6", "Box", true},
        {"Arm(12)", "Arm", true},
        {"Arm(left)", "Arm(left)", false},
        {"Arm(", "Arm", true},
        {"Arm()", "Arm", true},
        {"Plain", "Plain", false},
        {"(12)", "(12)", false},
        // Masks from a file: saturated, bits past the text ignored, digits
        // missing.
        {"Box_ncl2_ul4294967296", "box", true},
        {"Box_ncl2_ul999999999999999999999999999999", "box", true},
        {"ab_ncl2_lu4294967295", "AB", true},
        {"ab_ncl2_lu1024", "ab", true},
        {"Ab_ncl2_ul", "Ab", true},
        {"x_ncl2_", "x", true},
    };
    for (const Case& c : cases) {
        // A fresh strategy per case keeps the rows independent of one another.
        MoxMaxRenamingStrategy strategy(1, false);
        ZuObjectName record(c.read);
        EXPECT_EQ(strategy.Rename(record), c.changed) << c.read;
        EXPECT_STREQ(record.GetCurrentName(), c.decoded) << c.read;
        EXPECT_STREQ(record.GetInitialName(), c.read) << c.read;
    }
}

// With the flag set, the brackets become underscores in the initial name, while the current name
// still loses its "(12)" tail.
TEST(ZuMoxPluginRenamingStrategyTest, TheBracketFlagAndTheBaseCleaningReplaceCharacters)
{
    MoxMaxRenamingStrategy brackets(1, true);
    ZuObjectName record("Arm(12)");
    EXPECT_TRUE(brackets.Rename(record));
    EXPECT_STREQ(record.GetCurrentName(), "Arm");
    EXPECT_STREQ(record.GetInitialName(), "Arm_12_");

    ZuMoxPluginRenamingStrategy cleaning(1, false);
    ZuObjectName spaced("Left Arm.1");
    EXPECT_TRUE(cleaning.Rename(spaced));
    EXPECT_STREQ(spaced.GetCurrentName(), "Left_Arm_1");
}

// The names seen are indexed; the in-order search of the description is
// the oracle, over lists rich in exact and case-only clashes, in every mode
// and across mode changes.
TEST(ZuMoxPluginRenamingStrategyTest, IndexedEncodingEqualsTheInOrderSearch)
{
    // Some inputs already look like encoded names, so generated names can clash with names given
    // later.
    const std::vector<std::string> alphabet = {"a", "A", "ab", "aB", "Ab", "AB", "b", "a_ncl1_1", "A_ncl1_1",
                                               "a_ncl2_ul1", "ab_ncl1_1", "AB_ncl2_lu3"};
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(40);
    for (int round = 0; round < 300; ++round) {
        Strategy indexed(0, false);
        LiteralEncoder literal;
        int mode = int(random() % 3);
        indexed.SetMode(mode);
        literal.SetMode(mode);
        int count = 1 + int(random() % 40);
        for (int i = 0; i < count; ++i) {
            if (random() % 17 == 0) {
                mode = int(random() % 3);
                indexed.SetMode(mode);
                literal.SetMode(mode);
            }
            std::string name = alphabet[random() % alphabet.size()];
            ZuObjectName record(name.c_str());
            bool changed = indexed.Rename(record);
            // Encode rewrites the name in place, so from here on it holds the expected result.
            bool expected = literal.Encode(name);
            ASSERT_EQ(changed, expected) << "round " << round << " name " << i;
            ASSERT_EQ(std::string(record.GetCurrentName()), name) << "round " << round << " name " << i;
        }
        EXPECT_EQ(indexed.GetSeenCount(), int(literal.seen.size()));
    }
}

std::vector<std::string> NodeNames(MoxMaxMoxSdkManager& manager)
{
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetNodeCount(); ++i)
        names.push_back(manager.GetNode(i)->GetName());
    return names;
}

// The case pass turns "box" into "Box_ncl2_ul1", since the seen "Box" has its capital at position
// 0, and leaves the second "Box" alone. The duplicate pass then numbers that one as "Box_ncl1_1".
TEST(ZuMoxPluginRenamingStrategyTest, TheMirrorEncodesCaseClashesFirstAndDuplicatesSecond)
{
    MoxMaxMoxSdkManager mirror(MoxMaxMoxSdkManager::eEncode);
    for (const char* name : {"Box", "box", "Box"})
        ASSERT_TRUE(mirror.CreateNode(name));
    mirror.ApplyRenamingStrategy();
    EXPECT_EQ(NodeNames(mirror), (std::vector<std::string>{"Model::Box", "Model::Box_ncl2_ul1", "Model::Box_ncl1_1"}));
    // After the passes the initial name is the encoded one as well, no longer "Model::box".
    EXPECT_STREQ(mirror.GetNode(1)->GetInitialName(), "Model::Box_ncl2_ul1");
    // The node slot holds a strategy only during the passes.
    ZuMoxNode* later = mirror.CreateNode("Box");
    EXPECT_STREQ(later->GetName(), "Model::Box");
}

// A pose entry refers to its node by name without the "Model::" prefix, so both have to be decoded
// in the same call or the entry would no longer match its node.
TEST(ZuMoxPluginRenamingStrategyTest, DecodingTheManagerRenamesNodesAndPoseEntriesAlike)
{
    MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eDecode);
    ZuMoxNode* node = manager.CreateNode("Box_ncl1_1");
    ASSERT_TRUE(node);
    EXPECT_STREQ(node->GetName(), "Model::Box_ncl1_1") << "nodes keep their names at creation";
    ZuMoxPose* pose = manager.CreatePose("Bind", 1);
    ASSERT_TRUE(pose);
    ASSERT_GE(pose->Add("Box_ncl1_1", ZugeMatrix()), 0);
    manager.ApplyRenamingStrategy();
    EXPECT_STREQ(node->GetName(), "Model::Box");
    EXPECT_STREQ(node->GetInitialName(), "Model::Box_ncl1_1");
    EXPECT_EQ(std::string(pose->GetNodeName(0).Buffer()), "Box");

    // Committing makes the decoded name the initial one; until then the name as read can still be
    // asked for.
    manager.CommitObjectNames();
    EXPECT_STREQ(node->GetInitialName(), "Model::Box");
}

// Materials and textures decode as they are made; their type prefix takes
// no part in the case pattern.
TEST(ZuMoxPluginRenamingStrategyTest, MaterialNamesDecodeAtCreationBehindTheirPrefix)
{
    MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eDecode);
    ZuMoxMaterial* material = manager.CreateMaterial("box_ncl2_lu1");
    ASSERT_TRUE(material);
    // Bit 0 means the "b" of "box". Counted from the start of the full name it would fall on the
    // "M" of the prefix and leave "box" in lower case.
    EXPECT_STREQ(material->GetName(), "Material::Box");
    EXPECT_STREQ(material->GetInitialName(), "Material::box_ncl2_lu1");
    ZuMoxMaterial* plain = manager.CreateMaterial("Steel");
    EXPECT_STREQ(plain->GetName(), "Material::Steel");
}

}  // namespace
