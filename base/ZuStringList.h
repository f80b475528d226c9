#pragma once

#include "base/ZuStringListTemplate.h"

#include <cstdint>

// One entry of a string list. The reference is pointer-wide because callers
// store pointer values in it as well as identifiers and counts.
struct ZuStringListItem
{
    // A null text gives an invalid string.
    explicit ZuStringListItem(const char* text = "", intptr_t reference = 0);

    ZuString text;
    intptr_t reference;
};

class ZuStringList : public ZuStringListTemplate<ZuStringListItem>
{
public:
    ZuStringList() = default;
    ZuStringList(const ZuStringList& other);
    ZuStringList& operator=(const ZuStringList& other) = default;
    ~ZuStringList() override;
};
