#pragma once
// UTF-8 and UTF-16, for the wide-character calls.

namespace sbos {

// Each writes a zero-terminated text and returns its length in units, or -1
// when the source is not well formed or the result does not fit (out then
// holds an empty text).
int Utf8ToUtf16(const char* text, char16_t* out, int outSize);
int Utf16ToUtf8(const char16_t* text, char* out, int outSize);

}  // namespace sbos
