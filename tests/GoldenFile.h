#pragma once
// Texts pinned in golden files of the test's SB_GOLDEN_DIR, which
// SB_UPDATE_GOLDEN=1 rewrites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline void ExpectGolden(const std::string& text, const std::string& name)
{
    std::string path = std::string(SB_GOLDEN_DIR) + "/" + name;
    if (std::getenv("SB_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << text;
    std::ifstream in(path, std::ios::binary);
    std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, golden) << name;
}
