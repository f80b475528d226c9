#pragma once
// Switches the process's number formatting to a locale whose decimal
// separator is a comma, as a host may set it, for the life of the object.
// The locale is built once per process into a scratch folder when the
// system lacks it; Active() is false when it cannot be had.
#include "ScratchDir.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

class CommaLocale
{
public:
    CommaLocale()
    {
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                   (Build() && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr);
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        m_active = m_active && std::strcmp(probe, "1,5") == 0;
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    static bool Build()
    {
        static ScratchDir dir;
        static bool built = [] {
            std::string command = "localedef -i de_DE -f UTF-8 '" + dir.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
            return std::system(command.c_str()) == 0 && setenv("LOCPATH", dir.Root().c_str(), 1) == 0;
        }();
        return built;
    }

    std::string m_previous;
    bool m_active = false;
};
