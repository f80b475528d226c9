#pragma once

#include "base/ZuFile.h"

namespace moxsdk_2005_08_beta1 {

// Whether the two streams, read from where they stand, hold the same bytes.
bool ZuSameFileContent(ZuFile& a, ZuFile& b);

// Copies the rest of the input into a new file of that name: refused when
// the name exists in any form (a file, a folder or a link, dangling or
// not), so nothing is overwritten and no link is followed. Every write and
// the close are checked; on failure the partial copy, which this call
// created, is removed.
bool ZuCopyToNewFile(ZuFile& input, const char* destination);

} // namespace moxsdk_2005_08_beta1
