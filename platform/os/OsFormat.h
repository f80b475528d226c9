#pragma once
// printf formatting with the C locale's rules, whatever the locale of the
// process or thread: a host may set a decimal comma.
#include <cstdarg>
#include <cstddef>

namespace sbos {

// As vsnprintf: the length the whole text needs, or -1 when the format is
// refused; at most size - 1 bytes and the NUL are written.
int FormatCLocale(char* buffer, std::size_t size, const char* format, std::va_list arguments);

}  // namespace sbos
