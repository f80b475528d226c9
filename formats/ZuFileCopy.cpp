/*
 * Compares or copies streams block by block from their current positions, so memory use does not
 * grow with the file size.
 */
#include "formats/ZuFileCopy.h"

#include "base/ZuString.h"

#include <cstring>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kChunk = 1 << 16;

}  // namespace

bool ZuSameFileContent(ZuFile& a, ZuFile& b)
{
    std::vector<char> x(kChunk), y(kChunk);
    for (;;) {
        int n = a.Read(x.data(), kChunk);
        int m = b.Read(y.data(), kChunk);
        if (n != m || a.IsError() || b.IsError())
            return false;
        // Both streams gave nothing in the same round, so they ended together with no difference
        // found.
        if (n <= 0)
            return true;
        if (std::memcmp(x.data(), y.data(), size_t(n)) != 0)
            return false;
    }
}

bool ZuCopyToNewFile(ZuFile& input, const char* destination)
{
    ZuFile output;
    if (!destination || !output.CreateNew(destination))
        return false;
    std::vector<char> chunk(kChunk);
    bool good = true;
    for (;;) {
        int got = input.Read(chunk.data(), kChunk);
        if (got <= 0)
            break;
        if (output.Write(chunk.data(), got) != got) {
            good = false;
            break;
        }
    }
    // A read that gives nothing may be the end or a failure, so success also needs the end of
    // file.
    good = good && !input.IsError() && input.IsEndOfFile();
    // Close stands on the left so that it runs even after a failed write, and before the file is
    // removed.
    good = output.Close() && good;
    if (!good)
        ZuRemoveFile(ZuString(destination));
    return good;
}

} // namespace moxsdk_2005_08_beta1
