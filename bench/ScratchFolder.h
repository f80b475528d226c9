#pragma once

#include "base/ZuPath.h"

#include <filesystem>
#include <string>

// A private folder for the files a benchmark writes, without its trailing
// separator; removed with its content when the run ends.
class ScratchFolder
{
public:
    explicit ScratchFolder(const char* prefix)
    {
        ZuString made = ZuCreatePrivateDirectory(nullptr, prefix);
        m_path.assign(made.Buffer(), size_t(made.GetLen()));
        if (!m_path.empty() && m_path.back() == '/')
            m_path.pop_back();
    }
    ~ScratchFolder()
    {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A path for name inside the process's own scratch folder, so that runs side
// by side never read a file another is still writing.
inline std::string ScratchPath(const std::string& name)
{
    static const ScratchFolder folder("sbbench");
    return folder.Path() + "/" + name;
}
