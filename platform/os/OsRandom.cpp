/*
 * Fills a buffer by repeated getrandom calls, since one call may give fewer bytes than asked.
 */
#include "platform/os/OsRandom.h"

#include <cerrno>

#include <sys/random.h>

#include "platform/os/OsFile.h"

namespace sbos {

bool FillRandom(void* buffer, std::size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        // A signal came before any byte was given; nothing is lost, so ask again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            WipeMemory(buffer, size);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace sbos
