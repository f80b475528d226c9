#pragma once

#include "objects/ZuPlug.h"
#include "objects/ZuPlugFilter.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Small class tree for filters and views: Node <- Leaf, and Other beside Node.
class TestNode : public ZuPlug
{
public:
    ZU_CLASS(TestNode, ZuPlug)
};

class TestLeaf : public TestNode
{
public:
    ZU_CLASS(TestLeaf, TestNode)
};

class TestOther : public ZuPlug
{
public:
    ZU_CLASS(TestOther, ZuPlug)
};

// Registers the classes the tests use ahead of a test: a first registration
// makes a filter, which is a plug, and would disturb a count of live plugs.
inline int RegisterTestClasses()
{
    return TestNode::ClassId() + TestLeaf::ClassId() + TestOther::ClassId() + ZuClassIdFilter::ClassId();
}

// A plug that answers false to one connection question, and whose views
// refuse the same way.
class RefusingPlug : public ZuPlug
{
public:
    explicit RefusingPlug(int refusedCode) : m_refusedCode(refusedCode) {}

    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override
    {
        if (code == m_refusedCode)
            return false;
        return ZuPlug::NotifyConnect(chain, code, plug, index, other, flags, extra);
    }
    ZuPlug* CreateFilteredChild(ZuClassIdFilter*) override { return new RefusingPlug(m_viewRefusedCode); }

    int m_refusedCode;
    int m_viewRefusedCode = -1;
};

// Records every notification of the plugs it watches as one line each:
// "code plug index other f<flags>", then " x=<extra>" when there is one and
// " via <plug>..." for a notification forwarded from owned plugs.
class PlugRecorder : public ICallback
{
public:
    void* QueryInterface(int, int) override { return nullptr; }
    void Destroy(int) override {}

    void Watch(ZuPlug* plug, const std::string& name)
    {
        Name(plug, name);
        plug->AddCallback(this, &PlugRecorder::OnEdit, &PlugRecorder::OnState, &PlugRecorder::OnConnect);
    }
    // Names a plug that appears in the records without being watched.
    void Name(ZuPlug* plug, const std::string& name) { m_names[plug] = name; }
    std::string NameOf(const ZuPlug* plug) const
    {
        if (!plug)
            return "-";
        auto it = m_names.find(plug);
        return it == m_names.end() ? "?" : it->second;
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(m_events);
        return events;
    }

    // Runs after each connection notification is recorded.
    std::function<void(int code, ZuPlug* plug, ZuPlug* other)> m_onConnect;

private:
    void OnEdit(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void*, const void*, const void*)
    {
        m_events.push_back("edit " + std::to_string(code) + " " + NameOf(plug) + Via(chain));
    }
    void OnState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void*, const void*, const void*)
    {
        m_events.push_back("state " + std::to_string(code) + " " + NameOf(plug) + Via(chain));
    }
    void OnConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                   ZuPlug* extra)
    {
        std::string line = std::to_string(code) + " " + NameOf(plug) + " " + std::to_string(index) + " " +
                           NameOf(other) + " f" + std::to_string(flags);
        if (extra)
            line += " x=" + NameOf(extra);
        m_events.push_back(line + Via(chain));
        if (m_onConnect)
            m_onConnect(code, plug, other);
    }
    std::string Via(const ZuNotifyChain* chain) const
    {
        std::string via;
        for (; chain; chain = chain->m_previous)
            via += " " + NameOf(chain->m_plug);
        return via.empty() ? via : " via" + via;
    }

    std::map<const ZuPlug*, std::string> m_names;
    std::vector<std::string> m_events;
};

// The peers of a plug's sources or destinations as names, in order.
inline std::string SourcesOf(const PlugRecorder& names, ZuPlug* plug, int classId = -1)
{
    std::string text;
    for (int i = 0; i < plug->GetSrcCount(classId); ++i)
        text += (i ? "," : "") + names.NameOf(plug->GetSrc(i, classId));
    return text;
}

inline std::string DestinationsOf(const PlugRecorder& names, ZuPlug* plug, int classId = -1)
{
    std::string text;
    for (int i = 0; i < plug->GetDstCount(classId); ++i)
        text += (i ? "," : "") + names.NameOf(plug->GetDst(i, classId));
    return text;
}
