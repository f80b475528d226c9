#pragma once

#include <gtest/gtest.h>

#include "base/ZuTime.h"

// Keeps the process-wide time mode and protocol as they were around a test.
class TimeModeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMode = ZuTime::GetGlobalTimeMode();
        mProtocol = ZuTime::GetGlobalTimeProtocol();
    }
    void TearDown() override
    {
        ZuTime::SetGlobalTimeMode(mMode);
        ZuTime::SetGlobalTimeProtocol(mProtocol);
    }

    // Frame lengths in ticks.
    static constexpr int64_t kFrame6 = 1539538600;
    static constexpr int64_t kFrame8 = 1541078334;
    static constexpr int64_t kFrame13 = 1926349600;

private:
    int mMode = 6;
    int mProtocol = 1;
};
