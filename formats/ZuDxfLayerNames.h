#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace moxsdk_2005_08_beta1 {

// Layer names for the nodes of one DXF file. Symbol-table names of the
// release the writer writes take letters, digits, '$', '-' and '_' alone,
// and readers match them without regard to case, so names that agree once
// their other characters are gone, or agree but for case, need telling
// apart. Memory runs out by std::bad_alloc.
class ZuDxfLayerNames
{
public:
    // The name with every other character, a UTF-8 sequence counting as
    // one, as '_' ("_" for an empty name); a name given before gets '_' and
    // the next number of its own after it, skipping any given already.
    std::string Give(const char* name);
    void Clear();

private:
    // Both in lower case: the last number each name got, and every name given.
    std::unordered_map<std::string, int> m_numbers;
    std::unordered_set<std::string> m_given;
};

}  // namespace moxsdk_2005_08_beta1
