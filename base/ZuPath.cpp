/*
 * Takes file paths apart, joins and cleans them, and expresses one path relative to another.
 * ZuCleanPath and ZuCleanPathW share the CleanInto template, and ZuMakeFullPath and
 * ZuGetAbsolutePath end in ZuCleanPath, so their results use backslashes and keep a trailing one
 * only after a bare root. ZuGetRelativePath brings both its paths into that form through FullPath
 * before it compares them, then writes its answer with forward slashes. The current folder and
 * temporary files come from the sbos layer. No state is kept between calls.
 */
#include "base/ZuPath.h"

#include "base/ZuDirectory.h"
#include "platform/os/OsPath.h"

#include <cstdlib>
#include <cstring>

namespace {

template <class Char>
bool IsSeparator(Char c)
{
    return c == Char('\\') || c == Char('/');
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// Index of the last separator, or -1.
int LastSeparator(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last ? int(last - path) : -1;
}

// Index of a last '.' that follows every separator, or -1.
int ExtensionDot(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    // A dot before the last separator belongs to a folder name: in "a.b/c" the dot is at 1 and the
    // separator at 3, so there is no extension.
    if (!dot || int(dot - path) < LastSeparator(path))
        return -1;
    return int(dot - path);
}

// Where ZuExtractDirectory and ZuGetParentPath cut: a slash is preferred to a later backslash.
int DirectoryCut(const char* path)
{
    // For "a/b\c" the cut is at 1, while LastSeparator gives 3; the directory is then "a" and the
    // file name "c".
    const char* cut = std::strrchr(path, '/');
    if (!cut)
        cut = std::strrchr(path, '\\');
    return cut ? int(cut - path) : -1;
}

template <class Char>
int Length(const Char* text, int max)
{
    int n = 0;
    // Counts one unit past max at most, so a result above max means too long and the rest of the
    // text is never read.
    while (n <= max && text[n])
        ++n;
    return n;
}

template <class Char>
bool IsDotDot(const Char* part, int length)
{
    return length == 2 && part[0] == Char('.') && part[1] == Char('.');
}

bool IsUncStart(const char* path)
{
    return path[0] == '\\' && path[1] == '\\';
}

// A name that stands alone when joined to a folder.
bool IsRooted(const char* path)
{
    // A colon anywhere counts, not just after a drive letter, so "C:a" is rooted too.
    return std::strchr(path, ':') || IsUncStart(path) || IsSeparator(path[0]);
}

// The cleaning algorithm over narrow or wide text of at most ZuPathMax units.
// out holds max + 2 units; the result is at most max units and a zero, and
// -1 when it would be longer.
template <class Char>
int CleanInto(const Char* path, int length, Char* out, int max)
{
    struct Part
    {
        int start;
        int length;
    };
    // Runs of separators give no empty part, so parts are at most half the text.
    Part parts[ZuPathMax / 2 + 1];
    int count = 0;
    bool colon = false;
    for (int i = 0; i < length;) {
        if (IsSeparator(path[i])) {
            ++i;
            continue;
        }
        int start = i;
        for (; i < length && !IsSeparator(path[i]); ++i)
            if (path[i] == Char(':'))
                colon = true;
        parts[count++] = {start, i - start};
    }

    // The root, written before the first backslash: a drive is the first
    // part, a network path gets a second backslash, the file system's root none.
    bool rooted = true;
    Part root{0, 0};
    int first = 0;
    // A colon in any part makes the first part the root. There is at least one part then, as the
    // colon was found in one.
    if (colon)
        root = parts[first++];
    else if (length >= 2 && path[0] == Char('\\') && path[1] == Char('\\'))
        root = {0, 1};
    else if (length >= 1 && IsSeparator(path[0]))
        root = {0, 0};
    else
        rooted = false;

    // A ".." removes the last name kept, and counts as leading only when none is left. Leading
    // ones therefore always stand before the kept names: "../a/../../b" ends with leading 2 and
    // "b" kept, giving "..\..\b".
    int leading = 0;
    int kept = 0;
    Part retained[ZuPathMax / 2 + 1];
    for (int i = first; i < count; ++i) {
        const Char* text = path + parts[i].start;
        if (parts[i].length == 1 && text[0] == Char('.'))
            continue;
        if (IsDotDot(text, parts[i].length)) {
            if (kept > 0)
                --kept;
            else
                ++leading;
            continue;
        }
        retained[kept++] = parts[i];
    }

    // Every part is written with a backslash after it, and the last one
    // taken away again, so the text may pass max by one while it is written.
    int n = 0;
    auto put = [&](const Char* text, int units) {
        // The limit is max + 1 units because of the extra backslash; out holds max + 2, which
        // leaves a place for the zero.
        if (n + units > max + 1)
            return false;
        for (int i = 0; i < units; ++i)
            out[n++] = text[i];
        return true;
    };
    const Char backslash[] = {Char('\\')};
    const Char dotDot[] = {Char('.'), Char('.')};
    bool fits = true;
    // A rooted path that climbs above its root, such as "C:\..\a", has no clean form. The result
    // is empty text with length 0, not the -1 of a path that is too long.
    if (rooted && leading > 0) {
        out[0] = 0;
        return 0;
    }
    // The root {0, 0} writes no units of its own, so only the backslash appears and "/a" becomes
    // "\a".
    if (rooted)
        fits = put(path + root.start, root.length) && put(backslash, 1);
    for (int i = 0; fits && i < leading; ++i)
        fits = put(dotDot, 2) && put(backslash, 1);
    for (int i = 0; fits && i < kept; ++i)
        fits = put(path + retained[i].start, retained[i].length) && put(backslash, 1);
    // With no part after the root its backslash stays, so "C:\" is not shortened to "C:".
    if (fits && (leading > 0 || kept > 0))
        --n;
    if (!fits || n > max) {
        out[0] = 0;
        return -1;
    }
    out[n] = 0;
    return n;
}

// The full-path call of the relative-path functions: absolute and clean,
// keeping a trailing separator, within ZuWidePathMax characters.
ZuString FullPath(const char* path)
{
    ZuString full = ZuGetAbsolutePath(path);
    int length = int(std::strlen(path));
    // ZuGetAbsolutePath drops the trailing separator, but FolderBelowRoot needs it to tell a
    // folder from a file name. A bare root already ends in one and gets no second.
    if (!full.IsEmpty() && length > 0 && IsSeparator(path[length - 1]) && !IsSeparator(full[full.GetLen() - 1]))
        full += '\\';
    if (full.GetLen() > ZuWidePathMax)
        full.Empty();
    return full;
}

// The folder names of a full path below its root.
ZuString FolderBelowRoot(const ZuString& full, const ZuString& root)
{
    // Cuts off whatever follows the last separator, so "C:\a\b" yields the folder a, and "C:\a\b\"
    // yields a and b.
    int cut = LastSeparator(full);
    ZuString folder = full.Left(cut < 0 ? 0 : cut);
    return folder.Mid(root.GetLen()) + "/";
}

} // namespace

ZuString ZuExtractFileName(const char* path, bool keepExtension)
{
    if (!path)
        return ZuString();
    // Without a separator the index is -1, and the sum starts the name at the beginning of the
    // path.
    ZuString name(path + LastSeparator(path) + 1);
    if (!keepExtension) {
        int dot = name.ReverseFind('.');
        if (dot >= 0)
            name = name.Left(dot);
    }
    return name;
}

ZuString ZuExtractDirectory(const char* path)
{
    if (!path)
        return ZuString();
    int cut = DirectoryCut(path);
    // Without a separator there is no directory; ZuGetParentPath returns the whole path in that
    // case.
    return cut < 0 ? ZuString() : ZuString(path, cut);
}

ZuString ZuGetParentPath(const char* path)
{
    if (!path)
        return ZuString();
    int cut = DirectoryCut(path);
    return cut < 0 ? ZuString(path) : ZuString(path, cut);
}

ZuString ZuExtractFileExtension(const char* path)
{
    if (!path)
        return ZuString();
    int dot = ExtensionDot(path);
    return dot < 0 ? ZuString() : ZuString(path + dot + 1);
}

ZuString ZuChangeFileExtension(const char* path, const char* newExtension)
{
    if (!path)
        return ZuString();
    int dot = ExtensionDot(path);
    ZuString changed = dot < 0 ? ZuString(path) : ZuString(path, dot);
    // The new extension must bring its own dot: "a.mox" with ".txt" gives "a.txt". An empty or
    // null one just removes the old extension together with its dot.
    changed += OrEmpty(newExtension);
    return changed;
}

bool ZuHasFileExtension(const char* path, const char* extension)
{
    // The extension is given without its dot, and case is ignored.
    return path && ZuExtractFileExtension(path).CompareNoCase(OrEmpty(extension)) == 0;
}

bool ZuIsMoxFileName(const char* path)
{
    return ZuHasFileExtension(path, "mox");
}

// "Bone(12)" gives "Bone" and 12. Text that does not end in a bracketed suffix stays whole with
// number 0, so 0 alone does not tell whether there was a suffix.
void ZuSplitNumberSuffix(const char* text, ZuString& baseName, int& number)
{
    baseName = OrEmpty(text);
    number = 0;
    int length = baseName.GetLen();
    int open = baseName.ReverseFind('(');
    if (length == 0 || baseName[length - 1] != ')' || open < 0)
        return;
    number = std::atoi(baseName.Buffer() + open + 1);
    baseName = baseName.Left(open);
}

bool ZuIsRelativePath(const char* path)
{
    return path && !IsRooted(path);
}

ZuString ZuGetPathRoot(const char* path)
{
    if (!path)
        return ZuString();
    // The root of a drive path runs through its last colon and leaves out the separator after it:
    // "C:\a" gives "C:".
    if (const char* colon = std::strrchr(path, ':'))
        return ZuString(path, int(colon - path) + 1);
    int length = int(std::strlen(path));
    if (length <= 2 || !IsSeparator(path[0]) || path[1] != path[0])
        return ZuString();
    // The first two separators open a network path, the third ends the server name and the fourth
    // the share: "\\srv\share\dir" gives "\\srv\share". With fewer than four the whole path is the
    // root.
    int separators = 0;
    for (int i = 0; i < length; ++i)
        if (IsSeparator(path[i]) && ++separators == 4)
            return ZuString(path, i);
    return ZuString(path);
}

// Depth 0 is the first token below the root and -1 asks for the parent path. Any other negative
// depth, or one past the last token, gives a string made from null.
ZuString ZuGetPathLevel(const char* path, int depth)
{
    if (depth == -1)
        return ZuGetParentPath(path);
    if (!path || depth < 0)
        return ZuString(nullptr);
    const char* rest = path + ZuGetPathRoot(path).GetLen();
    ZuString below(rest);
    const char separators[] = "\\/";
    if (depth >= below.GetTokenCount(separators))
        return ZuString(nullptr);
    return below.GetToken(depth, separators);
}

// The result is empty for null, for a path that is too long or climbs above its root, and for one
// that cancels out, such as "a/..".
ZuString ZuCleanPath(const char* path)
{
    if (!path)
        return ZuString();
    int length = Length(path, ZuPathMax);
    char clean[ZuPathMax + 2];
    if (length > ZuPathMax || CleanInto(path, length, clean, ZuPathMax) < 0)
        return ZuString();
    return ZuString(clean);
}

bool ZuCleanPathW(char16_t* destination, const char16_t* source)
{
    if (!destination)
        return false;
    // Cleared before source is read, so source must not be the same buffer as destination.
    destination[0] = 0;
    if (!source)
        return false;
    // ZuWidePathMax must not exceed ZuPathMax, because CleanInto sizes its part arrays from the
    // latter.
    int length = Length(source, ZuWidePathMax);
    char16_t clean[ZuWidePathMax + 2];
    if (length > ZuWidePathMax || CleanInto(source, length, clean, ZuWidePathMax) < 0)
        return false;
    // Destination needs room for ZuWidePathMax units and the zero. A path climbing above its root
    // arrives here as empty text and still returns true.
    std::memcpy(destination, clean, sizeof(char16_t) * (size_t(Length(clean, ZuWidePathMax)) + 1));
    return true;
}

ZuString ZuPathForMessage(const char* path)
{
    ZuString text(OrEmpty(path));
    // The separators are changed in place, in this function's own copy of the path.
    if (text.Buffer())
        sbos::UseSystemSeparators(text.Buffer(), static_cast<std::size_t>(text.GetLen()));
    return text;
}

ZuString ZuMakeFullPath(const char* folder, const char* name)
{
    name = OrEmpty(name);
    folder = OrEmpty(folder);
    // A rooted name overrides the folder. The test for an empty folder also protects the look at
    // its last character below.
    if (IsRooted(name) || !folder[0])
        return ZuCleanPath(name);
    ZuString joined(folder);
    if (!IsSeparator(folder[std::strlen(folder) - 1]))
        joined += '/';
    joined += name;
    // Cleaning after the join lets the name climb out of the folder: "C:\a\b" with "../c" gives
    // "C:\a\c".
    return ZuCleanPath(joined);
}

ZuString ZuGetAbsolutePath(const char* path)
{
    if (!path)
        return ZuString();
    // A path starting with a single separator counts as rooted and is only cleaned; it gets no
    // drive from the current folder.
    if (!ZuIsRelativePath(path))
        return ZuCleanPath(path);
    char folder[ZuPathMax + 1];
    if (!sbos::GetCurrentFolder(folder, sizeof folder))
        return ZuString();
    ZuString joined(folder);
    joined += '\\';
    joined += path;
    return ZuCleanPath(joined);
}

ZuString ZuGetCurrentDirectory()
{
    char folder[ZuWidePathMax + 1];
    return sbos::GetCurrentFolder(folder, sizeof folder) ? ZuString(folder) : ZuString();
}

bool ZuRebasePath(char* destination, int destinationSize, const char* path, const char* oldBase,
                  const char* newBaseFile)
{
    if (!destination || destinationSize <= 0)
        return false;
    // Destination is cleared before the inputs are read, so none of them may share its buffer.
    destination[0] = 0;
    if (!path || !oldBase || !newBaseFile || !path[0] || !oldBase[0] || !newBaseFile[0])
        return false;
    auto copy = [&](const ZuString& text) {
        // Text that exactly fills the buffer is refused too, since its zero needs a place;
        // destination then stays empty.
        if (text.GetLen() >= destinationSize)
            return false;
        std::memcpy(destination, text.Buffer(), size_t(text.GetLen()) + 1);
        return true;
    };
    const char* slash = std::strrchr(newBaseFile, '/');
    // Only '/' is looked for here. When newBaseFile has none, or ends in one, path is copied
    // unchanged if it fits, and the result is still false.
    if (!slash || !slash[1]) {
        copy(path);
        return false;
    }
    size_t common = 0;
    while (path[common] && path[common] == oldBase[common])
        ++common;
    ZuString rebased(newBaseFile, int(slash - newBaseFile) + 1);
    rebased += path + common;
    return copy(rebased);
}

// The name of a new file or folder that create made in the folder, the
// temporary folder when none is given; empty when it made none.
template <class Create>
static ZuString CreateTemporary(const char* folder, Create create)
{
    // Declared outside the branch because folder may point into it until create has run.
    char temporary[ZuPathMax + 1];
    if (!folder || !folder[0]) {
        if (ZuGetTempDirectory(sizeof temporary, temporary) == 0)
            return ZuString();
        folder = temporary;
    }
    char name[ZuPathMax + 1];
    if (!create(folder, name, int(sizeof name)))
        return ZuString();
    return ZuString(name);
}

ZuString ZuGetTemporaryFileName(const char* folder, const char* prefix)
{
    return ZuGetTemporaryFileName(folder, prefix, "");
}

ZuString ZuGetTemporaryFileName(const char* folder, const char* prefix, const char* suffix)
{
    return CreateTemporary(folder, [&](const char* in, char* name, int size) {
        return sbos::CreateTempFile(in, OrEmpty(prefix), OrEmpty(suffix), name, size);
    });
}

ZuString ZuCreatePrivateDirectory(const char* folder, const char* prefix)
{
    ZuString path = CreateTemporary(folder, [&](const char* in, char* name, int size) {
        return sbos::CreateTempFolder(in, OrEmpty(prefix), name, size);
    });
    // Added only on success; otherwise a failure would come back as "/" instead of an empty
    // string.
    if (!path.IsEmpty())
        path += '/';
    return path;
}

ZuString ZuGetRelativePath(const char* base, const char* path)
{
    if (!base || !path)
        return ZuString();
    // A base without a trailing separator is read as a file, and its last name does not count as a
    // folder.
    ZuString fullBase = FullPath(base);
    ZuString fullPath = FullPath(path);
    if (fullBase.IsEmpty() || fullPath.IsEmpty())
        return ZuString();
    ZuString root = ZuGetPathRoot(fullBase);
    // No chain of "../" leads from one root to another, so the absolute path is returned, with its
    // backslashes.
    if (root != ZuGetPathRoot(fullPath))
        return fullPath;

    const char separators[] = "\\/";
    ZuString baseFolders = FolderBelowRoot(fullBase, root);
    ZuString pathFolders = FolderBelowRoot(fullPath, root);
    int baseCount = baseFolders.GetTokenCount(separators);
    int pathCount = pathFolders.GetTokenCount(separators);
    // If the base folders are a, b and those of the path a, c, common is 1: one "../" leaves b,
    // then "c/" is appended.
    int common = 0;
    while (common < baseCount && common < pathCount &&
           baseFolders.GetToken(common, separators).CompareNoCase(pathFolders.GetToken(common, separators)) == 0)
        ++common;

    ZuString relative;
    for (int i = common; i < baseCount; ++i)
        relative += "../";
    for (int i = common; i < pathCount; ++i)
        relative += pathFolders.GetToken(i, separators) + "/";
    // Adds nothing when the path ended in a separator, so a folder's result keeps its trailing
    // slash.
    relative += ZuExtractFileName(fullPath, true);
    return relative;
}

ZuString ZuGetRelativeFilePath(const char* baseFolder, const char* filePath)
{
    if (!filePath)
        return ZuString();
    ZuString folder = ZuExtractDirectory(filePath);
    if (folder.IsEmpty())
        folder = ZuGetCurrentDirectory();
    // The separator makes ZuGetRelativePath treat the last name as a folder instead of dropping it
    // as a file name.
    folder += '/';
    ZuString relative = ZuGetRelativePath(baseFolder, folder);
    // An empty relative part, as when the file lies in the base folder itself, leaves just the
    // cleaned file name. Joining also turns the forward slashes into backslashes.
    return ZuMakeFullPath(relative, ZuExtractFileName(filePath, true));
}
