// The member properties of every node share their definitions until one of
// them is edited. Random edits go to random properties of a few nodes; after
// each, the edited property is read back as the model of it, and at the end
// every property must still show its model, and a node made afterwards the
// definitions a node is made with: an edit reaches no other property.
#include "NodeFixture.h"
#include "objects/ZuDataType.h"

#include <random>
#include <string>
#include <vector>

namespace scenetest {
namespace {

std::string Definition(ZuProperty* property)
{
    const char* label = property->GetLabel();
    const char* text = property->GetEnumText(1);
    ZuDataType* dataType = property->GetDataType();
    return std::string(property->GetName()) + " type " + std::to_string(property->GetType()) + " flags " +
           std::to_string(property->GetFlagWord()) + " label " + (label ? label : "-") + " limits " +
           std::to_string(property->GetMinLimit()) + " " + std::to_string(property->GetMaxLimit()) + " data " +
           (dataType ? dataType->GetName() : "-") + " text " + (text ? text : "-");
}

std::vector<std::string> Definitions(ZuMoxNode* node)
{
    std::vector<std::string> out;
    ZuMoxNodeProperties* holder = node->GetProperties();
    for (int i = 0; i < holder->GetPropertyCount(); ++i)
        out.push_back(Definition(holder->GetProperty(i)));
    return out;
}

class ZuMoxNodeSharedDefinitionTest : public NodeTest
{
};

TEST_F(ZuMoxNodeSharedDefinitionTest, AnEditReachesOnlyTheEditedProperty)
{
    const std::vector<std::string> pristine = Definitions(Node("Pristine"));
    const unsigned bits[] = {ZuPropertyFlags::Animatable, ZuPropertyFlags::UserDefined, ZuPropertyFlags::ReferenceMark,
                             ZuPropertyFlags::Unclaimed};
    const int types[] = {ZuPropertyInt, ZuPropertyBool, ZuPropertyDouble, ZuPropertyEnum, ZuPropertyVector3D};
    for (int round = 0; round < 8; ++round) {
        std::mt19937 random(9100 + round);
        auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        std::vector<ZuMoxNode*> nodes;
        std::vector<std::vector<std::string>> model;
        for (int i = 0; i < 4; ++i) {
            nodes.push_back(Node(("Node" + std::to_string(round) + "_" + std::to_string(i)).c_str()));
            ASSERT_NE(nodes.back(), nullptr);
            model.push_back(pristine);
        }
        for (int step = 0; step < 120; ++step) {
            int n = pick(4);
            ZuMoxNodeProperties* holder = nodes[size_t(n)]->GetProperties();
            int index = pick(holder->GetPropertyCount());
            ZuProperty* property = holder->GetProperty(index);
            std::string k = std::to_string(step);
            switch (pick(9)) {
            case 0:
                property->SetDefinitionFlag(bits[pick(4)], pick(2) != 0);
                break;
            case 1:
                property->GetFlags()->SetFlag(bits[pick(4)], pick(2) != 0);
                break;
            case 2:
                property->SetType(types[pick(5)]);
                break;
            case 3:
                property->Rename(("Renamed " + k).c_str(), false);
                break;
            case 4:
                property->SetLabel(pick(3) ? ("Label " + k).c_str() : "");
                break;
            case 5:
                property->SetLimits(-double(pick(10)), double(pick(10)));
                break;
            case 6:
                property->SetDataType(FindDataType(pick(2) ? "Vector" : "Number"));
                break;
            case 7:
                property->SetEnumTextCallback(nullptr);
                break;
            default:
                // Off again, toward the word of a pristine node: the property may share again.
                property->SetFlagWord(property->GetFlagWord() & ~(bits[0] | bits[1] | bits[2] | bits[3]));
                break;
            }
            model[size_t(n)][size_t(index)] = Definition(property);
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(Definitions(nodes[i]), model[i]) << "round " << round << " node " << i;
        EXPECT_EQ(Definitions(Node(("After" + std::to_string(round)).c_str())), pristine) << "round " << round;
    }
}

// The four properties every node makes at run time point at kept name texts
// and share one definition per name across nodes, until an edit gives one
// its own; renamed back, it shares again. Destroying nodes that hold kept
// names, copies and edited definitions frees only what each owns.
TEST_F(ZuMoxNodeSharedDefinitionTest, TransformPropertiesShareTheirDefinitionsAcrossNodes)
{
    const char* const names[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};
    ZuMoxNode* a = Node("SharedA");
    ZuMoxNode* b = Node("SharedB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto find = [](ZuMoxNode* node, const char* name) { return node->GetProperties()->FindProperty(name); };
    for (const char* name : names) {
        ZuProperty* pa = find(a, name);
        ZuProperty* pb = find(b, name);
        ASSERT_NE(pa, nullptr) << name;
        ASSERT_NE(pb, nullptr) << name;
        EXPECT_EQ(&pa->GetDefinition(), &pb->GetDefinition()) << name;
        EXPECT_TRUE(pa->GetFlagWord() & ZuPropertyFlags::OwnedName) << name;
        EXPECT_NE(pa->GetDataType(), nullptr) << name;
    }

    ZuProperty* rotation = find(a, "Lcl Rotation");
    const std::string before = Definition(rotation);
    rotation->Rename("Turn", false);
    EXPECT_STREQ(rotation->GetName(), "Turn");
    EXPECT_NE(&rotation->GetDefinition(), &find(b, "Lcl Rotation")->GetDefinition());
    rotation->Rename("Lcl Rotation", false);
    EXPECT_EQ(&rotation->GetDefinition(), &find(b, "Lcl Rotation")->GetDefinition());
    EXPECT_EQ(Definition(rotation), before);

    // A name kept by no one is the property's own copy; a label its own definition.
    find(a, "Lcl Scaling")->Rename("Scaling Copy", false);
    EXPECT_STREQ(find(a, "Scaling Copy")->GetName(), "Scaling Copy");
    find(b, "Visibility")->SetLabel("Seen");
    EXPECT_STREQ(find(b, "Visibility")->GetLabel(), "Seen");
    EXPECT_EQ(find(a, "Visibility")->GetLabel(), nullptr);
    EXPECT_NE(&find(a, "Visibility")->GetDefinition(), &find(b, "Visibility")->GetDefinition());

    ZuMoxNode* made = Node("SharedC");
    const std::vector<std::string> pristine = Definitions(made);
    EXPECT_TRUE(m_manager->DestroyNode(a, false));
    EXPECT_TRUE(m_manager->DestroyNode(b, false));
    ZuMoxNode* later = Node("SharedD");
    EXPECT_EQ(Definitions(later), pristine);
    for (const char* name : names)
        EXPECT_EQ(&find(later, name)->GetDefinition(), &find(made, name)->GetDefinition()) << name;
}

} // namespace
} // namespace scenetest
