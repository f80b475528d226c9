#pragma once
// Imports through sbhost with prompts suppressed and options written into
// the registry store the run reads at load, as the plug-in keeps them.
#include "E2eFixture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One option: booleans as dwords, numbers as the bits of a float, texts as
// strings.
struct Option
{
    std::string name;
    char kind;  // 'b', 'n' or 't'
    double number;
    std::string text;
};

inline Option Flag(const std::string& name, bool on)
{
    return {name, 'b', on ? 1.0 : 0.0, ""};
}
inline Option Number(const std::string& name, double value)
{
    return {name, 'n', value, ""};
}
inline Option Mode(const char* mode)
{
    return {"kImportLoadMode", 't', 0.0, mode};
}

class ImportStepsTest : public E2eTest
{
protected:
    void WriteOptions(const std::vector<Option>& options)
    {
        sbreg::UseStoreFile(mScratch.Path("registry").c_str());
        sbreg::Key key = 0;
        ASSERT_EQ(sbreg::CreateKey(sbreg::CurrentUser, "SOFTWARE\\Norel\\MOX_Plugins_2005.08\\Max60\\UserParams",
                                   nullptr, 0, sbreg::AllAccess, nullptr, &key),
                  sbreg::Success);
        for (const Option& option : options) {
            long status = sbreg::Success;
            if (option.kind == 't') {
                status = sbreg::SetValue(key, option.name.c_str(), sbreg::TypeString, option.text.c_str(),
                                         std::uint32_t(option.text.size() + 1));
            } else {
                std::uint32_t bits = option.number != 0.0 ? 1u : 0u;
                if (option.kind == 'n') {
                    float value = float(option.number);
                    std::memcpy(&bits, &value, sizeof bits);
                }
                status = sbreg::SetValue(key, option.name.c_str(), sbreg::TypeDword, &bits, sizeof bits);
            }
            ASSERT_EQ(status, sbreg::Success) << option.name;
        }
        sbreg::CloseKey(key);
        sbreg::UseStoreFile(nullptr);
    }

    SbhostResult Import(const std::string& path, const std::vector<Option>& options,
                        std::vector<std::string> more = {})
    {
        WriteOptions(options);
        more.insert(more.begin(), "--suppress-prompts");
        return Sbhost("import", {path}, more);
    }
};
