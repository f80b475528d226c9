#pragma once
// An input of the entry points that read two files: split at its first line
// holding only the mark, each part written into one private folder.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/ZuPath.h"

namespace fuzzfiles {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The folder, ending with its separator, made once per process and removed
// with it; empty when it could not be made. It is in memory where the
// system has a folder for that: every input is written there anew, and on a
// disk each rewrite costs a truncation.
inline std::string PrivateFolder(const char* name)
{
    struct stat info;
    const char* memory = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : nullptr;
    ZuString made = ZuCreatePrivateDirectory(memory, name);
    if (made.IsEmpty() && memory)
        made = ZuCreatePrivateDirectory(nullptr, name);
    std::string folder(made.Buffer(), size_t(made.GetLen()));
    static struct Removal
    {
        std::vector<std::string> folders;
        ~Removal()
        {
            for (const std::string& folder : folders) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        }
    } removal;
    if (!folder.empty())
        removal.folders.push_back(folder);
    return folder;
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
