#pragma once

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// A pointer to a node that the node clears when it goes away, for objects
// of later folders that name a node without owning it. The node lists the
// references to it and each reference knows its place in that list, so
// setting, clearing and the node's going cost the same however many refer
// to one node. A reference that cannot be listed holds no node.
class ZuMoxNodeReference
{
public:
    ZuMoxNodeReference() = default;
    ZuMoxNodeReference(const ZuMoxNodeReference&) = delete;
    ZuMoxNodeReference& operator=(const ZuMoxNodeReference&) = delete;
    virtual ~ZuMoxNodeReference();

    // False, holding no node, when the node's list cannot grow.
    bool Set(ZuMoxNode* node);
    ZuMoxNode* Get() const { return m_node; }

protected:
    // The node is going away and still whole; the reference is cleared
    // already.
    virtual void NodeGoing(const ZuMoxNode* node) { (void)node; }

private:
    friend class ZuMoxNode;

    // Every reference to the node going away is cleared, then told.
    static void ForgetAll(ZuMoxNode* node);

    ZuMoxNode* m_node = nullptr;
    int m_slot = -1;
};

} // namespace moxsdk_2005_08_beta1
