#pragma once

#include "base/ZuArrayCore.h"

#include <climits>
#include <concepts>
#include <cstring>
#include <type_traits>

// How two items compare in searches and set operations. Integers and pointers
// compare bit patterns (pointer identity), floats by floating-point equality;
// a record type is searchable once it has an operator== or a specialisation.
template <class T>
struct ZuArrayEqualTemplate
{
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// How DeleteAll releases an owned pointee. The object model specialises this
// for its objects, which destroy themselves instead of being deleted.
template <class T>
struct ZuArrayReleaseTemplate
{
    static void Release(T* item)
    {
        static_assert(sizeof(T) > 0, "an owned pointee must be a complete type");
        delete item;
    }
};

// Typed view of ZuArrayCore. Index arguments of the accessors are trusted;
// GetFirst, GetLast, SetLast and RemoveLast need a non-empty array.
template <class T>
class ZuArrayTemplate : public ZuArrayCore
{
    static_assert(std::is_trivially_copyable_v<T>, "array items are moved as plain bytes");

public:
    explicit ZuArrayTemplate(int blockSize = 16) : ZuArrayCore(blockSize, sizeof(T)), mTypedView(TypedView()) {}
    ZuArrayTemplate(const ZuArrayTemplate& other) : ZuArrayCore(16, sizeof(T)), mTypedView(TypedView())
    {
        *this = other;
    }
    ~ZuArrayTemplate() = default;

    // Takes the other's block size. Assigning an array to itself changes
    // nothing; a refused allocation leaves this array as it was.
    ZuArrayTemplate& operator=(const ZuArrayTemplate& other)
    {
        Copy(other);
        return *this;
    }
    // operator= that tells whether the copy was made.
    bool Copy(const ZuArrayTemplate& other) { return &other == this || AssignFrom(other); }

    T GetAt(int index) const { return Items()[index]; }
    T& operator[](int index) { return Items()[index]; }
    const T& operator[](int index) const { return Items()[index]; }
    T GetFirst() const { return Items()[0]; }
    T GetLast() const { return Items()[mCount - 1]; }
    T* GetArray() const { return Items(); }

    int Add(T value)
    {
        // Appending within the capacity is the common case: keep it inline.
        if (mCount < mBlockCount * mBlockSize) {
            Items()[mCount] = value;
            return mCount++;
        }
        return ZuArrayCore::InsertAt(mCount, &value);
    }
    // Add that doubles the capacity when it is full, for arrays that grow
    // large: n additions then cost n moves, whatever the block size.
    int AddDoubling(T value)
    {
        if (mCount == GetCapacity() && mCount >= mBlockSize && mCount <= INT_MAX / 2)
            SetCapacity(mCount * 2);
        return Add(value);
    }
    int InsertAt(int index, T value) { return ZuArrayCore::InsertAt(index, &value); }
    int AddMultiple(int n) { return ZuArrayCore::AddMultiple(n); }
    void SetAt(int index, T value) { Items()[index] = value; }
    void SetLast(T value) { Items()[mCount - 1] = value; }

    T RemoveAt(int index)
    {
        T item = Items()[index];
        ZuArrayCore::RemoveAt(index);
        return item;
    }
    T RemoveLast() { return RemoveAt(mCount - 1); }

    int Find(T value) const { return FindAfter(-1, value); }
    int FindAfter(int index, T value) const
    {
        if (index >= mCount)
            return -1;
        for (int i = index < 0 ? 0 : index + 1; i < mCount; ++i)
            if (ZuArrayEqualTemplate<T>::Equal(Items()[i], value))
                return i;
        return -1;
    }
    int FindBefore(int index, T value) const
    {
        if (index <= 0)
            return -1;
        for (int i = (index > mCount ? mCount : index) - 1; i >= 0; --i)
            if (ZuArrayEqualTemplate<T>::Equal(Items()[i], value))
                return i;
        return -1;
    }

    int AddUnique(T value)
    {
        int index = Find(value);
        return index >= 0 ? index : Add(value);
    }
    bool Remove(T value)
    {
        int index = Find(value);
        if (index < 0)
            return false;
        ZuArrayCore::RemoveAt(index);
        return true;
    }

    // Each returns the other's count as it was on entry.
    int AppendArray(const ZuArrayTemplate& other)
    {
        int n = other.mCount;
        int old = mCount;
        if (n == 0 || AddMultiple(n) != n)
            return 0;
        // After growing: other may be this array, whose storage may have moved.
        std::memcpy(Items() + old, other.Items(), sizeof(T) * n);
        return n;
    }
    int Merge(const ZuArrayTemplate& other)
    {
        int n = other.mCount;
        for (int i = 0; i < n; ++i)
            AddUnique(other.Items()[i]);
        return n;
    }
    int RemoveArray(const ZuArrayTemplate& other)
    {
        int n = other.mCount;
        if (&other == this) {
            // Removing each of one's own items empties the array.
            ResetCount();
            return n;
        }
        for (int i = 0; i < n; ++i)
            Remove(other.Items()[i]);
        return n;
    }

    // Releases every non-null pointee, last to first, then clears the array.
    void DeleteAll()
        requires std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>>
    {
        for (int i = mCount - 1; i >= 0; --i) {
            if (T item = Items()[i]) {
                Items()[i] = nullptr;
                ZuArrayReleaseTemplate<std::remove_pointer_t<T>>::Release(item);
            }
        }
        Clear();
    }

private:
    T* Items() const { return static_cast<T*>(mData); }
    T** TypedView() { return reinterpret_cast<T**>(&mData); }

    // The core's storage seen with the item type, for debuggers only.
    T** mTypedView;
};
