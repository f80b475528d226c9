#include "platform/os/OsFormat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace sbos {

int FormatCLocale(char* buffer, std::size_t size, const char* format, std::va_list arguments)
{
    // Made once and kept for the life of the process.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!c || !format)
        return -1;
    locale_t previous = uselocale(c);
    int n = std::vsnprintf(buffer, size, format, arguments);
    uselocale(previous);
    return n;
}

}  // namespace sbos
