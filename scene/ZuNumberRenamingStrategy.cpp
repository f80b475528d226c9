#include "scene/ZuNumberRenamingStrategy.h"

#include "base/ZuObjectName.h"
#include "scene/ZuMoxNameSet.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

ZuNumberRenamingStrategy::~ZuNumberRenamingStrategy()
{
    Clear();
}

void ZuNumberRenamingStrategy::Clear()
{
    while (m_entries.GetCount() > 0)
        delete m_entries.RemoveLast();
    m_entries.Clear();
    m_index.Clear();
}

int ZuNumberRenamingStrategy::Place(const char* name, unsigned hash) const
{
    return m_index.Place(hash, [this, name, hash](int number) {
        const Entry* entry = m_entries[number];
        return entry->mHash == hash && std::strcmp(entry->mName, name) == 0;
    });
}

bool ZuNumberRenamingStrategy::Rename(ZuObjectName& name)
{
    const char* current = name.GetCurrentName();
    unsigned hash = ZuMoxHashText(current);
    if (int number = m_index.At(Place(current, hash)); number >= 0) {
        Entry* entry = m_entries[number];
        // Counts stay within int: a name seen that often keeps its last number.
        if (entry->mCount < 0x7fffffff)
            ++entry->mCount;
        name.SetCurrentName(entry->mName + entry->mCount);
        return true;
    }
    if (!m_index.Reserve([this](int n) { return m_entries[n]->mHash; }))
        return false;
    auto* entry = new (std::nothrow) Entry{ZuString(current), hash, 0};
    if (!entry)
        return false;
    int number = m_entries.AddDoubling(entry);
    if (number < 0) {
        delete entry;
        return false;
    }
    m_index.Set(Place(entry->mName, hash), number);
    return false;
}

ZuRenamingStrategy* ZuNumberRenamingStrategy::Clone()
{
    return new (std::nothrow) ZuNumberRenamingStrategy();
}

} // namespace moxsdk_2005_08_beta1
