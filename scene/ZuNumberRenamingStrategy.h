#pragma once

#include "scene/ZuMoxNameSet.h"
#include "scene/ZuRenamingStrategy.h"

namespace moxsdk_2005_08_beta1 {

// Numbers repeated names: the first object of a name keeps it, the next
// ones get the name followed by 1, 2, ... with no separator. The names it
// makes are not entered, so a later object may carry one of them. Names
// are found in one step, however many were seen.
class ZuNumberRenamingStrategy : public ZuRenamingStrategy
{
public:
    void Clear() override;
    bool Rename(ZuObjectName& name) override;
    ZuRenamingStrategy* Clone() override;

    int GetEntryCount() const { return m_names.GetCount(); }

private:
    // Each name seen, with the count of its repeats as its value.
    ZuMoxNameSet m_names;
};

} // namespace moxsdk_2005_08_beta1
