#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuOpenHash.h"
#include "base/ZuString.h"
#include "scene/ZuRenamingStrategy.h"

namespace moxsdk_2005_08_beta1 {

// Numbers repeated names: the first object of a name keeps it, the next
// ones get the name followed by 1, 2, ... with no separator. The names it
// makes are not entered, so a later object may carry one of them. Names
// are found in one step, however many were seen.
class ZuNumberRenamingStrategy : public ZuRenamingStrategy
{
public:
    ZuNumberRenamingStrategy() : m_entries(16) {}
    ~ZuNumberRenamingStrategy() override;

    // Deletes the entries, the last first.
    void Clear() override;
    bool Rename(ZuObjectName& name) override;
    ZuRenamingStrategy* Clone() override;

    int GetEntryCount() const { return m_entries.GetCount(); }

private:
    struct Entry
    {
        ZuString mName;
        unsigned mHash;
        int mCount;
    };

    int Place(const char* name, unsigned hash) const;

    ZuArrayTemplate<Entry*> m_entries;
    ZuOpenHash m_index;
};

} // namespace moxsdk_2005_08_beta1
