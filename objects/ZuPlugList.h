#pragma once

#include "objects/ZuPlug.h"

// Collects plugs as one-way sources: a plug added to the list does not list
// the list among its destinations.
class ZuPlugList : public ZuPlug
{
public:
    ZuPlugList();

    ZU_CLASS(ZuPlugList, ZuPlug)

    bool Add(ZuPlug* plug) { return ConnectSrc(plug, 0); }
    bool Remove(ZuPlug* plug) { return DisconnectSrc(plug); }
};

// Null when no memory was had.
ZuPlugList* CreatePlugList(ZuWorld* world);

// Walks the sources or the destinations of a plug's class-filtered view by
// index. The count is read again by First, Last, ResetToEnd and the Resync
// steps, so a walk can continue after the list changed under it.
class ZuPlugConnectionIterator
{
public:
    // The sources of the view of classId (-1 for all of them).
    explicit ZuPlugConnectionIterator(ZuPlug* plug, int classId = -1);
    static ZuPlugConnectionIterator Sources(ZuPlug* plug, int classId = -1);
    static ZuPlugConnectionIterator Destinations(ZuPlug* plug, int classId = -1);
    // The destinations that are objects.
    static ZuPlugConnectionIterator ObjectDestinations(ZuPlug* plug);

    // The item reached, or null outside the list.
    ZuPlug* First();
    ZuPlug* Last();
    ZuPlug* Next();
    ZuPlug* Prev();
    ZuPlug* NextResync();
    // Continues from the new last item when the list shrank.
    ZuPlug* PrevResync();
    void ResetToStart();
    void ResetToEnd();

    ZuPlug* GetView() const { return m_view; }
    int GetCount() const { return m_count; }
    int GetIndex() const { return m_index; }

private:
    ZuPlugConnectionIterator(ZuPlug* plug, int classId, bool destinations);
    int ReadCount() const;
    ZuPlug* Current() const;

    ZuPlug* m_view;
    int m_count;
    int m_index;
    bool m_destinations;
};
