#include "scene/ZuNumberRenamingStrategy.h"

#include "base/ZuObjectName.h"
#include "base/ZuString.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

void ZuNumberRenamingStrategy::Clear()
{
    m_names.Clear();
}

bool ZuNumberRenamingStrategy::Rename(ZuObjectName& name)
{
    bool added = false;
    int number = m_names.Insert(name.GetCurrentName(), added);
    if (number < 0 || added)
        return false;
    // Counts stay within int: a name seen that often keeps its last number.
    int& count = m_names.Value(number);
    if (count < 0x7fffffff)
        ++count;
    name.SetCurrentName(ZuString(m_names.GetText(number)) + count);
    return true;
}

ZuRenamingStrategy* ZuNumberRenamingStrategy::Clone()
{
    return new (std::nothrow) ZuNumberRenamingStrategy();
}

} // namespace moxsdk_2005_08_beta1
