#pragma once
// A fresh stand-in host for each test, and helpers to look at its faults.
#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class HostTest : public testing::Test
{
protected:
    void SetUp() override { Fresh(sbhost::HostOptions()); }
    void TearDown() override { sbhost::Reset(); }

    static void Fresh(const sbhost::HostOptions& options)
    {
        sbhost::Reset();
        sbscript::Reset();
        sbhost::SetOptions(options);
    }

    // The faults recorded since the last call, then forgotten by the
    // caller's count.
    std::vector<std::string> NewFaults()
    {
        const std::vector<std::string>& all = sbhost::Faults();
        std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(mSeen), all.end());
        mSeen = all.size();
        return fresh;
    }

    bool HasFault(const std::string& part)
    {
        for (const std::string& f : sbhost::Faults())
            if (f.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    std::size_t mSeen = 0;
};

// Matrices equal within a tolerance, row by row.
inline testing::AssertionResult Near(const Matrix3& a, const Matrix3& b, float tolerance)
{
    if (a.Equals(b, tolerance))
        return testing::AssertionSuccess();
    auto text = [](const Matrix3& m) {
        std::string s;
        for (const Point3& r : m.row)
            s += "(" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z) + ")";
        return s;
    };
    return testing::AssertionFailure() << text(a) << " differs from " << text(b);
}
