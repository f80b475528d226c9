#pragma once

#include "base/ZuString.h"
#include "rigging/ZuCharacterNodeTable.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacter;
class ZuMoxControlSetPlug;
class ZuMoxNode;

// An FK link: the node that stands for a character node, or a name kept
// while no node is known.
struct ZuMoxControlSetLink
{
    ZuMoxNode* node = nullptr;
    ZuString name;

    void Reset()
    {
        node = nullptr;
        name = "";
    }
};

// An IK effector and its flags.
struct ZuMoxControlSetEffector
{
    ZuMoxNode* node = nullptr;
    bool show = true;
    bool tActive = false;
    bool rActive = false;
    bool candidateTActive = false;
    bool candidateRActive = false;

    void Reset() { *this = ZuMoxControlSetEffector(); }
};

// The control rig of a character: one FK link per character node id, 44 IK
// effectors by effector id, and up to 14 auxiliary effectors each.
//
// Every node set here is registered on the node as a character link of the
// owner (kind 1 FK link with the node id, 2 effector with the effector id,
// 3 auxiliary effector with the effector id and the auxiliary index - 1),
// and unregistered when replaced or cleared; a node going away clears its
// slot through ForgetNode. Without an owner nothing is registered.
class ZuMoxControlSet
{
public:
    // The library gives the values no texts and no meaning.
    enum EType : int
    {
        eTypeNone = 0,
    };

    ZuMoxControlSet();
    // Reset, so that no node keeps a registration.
    ~ZuMoxControlSet();
    ZuMoxControlSet(const ZuMoxControlSet&) = delete;
    ZuMoxControlSet& operator=(const ZuMoxControlSet&) = delete;

    // Set once, before any node.
    void SetOwner(ZuMoxCharacter* owner) { m_owner = owner; }
    ZuMoxCharacter* GetOwner() const { return m_owner; }

    // Type and locks off, every node slot cleared (links keep a name they
    // have without node), effectors at their defaults and the active
    // defaults of the hips, ankles and wrists. UseAxis stays.
    void Reset();

    void SetType(EType type) { m_type = type; }
    EType GetType() const { return m_type; }
    void SetUseAxis(bool useAxis) { m_useAxis = useAxis; }
    bool GetUseAxis() const { return m_useAxis; }
    void SetLockXForm(bool lock) { m_lockXForm = lock; }
    bool GetLockXForm() const { return m_lockXForm; }
    void SetLockPick(bool lock) { m_lockPick = lock; }
    bool GetLockPick() const { return m_lockPick; }

    // False outside 0 to 190, or when the node cannot take the
    // registration (the link is then cleared). A link without node and name
    // clears the record.
    bool SetFKLink(int id, const ZuMoxControlSetLink& link);
    // False outside 0 to 190 and for a record without node and name.
    bool GetFKLink(int id, ZuMoxControlSetLink* out) const;
    // False outside 0 to 43. A null node resets the effector to its
    // defaults (Show on, the active flags off).
    bool SetEffector(int id, ZuMoxControlSetEffector effector);
    // False outside 0 to 43 and for an effector without node.
    bool GetEffector(int id, ZuMoxControlSetEffector* out) const;
    // The effector's record as it stands, with or without node; null
    // outside 0 to 43.
    const ZuMoxControlSetEffector* GetEffectorRecord(int id) const;
    // Auxiliary index 1 to 14; a null node clears the slot.
    bool SetAuxEffector(int id, ZuMoxNode* node, int auxIndex);
    bool GetAuxEffector(int id, ZuMoxNode** out, int auxIndex) const;

    // Loads the record from a plug's lists: type, UseAxis, FK nodes,
    // effector and auxiliary nodes; the locks stay off and the effector
    // flags at Show on. A plug whose holder is not a control-set plug's
    // changes nothing; an element that is not a node's holder is no node.
    void FromPlug(ZuMoxControlSetPlug* plug);
    // Writes type, UseAxis and the nodes into a plug's lists.
    void ToPlug(ZuMoxControlSetPlug* plug) const;

    // A node going away: the slot it was registered for forgets it.
    void ForgetNode(int kind, int index, int subIndex, const ZuMoxNode* node);

private:
    bool Register(ZuMoxNode* node, int kind, int index, int subIndex);
    void Unregister(ZuMoxNode* node, int kind, int index, int subIndex);
    void ApplyActiveDefaults();

    ZuMoxCharacter* m_owner;
    EType m_type;
    bool m_useAxis;
    bool m_lockXForm;
    bool m_lockPick;
    ZuMoxControlSetLink m_links[eCharacterNodeCount];
    ZuMoxControlSetEffector m_effectors[eCharacterEffectorCount];
    ZuMoxNode* m_auxEffectors[eCharacterEffectorCount][eCharacterAuxEffectorCount];
};

} // namespace moxsdk_2005_08_beta1
