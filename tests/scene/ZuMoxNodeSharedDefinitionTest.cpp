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

} // namespace
} // namespace scenetest
