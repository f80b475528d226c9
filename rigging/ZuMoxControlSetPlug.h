#pragma once

#include "base/ZuError.h"
#include "objects/ZuPropertyTemplate.h"
#include "rigging/ZuMoxControlSet.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxTakeNodeContainer.h"

class ZuPropertyObjectList;

namespace moxsdk_2005_08_beta1 {

class ZuMoxControlSetPlugProperties;

// A control rig kept in a scene as properties: connected to a character as
// its "ControlSet" input, it loads the character's control set.
class ZuMoxControlSetPlug : public ZuMoxTakeNodeContainer
{
public:
    ZuMoxControlSetPlug(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxControlSetPlug() override;

    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectControlSetPlug; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override;
    ZuString GetTypeName() const override { return ZuString("ControlSetPlug"); }
    ZuStringList GetTypeNames() const override;
    void InitTakeNode(ZuMoxTakeNode* take) override { CreateHolderCurveNodes(take); }
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // Null only when memory ran out at construction.
    ZuMoxControlSetPlugProperties* GetProperties() const { return m_holder; }

    // Written only by the take operations.
    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

private:
    ZuError m_error;
    ZuMoxControlSetPlugProperties* m_holder;
};

// "UseAxis", "ControlSetType", then one list per named character node in id
// order, named after the node, and one per effector in effector order,
// named after the effector. Each list takes any class, as sources and as
// destinations, and carries its node or effector id in its user tag; a node
// list holds one object, an effector list the effector node and up to 14
// auxiliary nodes.
class ZuMoxControlSetPlugProperties : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(ZuMoxControlSetPlugProperties, ZuMoxPropertyHandler)

    explicit ZuMoxControlSetPlugProperties(ZuMoxControlSetPlug* plug);

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;

    // No value has a text.
    const char* ControlSetTypeText(int value) const;

    // The lists made; a list memory refused is missing.
    int GetFKListCount() const { return m_fkListCount; }
    ZuPropertyObjectList* GetFKList(int index) const;
    int GetEffectorListCount() const { return m_effectorListCount; }
    ZuPropertyObjectList* GetEffectorList(int index) const;

    ZuPropertyTemplate<bool> m_useAxis;
    ZuPropertyTemplate<ZuMoxControlSet::EType> m_controlSetType;

protected:
    ~ZuMoxControlSetPlugProperties() override = default;

private:
    friend class ZuMoxControlSetPlug;

    ZuMoxControlSetPlug* m_plug;
    ZuPropertyObjectList* m_fkLists[eCharacterNodeCount];
    int m_fkListCount;
    ZuPropertyObjectList* m_effectorLists[eCharacterEffectorCount];
    int m_effectorListCount;
};

} // namespace moxsdk_2005_08_beta1
