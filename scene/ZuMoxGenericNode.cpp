/*
 * Implements a scene object made up of a property holder and takes, tied to at most one scene
 * content at a time. The constructor makes the default take only when the holder could be made,
 * and InitTakeNode gives a take its curve nodes. Destruction runs in a fixed order: out of the
 * content, then the takes, then the holder.
 */
#include "scene/ZuMoxGenericNode.h"

#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[ZuMoxGenericNode::eErrorCount] = {"Error"};

} // namespace

ZuMoxGenericNode::ZuMoxGenericNode(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_content(nullptr),
      m_holder(new (std::nothrow) ZuMoxGenericNodeProperties(this)), m_error(kErrorTexts, eErrorCount)
{
    if (m_holder)
        CreateDefaultTakeNode();
}

ZuMoxGenericNode::~ZuMoxGenericNode()
{
    // The content's take fan-out must not reach a node that is gone.
    LeaveSceneContent();
    ReleaseTakeNodes();
    if (ZuMoxGenericNodeProperties* holder = m_holder) {
        // Cleared first, so that GetPropertyHandler answers null while the holder is being
        // destroyed.
        m_holder = nullptr;
        holder->DestroyForOwner();
    }
}

void ZuMoxGenericNode::DisconnectAll()
{
    if (m_holder)
        m_holder->DisconnectAll();
}

ZuStringList ZuMoxGenericNode::GetTypeNames() const
{
    ZuStringList names;
    names.Add("GenericNode");
    return names;
}

void ZuMoxGenericNode::InitTakeNode(ZuMoxTakeNode* take)
{
    CreateAnimatableCurveNodes(take);
}

ZuMoxCustomProperty* ZuMoxGenericNode::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

bool ZuMoxGenericNode::SetSceneContent(ZuMoxSceneContent* content)
{
    // Setting the same content again must not add a second use of the node.
    if (content == m_content)
        return true;
    if (m_content)
        m_content->RemoveTakeNodeContainer(this);
    m_content = content;
    if (content)
        content->AddTakeNodeContainer(this);
    return true;
}

void ZuMoxGenericNode::LeaveSceneContent()
{
    ZuMoxSceneContent* content = m_content;
    m_content = nullptr;
    // Each call drops one use; a use count only says how often it joined.
    while (content && !content->RemoveTakeNodeContainer(this) &&
           content->GetLastErrorID() == ZuMoxSceneContent::eTakeNodeContainerStillInUse) {
    }
}

} // namespace moxsdk_2005_08_beta1
