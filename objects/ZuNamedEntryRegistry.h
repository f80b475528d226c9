#pragma once

#include "objects/HdlZuObject.h"

// What extension libraries offer: entries under slash-separated group paths,
// each with a callback that creates or serves something on request. Several
// entries of one name in one group form a chain, first registered first.
// Group paths and entry names compare without regard to ASCII case. Indexes
// follow the sorted order and hold until the next registration or removal.
class ZuNamedEntryRegistry
{
public:
    using Callback = void* (*)(int a, const char* text, int b);

    // Creates the group and each parent group ("A" and "A/B" of "A/B/C");
    // the entry records the current library name. False only when no memory
    // was had.
    static bool Register(const char* groupPath, const char* entryName, const char* data, Callback callback,
                         bool flag, const char* text, const HdlZuObject& handle);
    // The same with the callback of the first entry of the target (null
    // when it is missing) and the flag false.
    static bool RegisterLinked(const char* groupPath, const char* entryName, const char* data,
                               const char* targetGroupPath, const char* targetEntryName, const char* text,
                               const HdlZuObject& handle);
    // False when the group is missing, true when the name is. A chain of one
    // loses its entry whatever the position, and a group left without
    // entries goes; otherwise position n removes the n-th of the chain, false
    // when the chain is shorter.
    static bool Unregister(const char* groupPath, const char* entryName, int position);
    // The callback's answer of the entry at that chain position; null when
    // the group, the name or the position is missing.
    static void* Invoke(const char* groupPath, const char* entryName, int a, const char* text, int b, int position);

    static int GetGroupCount();
    static int GetGroupIndex(const char* groupPath);
    static int GetEntryIndex(int group, const char* entryName);
    static const char* GetGroupPath(int group);
    static int GetEntryCount(int group);
    // Entries by group index, entry index and chain position. Texts are null
    // and the handle empty when the entry is missing.
    static int GetChainLength(int group, int entry);
    static const char* GetEntryName(int group, int entry, int position);
    static const char* GetEntryData(int group, int entry, int position);
    static const char* GetEntryLibrary(int group, int entry, int position);
    static const char* GetEntryText(int group, int entry, int position);
    static bool GetEntryFlag(int group, int entry, int position);
    static Callback GetEntryCallback(int group, int entry, int position);
    static HdlZuObject GetEntryHandle(int group, int entry, int position);
    static void* InvokeAt(int group, int entry, int position, int a, const char* text, int b);

    // Clears the library class list, then every entry and group.
    static void Clear();
};
