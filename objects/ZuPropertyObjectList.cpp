/*
 * Implements properties that hold a list of objects as plug connections, along with helpers to
 * copy and compare such lists and properties that forward events to a handler. Sources() decides
 * for each call whether the list is made of source or destination connections, and the same public
 * methods serve both. Changes raise a counter, and a class filter restricts what may connect.
 * Create configures a list before attaching it to its holder.
 */
#include "objects/ZuPropertyObjectList.h"

#include "objects/ZuObject.h"
#include "objects/ZuPlugFilter.h"

#include <new>

// List properties

ZuPropertyList::ZuPropertyList()
{
    SetDefinitionFlag(ZuPropertyFlags::List, true);
}

void ZuPropertyList::Reserved42(intptr_t, intptr_t)
{
}

void ZuPropertyList::Reserved43(intptr_t, intptr_t)
{
}

void ZuPropertyList::Reserved44()
{
}

bool ZuPropertyList::Reserved45()
{
    return true;
}

void ZuPropertyList::Reserved46()
{
}

// Object lists

ZuPropertyObjectList::ZuPropertyObjectList() : m_classId(-1), m_maximumCount(-1), m_changeCount(0)
{
}

bool ZuPropertyObjectList::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index,
                                         ZuPlug* other, int flags, ZuPlug* extra)
{
    // Counts source connections made or broken by any route, including from the other end. A
    // change made through the methods below may be counted twice, so compare the counter for
    // difference, not for the number of changes.
    if (plug == this && (code == ZuConnectSourceAfter || code == ZuDisconnectSourceAfter))
        ++m_changeCount;
    return ZuPropertyObjectList_Abstract::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

// The list has no single value to read or write: the buffer is left as it is, and the contents go
// through the methods for objects below.
void ZuPropertyObjectList::GetValue(void*, int, ZuTime)
{
}

void ZuPropertyObjectList::SetValue(const void*, int, ZuTime)
{
}

void ZuPropertyObjectList::SetFromText(const char*)
{
}

ZuPlug* ZuPropertyObjectList::ConnectionAt(int index)
{
    // An index is valid only for the direction in use, so every reader goes through this choice.
    return Sources() ? GetSrc(index) : GetDst(index);
}

int ZuPropertyObjectList::GetCount()
{
    return Sources() ? GetSrcCount() : GetDstCount();
}

ZuObject* ZuPropertyObjectList::GetObject(int index)
{
    return AsObject(ConnectionAt(index));
}

bool ZuPropertyObjectList::Add(ZuObject* object)
{
    // Raised before the attempt, so a refused change counts too. A changed counter means that the
    // list may differ, not that it does.
    ++m_changeCount;
    return Sources() ? ConnectSrc(object, 0) : ConnectDst(object, 0);
}

bool ZuPropertyObjectList::SetAt(int index, ZuObject* object)
{
    ++m_changeCount;
    return Sources() ? ReplaceSrcAt(index, object) : ReplaceDstAt(index, object);
}

bool ZuPropertyObjectList::RemoveAt(int index)
{
    ++m_changeCount;
    return Sources() ? DisconnectSrcAt(index) : DisconnectDstAt(index);
}

bool ZuPropertyObjectList::InsertAt(int index, ZuObject* object)
{
    ++m_changeCount;
    // A negative index is refused here and reaches neither connect call.
    if (index < 0)
        return false;
    return Sources() ? ConnectSrcAt(index, object, 0) : ConnectDstAt(index, object, 0);
}

bool ZuPropertyObjectList::Remove(ZuObject* object)
{
    ++m_changeCount;
    return Sources() ? DisconnectSrc(object) : DisconnectDst(object);
}

void ZuPropertyObjectList::RemoveAll()
{
    ++m_changeCount;
    if (Sources())
        DisconnectAllSrc();
    else
        DisconnectAllDst();
}

void ZuPropertyObjectList::SetClassFilter(int maximumCount, int classId)
{
    m_maximumCount = maximumCount;
    m_classId = classId;
    // The child flag is carried over from the present plug flags, so changing the class leaves it
    // as it was.
    SetFilter(GetClassIdFilter(classId), GetPlugFlags() & FlagChild);
}

void ZuPropertyObjectList::GetClassFilter(int& maximumCount, int& classId)
{
    maximumCount = m_maximumCount;
    classId = m_classId;
}

// Walks the list and gives the first place of an object that occurs more than once. Null gives -1
// at once, so it cannot match an entry without an object.
int ZuPropertyObjectList::Find(ZuObject* object)
{
    if (!object)
        return -1;
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

void ZuPropertyObjectList::MarkAsObjectList()
{
    SetDefinitionFlag(ZuPropertyFlags::List | ZuPropertyFlags::ObjectList, true);
}

ZuPropertyObjectList* ZuPropertyObjectList::Create(ZuObject* holder, const char* name, int connectFlags,
                                                   int classId, int maximumCount, int plugFlags, int state)
{
    auto* list = new (std::nothrow) ZuPropertyObjectList;
    if (!list)
        return nullptr;
    list->MarkAsObjectList();
    list->SetClassFilter(maximumCount, classId);
    // SetClassFilter took the child flag from the new plug's own flags; this second call sets it
    // from connectFlags instead.
    list->SetFilter(GetClassIdFilter(classId), unsigned(connectFlags) & FlagChild);
    // The default directions are cleared before the caller's are set. Only the lowest three bits
    // of plugFlags are taken, so 0xD adds 0x5.
    list->SetPlugFlags(FlagAcceptsSources | FlagAcceptsDestinations | FlagOneWayDestination, false);
    list->SetPlugFlags(unsigned(plugFlags) & 0x7u, true);
    // The owned name, the dynamic flag and the place in the holder's list.
    if (!list->BuildDynamic(holder, name, nullptr, false, nullptr, state, ZuPropertyObject)) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

ZuPropertyObjectList* CreateObjectListProperty(ZuObject* holder, const char* name, int connectFlags, int classId,
                                               int maximumCount, int plugFlags, int state)
{
    return ZuPropertyObjectList::Create(holder, name, connectFlags, classId, maximumCount, plugFlags, state);
}

void CopyClassFilter(ZuPropertyObjectList* list, ZuPropertyObjectList* other)
{
    if (!list || !other)
        return;
    // The same values as in a newly constructed list, where -1 stands for both settings.
    int maximumCount = -1;
    int classId = -1;
    other->GetClassFilter(maximumCount, classId);
    list->SetClassFilter(maximumCount, classId);
}

void CopyObjectList(ZuPropertyObjectList* list, ZuPropertyObjectList* source)
{
    // Copying a list onto itself must stop here, since RemoveAll would empty it before it is read.
    if (!list || !source || list == source)
        return;
    // Event 16 asks the list's owner first; 17 tells it afterwards.
    if (!list->NotifyConnect(nullptr, ZuConnectEvent16, list, -1, nullptr, 0, nullptr))
        return;
    list->RemoveAll();
    // The filter comes before the objects, so that they are added under the source's class and not
    // the list's former one.
    CopyClassFilter(list, source);
    int count = source->GetCount();
    // Entries without an object are left out, so places can shift: A, null, B becomes A, B.
    for (int i = 0; i < count; ++i)
        if (ZuObject* object = source->GetObject(i))
            list->Add(object);
    list->NotifyConnect(nullptr, ZuConnectEvent17, list, -1, nullptr, 0, nullptr);
}

// Order and repeats count: A, B differs from B, A. Two null lists are equal, a null and an empty
// one are not, and the class filters are not compared.
bool ObjectListsEqual(ZuPropertyObjectList* list, ZuPropertyObjectList* other)
{
    if (!list || !other)
        return list == other;
    int count = list->GetCount();
    if (count != other->GetCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (list->GetObject(i) != other->GetObject(i))
            return false;
    return true;
}

bool ZuObject::DestroyPropertyRef(ZuObject* object, ZuProperty*& property)
{
    // A property the object does not hold stays with the caller.
    if (!object || !property || !object->RemoveProperty(property))
        return false;
    // Cleared only after the removal succeeded, so the caller's pointer stays usable on failure
    // and does not dangle on success.
    property = nullptr;
    return true;
}

// Event properties

void ZuPropertyEvent::SetHandler(IZuPropertyEventHandler* handler, intptr_t data1, intptr_t data2)
{
    // Replaces any former handler without releasing it. Null turns the event off, as both Fire
    // methods then do nothing; otherwise the handler must stay alive while it is set.
    m_handler = handler;
    m_data1 = data1;
    m_data2 = data2;
}

void ZuPropertyEvent::Fire(intptr_t a, intptr_t b)
{
    // The stored values enclose the arguments: with data 1 and 2, Fire(5, 6) passes 1, 5, 6, 2.
    if (m_handler)
        m_handler->Fire(m_data1, a, b, m_data2);
}

void ZuPropertyEvent::Fire2(intptr_t a, intptr_t b)
{
    // Passes the first stored value only; the second is used by Fire alone.
    if (m_handler)
        m_handler->Fire2(m_data1, a, b);
}
