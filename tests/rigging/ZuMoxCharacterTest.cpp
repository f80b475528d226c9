#include "CharacterFixture.h"

#include <string>
#include <vector>

using namespace riggingtest;

TEST_F(CharacterTest, ANewCharacter)
{
    CharacterPtr character = Character();
    EXPECT_EQ(character->GetObjectType(), 8);
    EXPECT_EQ(character->GetConstraintType(), 7);
    EXPECT_EQ(std::string(character->GetTypeName()), "Character");
    EXPECT_STREQ(character->GetName(), "Constraint::Hero");
    ZuMoxCharacterProperties* holder = character->GetProperties();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetPropertyCount(), 383);
    EXPECT_EQ(holder->GetClassId(), GetConstraintClassId(7));
    EXPECT_TRUE(holder->IsA(ZuMoxConstraintProperty::ClassId()));
    EXPECT_STREQ(holder->GetName(), "Constraint::Hero");
    for (int id = 0; id < eCharacterNodeCount; ++id)
        EXPECT_FALSE(character->GetLinkRecord(id, nullptr)) << id;
    EXPECT_EQ(character->GetInputType(), 4);
    EXPECT_EQ(character->GetInputObject(), nullptr);
    EXPECT_EQ(character->GetCustomPropertyCount(), 0);
    ASSERT_EQ(character->GetTakeNodeCount(), 1);
    EXPECT_STREQ(character->GetTakeNodeName(0), "Default");
}
