/*
 * Exercises ZuMoxCharacter through CharacterTest: its property holder, its parameter block, its
 * node links, its inputs and its copying and teardown. One table, kStaticRows, lists the expected
 * static properties and is walked by both the listing test and the mirroring test, so its row
 * order has to equal the holder's order. The link tests check both sides of every change, the
 * character's record against the node's own list of entries, and often the link property as well.
 * The last tests destroy nodes, characters and inputs in differing orders and check that neither
 * side keeps an entry for what has gone.
 */
#include "CharacterFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace riggingtest;

namespace {

// The static properties as the holder's table gives them, written apart:
// name, the parameter mirrored (-1 none), as its mode, animatable, without
// setter.
const struct StaticRow
{
    // The position of a row is also its index in the holder, so a property inserted in the holder
    // needs its row at the same place here, and the array size and the literal 191 in the tests
    // must move with it.
    const char* name;
    // An index into ZuCharacterParamValues. A vector property takes three consecutive indices and
    // its row gives the first: HipsTOffset at 38 also covers 39 and 40, and ChestTOffset at 41
    // covers 42 and 43.
    int parameter;
    // A block entry has a value and a mode, and one parameter may feed two properties.
    // ScaleCompensation and ScaleCompensationMode both carry index 3, the first compared with the
    // value and the second with the mode.
    bool mode;
    // No row has both mode and animatable set, so a mode property is expected to have no channel
    // in the take node.
    bool animatable;
    // Expected as StateReadOnly on the property. Setting such a property still changes the
    // property itself but leaves the block alone, as the MassCenterCompensation case of the setter
    // test shows. Each row marked so is also animatable.
    bool readOnly;
} kStaticRows[191] = {
    {"Active", -1, false, false, false},
    {"Lock", -1, false, false, false},
    {"Weight", -1, false, true, false},
    {"PullIterationCount", 0, false, false, false},
    {"Posture", 1, false, false, false},
    {"ForceActorSpace", 2, true, false, false},
    {"ScaleCompensation", 3, false, true, false},
    {"ScaleCompensationMode", 3, true, false, false},
    {"HipsHeightCompensation", 4, false, true, false},
    {"HipsHeightCompensationMode", 4, true, false, false},
    {"AnkleHeightCompensation", 5, false, true, false},
    {"AnkleHeightCompensationMode", 5, true, false, false},
    {"AnkleProximityCompensation", 6, false, true, false},
    {"AnkleProximityCompensationMode", 6, true, false, false},
    {"MassCenterCompensation", 7, false, true, true},
    {"ApplyLimits", 8, true, false, false},
    {"ChestReduction", 9, false, true, true},
    {"CollarReduction", 10, false, true, true},
    {"NeckReduction", 11, false, true, true},
    {"HeadReduction", 12, false, true, true},
    {"ReachActorLeftAnkle", 13, false, true, true},
    {"ReachActorRightAnkle", 14, false, true, true},
    {"ReachActorLeftKnee", 15, false, true, true},
    {"ReachActorRightKnee", 16, false, true, true},
    {"ReachActorChest", 17, false, true, true},
    {"ReachActorHead", 18, false, true, true},
    {"ReachActorLeftWrist", 19, false, true, true},
    {"ReachActorRightWrist", 20, false, true, true},
    {"ReachActorLeftElbow", 21, false, true, true},
    {"ReachActorRightElbow", 22, false, true, true},
    {"ReachActorLeftFingerBase", 23, false, true, true},
    {"ReachActorRightFingerBase", 24, false, true, true},
    {"ReachActorLeftToesBase", 25, false, true, true},
    {"ReachActorRightToesBase", 26, false, true, true},
    {"ReachActorLeftFingerBaseRotation", 27, false, true, true},
    {"ReachActorRightFingerBaseRotation", 28, false, true, true},
    {"ReachActorLeftToesBaseRotation", 29, false, true, true},
    {"ReachActorRightToesBaseRotation", 30, false, true, true},
    {"ReachActorLeftAnkleRotation", 31, false, true, true},
    {"ReachActorRightAnkleRotation", 32, false, true, true},
    {"ReachActorHeadRotation", 33, false, true, true},
    {"ReachActorLeftWristRotation", 34, false, true, true},
    {"ReachActorRightWristRotation", 35, false, true, true},
    {"ReachActorChestRotation", 36, false, true, true},
    {"ReachActorLowerChestRotation", 37, false, true, true},
    {"HipsTOffset", 38, false, true, true},
    {"ChestTOffset", 41, false, true, true},
    {"LeftUpLegRoll", 67, false, true, false},
    {"LeftUpLegRollMode", 67, true, false, false},
    {"LeftLegRoll", 68, false, true, false},
    {"LeftLegRollMode", 68, true, false, false},
    {"RightUpLegRoll", 69, false, true, false},
    {"RightUpLegRollMode", 69, true, false, false},
    {"RightLegRoll", 70, false, true, false},
    {"RightLegRollMode", 70, true, false, false},
    {"LeftArmRoll", 71, false, true, false},
    {"LeftArmRollMode", 71, true, false, false},
    {"LeftForeArmRoll", 72, false, true, false},
    {"LeftForeArmRollMode", 72, true, false, false},
    {"RightArmRoll", 73, false, true, false},
    {"RightArmRollMode", 73, true, false, false},
    {"RightForeArmRoll", 74, false, true, false},
    {"RightForeArmRollMode", 74, true, false, false},
    {"RollExtractionMode", 66, false, false, false},
    {"FootFloorContact", 44, true, false, false},
    {"FootAutomaticToes", 52, true, false, false},
    {"FootFloorPivot", 53, false, false, false},
    {"FootBottomToAnkle", 45, false, false, false},
    {"FootBackToAnkle", 46, false, false, false},
    {"FootMiddleToAnkle", 47, false, false, false},
    {"FootFrontToMiddle", 48, false, false, false},
    {"FootInToAnkle", 49, false, false, false},
    {"FootOutToAnkle", 50, false, false, false},
    {"FootContactSize", 51, false, false, false},
    {"FootContactStiffness", 54, false, true, true},
    {"FootFingerContactRollStiffness", 173, false, true, true},
    {"HandFloorContact", 55, true, false, false},
    {"HandAutomaticFingers", 63, true, false, false},
    {"HandFloorPivot", 64, false, false, false},
    {"HandBottomToWrist", 56, false, false, false},
    {"HandBackToWrist", 57, false, false, false},
    {"HandMiddleToWrist", 58, false, false, false},
    {"HandFrontToMiddle", 59, false, false, false},
    {"HandInToWrist", 60, false, false, false},
    {"HandOutToWrist", 61, false, false, false},
    {"HandContactSize", 62, false, false, false},
    {"HandContactStiffness", 65, false, true, true},
    {"HandFingerContactRollStiffness", 169, false, true, true},
    {"CtrlPullLeftToeBase", 89, false, true, true},
    {"CtrlPullLeftFoot", 90, false, true, true},
    {"CtrlPullLeftKnee", 91, false, true, true},
    {"CtrlPullRightToeBase", 92, false, true, true},
    {"CtrlPullRightFoot", 93, false, true, true},
    {"CtrlPullRightKnee", 94, false, true, true},
    {"CtrlPullLeftFingerBase", 95, false, true, true},
    {"CtrlPullLeftHand", 96, false, true, true},
    {"CtrlPullLeftElbow", 97, false, true, true},
    {"CtrlPullRightFingerBase", 98, false, true, true},
    {"CtrlPullRightHand", 99, false, true, true},
    {"CtrlPullRightElbow", 100, false, true, true},
    {"CtrlChestPullLeftHand", 101, false, true, true},
    {"CtrlChestPullRightHand", 102, false, true, true},
    {"CtrlPullHead", 103, false, true, true},
    {"CtrlResistHipsPosition", 104, false, true, true},
    {"CtrlEnforceGravity", 105, false, true, true},
    {"CtrlResistHipsOrientation", 106, false, true, true},
    {"CtrlResistChestPosition", 107, false, true, true},
    {"CtrlResistChestOrientation", 108, false, true, true},
    {"CtrlResistLeftCollar", 109, false, true, true},
    {"CtrlResistRightCollar", 110, false, true, true},
    {"CtrlResistLeftKnee", 111, false, true, true},
    {"CtrlResistMaximumExtensionLeftKnee", 112, false, true, true},
    {"CtrlResistCompressionFactorLeftKnee", 113, false, true, true},
    {"CtrlResistRightKnee", 114, false, true, true},
    {"CtrlResistMaximumExtensionRightKnee", 115, false, true, true},
    {"CtrlResistCompressionFactorRightKnee", 116, false, true, true},
    {"CtrlResistLeftElbow", 117, false, true, true},
    {"CtrlResistMaximumExtensionLeftElbow", 118, false, true, true},
    {"CtrlResistCompressionFactorLeftElbow", 119, false, true, true},
    {"CtrlResistRightElbow", 120, false, true, true},
    {"CtrlResistMaximumExtensionRightElbow", 121, false, true, true},
    {"CtrlResistCompressionFactorRightElbow", 122, false, true, true},
    {"CtrlSpineStiffness", 123, false, true, true},
    {"CtrlNeckStiffness", 124, false, true, true},
    {"MirrorMode", 125, true, false, false},
    {"ShoulderCorrection", 127, false, true, true},
    {"LeftKneeKillPitch", 128, true, false, false},
    {"RightKneeKillPitch", 129, true, false, false},
    {"LeftElbowKillPitch", 130, true, false, false},
    {"RightElbowKillPitch", 131, true, false, false},
    {"HipsTranslationMode", 132, false, false, false},
    {"WriteReference", 175, true, false, false},
    {"SyncMode", 176, true, false, false},
    {"Damping", 75, false, true, true},
    {"OrientationDamping", 76, false, true, false},
    {"OrientationDampingMode", 76, true, false, false},
    {"DisplacementDamping", 77, false, true, false},
    {"DisplacementDampingMode", 77, true, false, false},
    {"DisplacementMemory", 78, false, true, false},
    {"DisplacementMemoryMode", 78, true, false, false},
    {"HipsDisplacementDamping", 79, false, true, false},
    {"HipsDisplacementDampingMode", 79, true, false, false},
    {"AnkleDisplacementDamping", 80, false, true, false},
    {"AnkleDisplacementDampingMode", 80, true, false, false},
    {"WristDisplacementDamping", 81, false, true, false},
    {"WristDisplacementDampingMode", 81, true, false, false},
    {"Stabilization", 82, false, true, true},
    {"AnkleStabilizationTime", 83, false, true, false},
    {"AnkleStabilizationTimeMode", 83, true, false, false},
    {"AnkleStabilizationPerimeter", 84, false, true, false},
    {"AnkleStabilizationPerimeterMode", 84, true, false, false},
    {"AnkleStabilizationAngularPerimeter", 85, false, true, false},
    {"AnkleStabilizationAngularPerimeterMode", 85, true, false, false},
    {"AnkleStabilizationFloorProximity", 86, false, true, false},
    {"AnkleStabilizationFloorProximityMode", 86, true, false, false},
    {"AnkleStabilizationDamping", 87, false, true, false},
    {"AnkleStabilizationDampingMode", 87, true, false, false},
    {"AnkleStabilizationRecoveryTime", 88, false, true, false},
    {"AnkleStabilizationRecoveryTimeMode", 88, true, false, false},
    {"LeftHandThumbTip", 141, false, false, false},
    {"LeftHandIndexTip", 142, false, false, false},
    {"LeftHandMiddleTip", 143, false, false, false},
    {"LeftHandRingTip", 144, false, false, false},
    {"LeftHandPinkyTip", 145, false, false, false},
    {"LeftHandExtraFingerTip", 146, false, false, false},
    {"RightHandThumbTip", 147, false, false, false},
    {"RightHandIndexTip", 148, false, false, false},
    {"RightHandMiddleTip", 149, false, false, false},
    {"RightHandRingTip", 150, false, false, false},
    {"RightHandPinkyTip", 151, false, false, false},
    {"RightHandExtraFingerTip", 152, false, false, false},
    {"LeftFootThumbTip", 153, false, false, false},
    {"LeftFootIndexTip", 154, false, false, false},
    {"LeftFootMiddleTip", 155, false, false, false},
    {"LeftFootRingTip", 156, false, false, false},
    {"LeftFootPinkyTip", 157, false, false, false},
    {"LeftFootExtraFingerTip", 158, false, false, false},
    {"RightFootThumbTip", 159, false, false, false},
    {"RightFootIndexTip", 160, false, false, false},
    {"RightFootMiddleTip", 161, false, false, false},
    {"RightFootRingTip", 162, false, false, false},
    {"RightFootPinkyTip", 163, false, false, false},
    {"RightFootExtraFingerTip", 164, false, false, false},
    {"FingerSolving", 165, true, false, false},
    {"FootFingerContact", 171, true, false, false},
    {"FootContactType", 170, false, false, false},
    {"FootFingerContactMode", 172, false, false, false},
    {"HandFingerContact", 167, true, false, false},
    {"HandContactType", 166, false, false, false},
    {"HandFingerContactMode", 168, false, false, false},
    {"ContactBehaviour", 174, false, false, false},
};

// Looks a property up by name through the character's handler, so the tests that use it do not
// depend on the property's position in the holder.
ZuProperty* PropertyOf(ZuMoxCharacter* character, const char* name)
{
    // ASSERT_NE returns without a value and so cannot stand in a function that returns a pointer.
    // EXPECT_NE records the failure with the name, and the null still goes back to the caller.
    ZuProperty* property = character->GetPropertyHandler()->FindProperty(name);
    EXPECT_NE(property, nullptr) << name;
    return property;
}

// Builds a record with only node and name filled in. The offsets, the rotation order and the axis
// length keep the defaults of the record, and a test that needs others sets them afterwards. The
// name defaults to empty, which matters because a link with neither node nor name counts as unset.
ZuMoxCharacterLinkRecord Record(ZuMoxNode* node, const char* name = "")
{
    ZuMoxCharacterLinkRecord record;
    record.node = node;
    record.name = name;
    return record;
}

} // namespace

// Pins the state right after creation, before anything is connected: type numbers, names, empty
// links, no input, default parameters and the channels of the one take node.
TEST_F(CharacterTest, ANewCharacter)
{
    CharacterPtr character = Character();
    EXPECT_EQ(character->GetObjectType(), 8);
    EXPECT_EQ(character->GetConstraintType(), 7);
    EXPECT_EQ(std::string(character->GetTypeName()), "Character");
    ASSERT_EQ(character->GetTypeNames().GetCount(), 1);
    EXPECT_STREQ(character->GetName(), "Constraint::Hero");
    ZuMoxCharacterProperties* holder = character->GetProperties();
    ASSERT_NE(holder, nullptr);
    // The sum of three groups that the next test walks one after another: 191 static properties,
    // 187 link properties (191 node ids less 4 without a name) and 5 object lists.
    EXPECT_EQ(holder->GetPropertyCount(), 383);
    EXPECT_EQ(holder->GetClassId(), GetConstraintClassId(7));
    EXPECT_STREQ(holder->GetClassName(), "ZuMoxCharacterProperties");
    EXPECT_TRUE(holder->IsA(ZuMoxConstraintProperty::ClassId()));
    // The way back from holder to character has to work too, since a change arriving at a property
    // must find the character it belongs to.
    EXPECT_EQ(ZuMoxConstraint::OwnerOf(holder), character.get());
    EXPECT_STREQ(holder->GetName(), "Constraint::Hero");
    // A null record pointer is accepted and turns the call into a plain question whether the link
    // is set.
    for (int id = 0; id < eCharacterNodeCount; ++id)
        EXPECT_FALSE(character->GetLinkRecord(id, nullptr)) << id;
    // Type 4 is what a character reports when it has no input, and both input getters then return
    // null. The later input tests rely on the same number.
    EXPECT_EQ(character->GetInputType(), 4);
    EXPECT_EQ(character->GetInputObject(), nullptr);
    EXPECT_EQ(character->GetInputCharacter(), nullptr);
    // Unlike the constraints, no handles.
    EXPECT_EQ(character->GetCustomPropertyCount(), 0);
    ASSERT_EQ(character->GetTakeNodeCount(), 1);
    EXPECT_STREQ(character->GetTakeNodeName(0), "Default");
    EXPECT_EQ(character->GetControlSet()->GetOwner(), character.get());
    // The block starts from the library's own default tables, so the expected values are asked for
    // by index instead of being repeated here.
    ZuCharacterParamValues* block = character->GetParamValues();
    for (int i = 0; i < eCharacterParamCount; ++i) {
        EXPECT_EQ(block->GetMode(i), ZuCharacterParamGetDefaultMode(i));
        // The cast widens the default to double, the type the block's value is compared in, so the
        // comparison can be exact.
        EXPECT_EQ(block->GetValue(i), double(ZuCharacterParamGetDefaultValue(i)));
    }

    // Exactly the animatable properties have channels, in holder order.
    std::vector<std::string> animatable;
    // Walks the whole holder, not only the static rows, so a link property or object list that
    // became animatable would show up as a missing channel.
    for (int i = 0; i < holder->GetPropertyCount(); ++i)
        if (holder->GetProperty(i)->IsAnimatable())
            animatable.push_back(holder->GetProperty(i)->GetName());
    EXPECT_EQ(ChannelNames(character->GetTakeNode(0)), animatable);
    // A vector property's channel has one default per component, three in all, while a scalar such
    // as Weight has one.
    EXPECT_EQ(CurveDefaults(character->GetTakeNode(0), "HipsTOffset"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(CurveDefaults(character->GetTakeNode(0), "Weight"), (std::vector<double>{100}));
}

// Walks the holder by index from 0 to 382 in its three groups. Order is part of what is checked: a
// property with the right name at the wrong place fails.
TEST_F(CharacterTest, TheHolderListsItsPropertiesInOrder)
{
    CharacterPtr character = Character();
    ZuMoxCharacterProperties* holder = character->GetProperties();
    int animatable = 0;
    for (int row = 0; row < 191; ++row) {
        ZuProperty* property = holder->GetProperty(row);
        const StaticRow& r = kStaticRows[row];
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(property->GetName(), r.name);
        // Both accessors must give the same object for a static row. They part ways after the last
        // one: GetStaticProperty(191) is null, whereas GetProperty(191) is the first link
        // property.
        EXPECT_EQ(holder->GetStaticProperty(row), property);
        EXPECT_EQ(property->IsAnimatable(), r.animatable);
        // Adds 1 for a true flag, so the total also guards the table against a flag changed by
        // accident in both places. It has to end at 100.
        animatable += r.animatable;
        EXPECT_EQ((property->GetState() & ZuProperty::StateReadOnly) != 0, r.readOnly);
        // SyncMode alone carries the list mark, so the expected flag comes from the name and needs
        // no column of its own.
        EXPECT_EQ((property->GetState() & ZuProperty::StateListMark) != 0, std::string(r.name) == "SyncMode");
    }
    EXPECT_EQ(holder->GetStaticProperty(191), nullptr);
    EXPECT_EQ(animatable, 100);
    // The links by id, "Reference" among them; 68, 69, 88 and 89 without.
    int position = 191;
    std::vector<std::string> names;
    // Ids and positions drift apart at each id without a name. Id 0 sits at 191, but ids 68 and 69
    // take no place, so id 70 sits at 191 + 68 = 259.
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        const char* name = nullptr;
        bool named = GetCharacterNodeName(id, name);
        EXPECT_EQ(named, id != 68 && id != 69 && id != 88 && id != 89) << id;
        if (!named)
            continue;
        // The position moves on only here, after the unnamed ids have been skipped. Moving it at
        // the top of the loop would shift each link after id 67.
        auto* list = static_cast<ZuPropertyObjectList*>(holder->GetProperty(position++));
        EXPECT_EQ(std::string(list->GetName()), std::string(name) + "Link");
        // The id travels in the user tag, because the position of the property does not give it
        // directly once ids have been skipped.
        EXPECT_EQ(list->GetUserTag(), uint32_t(id));
        EXPECT_EQ(ValueText(list), "0 of 1, class -1, mode 3");
        EXPECT_EQ(list->GetState(), 0u);
        names.push_back(list->GetName());
    }
    // An ASSERT, since the loop below reads from 378 onward and casts what it finds. With a
    // different count of links it would cast the wrong properties.
    ASSERT_EQ(position, 378);
    auto reference = std::find(names.begin(), names.end(), "ReferenceLink");
    // Needed before the neighbours are read, because stepping from the end iterator would be
    // invalid. The neighbours prove that the reference link sits in id order and is not appended
    // at the end.
    ASSERT_NE(reference, names.end());
    EXPECT_EQ(*(reference - 1), "RightHandPinky3Link");
    EXPECT_EQ(*(reference + 1), "HipsTranslationLink");
    const char* lists[] = {"SourceObject", "DestinationObject", "Actor", "Character", "ControlSet"};
    // Runs parallel to the names above, one mode per list. Only DestinationObject has 2.
    const unsigned modes[] = {1, 2, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        auto* list = static_cast<ZuPropertyObjectList*>(holder->GetProperty(378 + i));
        EXPECT_STREQ(list->GetName(), lists[i]);
        // The mode sits in the low three bits of the plug flags, so the mask drops the other
        // flags, FlagChild among them, which is tested separately below.
        EXPECT_EQ(list->GetPlugFlags() & 0x7u, modes[i]) << lists[i];
        EXPECT_EQ((list->GetPlugFlags() & ZuPlug::FlagChild) != 0, i < 2) << lists[i];
        EXPECT_EQ(list->GetType(), ZuPropertyObject);
    }
}

// Checks the link between a property and its parameter in both directions: from the row to the
// parameter's name, and from that name back to the property through
// FindCharacterParameterProperties. Then it compares the current contents of the two.
TEST_F(CharacterTest, MirroredPropertiesMatchTheParameterTables)
{
    CharacterPtr character = Character();
    ZuCharacterParamValues* block = character->GetParamValues();
    int mirrored = 0;
    for (const StaticRow& r : kStaticRows) {
        // Active, Lock and Weight have -1 and no parameter to look up, which leaves 191 - 3 = 188
        // rows for the count at the end.
        if (r.parameter < 0)
            continue;
        SCOPED_TRACE(r.name);
        ++mirrored;
        ZuProperty* property = PropertyOf(character.get(), r.name);
        bool vector = property->GetType() == ZuPropertyVector3D;
        double values[3] = {};
        property->GetDoubleArray(values);
        // For HipsTOffset this visits parameters 38, 39 and 40 as components 0, 1 and 2. A scalar
        // property is visited once, as component 0.
        for (int component = 0; component < (vector ? 3 : 1); ++component) {
            const char* parameter = ZuCharacterParamGetName(r.parameter + component);
            ASSERT_NE(parameter, nullptr);
            const char* valueProperty = nullptr;
            const char* modeProperty = nullptr;
            int found = -1;
            // The lookup yields both property names of a parameter, and the row decides which of
            // them applies. Either may be null when the parameter has no property of that kind,
            // hence the check of the chosen one.
            ASSERT_TRUE(FindCharacterParameterProperties(parameter, valueProperty, modeProperty, found)) << parameter;
            const char* named = r.mode ? modeProperty : valueProperty;
            ASSERT_NE(named, nullptr) << parameter;
            EXPECT_STREQ(named, r.name);
            EXPECT_EQ(found, component);
            // The property holds what the block holds.
            double expected = r.mode ? block->GetMode(r.parameter) : block->GetValue(r.parameter + component);
            // A Bool property can only give back 0 or 1, so whatever nonzero number the block
            // holds is reduced to 1 before the comparison.
            if (property->GetType() == ZuPropertyBool)
                expected = expected != 0;
            // An Enum property holds a whole number while the block's value is a double, so the
            // fraction is cut off as a conversion to int would do.
            if (property->GetType() == ZuPropertyEnum)
                expected = std::trunc(expected);
            EXPECT_EQ(vector ? values[component] : property->GetDouble(), expected);
        }
    }
    EXPECT_EQ(mirrored, 188);
    // The loop compares property with block and would still pass if both held the same wrong
    // default. These literals fix a few of them independently.
    EXPECT_EQ(PropertyOf(character.get(), "CtrlEnforceGravity")->GetDouble(), 60.0);
    EXPECT_EQ(PropertyOf(character.get(), "ReachActorLeftAnkle")->GetDouble(), 100.0);
    EXPECT_EQ(PropertyOf(character.get(), "Weight")->GetDouble(), 100.0);
    EXPECT_EQ(PropertyOf(character.get(), "Active")->GetInt(), 1);
    EXPECT_EQ(PropertyOf(character.get(), "FingerSolving")->GetInt(), 1);
    EXPECT_EQ(VectorText(static_cast<ZuPropertyTemplate<ZugeTVector>*>(PropertyOf(character.get(), "HipsTOffset"))
                             ->Get()),
              "0 0 0 1");
}

// Writes a property and then reads both sides. Some properties limit what they store, some pass
// the value on, and some leave the block untouched, so the property and the block are expected
// separately.
TEST_F(CharacterTest, SettersWriteTheBlockAsTheirRowsSay)
{
    const struct
    {
        const char* property;
        double written;
        // What the property itself reads after the write. PullIterationCount limits to 0 through
        // 30, so 45 becomes 30 and -1 becomes 0, and NAN becomes 0 as well. FootBottomToAnkle
        // limits to 0.01 through 1000.
        double stored;
        int parameter;
        bool mode;
        // What the block reads after the write, which can differ from the property.
        // ScaleCompensation stores 50 while the block's value stays 100, and ScaleCompensationMode
        // stores 3 while the block's mode reads 1.
        double blockAfter;
    } cases[] = {
        {"PullIterationCount", 45, 30, 0, false, 30},
        {"PullIterationCount", -1, 0, 0, false, 0},
        {"PullIterationCount", NAN, 0, 0, false, 0},
        {"FootBottomToAnkle", 0, 0.01, 45, false, 0.01},
        {"FootBottomToAnkle", 2000, 1000, 45, false, 1000},
        {"HandContactSize", 5, 5, 62, false, 5},
        {"RightFootExtraFingerTip", 0.001, 0.01, 164, false, 0.01},
        {"ScaleCompensation", 50, 50, 3, false, 100},
        {"ScaleCompensationMode", 2, 2, 3, true, 2},
        {"ScaleCompensationMode", 3, 3, 3, true, 1},
        {"DisplacementMemoryMode", 2, 2, 78, true, 0},
        {"DisplacementMemoryMode", 1, 1, 78, true, 1},
        {"ForceActorSpace", 1, 1, 2, true, 1},
        {"SyncMode", 0, 0, 176, true, 0},
        {"Posture", 1, 1, 1, false, 1},
        {"Posture", 7, 7, 1, false, 7},
        {"RollExtractionMode", 1, 1, 66, false, 1},
        {"ContactBehaviour", 2, 2, 174, false, 2},
        {"HipsTranslationMode", 1, 1, 132, false, 1},
        {"FootFloorContact", 1, 1, 44, true, 1},
        {"MassCenterCompensation", 5, 5, 7, false, 80},
        {"LeftUpLegRoll", 12, 12, 67, false, 60},
    };
    // Each case gets its own character, so a block value left at its default is told apart from
    // one that an earlier case on the same property changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.written));
        CharacterPtr character = Character();
        ZuProperty* property = PropertyOf(character.get(), c.property);
        // Bool and Enum properties are written as integers. Converting NAN to int is undefined, so
        // a NAN case may only name a property of another type, as PullIterationCount is.
        if (property->GetType() == ZuPropertyBool || property->GetType() == ZuPropertyEnum)
            property->SetInt(int(c.written));
        else
            property->SetDouble(c.written);
        EXPECT_DOUBLE_EQ(property->GetDouble(), c.stored);
        ZuCharacterParamValues* block = character->GetParamValues();
        // The row's mode flag picks the side of the entry to read. Two cases on index 3 therefore
        // look at different things: the value for ScaleCompensation and the mode for
        // ScaleCompensationMode.
        EXPECT_DOUBLE_EQ(c.mode ? block->GetMode(c.parameter) : block->GetValue(c.parameter), c.blockAfter);
    }
    // "Weight", "Active" and "Lock" mirror nothing.
    CharacterPtr character = Character();
    // A freshly made block holds the defaults, so equality over all parameters proves that the
    // three writes reached none of them, not just that they missed a few chosen ones.
    ZuCharacterParamValues reference;
    for (const char* name : {"Weight", "Active", "Lock"})
        PropertyOf(character.get(), name)->SetDouble(0.0);
    EXPECT_EQ(PropertyOf(character.get(), "Weight")->GetDouble(), 0.0);
    for (int i = 0; i < eCharacterParamCount; ++i) {
        EXPECT_EQ(character->GetParamValues()->GetMode(i), reference.GetMode(i));
        EXPECT_EQ(character->GetParamValues()->GetValue(i), reference.GetValue(i));
    }
    ZuProperty* posture = PropertyOf(character.get(), "Posture");
    // Uses the stored number to fetch its text, which ties the value 1 written here to the entry
    // the user sees.
    posture->SetInt(1);
    EXPECT_STREQ(posture->GetEnumText(posture->GetInt()), "Quadruped");
}

// The index of a text in its list is the enum value it belongs to. Reordering the texts would
// change the meaning of stored numbers even though the set of texts stayed the same.
TEST_F(CharacterTest, EnumerationTexts)
{
    CharacterPtr character = Character();
    const struct
    {
        const char* property;
        std::vector<const char*> texts;
    } cases[] = {
        {"Posture", {"Biped", "Quadruped"}},
        {"ScaleCompensationMode", {"Off", "Auto", "User"}},
        {"DisplacementMemoryMode", {"Auto", "User"}},
        {"RollExtractionMode", {"Relative", "Absolute"}},
        {"FootFloorPivot", {"Auto", "Ankle", "Toes"}},
        {"HandFloorPivot", {"Auto", "Wrist", "Fingers"}},
        {"FootContactType", {"Normal", "Ankle", "ToeBase", "Hoof"}},
        {"HandContactType", {"Normal", "Wrist", "FingerBase", "Hoof"}},
        {"FootFingerContactMode", {"Sticky", "Spread", "Sticky & Spread"}},
        {"HipsTranslationMode", {"World Rigid", "Body Rigid"}},
        {"ContactBehaviour", {"Never Sync", "Sync On Key", "Always Sync"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        ZuProperty* property = PropertyOf(character.get(), c.property);
        EXPECT_EQ(property->GetType(), ZuPropertyEnum);
        for (int value = 0; value < int(c.texts.size()); ++value)
            EXPECT_STREQ(property->GetEnumText(value), c.texts[value]);
        // Both ends are probed: the first value past the last text and -1 must give null. This
        // also catches an entry appended to an enum, as the null would then become a text.
        EXPECT_EQ(property->GetEnumText(int(c.texts.size())), nullptr);
        EXPECT_EQ(property->GetEnumText(-1), nullptr);
    }
    EXPECT_EQ(ValueText(PropertyOf(character.get(), "FootFingerContactMode")), "1 Spread");
}

// Follows one link through being set, moved, emptied of its node and set without its property.
// After each step the record, the node's entries and the property's list are expected to agree,
// except where the update was declined.
TEST_F(CharacterTest, SetLinkRecordAndTheLinkPropertyStayInStep)
{
    CharacterPtr character = Character();
    ZuMoxCharacter* owner = character.get();
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    ZuMoxCharacterLinkRecord out;
    // Valid ids run from 0 to 190. An id outside is refused before anything is registered, which
    // the entry count of zero on the node confirms.
    EXPECT_FALSE(character->SetLinkRecord(-1, Record(a), true));
    EXPECT_FALSE(character->SetLinkRecord(191, Record(a), true));
    EXPECT_FALSE(character->GetLinkRecord(191, &out));
    EXPECT_EQ(a->GetCharacterLinkCount(), 0);

    ZuPropertyObjectList* hips = static_cast<ZuPropertyObjectList*>(PropertyOf(owner, "HipsLink"));
    ZuMoxCharacterLinkRecord record = Record(a, "Hips");
    record.translationOffset = ZugeTVector(1, 2, 3, 1);
    record.axisLength = 4.0;
    ASSERT_TRUE(character->SetLinkRecord(0, record, true));
    ASSERT_TRUE(character->GetLinkRecord(0, &out));
    EXPECT_EQ(out.node, a);
    // The returned record does not expose the link property, even though HipsLink exists and has
    // just been given the node.
    EXPECT_EQ(out.linkProperty, nullptr);
    // The third argument is the kind of entry, 0 for a character link, and the fourth is the id.
    // Effector entries pass eControlSetEffector there instead, so one node can be listed for the
    // same id under several kinds.
    EXPECT_TRUE(Lists(a, owner, 0, 0));
    ASSERT_EQ(hips->GetCount(), 1);
    EXPECT_EQ(hips->GetObject(0), a->GetPropertyHandler());

    // Relinking moves the entry and the property's element.
    ASSERT_TRUE(character->SetLinkRecord(0, Record(b, "Hips"), true));
    EXPECT_FALSE(Lists(a, owner, 0, 0));
    EXPECT_TRUE(Lists(b, owner, 0, 0));
    // One entry and not two: updating the property must not register the node a second time on top
    // of the registration made by the record.
    EXPECT_EQ(b->GetCharacterLinkCount(), 1);
    ASSERT_EQ(hips->GetCount(), 1);
    EXPECT_EQ(hips->GetObject(0), b->GetPropertyHandler());

    // A name without node keeps the link set, with an empty property.
    ASSERT_TRUE(character->SetLinkRecord(0, Record(nullptr, "Hips"), true));
    // Still true, because the name alone makes the link count as set. Only the node side is
    // cleared, in the node's entries and in the property.
    ASSERT_TRUE(character->GetLinkRecord(0, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_EQ(b->GetCharacterLinkCount(), 0);
    EXPECT_EQ(hips->GetCount(), 0);

    // Without updateProperty the property is left alone.
    ASSERT_TRUE(character->SetLinkRecord(1, Record(a), false));
    // The entry on the node is made regardless of the flag, which governs the property only.
    EXPECT_TRUE(Lists(a, owner, 0, 1));
    EXPECT_EQ(static_cast<ZuPropertyObjectList*>(PropertyOf(owner, "LeftUpLegLink"))->GetCount(), 0);

    // An id without name links like any other, without property.
    ASSERT_TRUE(character->SetLinkRecord(68, Record(b), true));
    ASSERT_TRUE(character->GetLinkRecord(68, &out));
    EXPECT_EQ(out.node, b);
    EXPECT_TRUE(Lists(b, owner, 0, 68));
}

// Drives the link from the property side: adding a node's handler to the list sets the record's
// node, and removing it clears the node again. Everything else in the record has to outlast both
// steps.
TEST_F(CharacterTest, ConnectingANodeHolderLinksTheNode)
{
    CharacterPtr character = Character();
    ZuMoxCharacter* owner = character.get();
    ZuMoxNode* node = Node("Foot");
    auto* foot = static_cast<ZuPropertyObjectList*>(PropertyOf(owner, "LeftFootLink"));
    ZuMoxCharacterLinkRecord record = Record(nullptr, "LeftFootName");
    record.rotationOffset = ZugeTVector(5, 6, 7, 1);
    record.rotationOrder = 3;
    // The record is prepared without a node, so the name and the offsets are there before the
    // connection. This is what shows that connecting fills in the node and does not replace the
    // whole record.
    ASSERT_TRUE(character->SetLinkRecord(3, record, false));

    ASSERT_TRUE(foot->Add(node->GetPropertyHandler()));
    ZuMoxCharacterLinkRecord out;
    ASSERT_TRUE(character->GetLinkRecord(3, &out));
    EXPECT_EQ(out.node, node);
    EXPECT_EQ(std::string(out.name), "LeftFootName");
    EXPECT_TRUE(Lists(node, owner, 0, 3));

    ASSERT_TRUE(foot->Remove(node->GetPropertyHandler()));
    ASSERT_TRUE(character->GetLinkRecord(3, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_EQ(std::string(out.name), "LeftFootName");
    EXPECT_EQ(VectorText(out.rotationOffset), "5 6 7 1");
    EXPECT_EQ(out.rotationOrder, 3);
    // Removing the handler from the property also withdraws the entry on the node, so the node
    // does not go on listing a link it no longer has.
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);

    // Anything but a node's holder leaves the link as it is.
    ZuMoxMaterial* material = m_manager->CreateMaterial("Skin");
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(foot->Add(node->GetPropertyHandler()));
    // The list accepts the material, but the link is not affected: the node added before it stays
    // linked. Removing the material must not be mistaken for the node leaving either.
    ASSERT_TRUE(foot->Add(material->GetPropertyHandler()));
    ASSERT_TRUE(character->GetLinkRecord(3, &out));
    EXPECT_EQ(out.node, node);
    ASSERT_TRUE(foot->Remove(material->GetPropertyHandler()));
    ASSERT_TRUE(character->GetLinkRecord(3, &out));
    EXPECT_EQ(out.node, node);
    auto* hips = static_cast<ZuPropertyObjectList*>(PropertyOf(owner, "HipsLink"));
    // Here the material is the only element and the link has no name, so the link still counts as
    // unset, both while the material is connected and after it is destroyed.
    ASSERT_TRUE(hips->Add(material->GetPropertyHandler()));
    EXPECT_FALSE(character->GetLinkRecord(0, nullptr));
    ASSERT_TRUE(m_manager->DestroyMaterial(material));
    EXPECT_FALSE(character->GetLinkRecord(0, nullptr));
    EXPECT_TRUE(Lists(node, owner, 0, 3));
}

// Destroying the node has the same effect as removing it from the property: node and list element
// go, while name and offsets stay. The name is what keeps GetLinkRecord returning true here.
TEST_F(CharacterTest, ADestroyedNodeLeavesTheRestOfItsLink)
{
    CharacterPtr character = Character();
    ZuMoxNode* node = Node("Head");
    ZuMoxCharacterLinkRecord record = Record(node, "HeadName");
    record.scalingOffset = ZugeTVector(2, 2, 2, 1);
    ASSERT_TRUE(character->SetLinkRecord(20, record, true));
    ASSERT_TRUE(m_manager->DestroyNode(node, false));
    ZuMoxCharacterLinkRecord out;
    ASSERT_TRUE(character->GetLinkRecord(20, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_EQ(std::string(out.name), "HeadName");
    EXPECT_EQ(VectorText(out.scalingOffset), "2 2 2 1");
    EXPECT_EQ(static_cast<ZuPropertyObjectList*>(PropertyOf(character.get(), "HeadLink"))->GetCount(), 0);
}

// Tries each input type with each kind of object. Only two pairs take, type 1 with a character and
// type 2 with a plug, and the rest leave the character without input, which reads as type 4.
TEST_F(CharacterTest, InputsByTypeAndObject)
{
    CharacterPtr character = Character();
    CharacterPtr driver = Character("Constraint::Driver");
    PlugPtr plug = Plug();
    ZuMoxNode* node = Node("Actor");
    ZuMoxObject* objects[] = {plug.get(), driver.get(), node, nullptr};
    // Per input type, the input type then read for each object.
    const struct
    {
        int type;
        // Indexed like the objects above: plug, character, node, null. The row for type 1 is {4,
        // 1, 4, 4}, so only the object at index 1, the driver, is accepted.
        int expected[4];
    } cases[] = {{0, {4, 4, 4, 4}}, {1, {4, 1, 4, 4}}, {2, {2, 4, 4, 4}}, {3, {4, 4, 4, 4}},
                 {4, {4, 4, 4, 4}}, {-1, {4, 4, 4, 4}}};
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(i));
            // A new target for each pair, so a refused input is seen as type 4 and not as the
            // input accepted in the round before.
            CharacterPtr target = Character("Constraint::Target");
            target->SetInput(c.type, objects[i]);
            EXPECT_EQ(target->GetInputType(), c.expected[i]);
            EXPECT_EQ(target->GetInputObject(), c.expected[i] == 4 ? nullptr : objects[i]);
            EXPECT_EQ(target->GetInputCharacter(), c.expected[i] == 1 ? driver.get() : nullptr);
            // An accepted input appears in exactly one of two lists, the character list for type 1
            // and the control set list for type 2. A refused one must leave both empty.
            int characterCount = target->GetProperties()->GetCharacterList()->GetCount();
            int controlSetCount = target->GetProperties()->GetControlSetList()->GetCount();
            EXPECT_EQ(characterCount, c.expected[i] == 1 ? 1 : 0);
            EXPECT_EQ(controlSetCount, c.expected[i] == 2 ? 1 : 0);
        }
    // A new input replaces the old one.
    character->SetInput(1, driver.get());
    character->SetInput(2, plug.get());
    EXPECT_EQ(character->GetInputType(), 2);
    // One element shows that the driver was disconnected when the plug came in. If it had stayed,
    // the list would hold two.
    EXPECT_EQ(character->GetProperties()->GetSourceObjectList()->GetCount(), 1);
}

// A plug can reach the control set by SetInput or by being added to the control set list directly,
// and both ways must load the same effectors and type.
TEST_F(CharacterTest, APlugAsInputLoadsTheControlSet)
{
    CharacterPtr source = Character("Constraint::Source");
    PlugPtr plug = Plug();
    ZuMoxNode* node = Node("Wrist");
    ASSERT_TRUE(source->GetControlSet()->SetEffector(3, Effector(node)));
    source->GetControlSet()->SetType(ZuMoxControlSet::EType(1));
    // The plug is filled before it is connected below, since connecting it is the moment at which
    // its contents are read into the control set.
    source->GetControlSet()->ToPlug(plug.get());

    CharacterPtr byInput = Character("Constraint::ByInput");
    byInput->SetInput(2, plug.get());
    CharacterPtr byList = Character("Constraint::ByList");
    ASSERT_TRUE(byList->GetProperties()->GetControlSetList()->Add(plug->GetPropertyHandler()));
    for (ZuMoxCharacter* character : {byInput.get(), byList.get()}) {
        ZuMoxControlSetEffector effector;
        ASSERT_TRUE(character->GetControlSet()->GetEffector(3, &effector));
        EXPECT_EQ(effector.node, node);
        EXPECT_EQ(character->GetControlSet()->GetType(), 1);
        // Loading has to register the node with the receiving character as well, otherwise the
        // effector would point to a node that could not tell the character of its destruction.
        EXPECT_TRUE(Lists(node, character, ZuMoxNode::eControlSetEffector, 3));
    }
    // Any other holder connected there loads nothing.
    CharacterPtr other = Character("Constraint::Other");
    ASSERT_TRUE(other->GetControlSet()->SetEffector(3, Effector(node)));
    ASSERT_TRUE(other->GetProperties()->GetControlSetList()->Add(node->GetPropertyHandler()));
    // The effector set by hand is still there. A load from the node's holder would have shown
    // itself by replacing or clearing it.
    EXPECT_TRUE(other->GetControlSet()->GetEffector(3, nullptr));
}

// Copies a character with something set in every area and checks which of it arrives. The name,
// the input, the set links, the block, and part of the control set are taken over, and the
// target's own link at id 7 survives.
TEST_F(CharacterTest, CopyFromTakesWhatItShould)
{
    CharacterPtr from = Character("Constraint::From");
    CharacterPtr to = Character("Constraint::To");
    CharacterPtr driver = Character("Constraint::Driver");
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    ZuMoxNode* c = Node("C");
    from->SetInput(1, driver.get());
    ASSERT_TRUE(from->SetLinkRecord(0, Record(a, "HipsName"), true));
    ASSERT_TRUE(from->SetLinkRecord(5, Record(nullptr, "Named"), false));
    // An id the source leaves unset, so this link tells a merge apart from a copy that first
    // clears the target.
    ASSERT_TRUE(to->SetLinkRecord(7, Record(c), true));
    ZuCharacterParamValues* params = from->GetParamValues();
    params->SetValue(0, 12.0);
    params->SetMode(3, 2);
    // Index 38 is the first component of HipsTOffset, which brings a parameter belonging to a
    // vector property into the copy.
    params->SetValue(38, -4.5);
    ZuMoxControlSet* set = from->GetControlSet();
    set->SetType(ZuMoxControlSet::EType(3));
    set->SetLockPick(true);
    set->SetUseAxis(false);
    ASSERT_TRUE(set->SetFKLink(9, Link(b, "Spine")));
    ZuMoxControlSetEffector effector{b};
    effector.show = false;
    effector.rActive = true;
    ASSERT_TRUE(set->SetEffector(6, effector));
    ASSERT_TRUE(set->SetAuxEffector(6, c, 1));
    // Two auxiliary slots are filled on the same effector because they are treated differently:
    // slot 1 is expected in the copy and slot 2 is not.
    ASSERT_TRUE(set->SetAuxEffector(6, a, 2));

    EXPECT_EQ(to->CopyFrom(*from), to.get());
    EXPECT_STREQ(to->GetName(), "Constraint::From");
    EXPECT_EQ(to->GetInputCharacter(), driver.get());
    ZuMoxCharacterLinkRecord out;
    ASSERT_TRUE(to->GetLinkRecord(0, &out));
    EXPECT_EQ(out.node, a);
    EXPECT_EQ(std::string(out.name), "HipsName");
    // The copied link is registered under the new character too, so node A is now listed for both
    // characters and each can be torn down on its own.
    EXPECT_TRUE(Lists(a, to.get(), 0, 0));
    EXPECT_EQ(static_cast<ZuPropertyObjectList*>(PropertyOf(to.get(), "HipsLink"))->GetObject(0),
              a->GetPropertyHandler());
    ASSERT_TRUE(to->GetLinkRecord(5, &out));
    EXPECT_EQ(std::string(out.name), "Named");
    // Links unset in the source stay.
    ASSERT_TRUE(to->GetLinkRecord(7, &out));
    EXPECT_EQ(out.node, c);
    ZuCharacterParamValues* copied = to->GetParamValues();
    EXPECT_EQ(copied->GetValue(0), 12.0);
    EXPECT_EQ(copied->GetMode(3), 2);
    EXPECT_EQ(copied->GetValue(38), -4.5);
    // The properties are not the block's business here.
    EXPECT_EQ(PropertyOf(to.get(), "PullIterationCount")->GetDouble(), 10.0);
    ZuMoxControlSet* target = to->GetControlSet();
    EXPECT_EQ(target->GetType(), 3);
    // The source had lock pick on and use axis off, yet the target reads the opposite of both.
    // These two switches are not part of the copy, unlike the type checked just above.
    EXPECT_FALSE(target->GetLockPick());
    EXPECT_TRUE(target->GetUseAxis());
    ZuMoxControlSetLink link;
    ASSERT_TRUE(target->GetFKLink(9, &link));
    EXPECT_EQ(link.node, b);
    ZuMoxControlSetEffector copiedEffector;
    ASSERT_TRUE(target->GetEffector(6, &copiedEffector));
    EXPECT_FALSE(copiedEffector.show);
    EXPECT_TRUE(copiedEffector.rActive);
    ZuMoxNode* aux = nullptr;
    ASSERT_TRUE(target->GetAuxEffector(6, &aux, 1));
    EXPECT_EQ(aux, c);
    // A null output is allowed here as well and only asks whether the slot is set.
    EXPECT_FALSE(target->GetAuxEffector(6, nullptr, 2));
}

// Mode and value of an entry are handled separately in the copy: a mode that is not valid gives
// way to the parameter's default, while the value beside it is still taken.
TEST_F(CharacterTest, InvalidModesAreDroppedWhenCopying)
{
    CharacterPtr from = Character("Constraint::From");
    CharacterPtr to = Character("Constraint::To");
    // A file may have written any mode straight into the block's entries.
    ZuCharacterParamValues::Entry entries[eCharacterParamCount];
    for (int i = 0; i < eCharacterParamCount; ++i)
        entries[i] = ZuCharacterParamValues::Entry{7, double(i)};
    from->GetParamValues()->AssignEntries(entries);
    to->CopyFrom(*from);
    for (int i = 0; i < eCharacterParamCount; ++i) {
        EXPECT_EQ(to->GetParamValues()->GetMode(i), ZuCharacterParamGetDefaultMode(i)) << i;
        EXPECT_EQ(to->GetParamValues()->GetValue(i), double(i));
    }
}

// Fills every link, FK link, effector and auxiliary slot from a small pool of 40 nodes, so each
// node is listed many times by one character, and then expects the character's deletion to
// withdraw all of it.
TEST_F(CharacterTest, DeletingAFullCharacterLeavesNoEntry)
{
    std::vector<ZuMoxNode*> nodes;
    for (int i = 0; i < 40; ++i)
        nodes.push_back(Node(("N" + std::to_string(i)).c_str()));
    CharacterPtr character = Character();
    ZuMoxControlSet* set = character->GetControlSet();
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        // Even ids update the link property and odd ones do not, so teardown meets links held
        // through a property as well as links held by the record alone.
        ASSERT_TRUE(character->SetLinkRecord(id, Record(nodes[id % 40]), id % 2 == 0));
        ASSERT_TRUE(set->SetFKLink(id, Link(nodes[(id + 1) % 40])));
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        ASSERT_TRUE(set->SetEffector(id, Effector(nodes[id % 40])));
        // Auxiliary slots are numbered from 1 to 14, not from 0. The offset by aux gives each slot
        // of an effector a different node.
        for (int aux = 1; aux <= 14; ++aux)
            ASSERT_TRUE(set->SetAuxEffector(id, nodes[(id + aux) % 40], aux));
    }
    // Makes sure the zero expected later means something. Node 0 gets five links, from ids 0, 40,
    // 80, 120 and 160, and four FK links, from 39, 79, 119 and 159. That makes nine, so passing 10
    // needs entries from effectors and auxiliary slots.
    EXPECT_GT(nodes[0]->GetCharacterLinkCount(), 10);
    // The nodes outlive the character here, so reading their counts afterwards is valid.
    character.reset();
    for (ZuMoxNode* node : nodes)
        EXPECT_EQ(node->GetCharacterLinkCount(), 0) << node->GetName();
}

// The reverse order of the previous test: the nodes go first and the character must forget them in
// all four places that can hold one.
TEST_F(CharacterTest, NodesDestroyedBeforeTheCharacter)
{
    CharacterPtr character = Character();
    ZuMoxControlSet* set = character->GetControlSet();
    std::vector<ZuMoxNode*> nodes;
    for (int i = 0; i < 5; ++i)
        nodes.push_back(Node(("N" + std::to_string(i)).c_str()));
    for (int id = 0; id < 5; ++id) {
        ASSERT_TRUE(character->SetLinkRecord(id, Record(nodes[id]), true));
        ASSERT_TRUE(set->SetFKLink(id, Link(nodes[id])));
        ASSERT_TRUE(set->SetEffector(id, Effector(nodes[id])));
        // Running the nodes backwards gives most ids an auxiliary node other than the effector's
        // own: id 0 gets node 4, while only id 2 gets the same node twice.
        ASSERT_TRUE(set->SetAuxEffector(id, nodes[4 - id], 14));
    }
    // From here on the pointers in the vector are dangling, so the loop below asks by id only and
    // does not touch them.
    m_manager->DestroyAllObjects();
    for (int id = 0; id < 5; ++id) {
        ZuMoxCharacterLinkRecord out;
        // False, unlike after the destruction of the named Head node, because these records were
        // made without a name and nothing is left once the node has gone.
        EXPECT_FALSE(character->GetLinkRecord(id, &out));
        EXPECT_FALSE(set->GetFKLink(id, nullptr));
        EXPECT_FALSE(set->GetEffector(id, nullptr));
        EXPECT_FALSE(set->GetAuxEffector(id, nullptr, 14));
    }
}

// The driver is destroyed while still connected. The character has to fall back to type 4 by
// itself, without a call to SetInput, or its input getter would return a dead pointer.
TEST_F(CharacterTest, AnInputDeletedFirst)
{
    CharacterPtr driver = Character("Constraint::Driver");
    CharacterPtr character = Character();
    character->SetInput(1, driver.get());
    ASSERT_EQ(character->GetInputCharacter(), driver.get());
    driver.reset();
    EXPECT_EQ(character->GetInputType(), 4);
    EXPECT_EQ(character->GetInputCharacter(), nullptr);
    EXPECT_EQ(character->GetProperties()->GetCharacterList()->GetCount(), 0);
}

// Separates the connections from the character's lifetime: DisconnectAll takes the node's entry
// away while the character lives on and can still be used.
TEST_F(CharacterTest, ACharacterTornDownKeepsNoLinkProperty)
{
    CharacterPtr character = Character();
    ZuMoxNode* node = Node("Hips");
    ASSERT_TRUE(character->SetLinkRecord(0, Record(node), true));
    character->DisconnectAll();
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    // Relinking afterwards touches no property that went.
    ASSERT_TRUE(character->SetLinkRecord(0, Record(node), true));
    EXPECT_TRUE(Lists(node, character.get(), 0, 0));
}
