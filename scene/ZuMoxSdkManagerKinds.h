#pragma once

// The steps every kind's operations of ZuMoxSdkManager share. Included by
// the sources that define the members of a kind, wherever its class is.

#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuRenamingStrategy.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

// Lists a new object; one that cannot be listed is deleted.
template <class L, class U>
U* ZuMoxSdkManager::Adopt(L& list, U* object)
{
    if (!object)
        return nullptr;
    if (!list.Append(object)) {
        DeleteObject(static_cast<typename L::Item*>(object));
        return nullptr;
    }
    return object;
}

// The strategy sees the name after construction, before the object is listed.
template <class L, class U>
U* ZuMoxSdkManager::AdoptRenamed(L& list, U* object, ZuRenamingStrategy* strategy)
{
    if (object && strategy)
        strategy->Rename(static_cast<ZuMoxObject*>(object)->NameRecord());
    return Adopt(list, object);
}

template <class U>
U* ZuMoxSdkManager::AdoptRegistered(U* object)
{
    return object && RegisterObject(object) ? object : nullptr;
}

template <class L>
bool ZuMoxSdkManager::DestroyListed(L& list, typename L::Item* object)
{
    if (!list.Remove(object)) {
        ReportNotFound();
        return false;
    }
    DeleteObject(object);
    return true;
}

// Names are compared in place, byte for byte.
template <class T>
T* ZuMoxSdkManager::FindNamed(const List<T>& list, const char* fullName, int occurrence)
{
    auto named = [fullName](const T* object) {
        return std::strcmp(static_cast<const ZuMoxObject*>(object)->GetName(), fullName) == 0;
    };
    T* found = fullName ? list.FindMatch(named, occurrence) : nullptr;
    if (!found)
        ReportNotFound();
    return found;
}

// Each object leaves the list before it is deleted, so that what its
// destructor destroys through the manager finds the list as it is.
template <class L>
void ZuMoxSdkManager::DestroyList(L& list)
{
    while (typename L::Item* object = list.TakeFirst())
        DeleteObject(object);
}

} // namespace moxsdk_2005_08_beta1
