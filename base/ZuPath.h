#pragma once

#include "base/ZuString.h"

// Paths as text. On input both the backslash and the slash separate parts;
// normal forms are written with backslashes, which the system layer turns
// into slashes. A root is a drive ("x:", the text up to the last ':'), the
// two separators of a network path with its server and share, or, on this
// system, a leading separator: the root of the file system.
//
// Paths longer than the work buffers are refused (an empty result), never cut.
constexpr int ZuPathMax = 1023;
// The wide cleaning, the current directory and the full paths of the
// relative-path functions work within this many characters.
constexpr int ZuWidePathMax = 259;

// The text after the last separator; without keepExtension, cut at its last '.'.
ZuString ZuExtractFileName(const char* path, bool keepExtension);
// The text before the last slash, else before the last backslash; empty when neither.
ZuString ZuExtractDirectory(const char* path);
// As ZuExtractDirectory, but a path without separators is returned whole.
ZuString ZuGetParentPath(const char* path);
// The text after a last '.' that follows every separator; else empty.
ZuString ZuExtractFileExtension(const char* path);
// The new extension, given with its dot, replaces the old one or is appended.
ZuString ZuChangeFileExtension(const char* path, const char* newExtension);
// Compared without regard to case, extension without its dot.
bool ZuHasFileExtension(const char* path, const char* extension);
bool ZuIsMoxFileName(const char* path);
// "Take (12)" gives "Take " and 12; text without a final "(n)" gives itself and 0.
void ZuSplitNumberSuffix(const char* text, ZuString& baseName, int& number);

// False for null, a drive or network path, or a leading separator.
bool ZuIsRelativePath(const char* path);
// The drive text up to its last ':', or the network root "\\server\share"
// (either separator); otherwise empty.
ZuString ZuGetPathRoot(const char* path);
// The part at that depth below the root (0 the first); the invalid string
// when the path is not that deep. Depth -1 gives ZuGetParentPath.
ZuString ZuGetPathLevel(const char* path, int depth);

// The normal form: parts joined with backslashes, no trailing separator,
// "." and ".." resolved. A rooted path whose ".." pass its root is empty.
ZuString ZuCleanPath(const char* path);
// The same on UTF-16 text of at most ZuWidePathMax units; destination holds
// ZuWidePathMax + 1 units. False, and an empty destination, when too long.
bool ZuCleanPathW(char16_t* destination, const char16_t* source);
// Name alone when it is rooted, else folder, a slash and name; then cleaned.
ZuString ZuMakeFullPath(const char* folder, const char* name);
// The path with this system's separators, as its user writes it: for the
// texts of messages, never for finding a file (the library keeps its form).
ZuString ZuPathForMessage(const char* path);
// A relative path is put behind the current directory; then cleaned.
ZuString ZuGetAbsolutePath(const char* path);
ZuString ZuGetCurrentDirectory();
// destination = newBaseFile up to its last slash, then path without its
// common prefix with oldBase. When newBaseFile has no slash or ends with it,
// the path is copied unchanged and the answer is false. False with an empty
// destination for null or empty arguments or a result that does not fit.
bool ZuRebasePath(char* destination, int destinationSize, const char* path, const char* oldBase,
                  const char* newBaseFile);
// Creates a new empty file (mode 0600) named prefix plus a unique suffix in
// the folder (the temporary folder when null or empty) and returns its name;
// empty on failure.
ZuString ZuGetTemporaryFileName(const char* folder, const char* prefix);
// The same, named prefix, the unique part and suffix (a suffix holding a
// separator is refused), so that a file of a fixed ending is never a name
// another could have taken first.
ZuString ZuGetTemporaryFileName(const char* folder, const char* prefix, const char* suffix);
// Creates a new folder, named prefix and a unique suffix, that the user
// alone may enter, in the folder (the temporary folder when null or empty);
// its path with a final '/', empty on failure.
ZuString ZuCreatePrivateDirectory(const char* folder, const char* prefix);

// The path relative to the folder of base; base counts as a file path, so a
// folder given as base ends with a separator. On another root: the full path.
ZuString ZuGetRelativePath(const char* base, const char* path);
// The file path relative to the base folder, for storing media names.
ZuString ZuGetRelativeFilePath(const char* baseFolder, const char* filePath);
