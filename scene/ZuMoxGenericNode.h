#pragma once

#include "base/ZuError.h"
#include "scene/ZuMoxOwnerHolderTemplate.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxGenericNode;
class ZuMoxSceneContent;

// The holder of a generic node: user properties only.
class ZuMoxGenericNodeProperties : public ZuMoxOwnerHolderTemplate<ZuMoxGenericNode>
{
public:
    ZU_CLASS(ZuMoxGenericNodeProperties, ZuMoxPropertyHandler)

    explicit ZuMoxGenericNodeProperties(ZuMoxGenericNode* owner) : ZuMoxOwnerHolderTemplate(owner) {}

protected:
    ~ZuMoxGenericNodeProperties() override = default;
};

// A named object outside the node hierarchy that carries nothing but user
// properties and their animation in every take: what a file holds that has
// no class of its own. It joins the take-node containers of a scene
// content, through which the scene's take operations reach it.
//
// The manager makes and destroys generic nodes; one that goes leaves its
// content, and a content that is cleared lets its generic nodes go.
class ZuMoxGenericNode : public ZuMoxTakeNodeContainer
{
public:
    enum EError : int
    {
        eError = 0,
        eErrorCount = 1,
    };

    // For the manager's factory; the name is used as it is. The take
    // "Default" is made. A node whose holder could not be made is not
    // handed out.
    ZuMoxGenericNode(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxGenericNode() override;

    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectGeneric; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    ZuString GetTypeName() const override { return ZuString("GenericNode"); }
    ZuStringList GetTypeNames() const override;
    void InitTakeNode(ZuMoxTakeNode* take) override;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // Leaves the current content's list, then joins the new one's (none
    // for null). Always true.
    bool SetSceneContent(ZuMoxSceneContent* content);
    ZuMoxSceneContent* GetSceneContent() const { return m_content; }

    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    friend class ZuMoxSceneContent;

    // Every use of the node in its content goes.
    void LeaveSceneContent();
    // For a content that is cleared: the node belongs to none, and the
    // content's list is left to it.
    void ForgetSceneContent() { m_content = nullptr; }

    ZuMoxSceneContent* m_content;
    ZuMoxGenericNodeProperties* m_holder;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
