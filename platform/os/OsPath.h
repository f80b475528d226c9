#pragma once
// Path texts at the system boundary. The library writes paths with either
// separator; here a backslash becomes a slash. A path too long for the
// system's buffers is refused, never cut: a cut path names another file.
#include <cstddef>

namespace sbos {

constexpr int PathMax = 1023;

// The system's separators in length bytes of a path text, in place.
void UseSystemSeparators(char* text, std::size_t length);

// The system's form of a path, held for one call.
class NativePath
{
public:
    explicit NativePath(const char* path);
    // False for a null path or one longer than PathMax bytes.
    bool IsValid() const { return mValid; }
    const char* Text() const { return mText; }

private:
    char mText[PathMax + 1];
    bool mValid;
};

// False when the folder does not fit the buffer.
bool GetCurrentFolder(char* buffer, int size);
// Creates a new empty file folder/prefixXXXXXX, readable and writable by the
// user alone, with a name no other file had; the name goes to the buffer.
bool CreateTempFile(const char* folder, const char* prefix, char* name, int size);
// The same, named folder/prefixXXXXXXsuffix.
bool CreateTempFile(const char* folder, const char* prefix, const char* suffix, char* name, int size);
// Creates a new folder folder/prefixXXXXXX that the user alone may enter,
// with a name no other folder had; the name goes to the buffer.
bool CreateTempFolder(const char* folder, const char* prefix, char* name, int size);
// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; false when neither is known or it does not fit.
bool GetUserConfigFolder(char* buffer, int size);

}  // namespace sbos
