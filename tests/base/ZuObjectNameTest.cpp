/*
 * Checks that a name keeps an initial and a current text, that SetCurrentName changes only the
 * current one while SetName resets both, and that copies are independent.
 */
#include "base/ZuObjectName.h"

#include <gtest/gtest.h>

TEST(ZuObjectNameTest, RenamingKeepsTheInitialName)
{
    ZuObjectName name("Box");
    EXPECT_TRUE(name.IsInitialName());
    name.SetCurrentName("Model::Box");
    EXPECT_STREQ(name.GetInitialName(), "Box");
    EXPECT_STREQ(name.GetCurrentName(), "Model::Box");
    EXPECT_FALSE(name.IsInitialName());

    ZuObjectName copy(name);
    // Renames the source after copying, so text shared between the two would show in the copy.
    name.SetName("Sphere");
    EXPECT_STREQ(copy.GetInitialName(), "Box");
    EXPECT_STREQ(copy.GetCurrentName(), "Model::Box");
    EXPECT_STREQ(name.GetInitialName(), "Sphere");
    EXPECT_TRUE(name.IsInitialName());

    name = copy;
    EXPECT_STREQ(name.GetCurrentName(), "Model::Box");
    EXPECT_FALSE(name.IsInitialName());
}

TEST(ZuObjectNameTest, NullNameReadsEmpty)
{
    ZuObjectName name(nullptr);
    EXPECT_STREQ(name.GetInitialName(), "");
    EXPECT_STREQ(name.GetCurrentName(), "");
    EXPECT_TRUE(name.IsInitialName());
    // Equal text counts as the initial name, even when set explicitly.
    name.SetCurrentName("");
    EXPECT_TRUE(name.IsInitialName());
}
