#pragma once

#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

// Path texts of the field file: a file path and the names derived from it.
bool ZuMoxHasExtension(const char* path, const char* extension);
// The folder part (empty without a separator) and the name with its extension.
ZuString ZuMoxExtractDirectory(const char* path);
ZuString ZuMoxExtractFileName(const char* path);
ZuString ZuMoxJoinPath(const char* folder, const char* name);
// The data directory beside a file (its extension replaced by ".ptd", with a
// separator) when it exists, else empty.
ZuString ZuMoxDataDirectory(const char* filePath);
// Removes that directory with the files in it.
void ZuMoxRemoveDataDirectory(const char* filePath);

}  // namespace moxsdk_2005_08_beta1
