#pragma once
// Shared libraries loaded into the process, and the checks that decide
// whether a folder or a file may be trusted with code.

namespace sbos {

// File name extension of loadable libraries on this system.
constexpr const char* LibrarySuffix = ".so";

struct Library;  // a loaded library, opaque outside this layer

// Loads the library at an absolute path (symbols bound now, kept local);
// null when it does not load.
Library* LoadLibrary(const char* path);
// The library at the path when it is loaded already, with one more
// reference; null otherwise. Never loads anything.
Library* OpenLoadedLibrary(const char* path);
void* FindLibrarySymbol(Library* library, const char* name);
// Drops one reference; the library goes with its last one.
bool FreeLibrary(Library* library);
// Calls visit for each writable segment of the loaded library that holds
// the address (the program itself included); false when none holds it.
bool VisitWritableSegments(const void* address, void (*visit)(const void* begin, unsigned long size, void* context),
                           void* context);

// The absolute path with every link, "." and ".." resolved; false when
// the path does not exist or the result does not fit.
bool ResolvePath(const char* path, char* buffer, int size);
// A folder, not a link, owned by this user or by root, that neither its
// group nor others may write.
bool IsTrustedFolder(const char* path);
// The same for a regular file.
bool IsTrustedFile(const char* path);

}  // namespace sbos
