// An extension library that counts the calls of its entry points.
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The position of a name here is the number its entry point passes to Record, so LIBRARY_READY at
// 2 must go on passing 2.
const char* const g_entries[] = {"LIBRARY_INIT", "LIBRARY_OPEN", "LIBRARY_READY", "LIBRARY_CLOSE",
                                 "LIBRARY_RELEASE"};
constexpr int EntryCount = sizeof g_entries / sizeof g_entries[0];
int g_calls[EntryCount];
void* g_arguments[EntryCount];

int Record(int entry, void* argument)
{
    ++g_calls[entry];
    g_arguments[entry] = argument;
    return 1;
}

// Null and unlisted names both give -1, which the two query functions test before they index the
// arrays.
int IndexOf(const char* entry)
{
    for (int i = 0; i < EntryCount; ++i)
        if (entry && std::strcmp(entry, g_entries[i]) == 0)
            return i;
    return -1;
}

} // namespace

EXPORT int LIBRARY_INIT(void* argument)
{
    Record(0, argument);
    return EXTENSION_INIT_ANSWER;
}

EXPORT int LIBRARY_OPEN(void* argument)
{
    return Record(1, argument);
}

EXPORT int LIBRARY_READY(void* argument)
{
    // Record returns 1, so this entry point answers 2 where LIBRARY_OPEN and LIBRARY_RELEASE
    // answer 1.
    return Record(2, argument) + 1;
}

#if EXTENSION_HAS_CLOSE
// A build without this function still lists its name in g_entries, so its call count reads 0, not
// -1.
EXPORT int LIBRARY_CLOSE(void* argument)
{
    return Record(3, argument);
}
#endif

EXPORT int LIBRARY_RELEASE(void* argument)
{
    return Record(4, argument);
}

// How often an entry point ran, and its last argument.
EXPORT int ExtensionCallCount(const char* entry)
{
    int index = IndexOf(entry);
    return index < 0 ? -1 : g_calls[index];
}

EXPORT void* ExtensionLastArgument(const char* entry)
{
    int index = IndexOf(entry);
    return index < 0 ? nullptr : g_arguments[index];
}
