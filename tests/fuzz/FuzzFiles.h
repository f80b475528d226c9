#pragma once
// An input of the entry points that read two files: split at its first line
// holding only the mark, each part written into one private folder.
#include <cstdio>
#include <string>
#include <utility>

#include "base/ZuPath.h"

namespace fuzzfiles {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The folder, ending with its separator, made once per process; empty when
// it could not be made.
inline std::string PrivateFolder(const char* name)
{
    ZuString made = ZuCreatePrivateDirectory(nullptr, name);
    return std::string(made.Buffer(), size_t(made.GetLen()));
}

// Before and after the first line "<mark>\n"; all of it before without one.
inline std::pair<std::string, std::string> SplitAtMark(const std::string& input, const std::string& mark)
{
    const std::string line = mark + "\n";
    size_t at = input.find(line);
    while (at != std::string::npos && at > 0 && input[at - 1] != '\n')
        at = input.find(line, at + 1);
    if (at == std::string::npos)
        return {input, std::string()};
    return {input.substr(0, at), input.substr(at + line.size())};
}

}  // namespace fuzzfiles
