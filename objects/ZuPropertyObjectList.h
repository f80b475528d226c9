#pragma once

#include "objects/ZuProperty.h"

#include <cstdint>

// A property without a value of its own that stands for a set of things.
class ZuPropertyList : public ZuProperty
{
public:
    ZuPropertyList();

    virtual void Reserved42(intptr_t a, intptr_t b);
    virtual void Reserved43(intptr_t a, intptr_t b);
    virtual void Reserved44();
    virtual bool Reserved45();
    virtual void Reserved46();

protected:
    ~ZuPropertyList() override = default;
};

// The operations of a property whose value is a list of objects.
class ZuPropertyObjectList_Abstract : public ZuPropertyList
{
public:
    virtual int GetCount() = 0;
    virtual ZuObject* GetObject(int index) = 0;
    virtual bool Add(ZuObject* object) = 0;
    virtual bool SetAt(int index, ZuObject* object) = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual bool InsertAt(int index, ZuObject* object) = 0;
    virtual bool Remove(ZuObject* object) = 0;
    virtual void RemoveAll() = 0;
    virtual int GetChangeCount() = 0;
    virtual void IncrementChangeCount() = 0;
    virtual void SetClassFilter(int maximumCount, int classId) = 0;
    virtual void GetClassFilter(int& maximumCount, int& classId) = 0;

protected:
    ~ZuPropertyObjectList_Abstract() override = default;
};

// The objects connected to the list's plug, optionally of one class: its
// sources while the plug accepts sources (every list of the library),
// otherwise its destinations. Connected plugs that are no objects count
// but read as null. Each change through the list counts once in the list
// and once more when the plug reports a source connected or disconnected.
// Indexes outside the list change nothing and read as null.
class ZuPropertyObjectList : public ZuPropertyObjectList_Abstract
{
public:
    ZuPropertyObjectList();

    ZU_CLASS(ZuPropertyObjectList, ZuProperty)

protected:
    ~ZuPropertyObjectList() override = default;

public:
    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;
    void GetValue(void* buffer, int index = 0, ZuTime time = ZuTime()) override;
    void SetValue(const void* value, int index = 0, ZuTime time = ZuTime()) override;
    void SetFromText(const char* text) override;

    int GetCount() override;
    ZuObject* GetObject(int index) override;
    bool Add(ZuObject* object) override;
    // Past the end it connects the object.
    bool SetAt(int index, ZuObject* object) override;
    bool RemoveAt(int index) override;
    // Past the end it appends.
    bool InsertAt(int index, ZuObject* object) override;
    bool Remove(ZuObject* object) override;
    void RemoveAll() override;
    int GetChangeCount() override { return m_changeCount; }
    void IncrementChangeCount() override { ++m_changeCount; }
    // The maximum is kept and reported; only the class limits what connects.
    void SetClassFilter(int maximumCount, int classId) override;
    void GetClassFilter(int& maximumCount, int& classId) override;
    virtual int Find(ZuObject* object);

    void MarkAsObjectList();

    // The factory the holders use for their link lists; null when no memory
    // was had.
    static ZuPropertyObjectList* Create(ZuObject* holder, const char* name, int connectFlags, int classId,
                                        int maximumCount, int plugFlags, int state);

private:
    bool Sources() const { return (GetPlugFlags() & FlagAcceptsSources) != 0; }
    ZuPlug* ConnectionAt(int index);

    int m_classId;
    int m_maximumCount;
    int m_changeCount;
};

ZuPropertyObjectList* CreateObjectListProperty(ZuObject* holder, const char* name, int connectFlags, int classId,
                                               int maximumCount, int plugFlags, int state);
void CopyClassFilter(ZuPropertyObjectList* list, ZuPropertyObjectList* other);
// Only when the list's plug allows it (event 16): the source's class filter
// and objects replace the list's, then event 17.
void CopyObjectList(ZuPropertyObjectList* list, ZuPropertyObjectList* source);
bool ObjectListsEqual(ZuPropertyObjectList* list, ZuPropertyObjectList* other);

// What an event property calls on its handler.
class IZuPropertyEventHandler : public IZuObject
{
public:
    virtual void Fire(intptr_t data1, intptr_t a, intptr_t b, intptr_t data2) = 0;
    virtual void Fire2(intptr_t data1, intptr_t a, intptr_t b) = 0;

protected:
    ~IZuPropertyEventHandler() = default;
};

// A property that passes events on to a handler; nothing of the library
// sets one.
class ZuPropertyEvent : public ZuProperty
{
public:
    ZuPropertyEvent() = default;

    void SetHandler(IZuPropertyEventHandler* handler, intptr_t data1, intptr_t data2);
    void Fire(intptr_t a, intptr_t b);
    void Fire2(intptr_t a, intptr_t b);

protected:
    ~ZuPropertyEvent() override = default;

private:
    IZuPropertyEventHandler* m_handler = nullptr;
    intptr_t m_data1 = 0;
    intptr_t m_data2 = 0;
};
