#pragma once

#include "objects/HdlZuObject.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// One log of everything objects tell: the plug notifications of the
// objects it watches (with their properties' ones, which reach the owner)
// and the object events that sinks receive. Lines:
//   "state <code> <plug> [<a> <b>]"   texts for renames and namespaces
//   "edit <code> <plug>"
//   "connect <code> <plug> <other>"
//   "event <code> <sender> [<a or b>]" objects or texts, by code
class ObjectRecorder : public ICallback
{
public:
    void* QueryInterface(int, int) override { return nullptr; }
    void Destroy(int) override {}

    void Watch(ZuPlug* plug, const std::string& name)
    {
        Name(plug, name);
        plug->AddCallback(this, &ObjectRecorder::OnEdit, &ObjectRecorder::OnState, &ObjectRecorder::OnConnect);
    }
    void Name(ZuPlug* plug, const std::string& name) { m_names[plug] = name; }
    std::string NameOf(const void* plug) const
    {
        if (!plug)
            return "-";
        auto it = m_names.find(plug);
        return it == m_names.end() ? "?" : it->second;
    }

    void Log(const std::string& line) { m_lines.push_back(line); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

    static std::string Text(const void* text) { return text ? static_cast<const char*>(text) : "-"; }

    // Runs after each connection notification is logged.
    std::function<void(int code, ZuPlug* plug, ZuPlug* other)> m_onConnect;
    // Runs after each state notification is logged.
    std::function<void(int code, ZuPlug* plug)> m_onState;

private:
    void OnEdit(const ZuNotifyChain*, int code, ZuPlug* plug, const void*, const void*, const void*)
    {
        Log("edit " + std::to_string(code) + " " + NameOf(plug));
    }
    void OnState(const ZuNotifyChain*, int code, ZuPlug* plug, const void* a, const void* b, const void*)
    {
        std::string line = "state " + std::to_string(code) + " " + NameOf(plug);
        if (code == ZuStateRenaming || code == ZuStateRenamed || code == ZuStateNameSpaceChanging)
            line += " " + Text(a) + " " + Text(b);
        else if (code == ZuStateNameSpaceChanged)
            line += " " + Text(a);
        Log(line);
        if (m_onState)
            m_onState(code, plug);
    }
    void OnConnect(const ZuNotifyChain*, int code, ZuPlug* plug, int, ZuPlug* other, int, ZuPlug*)
    {
        Log("connect " + std::to_string(code) + " " + NameOf(plug) + " " + NameOf(other));
        if (m_onConnect)
            m_onConnect(code, plug, other);
    }

    std::map<const void*, std::string> m_names;
    std::vector<std::string> m_lines;
};

// An object that logs the events of the objects it is a destination of.
class EventSink : public ZuObject
{
public:
    EventSink(ObjectRecorder& log, const std::string& name) : m_log(log) { m_log.Name(this, name); }
    ZU_CLASS(EventSink, ZuObject)

    bool OnEvent(int code, ZuObject* sender, const void* a, const void* b) override
    {
        std::string line = "event " + std::to_string(code) + " " + m_log.NameOf(sender);
        if (code >= ZuEventNameChanging && code <= ZuEventNameSpaceChangedDirect)
            line += " " + ObjectRecorder::Text(b);
        else if (a)
            line += " " + m_log.NameOf(a);
        m_log.Log(line);
        return true;
    }

private:
    ObjectRecorder& m_log;
};

// An object whose members and containers are of its own class.
class TestGroup : public ZuObject
{
public:
    TestGroup() = default;
    explicit TestGroup(const char* name) : ZuObject(name) {}
    ZU_CLASS(TestGroup, ZuObject)

    int GetMemberClassId() const override { return ClassId(); }
};

// Plays an entity: logs what its members hand to the hooks, and refuses a
// connection question when asked to.
class TestEntity : public ZuObject
{
public:
    TestEntity(ObjectRecorder& log, const std::string& name) : m_log(log) { m_log.Name(this, name); }
    ZU_CLASS(TestEntity, ZuObject)

    bool EntityEventHook(ZuObject* object, int code, const void*, const void*, int) override
    {
        m_log.Log("hook event " + std::to_string(code) + " " + m_log.NameOf(object));
        return true;
    }
    bool EntityStateHook(const ZuNotifyChain*, int code, ZuPlug* plug, const void*, const void*,
                         const void*) override
    {
        m_log.Log("hook state " + std::to_string(code) + " " + m_log.NameOf(plug));
        return true;
    }
    bool EntityConnectHook(const ZuNotifyChain*, int code, ZuPlug* plug, int, ZuPlug*, int, ZuPlug*) override
    {
        m_log.Log("hook connect " + std::to_string(code) + " " + m_log.NameOf(plug));
        return code != m_refusedCode;
    }

    int m_refusedCode = -1;

private:
    ObjectRecorder& m_log;
};

// Registers a test's own classes before a fixture counts the live plugs
// (a first registration makes a filter, which is a plug): list it as the
// first base of the fixture.
template <class... Classes>
struct ClassesRegistered
{
    ClassesRegistered() { (Classes::ClassId(), ...); }
};

// Objects made for one test, destroyed (when still alive) in reverse order
// at its end; the live plug count must come back to where it started.
class ObjectFixture : public ::testing::Test
{
public:
    ObjectFixture() { RegisterClasses(); }
    ~ObjectFixture() override
    {
        m_log.m_onConnect = nullptr;
        m_log.m_onState = nullptr;
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            it->DestroyObject();
        EXPECT_EQ(ZuPlug::GetLiveCount(), m_liveAtStart);
    }

    template <class T = ZuObject, class... Args>
    T* Make(const std::string& name, Args&&... args)
    {
        T* object = new T(std::forward<Args>(args)...);
        m_made.emplace_back(object);
        m_log.Name(object, name);
        return object;
    }
    // Named and watched, its name set without logging.
    ZuObject* Watched(const std::string& name)
    {
        ZuObject* object = Make(name);
        object->SetName(name.c_str());
        m_log.Watch(object, name);
        return object;
    }
    EventSink* SinkOf(ZuObject* object, const std::string& name)
    {
        EventSink* sink = Make<EventSink>(name, m_log, name);
        EXPECT_TRUE(sink->ConnectSrc(object));
        m_log.Take();
        return sink;
    }
    std::vector<std::string> Take() { return m_log.Take(); }

    ObjectRecorder m_log;

private:
    // A first registration makes a filter plug, which would disturb the count.
    static void RegisterClasses()
    {
        ZuObject::ClassId();
        ZuProperty::ClassId();
        EventSink::ClassId();
        TestGroup::ClassId();
        TestEntity::ClassId();
    }

    std::vector<HdlZuObject> m_made;
    int m_liveAtStart = (RegisterClasses(), ZuPlug::GetLiveCount());
};

using Lines = std::vector<std::string>;
