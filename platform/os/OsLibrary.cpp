/*
 * Wraps the dynamic loader and answers questions about paths and loaded code. Paths pass through
 * NativePath first, which refuses null or overlong ones and turns backslashes into slashes, so the
 * later checks see the text the system call gets. A handle from LoadLibrary or OpenLoadedLibrary
 * holds one reference, given back with FreeLibrary. VisitWritableSegments instead starts from an
 * address and walks the loader's own list of objects.
 */
#include "platform/os/OsLibrary.h"

#include "platform/os/OsPath.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sbos {

namespace {

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

bool IsTrusted(const char* path, bool folder)
{
    // lstat looks at the last part itself, so a link there is of neither kind and fails. Mode 0755
    // passes; 0775 fails on the group's write bit.
    NativePath native(path);
    struct stat status;
    if (!native.IsValid() || !IsAbsolute(native.Text()) || lstat(native.Text(), &status) != 0)
        return false;
    bool kind = folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
    bool owner = status.st_uid == geteuid() || status.st_uid == 0;
    return kind && owner && !(status.st_mode & (S_IWGRP | S_IWOTH));
}

}  // namespace

Library* LoadLibrary(const char* path)
{
    NativePath native(path);
    // A name without a slash would send the loader searching its own paths.
    if (!native.IsValid() || !IsAbsolute(native.Text()))
        return nullptr;
    return static_cast<Library*>(dlopen(native.Text(), RTLD_NOW | RTLD_LOCAL));
}

Library* OpenLoadedLibrary(const char* path)
{
    NativePath native(path);
    if (!native.IsValid() || !IsAbsolute(native.Text()))
        return nullptr;
    return static_cast<Library*>(dlopen(native.Text(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
}

void* FindLibrarySymbol(Library* library, const char* name)
{
    return library && name ? dlsym(library, name) : nullptr;
}

bool FreeLibrary(Library* library)
{
    return library && dlclose(library) == 0;
}

bool ResolvePath(const char* path, char* buffer, int size)
{
    NativePath native(path);
    if (!native.IsValid() || !buffer || size <= 0)
        return false;
    // Given a null buffer, realpath allocates the result, which has to be freed whether or not it
    // fits.
    char* resolved = realpath(native.Text(), nullptr);
    if (!resolved)
        return false;
    std::size_t length = std::strlen(resolved);
    // Strictly less, for the terminator: 10 bytes need a size of 11.
    bool fits = length < static_cast<std::size_t>(size);
    if (fits)
        std::memcpy(buffer, resolved, length + 1);
    std::free(resolved);
    return fits;
}

bool IsTrustedFolder(const char* path)
{
    return IsTrusted(path, true);
}

bool IsTrustedFile(const char* path)
{
    return IsTrusted(path, false);
}

namespace {

struct SegmentSearch
{
    const void* address;
    void (*visit)(const void*, unsigned long, void*);
    void* context;
    bool found;
};

int VisitLibrarySegments(dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<SegmentSearch*>(data);
    auto at = reinterpret_cast<ElfW(Addr)>(search->address);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Program headers hold offsets from the load address: base 0x10000, p_vaddr 0x2000 and
        // size 0x500 cover 0x12000 up to but not including 0x12500.
        ElfW(Addr) begin = info->dlpi_addr + segment.p_vaddr;
        holds = segment.p_type == PT_LOAD && at >= begin && at < begin + segment.p_memsz;
    }
    if (!holds)
        return 0;
    // The address may lie in code or constants, so the search above takes any loadable segment and
    // this second pass picks the writable ones.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W))
            search->visit(reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr),
                          (unsigned long)segment.p_memsz, search->context);
    }
    search->found = true;
    // A nonzero result ends dl_iterate_phdr; the 0 above moves on to the next object.
    return 1;
}

}  // namespace

bool VisitWritableSegments(const void* address, void (*visit)(const void* begin, unsigned long size, void* context),
                           void* context)
{
    if (!visit)
        return false;
    SegmentSearch search{address, visit, context, false};
    dl_iterate_phdr(VisitLibrarySegments, &search);
    return search.found;
}

}  // namespace sbos
