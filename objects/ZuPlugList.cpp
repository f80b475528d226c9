/*
 * Sets up a plug that takes sources but no destinations, and steps through either side of a plug
 * by index. An iterator fixes its view when constructed, and its moves change m_index, which
 * Current then turns into a plug. Current checks against the count last read, so after the list
 * has changed the caller should use a step that reads it again.
 */
#include "objects/ZuPlugList.h"

#include "objects/ZuObject.h"
#include "objects/ZuPlugFilter.h"

#include <new>

ZuPlugList::ZuPlugList()
{
    SetPlugFlags(FlagAcceptsSources | FlagOneWayDestination, true);
    SetPlugFlags(FlagAcceptsDestinations, false);
}

ZuPlugList* CreatePlugList(ZuWorld* world)
{
    ZuPlugList* list = new (std::nothrow) ZuPlugList;
    if (list)
        list->AttachToWorld(world);
    return list;
}

ZuPlugConnectionIterator::ZuPlugConnectionIterator(ZuPlug* plug, int classId)
    : ZuPlugConnectionIterator(plug, classId, false)
{
}

ZuPlugConnectionIterator::ZuPlugConnectionIterator(ZuPlug* plug, int classId, bool destinations)
    : m_view(nullptr), m_count(0), m_index(-1), m_destinations(destinations)
{
    // A null plug leaves the view null and the count 0, so every step returns null.
    if (!plug)
        return;
    m_view = classId == -1 ? plug : plug->GetFilteredPlug(GetClassIdFilter(classId));
    m_count = ReadCount();
}

ZuPlugConnectionIterator ZuPlugConnectionIterator::Sources(ZuPlug* plug, int classId)
{
    return ZuPlugConnectionIterator(plug, classId, false);
}

ZuPlugConnectionIterator ZuPlugConnectionIterator::Destinations(ZuPlug* plug, int classId)
{
    return ZuPlugConnectionIterator(plug, classId, true);
}

ZuPlugConnectionIterator ZuPlugConnectionIterator::ObjectDestinations(ZuPlug* plug)
{
    return ZuPlugConnectionIterator(plug, ZuObject::ClassId(), true);
}

int ZuPlugConnectionIterator::ReadCount() const
{
    if (!m_view)
        return 0;
    return m_destinations ? m_view->GetDstCount() : m_view->GetSrcCount();
}

ZuPlug* ZuPlugConnectionIterator::Current() const
{
    if (!m_view || m_index < 0 || m_index >= m_count)
        return nullptr;
    return m_destinations ? m_view->GetDst(m_index) : m_view->GetSrc(m_index);
}

ZuPlug* ZuPlugConnectionIterator::First()
{
    m_count = ReadCount();
    m_index = 0;
    return Current();
}

ZuPlug* ZuPlugConnectionIterator::Last()
{
    m_count = ReadCount();
    // An empty list gives -1, which Current answers with null.
    m_index = m_count - 1;
    return Current();
}

ZuPlug* ZuPlugConnectionIterator::Next()
{
    ++m_index;
    return Current();
}

ZuPlug* ZuPlugConnectionIterator::Prev()
{
    --m_index;
    return Current();
}

ZuPlug* ZuPlugConnectionIterator::NextResync()
{
    // Only the count is refreshed; the index still moves on by one, whatever was removed or added
    // before it.
    m_count = ReadCount();
    return Next();
}

ZuPlug* ZuPlugConnectionIterator::PrevResync()
{
    m_count = ReadCount();
    // With the index at 7 and 3 items left, it becomes 3, and Prev then returns item 2, the last.
    if (m_index > m_count)
        m_index = m_count;
    return Prev();
}

void ZuPlugConnectionIterator::ResetToStart()
{
    // One before the first item, so that Next returns item 0. The count stays as last read.
    m_index = -1;
}

void ZuPlugConnectionIterator::ResetToEnd()
{
    m_count = ReadCount();
    // One past the last item, so that Prev returns the last.
    m_index = m_count;
}
