#pragma once
// A folder the process may not write into while in scope. As root, where
// permissions do not bind, the effective user becomes "nobody" meanwhile;
// the folders above are opened to others so that it can still look inside.
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    // parent is the scratch root, folder a folder inside it.
    ReadOnlyFolder(const std::string& parent, const std::string& folder) : m_parent(parent), m_folder(folder)
    {
        struct stat st;
        if (stat(m_parent.c_str(), &st) == 0)
            m_parentMode = st.st_mode & 07777;
        chmod(m_parent.c_str(), 0755);
        chmod(m_folder.c_str(), 0555);
        if (geteuid() == 0)
            m_dropped = seteuid(65534) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped && seteuid(0) != 0)
            std::abort();
        chmod(m_folder.c_str(), 0755);
        chmod(m_parent.c_str(), m_parentMode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string m_parent;
    std::string m_folder;
    mode_t m_parentMode = 0700;
    bool m_dropped = false;
};
