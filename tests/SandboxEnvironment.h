/*
 * Saves three environment variables, points them at folders under a ScratchDir, and puts the old
 * values back when destroyed. The folders exist before a variable names them, and the destructor
 * body restores the variables before the ScratchDir member removes the folders.
 */
#pragma once
// Points TMPDIR, HOME and XDG_CONFIG_HOME into a private scratch folder for
// the life of the object, so tests never touch the user's real files.
#include "ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class SandboxEnvironment
{
public:
    SandboxEnvironment()
    {
        for (const char* name : {"tmp", "home", "home/.config"})
            std::filesystem::create_directories(m_dir.Path(name));
        // The ScratchDir member is built before this body runs, so its own place came from the
        // earlier TMPDIR.
        Set("TMPDIR", m_dir.Path("tmp"), m_tmpdir);
        Set("HOME", m_dir.Path("home"), m_home);
        Set("XDG_CONFIG_HOME", m_dir.Path("home/.config"), m_config);
    }
    ~SandboxEnvironment()
    {
        Restore("TMPDIR", m_tmpdir);
        Restore("HOME", m_home);
        Restore("XDG_CONFIG_HOME", m_config);
    }
    SandboxEnvironment(const SandboxEnvironment&) = delete;
    SandboxEnvironment& operator=(const SandboxEnvironment&) = delete;

    const ScratchDir& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir.Path(name); }
    std::string ConfigFolder() const { return m_dir.Path("home/.config"); }

private:
    static void Set(const char* name, const std::string& value, std::optional<std::string>& saved)
    {
        // A variable that was not set leaves saved empty, which makes Restore unset it rather than
        // set it to an empty string.
        if (const char* old = std::getenv(name))
            saved = old;
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

    ScratchDir m_dir;
    std::optional<std::string> m_tmpdir, m_home, m_config;
};
