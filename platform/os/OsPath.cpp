/*
 * Turns path texts into the form the system calls take, and builds temporary names and folder
 * paths. Whatever does not fit is refused as a whole. CreateTempFile leaves the work to
 * FileCreateTemp and closes the stream; CreateTempFolder builds its own pattern for mkdtemp.
 */
#include "platform/os/OsPath.h"

#include "platform/os/OsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace sbos {

void UseSystemSeparators(char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == '\\')
            text[i] = '/';
}

NativePath::NativePath(const char* path) : mText{}, mValid(false)
{
    if (!path)
        return;
    // Stops after 1024 bytes, enough to tell that a text is too long: 1023 passes, 1024 does not.
    std::size_t length = strnlen(path, PathMax + 1);
    if (length > PathMax)
        return;
    std::memcpy(mText, path, length);
    UseSystemSeparators(mText, length);
    mText[length] = 0;
    mValid = true;
}

bool GetCurrentFolder(char* buffer, int size)
{
    return buffer && size > 0 && getcwd(buffer, static_cast<std::size_t>(size)) != nullptr;
}

namespace {

// snprintf that refuses rather than cuts.
template <class... Texts>
bool Format(char* buffer, int size, const char* format, Texts... texts)
{
    // snprintf returns the length the whole text needs, so n equal to size means the last byte
    // gave way to the terminator.
    int n = std::snprintf(buffer, static_cast<std::size_t>(size), format, texts...);
    return n >= 0 && n < size;
}

}  // namespace

bool CreateTempFile(const char* folder, const char* prefix, char* name, int size)
{
    return CreateTempFile(folder, prefix, "", name, size);
}

bool CreateTempFile(const char* folder, const char* prefix, const char* suffix, char* name, int size)
{
    File* file = FileCreateTemp(folder, prefix, suffix, name, size);
    return file && FileClose(file);
}

bool CreateTempFolder(const char* folder, const char* prefix, char* name, int size)
{
    if (!folder || !prefix || !name || size <= 0)
        return false;
    std::size_t length = std::strlen(folder);
    bool slash = length > 0 && folder[length - 1] != '/' && folder[length - 1] != '\\';
    char joined[PathMax + 1];
    // A failed Format hands NativePath a null, so the one validity check below covers both. Folder
    // /tmp and prefix a give /tmp/aXXXXXX.
    NativePath pattern(Format(joined, sizeof joined, "%s%s%sXXXXXX", folder, slash ? "/" : "", prefix) ? joined
                                                                                                     : nullptr);
    if (!pattern.IsValid() || std::strlen(pattern.Text()) >= static_cast<std::size_t>(size))
        return false;
    // mkdtemp writes the chosen name over the X's in place, so the pattern must already be in the
    // caller's buffer.
    std::memcpy(name, pattern.Text(), std::strlen(pattern.Text()) + 1);
    // mkdtemp makes the folder with mode 0700 under a name no folder had.
    if (!mkdtemp(name)) {
        name[0] = 0;
        return false;
    }
    return true;
}

bool GetUserConfigFolder(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value falls through to HOME.
    if (config && config[0] == '/')
        return Format(buffer, size, "%s", config);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return Format(buffer, size, "%s/.config", home);
    return false;
}

}  // namespace sbos
