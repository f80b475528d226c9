#pragma once
// Files of the kit. A handle is a value (slot and generation), never a
// pointer: a freed or unknown handle is refused with "Invalid argument".
// At most MaxOpenFiles files are open at once.
//
// A "wb" handle writes into a new temporary file beside the target. Freeing
// or closing the handle after a WriteDatabase that succeeded on it renames
// the temporary over the target, with the permissions of a newly created
// file; any other end removes the temporary and leaves the target as it was.
#include <cstdint>

namespace sb3ds {

struct File
{
    std::uint64_t id = 0;  // 0: no file
    explicit operator bool() const { return id != 0; }
};

constexpr int MaxOpenFiles = 252;

// Mode "rb" or "wb" only. No file (id 0) with an error pending on failure.
File OpenFile(const char* path, const char* mode);
// Closes the file when it is open, frees the handle and nulls it.
void ReleaseFile(File* file);
// Closes every open file. Their handles stay valid as closed handles: an
// operation on one fails with "Invalid argument", freeing it is fine.
void CloseAllFiles();
int GetOpenFileCount();

}  // namespace sb3ds
