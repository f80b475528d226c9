#include "io/ZuMoxFieldList.h"

namespace moxsdk_2005_08_beta1 {

// The ascii encoding cannot be read yet: its blocks fail to parse, which
// opening reports as a corrupt file, and it has no header extension to find.
bool ZuMoxFieldList::ParseAscii()
{
    return false;
}

bool ZuMoxFieldList::FindSectionAscii(const char*, std::int64_t*)
{
    return false;
}

}  // namespace moxsdk_2005_08_beta1
