/*
 * Instantiates the list template for its basic item and copies lists by creating new items, not
 * sharing pointers.
 */
#include "base/ZuStringList.h"

template class ZuStringListTemplate<ZuStringListItem>;

ZuStringListItem::ZuStringListItem(const char* text, intptr_t reference) : text(text), reference(reference) {}

ZuStringList::ZuStringList(const ZuStringList& other) : ZuStringListTemplate()
{
    CopyFrom(other);
}

ZuStringList::~ZuStringList() = default;
