// Four-component properties of a node (a vector of four and the two
// quaternion types, animatable, and plain and user vectors of four) written
// by every writer kind and read back by the importer.
#include "Mox5Fixture.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "scene/ZuMoxPropertyHandler.h"

namespace mox5test {
namespace {

// One writer under test. The flag picks Write5 or WriteFile, and mode goes unchanged to whichever
// is called.
struct WriterKind
{
    // Becomes the last part of the test name, so it has to be unique and limited to letters,
    // digits and underscores.
    const char* label;
    bool version5;
    // Across both layouts, as the labels at the bottom pair them: 0 is ascii, 1 binary, 2
    // encrypted.
    int mode;
};

class FourComponentTest : public Mox5Test, public ::testing::WithParamInterface<WriterKind>
{
};

struct Row
{
    const char* name;
    const char* dataType; // null: not animatable
    bool user;
    double values[4];
};

// The fractions are sums of powers of two, so they pass through float curves exactly and can be
// compared with ==. Pose holds -4 although its minimum limit becomes -2: the value has to come
// back unclamped.
const Row kRows[] = {
    {"Spin", "Quaternion", false, {0.125, -0.5, 0.25, 0.75}},
    {"Lcl Quaternion", "Lcl Quaternion", false, {0.5, -0.5, 0.5, -0.5}},
    {"Axis", "Vector4", false, {1, 2, 3, 4}},
    {"Corner", nullptr, false, {-1, 0.25, 8, 16}},
    {"Pose", nullptr, true, {2, -4, 0.5, 1.5}},
};

std::vector<double> Values(ZuProperty* property)
{
    double values[4] = {};
    property->GetDoubleArray(values);
    return std::vector<double>(values, values + 4);
}

// Each child's name and default.
std::string Children(ZuFCurveNode* channel)
{
    // A missing channel gives an empty string and a child without a curve gives "-", so neither
    // can pass for a channel with four defaults.
    std::string out;
    for (int i = 0; channel && i < channel->GetCount(); ++i) {
        ZuFCurve* curve = channel->Get(i)->GetFCurve();
        out += std::string(i ? " " : "") + channel->Get(i)->GetName() + "=" +
               (curve ? scenedump::Number(curve->GetValue()) : "-");
    }
    return out;
}

TEST_P(FourComponentTest, PropertiesAndChannelsReadBack)
{
    const WriterKind& kind = GetParam();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* node = Below(manager, scene->GetRootNode(), "Holder", manager->CreateNull());
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    for (const Row& row : kRows) {
        // The found type also decides whether the property is animatable, so a row without one
        // becomes a plain, static property.
        ZuDataType* dataType = row.dataType ? FindDataType(row.dataType) : nullptr;
        ZuProperty* property = holder->CreateProperty(row.name, ZuPropertyVector4D, dataType, dataType != nullptr,
                                                      row.user);
        ASSERT_NE(property, nullptr) << row.name;
        if (dataType)
            property->SetStateFlag(ZuProperty::StateAnimated, true);
        property->SetDoubleArray(row.values);
        if (row.user)
            property->SetLimits(-2, 32);
    }
    // Comes after every property has been created, flagged and given its value; the channels
    // looked up from here on are expected to carry those values as defaults.
    node->ResetTakeNodes();
    // One component keyed in a take of its own.
    scene->AddTakeToAll("Turn");
    // GetCurrentTakeNode below must reach Turn, so that the keys stay out of the default take,
    // whose defaults are compared further down.
    scene->MakeTakeCurrent("Turn");
    ZuFCurveNode* turning = node->GetCurrentTakeNode()->FindPropertyChannel("Spin");
    ASSERT_NE(turning, nullptr);
    ASSERT_EQ(turning->GetCount(), 4);
    ZuTime second;
    second.SetFromSeconds(1.0);
    // Only the fourth component gets keys: 0.75 at time zero, equal to its default, and -1 at one
    // second.
    ZuFCurveInsertCubicAutoKey(*turning->Get(3)->GetFCurve(), ZuTime(), 0.75f);
    ZuFCurveInsertCubicAutoKey(*turning->Get(3)->GetFCurve(), second, -1.0f);

    Options options = NewOptions();
    bool written = kind.version5 ? Write5(scene, options.get(), kind.mode, "four.mox")
                                 : WriteFile(scene, options.get(), kind.mode, "four.mox");
    ASSERT_TRUE(written) << lastStatus.Buffer();
    ASSERT_NE(ReadFile("four.mox"), nullptr) << readCode;
    // Searched by the name the source node really has, not by the literal passed to Below.
    ZuMoxNode* back = readers.back()->FindNode(node->GetName(), 0);
    ASSERT_NE(back, nullptr);

    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ZuProperty* read = back->GetPropertyHandler()->FindProperty(row.name);
        // The version 5 layout stores the node's own properties only; the
        // channels carry the animatable ones.
        if (kind.version5) {
            EXPECT_EQ(read, nullptr);
        } else {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetType(), ZuPropertyVector4D);
            EXPECT_EQ(read->IsAnimatable(), row.dataType != nullptr);
            // Corner and Pose were created without a data type, yet are expected to read back as
            // Vector4.
            EXPECT_EQ(read->GetDataType(), FindDataType(row.dataType ? row.dataType : "Vector4"));
            EXPECT_EQ(Values(read), std::vector<double>(row.values, row.values + 4));
            EXPECT_EQ(read->IsUserProperty(), row.user);
            if (row.user) {
                EXPECT_EQ(read->GetMinLimit(), -2.0);
                EXPECT_EQ(read->GetMaxLimit(), 32.0);
            }
        }
        ZuFCurveNode* channel = back->GetDefaultTakeNode()->FindPropertyChannel(row.name);
        if (!row.dataType) {
            EXPECT_EQ(channel, nullptr);
            continue;
        }
        // Two missing channels would compare equal here, as both give empty strings. The literal
        // below rules that out and also pins the order and names of the children: for Spin, X is
        // 0.125, Y -0.5, Z 0.25 and toto 0.75.
        EXPECT_EQ(Children(channel), Children(node->GetDefaultTakeNode()->FindPropertyChannel(row.name)));
        EXPECT_EQ(Children(channel), "X=" + scenedump::Number(row.values[0]) + " Y=" +
                                         scenedump::Number(row.values[1]) + " Z=" +
                                         scenedump::Number(row.values[2]) + " toto=" +
                                         scenedump::Number(row.values[3]));
    }

    ASSERT_TRUE(back->SetCurrentTakeNode("Turn"));
    ZuFCurveNode* turned = back->GetCurrentTakeNode()->FindPropertyChannel("Spin");
    ASSERT_NE(turned, nullptr);
    ASSERT_EQ(turned->GetCount(), 4);
    ZuFCurve* keyed = turned->Get(3)->GetFCurve();
    ASSERT_NE(keyed, nullptr);
    // Stops the test before key 1 is asked for when fewer keys came back.
    ASSERT_EQ(keyed->KeyGetCount(), 2);
    EXPECT_EQ(keyed->KeyGetValue(1), -1.0f);
    EXPECT_EQ(keyed->KeyGetTime(1), second);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FourComponentTest,
                         ::testing::Values(WriterKind{"version6ascii", false, 0}, WriterKind{"version6binary", false, 1},
                                           WriterKind{"version6encrypted", false, 2},
                                           WriterKind{"version5ascii", true, 0}, WriterKind{"version5binary", true, 1},
                                           WriterKind{"version5encrypted", true, 2}),
                         [](const ::testing::TestParamInfo<WriterKind>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace mox5test
