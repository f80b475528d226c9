/*
 * Checks that the texture error is one shared object that reads as code -1 and empty text until a
 * code is set.
 */
#include "geometry/ZuMoxTextureError.h"

#include <gtest/gtest.h>

#include "base/ZuError.h"

using namespace moxsdk_2005_08_beta1;

TEST(ZuMoxTextureError, OneObjectReportingNothingUntilSet)
{
    ZuError* error = GetTextureError();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(GetTextureError(), error);
    EXPECT_EQ(GetTextureErrorCode(), -1);
    EXPECT_STREQ(GetTextureErrorText(), "");
    error->SetCode(0);
    EXPECT_EQ(GetTextureErrorCode(), 0);
    EXPECT_STREQ(GetTextureErrorText(), "Take node error");
    // The object outlives this test, so the code is cleared again.
    error->Clear();
    EXPECT_EQ(GetTextureErrorCode(), -1);
}
