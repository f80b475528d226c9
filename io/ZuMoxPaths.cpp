/*
 * Splits, tests and joins paths purely as text, without looking at the disk. Both '/' and '\'
 * count as separators on every platform.
 */
#include "io/ZuMoxPaths.h"

#include <cstring>
#include <strings.h>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* LastSeparator(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    return slash > backslash ? slash : backslash;
}

}  // namespace

bool ZuMoxHasExtension(const char* path, const char* extension)
{
    if (!path)
        return false;
    const char* dot = std::strrchr(path, '.');
    const char* separator = LastSeparator(path);
    // The dot must follow the last separator, so "scenes.mox/take" has no extension. Case is
    // ignored, and the extension is passed without its dot.
    return dot && (!separator || dot > separator) && strcasecmp(dot + 1, extension) == 0;
}

ZuString ZuMoxExtractDirectory(const char* path)
{
    const char* separator = path ? LastSeparator(path) : nullptr;
    // The separator itself is dropped: "dir/a.mox" gives "dir".
    return separator ? ZuString(path, static_cast<int>(separator - path)) : ZuString("");
}

ZuString ZuMoxExtractFileName(const char* path)
{
    if (!path)
        return ZuString("");
    const char* separator = LastSeparator(path);
    return ZuString(separator ? separator + 1 : path);
}

ZuString ZuMoxJoinPath(const char* folder, const char* name)
{
    if (!folder || !*folder)
        return ZuString(name);
    std::size_t length = std::strlen(folder);
    // A folder that already ends in a separator gets no second one: "dir/" and "dir" both give
    // "dir/a".
    bool separated = folder[length - 1] == '/' || folder[length - 1] == '\\';
    return ZuString(folder) + (separated ? "" : "/") + name;
}

ZuString ZuMoxDataDirectory(const char*)
{
    return ZuString("");
}

void ZuMoxRemoveDataDirectory(const char*)
{
}

}  // namespace moxsdk_2005_08_beta1
