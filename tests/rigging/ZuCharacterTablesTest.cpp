/*
 * Checks the character node table, the parameter property rows, the parameter descriptors and the
 * block of parameter values against tables written out by hand. Node ids, names, groups and rows
 * are walked in full and cross-checked through both lookup directions, then the edges are tried
 * with bad names, groups and rows. The descriptor tests compare a raw table with a working copy
 * whose percentages are scaled by 100, and a new value block takes its defaults from that copy.
 * Modes, Auto values and activity are then driven through numbered rows, where a row may follow a
 * parent row. The last case makes the block's entry allocation fail.
 */
#include "base/ZuHeap.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// The node names by id, written apart from the groups of the library.
const char* const kNamesById[eCharacterNodeCount] = {
    "Hips", "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftToeBase", "RightUpLeg", "RightLeg", "RightFoot", "RightToeBase",
    "Spine", "Spine1", "LeftShoulder", "LeftArm", "LeftForeArm", "LeftHand", "RightShoulder", "RightArm",
    "RightForeArm", "RightHand", "Neck", "Head", "LeftUpLegRoll", "LeftLegRoll", "RightUpLegRoll", "RightLegRoll",
    "LeftArmRoll", "LeftForeArmRoll", "RightArmRoll", "RightForeArmRoll", "Spine2", "Spine3", "Spine4", "Spine5",
    "Spine6", "Spine7", "Spine8", "Spine9", "LeftHandThumb1", "LeftHandThumb2", "LeftHandThumb3", "LeftHandIndex1",
    "LeftHandIndex2", "LeftHandIndex3", "LeftHandMiddle1", "LeftHandMiddle2", "LeftHandMiddle3", "LeftHandRing1",
    "LeftHandRing2", "LeftHandRing3", "LeftHandPinky1", "LeftHandPinky2", "LeftHandPinky3", "RightHandThumb1",
    "RightHandThumb2", "RightHandThumb3", "RightHandIndex1", "RightHandIndex2", "RightHandIndex3",
    "RightHandMiddle1", "RightHandMiddle2", "RightHandMiddle3", "RightHandRing1", "RightHandRing2", "RightHandRing3",
    "RightHandPinky1", "RightHandPinky2", "RightHandPinky3", "Reference", nullptr, nullptr, "HipsTranslation",
    "Props0", "Props1", "Props2", "Props3", "Props4", "GameModeParentLeftHipRoll", "GameModeParentLeftKnee",
    "GameModeParentLeftKneeRoll", "GameModeParentRightHipRoll", "GameModeParentRightKnee",
    "GameModeParentRightKneeRoll", "GameModeParentLeftShoulderRoll", "GameModeParentLeftElbow",
    "GameModeParentLeftElbowRoll", "GameModeParentRightShoulderRoll", "GameModeParentRightElbow",
    "GameModeParentRightElbowRoll", nullptr, nullptr, "LeftFingerBase", "RightFingerBase", "Neck1", "Neck2", "Neck3",
    "Neck4", "Neck5", "Neck6", "Neck7", "Neck8", "Neck9", "LeftInHandThumb", "LeftHandThumb4", "LeftInHandIndex",
    "LeftHandIndex4", "LeftInHandMiddle", "LeftHandMiddle4", "LeftInHandRing", "LeftHandRing4", "LeftInHandPinky",
    "LeftHandPinky4", "LeftInHandExtraFinger", "LeftHandExtraFinger1", "LeftHandExtraFinger2",
    "LeftHandExtraFinger3", "LeftHandExtraFinger4", "RightInHandThumb", "RightHandThumb4", "RightInHandIndex",
    "RightHandIndex4", "RightInHandMiddle", "RightHandMiddle4", "RightInHandRing", "RightHandRing4",
    "RightInHandPinky", "RightHandPinky4", "RightInHandExtraFinger", "RightHandExtraFinger1",
    "RightHandExtraFinger2", "RightHandExtraFinger3", "RightHandExtraFinger4", "LeftInFootThumb", "LeftFootThumb1",
    "LeftFootThumb2", "LeftFootThumb3", "LeftFootThumb4", "LeftInFootIndex", "LeftFootIndex1", "LeftFootIndex2",
    "LeftFootIndex3", "LeftFootIndex4", "LeftInFootMiddle", "LeftFootMiddle1", "LeftFootMiddle2", "LeftFootMiddle3",
    "LeftFootMiddle4", "LeftInFootRing", "LeftFootRing1", "LeftFootRing2", "LeftFootRing3", "LeftFootRing4",
    "LeftInFootPinky", "LeftFootPinky1", "LeftFootPinky2", "LeftFootPinky3", "LeftFootPinky4",
    "LeftInFootExtraFinger", "LeftFootExtraFinger1", "LeftFootExtraFinger2", "LeftFootExtraFinger3",
    "LeftFootExtraFinger4", "RightInFootThumb", "RightFootThumb1", "RightFootThumb2", "RightFootThumb3",
    "RightFootThumb4", "RightInFootIndex", "RightFootIndex1", "RightFootIndex2", "RightFootIndex3",
    "RightFootIndex4", "RightInFootMiddle", "RightFootMiddle1", "RightFootMiddle2", "RightFootMiddle3",
    "RightFootMiddle4", "RightInFootRing", "RightFootRing1", "RightFootRing2", "RightFootRing3", "RightFootRing4",
    "RightInFootPinky", "RightFootPinky1", "RightFootPinky2", "RightFootPinky3", "RightFootPinky4",
    "RightInFootExtraFinger", "RightFootExtraFinger1", "RightFootExtraFinger2", "RightFootExtraFinger3",
    "RightFootExtraFinger4",
};

// Each group as id ranges, first to last.
const std::vector<std::vector<std::pair<int, int>>> kGroupRanges = {
    {{0, 3}, {5, 7}, {9, 9}, {12, 14}, {16, 18}, {20, 20}},
    {{4, 4}, {8, 8}, {11, 11}, {15, 15}, {19, 19}, {90, 91}},
    {{10, 10}, {29, 36}},
    {{21, 28}},
    {{70, 70}},
    {{37, 51}, {101, 115}},
    {{52, 66}, {116, 130}},
    {{71, 75}},
    {{76, 87}},
    {{92, 100}},
    {{131, 160}},
    {{161, 190}},
};

// Expands the closed ranges of one group into a flat list, so that the position in the list is the
// expected row. Group 1 gives 4, 8, 11, 15, 19, 90, 91, which puts id 90 in row 5. The group
// indexes kGroupRanges unchecked and must be 0 to 11.
std::vector<int> GroupIds(int group)
{
    std::vector<int> ids;
    for (auto [first, last] : kGroupRanges[group])
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
    return ids;
}

} // namespace

// Compares the library's groups row by row with the hand-written ranges. One set collects the ids
// over all groups, so an id that appears twice fails even when the two places are in different
// groups.
TEST(ZuCharacterNodeTableTest, GroupsHoldTheirIdsInOrderEachOnce)
{
    const int counts[eCharacterGroupCount] = {15, 7, 9, 8, 1, 30, 30, 5, 12, 9, 30, 30};
    std::set<int> seen;
    for (int group = 0; group < eCharacterGroupCount; ++group) {
        SCOPED_TRACE(group);
        std::vector<int> ids = GroupIds(group);
        ASSERT_EQ(GetCharacterGroupCount(group), counts[group]);
        ASSERT_EQ(int(ids.size()), counts[group]);
        for (int row = 0; row < counts[group]; ++row) {
            int id = GetCharacterGroupNodeId(group, row);
            EXPECT_EQ(id, ids[row]);
            EXPECT_TRUE(seen.insert(id).second) << id;
            EXPECT_STREQ(GetCharacterGroupNodeName(group, row), kNamesById[id]);
            // The version depends on the id and not on the group: in group 1 the rows for 4 to 19
            // carry 4000, while those for 90 and 91 carry 4500.
            EXPECT_EQ(GetCharacterGroupNodeVersion(group, row), id < 90 ? 4000 : 4500);
        }
    }
    // Of the 191 ids, 186 are in a group: 15 + 7 + 9 + 8 + 1 + 30 + 30 + 5 + 12 + 9 + 30 + 30. The
    // five left over are 67, which has a name but no group, and the four ids without a name.
    EXPECT_EQ(seen.size(), 186u);
    for (int id : {67, 68, 69, 88, 89})
        EXPECT_EQ(seen.count(id), 0u) << id;
}

TEST(ZuCharacterNodeTableTest, EveryIdAgreesAcrossTheLookups)
{
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        SCOPED_TRACE(id);
        const char* name = "unchanged";
        int tag = -5;
        int group = -5;
        int row = -5;
        int back = -5;
        // Ids 68, 69, 88 and 89 have no name. The failed calls must leave the caller's name and
        // version alone, which the odd start values make visible.
        if (!kNamesById[id]) {
            EXPECT_FALSE(GetCharacterNodeName(id, name));
            EXPECT_FALSE(GetCharacterNodeVersion(id, tag));
            EXPECT_FALSE(FindCharacterGroupRowByNodeId(id, group, row));
            EXPECT_STREQ(name, "unchanged");
            EXPECT_EQ(tag, -5);
            continue;
        }
        ASSERT_TRUE(GetCharacterNodeName(id, name));
        EXPECT_STREQ(name, kNamesById[id]);
        ASSERT_TRUE(GetCharacterNodeVersion(id, tag));
        EXPECT_EQ(tag, id < 90 ? 4000 : 4500);
        ASSERT_TRUE(GetCharacterNodeIdFromName(kNamesById[id], back));
        EXPECT_EQ(back, id);
        // "Reference" has a name and a version, so the lookups above succeed, but neither the
        // search by id nor the one by name finds a row for it.
        if (id == 67) {
            EXPECT_FALSE(FindCharacterGroupRowByNodeId(id, group, row));
            EXPECT_FALSE(FindCharacterGroupRowByName("Reference", false, group, row));
            continue;
        }
        ASSERT_TRUE(FindCharacterGroupRowByNodeId(id, group, row));
        EXPECT_EQ(GetCharacterGroupNodeId(group, row), id);
        int byNameGroup = -1;
        int byNameRow = -1;
        // With false the incoming group is no limit, so -1 does not stop the search, and the group
        // and row found are written to the two variables.
        ASSERT_TRUE(FindCharacterGroupRowByName(kNamesById[id], false, byNameGroup, byNameRow));
        EXPECT_EQ(byNameGroup, group);
        EXPECT_EQ(byNameRow, row);
        // Limited to its own group the name is found; to the groups before
        // it, not.
        byNameGroup = group;
        EXPECT_TRUE(FindCharacterGroupRowByName(kNamesById[id], true, byNameGroup, byNameRow));
        // With true the incoming group is the last one searched, itself included. For a name in
        // group 0 the limit becomes -1 and nothing is searched. The variable must keep the limit
        // after the failure.
        byNameGroup = group - 1;
        EXPECT_FALSE(FindCharacterGroupRowByName(kNamesById[id], true, byNameGroup, byNameRow));
        EXPECT_EQ(byNameGroup, group - 1);
    }
}

TEST(ZuCharacterNodeTableTest, EdgesOfTheNodeLookups)
{
    int group = -1;
    int row = -1;
    ASSERT_TRUE(FindCharacterGroupRowByName("LeftFingerBase", false, group, row));
    EXPECT_EQ(group, 1);
    EXPECT_EQ(row, 5);
    group = 0;
    row = 9;
    EXPECT_FALSE(FindCharacterGroupRowByName("LeftFingerBase", true, group, row));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(row, 9);
    ASSERT_TRUE(FindCharacterGroupRowByNodeId(70, group, row));
    EXPECT_EQ(group, 4);
    EXPECT_EQ(row, 0);

    int tag = 0;
    for (auto [id, expected] : {std::pair{67, 4000}, {87, 4000}, {90, 4500}}) {
        ASSERT_TRUE(GetCharacterNodeVersion(id, tag));
        EXPECT_EQ(tag, expected) << id;
    }

    // Hostile names and indices: any length and content, any group and row.
    std::string longName(100000, 'H');
    // The near misses show that a name must match in full and in case: a lower-case letter, a
    // prefix, a trailing space or an extra letter finds nothing, and neither does an empty or null
    // name.
    const char* names[] = {"reference", "", "Hip", "Hips ", "HipsX", longName.c_str(), nullptr};
    for (const char* name : names) {
        int id = -9;
        group = 3;
        row = 4;
        EXPECT_FALSE(GetCharacterNodeIdFromName(name, id));
        EXPECT_FALSE(FindCharacterGroupRowByName(name, false, group, row));
        EXPECT_FALSE(FindCharacterGroupRowByName(name, true, group, row));
        EXPECT_EQ(id, -9);
        EXPECT_EQ(group, 3);
        EXPECT_EQ(row, 4);
    }
    // 12 is the first index past the twelve groups. A bad group gives a count of 0, an id of -1, a
    // null name and a version of 0.
    for (int badGroup : {-1, -1000, 12, 1 << 30}) {
        group = badGroup;
        EXPECT_EQ(GetCharacterGroupCount(badGroup), 0);
        EXPECT_EQ(GetCharacterGroupNodeId(badGroup, 0), -1);
        EXPECT_EQ(GetCharacterGroupNodeName(badGroup, 0), nullptr);
        EXPECT_EQ(GetCharacterGroupNodeVersion(badGroup, 0), 0);
    }
    // A negative group searches nothing; a large one all twelve.
    group = -1;
    EXPECT_FALSE(FindCharacterGroupRowByName("Hips", true, group, row));
    group = 1 << 30;
    EXPECT_TRUE(FindCharacterGroupRowByName("RightFootExtraFinger4", true, group, row));
    EXPECT_EQ(group, 11);
    for (auto [badGroup, badRow] : {std::pair{0, 15}, {0, -1}, {4, 1}, {11, 30}}) {
        EXPECT_EQ(GetCharacterGroupNodeId(badGroup, badRow), -1);
        EXPECT_EQ(GetCharacterGroupNodeName(badGroup, badRow), nullptr);
    }
    const char* name = "kept";
    for (int id : {-1, 191, 1 << 30})
        EXPECT_FALSE(GetCharacterNodeName(id, name));
    EXPECT_STREQ(name, "kept");
}

// There are 44 effectors, 0 to 43. The closing loop goes from index to name and back; two
// effectors with the same name would fail it, since a name search can return just one index for
// both.
TEST(ZuCharacterNodeTableTest, EffectorNames)
{
    EXPECT_STREQ(GetEffectorName(0), "HipsEffector");
    EXPECT_STREQ(GetEffectorName(43), "RightFootExtraFingerEffector");
    EXPECT_EQ(GetEffectorName(-1), nullptr);
    EXPECT_EQ(GetEffectorName(44), nullptr);
    EXPECT_EQ(GetEffectorIndex("HeadEffector"), 15);
    EXPECT_EQ(GetEffectorIndex("headeffector"), -1);
    EXPECT_EQ(GetEffectorIndex(""), -1);
    EXPECT_EQ(GetEffectorIndex(nullptr), -1);
    for (int i = 0; i < eCharacterEffectorCount; ++i)
        EXPECT_EQ(GetEffectorIndex(GetEffectorName(i)), i);
}

// A parameter row ties a parameter name to a value property, a mode property and a component. The
// loop looks each row up by parameter name and then by property and component, and both ways have
// to lead back to the same row.
TEST(ZuCharacterNodeTableTest, ParameterRowsResolveBothWays)
{
    for (int i = 0; i < eCharacterParameterRowCount; ++i) {
        const ZuCharacterParameterRow* row = GetCharacterParameterRow(i);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->mParameterName);
        EXPECT_GE(ZuCharacterParamFind(row->mParameterName), 0);
        const char* value = "x";
        const char* mode = "x";
        int component = -1;
        ASSERT_TRUE(FindCharacterParameterProperties(row->mParameterName, value, mode, component));
        // Pointers are compared here, not texts: the lookup has to hand out the row's own strings,
        // and a null property must come back as null.
        EXPECT_EQ(value, row->mValueProperty);
        EXPECT_EQ(mode, row->mModeProperty);
        EXPECT_EQ(component, row->mComponent);
        for (const char* property : {row->mValueProperty, row->mModeProperty}) {
            if (!property)
                continue;
            const char* parameter = nullptr;
            ASSERT_TRUE(FindCharacterParameterByProperty(parameter, property, row->mComponent));
            EXPECT_STREQ(parameter, row->mParameterName);
        }
    }
    EXPECT_EQ(GetCharacterParameterRow(-1), nullptr);
    EXPECT_EQ(GetCharacterParameterRow(168), nullptr);

    const char* value = nullptr;
    const char* mode = "x";
    int component = -1;
    ASSERT_TRUE(FindCharacterParameterProperties("HipsTOffsetY", value, mode, component));
    EXPECT_STREQ(value, "HipsTOffset");
    EXPECT_EQ(mode, nullptr);
    EXPECT_EQ(component, 1);
    ASSERT_TRUE(FindCharacterParameterProperties("FloorContact", value, mode, component));
    EXPECT_EQ(value, nullptr);
    EXPECT_STREQ(mode, "FootFloorContact");
    EXPECT_FALSE(FindCharacterParameterProperties("floorcontact", value, mode, component));

    const char* parameter = nullptr;
    const struct
    {
        const char* property;
        int component;
        const char* parameter;
    } byProperty[] = {{"HipsTOffset", 2, "HipsTOffsetZ"},
                      {"FootFloorContact", 0, "FloorContact"},
                      {"ScaleCompensationMode", 0, "ScaleCompensation"},
                      {"OrientationDamping", 0, "Orientation"},
                      {"HipsTOffset", 3, nullptr},
                      {"FootFloorContact", 1, nullptr},
                      {"", 0, nullptr},
                      {nullptr, 0, nullptr}};
    for (const auto& c : byProperty) {
        // Unlike the node lookups, a failed search here sets its output to null, and the stale
        // text shows that it was written.
        parameter = "stale";
        EXPECT_EQ(FindCharacterParameterByProperty(parameter, c.property, c.component), c.parameter != nullptr);
        if (c.parameter)
            EXPECT_STREQ(parameter, c.parameter);
        else
            EXPECT_EQ(parameter, nullptr);
    }
}

// Descriptors

TEST(ZuCharacterParamTableTest, WorkingCopyScalesPercentagesOnly)
{
    // The raw table holds percentages as fractions and the working copy holds them times 100. The
    // two must be separate storage, or the scaling would show in the raw values too.
    const ZuCharacterParamTable* raw = ZuCharacterParamGetRawTable();
    const ZuCharacterParamTable* table = ZuCharacterParamGetTable();
    ASSERT_NE(raw, table);
    EXPECT_EQ(ZuCharacterParamCount(), 177);
    int percentages = 0;
    for (int i = 0; i < eCharacterParamCount; ++i) {
        SCOPED_TRACE(raw[i].mName);
        EXPECT_STREQ(table[i].mName, raw[i].mName);
        EXPECT_EQ(ZuCharacterParamFind(raw[i].mName), i);
        // A unit of 1 marks a percentage. Row 105 has a raw default of 0.6 and a working one of
        // 60, while rows with other units keep their numbers.
        float scale = raw[i].mUnit == 1 ? 100.0f : 1.0f;
        percentages += raw[i].mUnit == 1;
        EXPECT_FLOAT_EQ(table[i].mMax, raw[i].mMax * scale);
        EXPECT_FLOAT_EQ(table[i].mDefaultValue, raw[i].mDefaultValue * scale);
        // The minimum is compared without the scale, so it is the same in both tables, for
        // percentages as well.
        EXPECT_EQ(table[i].mMin, raw[i].mMin);
        EXPECT_EQ(raw[i].mValueType, 0);
        // A parent stands before its children, so a walk in index order meets the parent first.
        // For row 0 this leaves nothing but a negative parent index.
        EXPECT_LT(raw[i].mParent, i);
    }
    EXPECT_EQ(percentages, 78);
    // Whole percentages stay whole.
    EXPECT_EQ(table[105].mDefaultValue, 60.0f);
    EXPECT_EQ(raw[105].mDefaultValue, 0.6f);
    EXPECT_EQ(raw[9].mMax, 1.0f);
    EXPECT_EQ(ZuCharacterParamGetMax(9), 100.0);
    EXPECT_EQ(ZuCharacterParamGetMax(0), 30.0);
    EXPECT_EQ(ZuCharacterParamGetMin(4), -1000.0);
    EXPECT_FLOAT_EQ(ZuCharacterParamGetDefaultValue(105), 60.0f);
    EXPECT_EQ(ZuCharacterParamFind("SyncMode"), 176);
    EXPECT_EQ(ZuCharacterParamFind("syncmode"), -1);
    EXPECT_EQ(ZuCharacterParamFind("ReachActorLeftAnkleRotationRotation"), 31);
    EXPECT_EQ(ZuCharacterParamFind(nullptr), -1);
    for (int bad : {-1, 177, 1 << 30}) {
        EXPECT_EQ(ZuCharacterParamGetName(bad), nullptr);
        EXPECT_EQ(ZuCharacterParamGetKind(bad), 0);
        EXPECT_EQ(ZuCharacterParamGetUnit(bad), 0);
        EXPECT_EQ(ZuCharacterParamGetDefaultMode(bad), 0);
        EXPECT_EQ(ZuCharacterParamGetMax(bad), 0.0);
    }
}

// A new block starts with the defaults of the working table, so row 105 starts at 60, not 0.6. A
// few rows are pinned to written numbers first, because the loop after them just compares the
// block with the library's own table.
TEST(ZuCharacterParamValuesTest, NewBlockHoldsTheDefaults)
{
    ZuCharacterParamValues block;
    const struct
    {
        int index;
        int mode;
        double value;
    } expected[] = {{0, 0, 10.0}, {3, 1, 100.0}, {105, 0, 60.0}, {13, 0, 100.0}, {176, 1, 0.0}, {165, 1, 0.0},
                    {67, 0, 60.0}, {133, 0, 150.0}, {141, 0, 0.5}, {168, 0, 1.0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(block.GetMode(e.index), e.mode);
        EXPECT_DOUBLE_EQ(block.GetValue(e.index), e.value);
    }
    for (int i = 0; i < eCharacterParamCount; ++i) {
        EXPECT_EQ(block.GetMode(i), ZuCharacterParamGetDefaultMode(i));
        EXPECT_EQ(block.GetValue(i), double(ZuCharacterParamGetDefaultValue(i)));
    }
}

TEST(ZuCharacterParamValuesTest, ModesByKind)
{
    // One row of each kind: 0 value only, 1 switch, 2 Off/Auto/User, 3 Auto/User.
    const struct
    {
        int index;
        int kind;
        // Indexed by mode + 1, as the tried modes start at -1. For kind 0 no mode is accepted, so
        // the block keeps its first one.
        bool accepted[5]; // modes -1, 0, 1, 2, 3
    } rows[] = {{0, 0, {false, false, false, false, false}},
                {2, 1, {false, true, true, false, false}},
                {3, 2, {false, true, true, true, false}},
                {78, 3, {false, true, true, false, false}}};
    for (const auto& r : rows) {
        ASSERT_EQ(ZuCharacterParamGetKind(r.index), r.kind);
        for (int mode = -1; mode <= 3; ++mode) {
            SCOPED_TRACE(std::to_string(r.index) + " " + std::to_string(mode));
            ZuCharacterParamValues block;
            // A start mode that none of the tried ones equals.
            block.SetMode(r.index, 1);
            // Read back and not assumed to be 1, because a row of kind 0 refuses the start mode as
            // well.
            int before = block.GetMode(r.index);
            block.SetMode(r.index, mode);
            EXPECT_EQ(block.GetMode(r.index), r.accepted[mode + 1] ? mode : before);
        }
    }
    ZuCharacterParamValues block;
    block.SetValue(5, 2.5, 1);
    EXPECT_EQ(block.GetValue(5, 2), 2.5);
    EXPECT_EQ(block.GetValue(5), 2.5);
    // Outside the table nothing is read or written.
    for (int bad : {-1, 177, -(1 << 30)}) {
        block.SetMode(bad, 1);
        block.SetValue(bad, 7.0);
        EXPECT_EQ(block.GetMode(bad), 0);
        EXPECT_EQ(block.GetValue(bad), 0.0);
        EXPECT_FALSE(block.IsAutoMode(bad));
        EXPECT_EQ(block.GetNormalizedValue(bad), -1.0);
    }
}

// In Auto a row takes its normalized value from its parent, either as it is or as one minus it.
// ApplyAutoValues then writes the result into the row in the row's own units. The steps build on
// one block, so their order matters.
TEST(ZuCharacterParamValuesTest, NormalizedAndAutoValues)
{
    ZuCharacterParamValues block;
    // Orientation in Auto follows Damping.
    block.SetValue(75, 100.0);
    block.SetMode(76, 1);
    EXPECT_DOUBLE_EQ(block.GetNormalizedValue(76), 1.0);
    // AnkleStabilizationTime in Auto is the inverse of Stabilization.
    block.SetValue(82, 0.0);
    // The mode number for Auto depends on the kind: it is 0 here, for a row with Auto and User,
    // but 1 for row 76, which also has Off.
    block.SetMode(83, 0);
    EXPECT_DOUBLE_EQ(block.GetNormalizedValue(83), 1.0);
    // Not in Auto: value / 100 for the percent units, none for the others.
    EXPECT_DOUBLE_EQ(block.GetNormalizedValue(0), 0.1);
    block.SetMode(76, 2);
    EXPECT_EQ(block.GetNormalizedValue(76), -1.0);
    block.SetMode(76, 1);
    // ScaleCompensation in Auto has no parent: none.
    EXPECT_EQ(block.GetNormalizedValue(3), -1.0);

    // The values planted here differ from the results expected below, so a row that
    // ApplyAutoValues skipped would show up. Row 77 goes to mode 2 so that it is not in Auto
    // itself.
    block.SetValue(3, 432.0);
    block.SetValue(76, 9.0);
    block.SetValue(83, 9.0);
    block.SetValue(78, 9.0);
    block.SetMode(77, 2);
    block.ApplyAutoValues();
    // The normalized 1.0 is turned into the units of row 76, which gives 0.25 in place of the
    // planted 9.
    EXPECT_DOUBLE_EQ(block.GetValue(76), 0.25);
    EXPECT_DOUBLE_EQ(block.GetValue(83), 1.0);
    // Without a parent an Auto row takes its default.
    EXPECT_DOUBLE_EQ(block.GetValue(3), 100.0);
    // DisplacementMemory follows Displacement, which is not in Auto and
    // holds 0: minimum + 0.
    EXPECT_DOUBLE_EQ(block.GetValue(78), 0.0);
}

// A row can be switched off by its parent's mode: row 78 is inactive while its parent is in mode 0
// and active in modes 1 and 2. Row 45 stays active for both parent modes tried.
TEST(ZuCharacterParamValuesTest, ActiveParameters)
{
    const struct
    {
        int index;
        int parentMode;
        bool active;
    } cases[] = {{78, 0, false}, {78, 1, true}, {78, 2, true}, {45, 0, true}, {45, 1, true}};
    for (const auto& c : cases) {
        ZuCharacterParamValues block;
        int parent = ZuCharacterParamGetTable()[c.index].mParent;
        block.SetMode(parent, c.parentMode);
        EXPECT_EQ(block.IsParameterActive(c.index), c.active) << c.index << " " << c.parentMode;
    }
    ZuCharacterParamValues block;
    EXPECT_TRUE(block.IsParameterActive(-1));
    EXPECT_TRUE(block.IsParameterActive(0));
    EXPECT_FALSE(block.IsParameterActive(2)); // a switch that is off
    block.SetMode(2, 1);
    EXPECT_TRUE(block.IsParameterActive(2));
    EXPECT_TRUE(block.IsParameterActive(76)); // Auto, under Damping (kind 0)
    block.SetMode(76, 0);
    EXPECT_FALSE(block.IsParameterActive(76));
    EXPECT_FALSE(block.IsParameterActive(177));
}

TEST(ZuCharacterParamValuesTest, BlockWithoutEntries)
{
    // The hook fails just those allocations whose size equals the array of 177 entries, so the
    // block is built but has no entries.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes == sizeof(ZuCharacterParamValues::Entry) * 177; });
    ZuCharacterParamValues block;
    // The hook has to go before the second block and Reset below, which need that same allocation
    // to succeed.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(block.GetEntries(), nullptr);
    block.SetMode(3, 2);
    block.SetValue(3, 5.0);
    block.ApplyAutoValues();
    EXPECT_EQ(block.GetMode(3), 0);
    EXPECT_EQ(block.GetValue(3), 0.0);
    EXPECT_EQ(block.GetNormalizedValue(0), -1.0);
    ZuCharacterParamValues other;
    block.AssignEntries(other.GetEntries());
    // Reset makes the missing entries and fills in the defaults, so row 3 is in mode 1. From then
    // on AssignEntries copies the other block's values over.
    ASSERT_NE(block.Reset(), nullptr);
    EXPECT_EQ(block.GetMode(3), 1);
    other.SetValue(3, 12.0);
    block.AssignEntries(other.GetEntries());
    EXPECT_EQ(block.GetValue(3), 12.0);
}
