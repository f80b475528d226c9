/*
 * Recognises and writes the first line of the ascii form, a semicolon comment that carries the
 * version. The reader peeks at one line, puts the stream back, takes the line apart with sscanf
 * and leaves the version as one number in m_version, from a table for old product versions or by
 * arithmetic. The writer splits m_version and prints a line of the shape the reader looks for.
 */
#include <cstdio>
#include <string_view>

#include "base/ZuChainedFile.h"
#include "base/ZuString.h"
#include "io/ZuMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

struct OldProductVersion
{
    int major;
    int minor;
    // The number stored in m_version for this pair. It need not follow the arithmetic in
    // DetectAsciiHeader: 4.5 is 4050 here, not 4500.
    int version;
};

// Versions of the product that wrote the first ascii files.
constexpr OldProductVersion s_oldProductVersions[] = {
    {1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000}, {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050},
};

}  // namespace

bool ZuMox::DetectAsciiHeader()
{
    std::int64_t position = m_top->Tell();
    char line[65] = {};
    char* read = m_top->ReadString(line, sizeof line);
    m_top->SetPosition(position);
    if (!read)
        return false;
    // Widths keep every number inside an int and every word inside its buffer.
    char marker = 0, first = 0, second = '.';
    char product[65] = {}, word1[65] = {}, word2[65] = {};
    int major = 0, minor = 0, revision = 0;
    bool seven = false;
    if (std::sscanf(line, "%c %64s %9d%c%9d%c%9d %64s %64s", &marker, product, &major, &first, &minor, &second,
                    &revision, word1, word2) != 9) {
        // For "; Pictrum 4.5 project file" the first scan puts the blank after 4.5 into second and
        // stops at "project" with six items. Without this reset the test of second below would
        // refuse the short form.
        revision = 0;
        second = '.';
        if (std::sscanf(line, "%c %64s %9d%c%9d %64s %64s", &marker, product, &major, &first, &minor, word1,
                        word2) != 7)
            return false;
        seven = true;
    }
    if (marker != ';' || first != '.' || second != '.' || ZuStricmp(word1, "project") != 0 ||
        ZuStricmp(word2, "file") != 0)
        return false;
    if (seven && std::string_view(product) == "Pictrum")
        for (const OldProductVersion& old : s_oldProductVersions)
            if (old.major == major && old.minor == minor) {
                m_version = old.version;
                return true;
            }
    // Major counts thousands, minor gives its last digit as hundreds and revision its last two
    // digits: 6.1.2 becomes 6102.
    m_version = static_cast<int>(static_cast<std::int64_t>(major % 4294966) * 1000 + (minor % 10) * 100 +
                                 revision % 100);
    return true;
}

bool ZuMox::WriteAsciiHeader()
{
    int major, minor, revision;
    SplitFileVersion(m_version, &major, &minor, &revision);
    char first[64];
    std::snprintf(first, sizeof first, "; MOX %d.%d.%d project file\n", major, minor, revision);
    PutText(first);
    PutText("; MOX SDK/MOX Plugins scene file\n");
    PutText("; Lines that begin with a semicolon are comments\n");
    PutText("; ----------------------------------------------------\n");
    PutText("\n");
    return m_error.GetCode() < 0;
}

}  // namespace moxsdk_2005_08_beta1
