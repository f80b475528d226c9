#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// An ordered list of texts, each with a caller-defined reference, owning its
// items. Item must offer a constructor (C text, reference) and the members
// `text` (ZuString) and `reference`. The one-line text form joins the texts
// with "~". Index arguments are trusted except by SetStringAt.
template <class Item>
class ZuStringListTemplate
{
public:
    using Reference = decltype(Item::reference);

    ZuStringListTemplate() : mItems(16) {}
    ZuStringListTemplate(const ZuStringListTemplate& other) : mItems(16) { CopyFrom(other); }
    ZuStringListTemplate& operator=(const ZuStringListTemplate& other)
    {
        CopyFrom(other);
        return *this;
    }
    virtual ~ZuStringListTemplate() { ZuStringListTemplate::Clear(); }

    // False for an index at or beyond the count; a null text gives an invalid string.
    virtual bool SetStringAt(int index, const char* text)
    {
        if (index < 0 || index >= mItems.GetCount())
            return false;
        mItems[index]->text = text;
        return true;
    }

    // The index used (clamped to the count), or -1 when no memory was had.
    virtual int InsertAt(int index, const char* text, Reference reference = 0)
    {
        return InsertItemAt(index, new (std::nothrow) Item(text, reference));
    }

    // Deletes the item and returns the new count.
    virtual int RemoveAt(int index)
    {
        if (mItems.IsValidIndex(index))
            delete mItems.RemoveAt(index);
        return mItems.GetCount();
    }

    // Deletes every item, first to last, and releases the item storage.
    virtual void Clear()
    {
        for (int i = 0; i < mItems.GetCount(); ++i)
            delete mItems[i];
        mItems.Clear();
    }

    // Appends the texts joined by "~" to out (not cleared first); returns the count.
    virtual int GetText(ZuString& out)
    {
        int count = mItems.GetCount();
        int64_t total = count > 0 ? count - 1 : 0;
        for (int i = 0; i < count; ++i) {
            if (!mItems[i]->text.IsValid()) {
                out.SetInvalid();
                return count;
            }
            total += mItems[i]->text.GetLen();
        }
        if (count == 0)
            return 0;
        // One allocation for the whole text: appends size buffers exactly.
        ZuString joined;
        if (total >= INT32_MAX || !joined.AllocBuffer(int(total))) {
            out.SetInvalid();
            return count;
        }
        char* w = joined.Buffer();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                *w++ = '~';
            const ZuString& t = mItems[i]->text;
            std::memcpy(w, t.Buffer(), size_t(t.GetLen()));
            w += t.GetLen();
        }
        out += joined;
        return count;
    }

    // Clears the list, then appends one item (reference 0) per "~"-separated
    // piece. An empty piece before a "~" is kept, an empty last piece is not.
    // Returns the index of the last insertion, 0 when there was none.
    virtual int SetText(const char* text)
    {
        Clear();
        if (!text || !*text)
            return 0;
        ZuString copy(text);
        const char* pieces = copy.Buffer();
        int last = 0;
        int first = 0;
        for (int i = 0;; ++i) {
            char c = pieces[i];
            if (c == '~' || (c == 0 && i > first))
                last = InsertPiece(pieces + first, i - first);
            if (c == 0)
                break;
            if (c == '~')
                first = i + 1;
        }
        return last;
    }

    void CopyFrom(const ZuStringListTemplate& other)
    {
        if (&other == this)
            return;
        Clear();
        for (int i = 0; i < other.mItems.GetCount(); ++i) {
            const Item* item = other.mItems[i];
            InsertAt(mItems.GetCount(), item->text.Buffer(), item->reference);
        }
    }

    int GetCount() const { return mItems.GetCount(); }
    int Add(const char* text, Reference reference = 0) { return InsertAt(mItems.GetCount(), text, reference); }
    // The list owns an item it was given; one it could not store is deleted (-1).
    int AddItem(Item* item) { return InsertItemAt(mItems.GetCount(), item); }
    int InsertItemAt(int index, Item* item)
    {
        if (!item)
            return -1;
        int at = mItems.InsertAt(index, item);
        if (at < 0)
            delete item;
        return at;
    }

    Item* GetItemAt(int index) const { return mItems.GetAt(index); }
    const char* GetStringAt(int index) const { return mItems.GetAt(index)->text.Buffer(); }
    Reference GetReferenceAt(int index) const { return mItems.GetAt(index)->reference; }
    void SetReferenceAt(int index, Reference value) { mItems.GetAt(index)->reference = value; }

    // Exact, case-sensitive match.
    int Find(const char* text) const
    {
        for (int i = 0; i < mItems.GetCount(); ++i)
            if (mItems[i]->text == text)
                return i;
        return -1;
    }
    // 0 also when the text is absent.
    Reference GetReference(const char* text) const
    {
        int index = Find(text);
        return index >= 0 ? mItems[index]->reference : Reference(0);
    }
    int FindReference(Reference reference) const
    {
        for (int i = 0; i < mItems.GetCount(); ++i)
            if (mItems[i]->reference == reference)
                return i;
        return -1;
    }
    int FindItem(const Item* item) const { return mItems.Find(const_cast<Item*>(item)); }

    bool Remove(const char* text) { return RemoveFound(Find(text)); }
    bool RemoveItem(const Item* item) { return RemoveFound(FindItem(item)); }
    int RemoveLast() { return RemoveAt(mItems.GetCount() - 1); }

    // Case-insensitive order of _stricmp; qsort, so equal texts may change places.
    void Sort()
    {
        if (mItems.GetCount() > 1)
            std::qsort(mItems.GetArray(), size_t(mItems.GetCount()), sizeof(Item*), CompareItems);
    }
    // Bisection over a list ordered by Sort: the matching slot, or null.
    Item** FindSorted(const char* text) const
    {
        if (mItems.GetCount() == 0)
            return nullptr;
        Item key(text, 0);
        const Item* keyPointer = &key;
        return static_cast<Item**>(
            std::bsearch(&keyPointer, mItems.GetArray(), size_t(mItems.GetCount()), sizeof(Item*), CompareItems));
    }

    ZuArrayTemplate<Item*>& GetItemArray() { return mItems; }
    const ZuArrayTemplate<Item*>& GetItemArray() const { return mItems; }

protected:
    ZuArrayTemplate<Item*> mItems;

private:
    int InsertPiece(const char* piece, int length)
    {
        ZuString text(piece, length);
        return InsertAt(mItems.GetCount(), text.Buffer(), 0);
    }
    bool RemoveFound(int index)
    {
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    static int CompareItems(const void* a, const void* b)
    {
        const Item* left = *static_cast<const Item* const*>(a);
        const Item* right = *static_cast<const Item* const*>(b);
        return ZuStricmp(left->text.Buffer(), right->text.Buffer());
    }
};
