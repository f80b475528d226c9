#pragma once

#include "base/ZugeTVector.h"
#include "objects/ZuPropertyTemplate.h"
#include "rigging/ZuMoxConstraint.h"
#include "scene/ZuMoxNodeProperties.h"

#include <cstddef>
#include <utility>

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacter;

// The enumerations of the character's properties.
enum kCharacterPosture : int
{
    eCharacterBiped = 0,
    eCharacterQuadruped = 1,
};
enum kCharacterOffAutoUser : int
{
    eCharacterOff = 0,
    eCharacterOffAuto = 1,
    eCharacterOffUser = 2,
};
enum kCharacterAutoUser : int
{
    eCharacterAuto = 0,
    eCharacterUser = 1,
};
enum kCharacterRollExtractionMode : int
{
    eCharacterRelativeRoll = 0,
    eCharacterAbsoluteRoll = 1,
};
// Feet: Auto, Ankle, Toes; hands: Auto, Wrist, Fingers.
enum kCharacterFloorPivot : int
{
    eCharacterPivotAuto = 0,
    eCharacterPivotAnkleOrWrist = 1,
    eCharacterPivotToesOrFingers = 2,
};
// Feet: Normal, Ankle, ToeBase, Hoof; hands: Normal, Wrist, FingerBase, Hoof.
enum kCharacterFloorContactType : int
{
    eCharacterContactNormal = 0,
    eCharacterContactAnkleOrWrist = 1,
    eCharacterContactToeOrFingerBase = 2,
    eCharacterContactHoof = 3,
};
enum kCharacterFingerContactMode : int
{
    eCharacterSticky = 0,
    eCharacterSpread = 1,
    eCharacterStickyAndSpread = 2,
};
enum kCharacterHipsTranslationMode : int
{
    eCharacterWorldRigid = 0,
    eCharacterBodyRigid = 1,
};
enum kCharacterContactBehaviour : int
{
    eCharacterNeverSync = 0,
    eCharacterSyncOnKey = 1,
    eCharacterAlwaysSync = 2,
};

// The holder of a character: 191 static properties that publish its solver
// settings, one "%sLink" property per named character node (187, in id
// order), and the object lists "SourceObject", "DestinationObject",
// "Actor", "Character" and "ControlSet": 383 properties in that order.
//
// Every static property but "Active", "Lock" and "Weight" mirrors a mode or
// a value of the character's parameter block. The block is copied into the
// properties when the holder is built; afterwards writes flow from the
// properties into the block through the setters, where the property's row
// has one (animatable rows store only), clamped where the row says. A mode
// the parameter's kind refuses stays in the property and is dropped by the
// block. Properties without setter are marked read-only (state 0x20).
class ZuMoxCharacterProperties : public ZuMoxConstraintProperty
{
public:
    ZU_CLASS(ZuMoxCharacterProperties, ZuMoxConstraintProperty)

    enum ESize : int
    {
        eStaticPropertyCount = 191,
        eLinkPropertyCount = 187,
        eObjectListCount = 5,
    };

    explicit ZuMoxCharacterProperties(ZuMoxCharacter* character);

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;
    // Links follow node holders connected to their link properties; a
    // control-set plug connected to "ControlSet" loads the control set.
    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;

    ZuMoxCharacter* GetCharacter() const { return m_character; }
    // The parameter block into the static properties; "Active", "Lock",
    // "Weight", the links and the lists stay.
    void SyncFromCharacterParameters();
    // The static properties in table order; null outside 0 to 190.
    ZuProperty* GetStaticProperty(int row) const;

    ZuPropertyObjectList* GetSourceObjectList() { return &m_sourceObject; }
    ZuPropertyObjectList* GetDestinationObjectList() { return &m_destinationObject; }
    ZuPropertyObjectList* GetActorList() { return &m_actor; }
    ZuPropertyObjectList* GetCharacterList() { return &m_characterList; }
    ZuPropertyObjectList* GetControlSetList() { return &m_controlSet; }

    // Texts of the enumerations; null past the last value.
    const char* PostureText(int value) const;
    const char* OffAutoUserText(int value) const;
    const char* AutoUserText(int value) const;
    const char* RollExtractionModeText(int value) const;
    const char* FootFloorPivotText(int value) const;
    const char* HandFloorPivotText(int value) const;
    const char* FootContactTypeText(int value) const;
    const char* HandContactTypeText(int value) const;
    const char* FingerContactModeText(int value) const;
    const char* HipsTranslationModeText(int value) const;
    const char* ContactBehaviourText(int value) const;

protected:
    ~ZuMoxCharacterProperties() override = default;

private:
    friend class ZuMoxCharacter;

    // The accessors of the rows that write the block: one instance per row.
    template <int Row>
    bool GetSwitch() const;
    template <int Row>
    void SetSwitch(const bool& value);
    template <int Row>
    int GetChoice() const;
    template <int Row>
    void SetChoice(const int& value);
    template <int Row>
    double GetNumber() const;
    template <int Row>
    void SetNumber(const double& value);
    template <std::size_t... Rows>
    void DeclareRows(std::index_sequence<Rows...>);
    template <int Row>
    void DeclareRow();

    // Stores the value of a row with a setter (clamped first where the row
    // says) and writes it into the block.
    void Store(int row, double value);
    void CreateLinkProperties();
    void DeclareObjectLists();
    // Handles a connection change of a link property; false for any other.
    bool NotifyLink(int code, ZuPlug* plug, ZuPlug* other);

    ZuPropertyTemplate<bool> m_switches[26];
    ZuPropertyTemplate<double> m_numbers[137];
    ZuPropertyTemplate<ZugeTVector> m_vectors[2];
    ZuPropertyTemplate<int> m_choices[26];
    ZuProperty* m_rows[eStaticPropertyCount];
    // The values of the rows with a setter.
    double m_stored[eStaticPropertyCount];
    ZuMoxMemberObjectList m_sourceObject;
    ZuMoxMemberObjectList m_destinationObject;
    ZuMoxMemberObjectList m_actor;
    ZuMoxMemberObjectList m_characterList;
    ZuMoxMemberObjectList m_controlSet;
    ZuMoxCharacter* m_character;
};

} // namespace moxsdk_2005_08_beta1
