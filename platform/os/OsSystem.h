#pragma once
// Facts about the machine and the process: names, versions, counts, memory.
#include <cstdint>

namespace sbos {

// The host name, cut to fit the buffer; false when it cannot be read.
bool GetComputerName(char* buffer, int size);
// The kernel's release numbers.
bool GetOsVersion(int* major, int* minor);
int GetProcessorCount();
int GetPageSize();

struct MemoryStatus
{
    std::uint64_t availablePhysical;
    std::uint64_t availablePageFile;
    std::uint64_t availableVirtual;
};
bool GetMemoryStatus(MemoryStatus* status);

// Null when the variable is not set.
const char* GetEnvironment(const char* name);

// The effective user's number.
unsigned GetUserId();
// The absolute path of the running program; false when it does not fit.
bool GetExecutablePath(char* buffer, int size);

}  // namespace sbos
