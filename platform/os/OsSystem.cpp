/*
 * Answers questions about the machine and the process from system calls, the environment and
 * /proc, keeping nothing between calls. The bool functions report failure as false, while the
 * processor count and page size fall back to 1 and 4096. GetMemoryStatus joins several sources,
 * with MappedBytes and GetPageSize giving the address space already in use.
 */
#include "platform/os/OsSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace sbos {

bool GetComputerName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    char name[256] = {};
    // One byte is held back in the zeroed array, so a name that fills the rest is still
    // terminated.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return false;
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", name);
    return true;
}

bool GetOsVersion(int* major, int* minor)
{
    utsname system;
    if (uname(&system) != 0)
        return false;
    *major = 0;
    *minor = 0;
    // One number is enough: release 6.8.0 gives 6 and 8, a bare 6 leaves minor at 0.
    return std::sscanf(system.release, "%d.%d", major, minor) >= 1;
}

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

int GetPageSize()
{
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<int>(size) : 4096;
}

namespace {

// Bytes of address space the process has mapped.
std::uint64_t MappedBytes()
{
    // Stays 0 when statm cannot be read, and the whole address space then counts as available.
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::uint64_t>(GetPageSize());
}

}  // namespace

bool GetMemoryStatus(MemoryStatus* status)
{
    struct sysinfo info;
    if (!status || sysinfo(&info) != 0)
        return false;
    status->availablePhysical = std::uint64_t(info.freeram) * info.mem_unit;
    status->availablePageFile = std::uint64_t(info.freeswap) * info.mem_unit;
    // Without a limit the user half of a 48-bit address space is what there is.
    std::uint64_t space = std::uint64_t(1) << 47;
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        space = limit.rlim_cur;
    std::uint64_t mapped = MappedBytes();
    // The numbers are unsigned, so without this test a mapping above the limit would wrap to a
    // huge result.
    status->availableVirtual = space > mapped ? space - mapped : 0;
    return true;
}

const char* GetEnvironment(const char* name)
{
    return name ? std::getenv(name) : nullptr;
}

unsigned GetUserId()
{
    return static_cast<unsigned>(geteuid());
}

bool GetExecutablePath(char* buffer, int size)
{
    if (!buffer || size <= 1)
        return false;
    // readlink adds no terminator and cuts silently, so a length equal to size may be a cut path
    // and is refused.
    ssize_t length = readlink("/proc/self/exe", buffer, static_cast<std::size_t>(size));
    if (length <= 0 || length >= size)
        return false;
    buffer[length] = 0;
    return true;
}

}  // namespace sbos
