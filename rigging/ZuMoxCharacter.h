#pragma once

#include "base/ZuString.h"
#include "base/ZugeTVector.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxControlSet.h"
#include "scene/ZuMoxNodeLimits.h"

class ZuPropertyObjectList;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacterProperties;
class ZuMoxNode;

// One character node binding: the scene node, the name recorded for it and
// the per-link offsets, rotation space and limits. Assignment copies
// everything but the link property, which stays with the target record (a
// copy has none).
struct ZuMoxCharacterLinkRecord
{
    ZuMoxCharacterLinkRecord() { Reset(); }
    ZuMoxCharacterLinkRecord(const ZuMoxCharacterLinkRecord& other) { *this = other; }
    ZuMoxCharacterLinkRecord& operator=(const ZuMoxCharacterLinkRecord& other);

    // Every field at its default, the link property null.
    void Reset();
    // A node, or at least a name.
    bool IsSet() const { return node || !name.IsEmpty(); }

    ZuMoxNode* node = nullptr;
    ZuString name;
    ZugeTVector translationOffset;
    ZugeTVector rotationOffset;
    ZugeTVector scalingOffset;
    ZugeTVector parentRotationOffset;
    bool hasRotationSpace = false;
    ZuMoxAxisLimits rotationLimits;
    ZugeTVector preRotation;
    ZugeTVector postRotation;
    int rotationOrder = 0;
    double axisLength = 1.0;
    // The holder's "%sLink" property of the node id; null for ids without
    // a name.
    ZuPropertyObjectList* linkProperty = nullptr;
};

// A rigged character: which scene node plays which of the 191 character
// nodes, the object that drives it, its control set and its 177 solver
// parameters, which its holder publishes as properties.
//
// A link is made in two ways that keep each other in step: SetLinkRecord
// with updateProperty true connects the node's holder to the link
// property, and connecting a node's holder to a link property links the
// node. Only node holders link: any other object connected there leaves the
// link as it is. A linked node lists the character (kind 0, node id), and a
// node going away clears the link's node and keeps the rest of the record.
//
// Characters are made and deleted by their scene (DisconnectAll, then
// delete); they are not registered with the manager.
class ZuMoxCharacter : public ZuMoxConstraint
{
public:
    enum EInputType : int
    {
        // An object of type 6, which no class of the library is.
        eInputActor = 0,
        eInputCharacter = 1,
        eInputControlSet = 2,
        eInputNone = 4,
    };

    ZuMoxCharacter(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxCharacter() override;

    // The holder drops its connections and properties.
    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectCharacter; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override;
    ZuString GetTypeName() const override { return ZuString("Character"); }
    ZuStringList GetTypeNames() const override;
    void InitTakeNode(ZuMoxTakeNode* take) override { CreateHolderCurveNodes(take); }
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;
    int GetConstraintType() const override { return 7; }

    // False outside 0 to 190. Replaces the link but keeps its link property;
    // with updateProperty the property then holds the node's holder alone,
    // or nothing.
    bool SetLinkRecord(int id, const ZuMoxCharacterLinkRecord& record, bool updateProperty);
    // False outside 0 to 190 and for a link not set.
    bool GetLinkRecord(int id, ZuMoxCharacterLinkRecord* out) const;

    ZuMoxControlSet* GetControlSet() { return &m_controlSet; }
    const ZuMoxControlSet* GetControlSet() const { return &m_controlSet; }
    ZuCharacterParamValues* GetParamValues() { return &m_parameters; }
    const ZuCharacterParamValues* GetParamValues() const { return &m_parameters; }
    // Null only when memory ran out at construction.
    ZuMoxCharacterProperties* GetProperties() const { return m_holder; }

    // The object's holder becomes the only element of "SourceObject", and
    // of "Character" or "ControlSet" for types 1 and 2. Nothing for a null
    // object, another type, an object not of the type (6, 8, 12) or one
    // without holder.
    void SetInput(int inputType, ZuMoxObject* object);
    // 0, 1 or 2 by the object type of the input, 4 for none.
    int GetInputType() const;
    ZuMoxObject* GetInputObject() const;
    // The input when it is a character.
    ZuMoxCharacter* GetInputCharacter() const;

    // Names, input, the links set in other, the parameter block (modes the
    // kinds refuse dropped) and the control set's type, FK links, effectors
    // and first auxiliary effectors; not the locks, not the properties.
    ZuMoxCharacter* CopyFrom(const ZuMoxCharacter& other);
    // Each parameter's mode and value from the other's of the same name.
    void CopyParametersFrom(const ZuMoxCharacter& other);

    // A node going away: the link (kind 0) or the control-set slot (kinds
    // 1 to 3) it was registered for forgets it.
    void ForgetNode(int kind, int index, int subIndex, const ZuMoxNode* node);

private:
    friend class ZuMoxCharacterProperties;

    void Unregister(int id);

    ZuMoxCharacterProperties* m_holder;
    ZuMoxCharacterLinkRecord m_links[eCharacterNodeCount];
    ZuMoxControlSet m_controlSet;
    ZuCharacterParamValues m_parameters;
};

} // namespace moxsdk_2005_08_beta1
