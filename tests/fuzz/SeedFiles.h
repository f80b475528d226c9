#pragma once
// One seed of a corpus written into its folder; false (with a message) when
// it could not be written whole.
#include <cstdio>
#include <string>

inline bool WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "%s: not written\n", path.c_str());
    return ok;
}
