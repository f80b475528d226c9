#pragma once

// The ratio lines, then per row (cases named "<row> n=<n>" at two sizes)
// time(2n)/time(n) of ours and of the baseline, and ours over the baseline
// at 2n: a growth near 2 is linear.

#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// The growth of each row beside the ratios of its cases.
class ScaleReporter : public RatioReporter
{
public:
    void Finalize() override
    {
        RatioReporter::Finalize();
        std::map<std::string, std::map<long, Pair>> rows;
        for (const auto& [name, pair] : Cases()) {
            size_t at = name.rfind(" n=");
            if (at != std::string::npos)
                rows[name.substr(0, at)][std::atol(name.c_str() + at + 3)] = pair;
        }
        std::printf("\n%-24s %10s %12s %12s %12s\n", "row", "2n", "ours 2n/n", "base 2n/n", "ours/base");
        for (const auto& [row, sizes] : rows) {
            const Pair& small = sizes.begin()->second;
            const Pair& large = sizes.rbegin()->second;
            if (sizes.size() != 2 || small.ours <= 0 || small.baseline <= 0 || large.baseline <= 0)
                continue;
            std::printf("%-24s %10ld %12.2f %12.2f %12.2f\n", row.c_str(), sizes.rbegin()->first,
                        large.ours / small.ours, large.baseline / small.baseline, large.ours / large.baseline);
        }
    }
};
