#pragma once
// The kit's error stack, one for the process. Every failing call pushes an
// entry: its code and a text that starts with the code's text and may add a
// detail after ": ". The stack keeps the first MaxErrorEntries entries and
// counts the rest; it lasts until ClearErrors.

namespace sb3ds {

enum ErrorCode
{
    ErrorInvalidArgument = 1,   // "Invalid argument"
    ErrorTooManyFiles = 2,      // "Too many open files"
    ErrorCannotOpen = 3,        // "Cannot open file"
    ErrorCannotRead = 4,        // "Cannot read file"
    ErrorCannotWrite = 5,       // "Cannot write file"
    ErrorNot3ds = 6,            // "Not a 3DS file"
    ErrorDamagedChunk = 7,      // "Damaged chunk"
    ErrorOutOfMemory = 8,       // "Out of memory"
    ErrorLimitExceeded = 9,     // "3DS limit exceeded"
    ErrorDuplicateName = 10,    // "Duplicate object name"
    ErrorErrorsPending = 11,    // "Earlier errors pending"
};

constexpr int MaxErrorEntries = 64;
// The detail of "Cannot write file" when the disk was full or a file size
// limit was met.
constexpr const char* kNoSpaceDetail = "No space left on device";

bool ErrorPending();
// Whether the kit is set to continue after errors. Nothing in the kit sets it.
bool IgnoringErrors();
void SetIgnoreErrors(bool ignore);
void ClearErrors();
// Every error since the last ClearErrors, also those beyond the kept entries.
int GetErrorCount();
// Entry index (0 the oldest) of the kept ones; the text lives until ClearErrors.
bool GetError(int index, int* code, const char** text);
// The fixed text of a code; "" for an unknown one.
const char* GetErrorCodeText(int code);

// Pushes an entry; the detail, when given, is formatted as printf does.
void PushError(int code);
void PushError(int code, const char* detailFormat, ...) __attribute__((format(printf, 2, 3)));

}  // namespace sb3ds
