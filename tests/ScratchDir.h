/*
 * Makes a uniquely named folder under the system's temporary path and reads, writes and looks up
 * files in it by relative name.
 */
#pragma once
// A private temporary folder for tests that touch the disk, removed with its contents.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sbtest-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer ending
        // in a null.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (mkdtemp(name.data()))
            m_path = name.data();
    }
    ~ScratchDir()
    {
        if (!m_path.empty())
        {
            // With an error_code, file system errors are not thrown; an exception leaving a
            // destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Path relies on this being true: with an empty root, "a" would become "/a".
    bool Ok() const { return !m_path.empty(); }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Root() const { return m_path; }

    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    std::string ReadBytes(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

private:
    std::string m_path;
};
