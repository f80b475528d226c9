/*
 * Hands tests characters and control-set plugs in smart pointers whose deleter calls back into
 * ZuMoxSdkManager, one overload per type. The test class registers property holder classes first
 * and then inherits its manager and node helpers from the constraint fixture. Free functions fill
 * link and effector values from a node.
 */
#pragma once

#include "ConstraintFixture.h"
#include "geometry/ZuMoxMaterial.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterProperties.h"
#include "rigging/ZuMoxControlSetPlug.h"

#include <memory>

// Characters and control-set plugs made by the manager and deleted as their
// scene deletes them.
namespace riggingtest {

struct CharacterClasses
{
    CharacterClasses()
    {
        ZuMoxCharacterProperties::ClassId();
        ZuMoxControlSetPlugProperties::ClassId();
        // A holder of another kind to connect where nodes belong.
        ZuMoxMaterialProperties::ClassId();
    }
};

struct CharacterDeleter
{
    void operator()(ZuMoxCharacter* character) const { ZuMoxSdkManager::DeleteCharacter(character); }
    void operator()(ZuMoxControlSetPlug* plug) const { ZuMoxSdkManager::DeleteControlSetPlug(plug); }
};
using CharacterPtr = std::unique_ptr<ZuMoxCharacter, CharacterDeleter>;
using PlugPtr = std::unique_ptr<ZuMoxControlSetPlug, CharacterDeleter>;

inline ZuMoxControlSetLink Link(ZuMoxNode* node, const char* name = "")
{
    ZuMoxControlSetLink link;
    link.node = node;
    link.name = name;
    return link;
}

inline ZuMoxControlSetEffector Effector(ZuMoxNode* node, bool tActive = false)
{
    ZuMoxControlSetEffector effector;
    effector.node = node;
    effector.tActive = tActive;
    return effector;
}

// Bases are built in the order listed, so the holder classes register before ConstraintTest and
// the node fixture under it are constructed; keep CharacterClasses first.
class CharacterTest : public CharacterClasses, public ConstraintTest
{
protected:
    CharacterPtr Character(const char* name = "Constraint::Hero")
    {
        CharacterPtr character(m_manager->NewCharacter(name));
        // A failed EXPECT_NE does not end the test, so the caller can still receive a null
        // pointer.
        EXPECT_NE(character, nullptr);
        return character;
    }
    PlugPtr Plug(const char* name = "ControlSetPlug::Rig")
    {
        PlugPtr plug(m_manager->NewControlSetPlug(name));
        EXPECT_NE(plug, nullptr);
        return plug;
    }
    // Whether the node lists the character's entry.
    static bool Lists(ZuMoxNode* node, ZuMoxCharacter* character, int kind, int index, int subIndex = 0)
    {
        // Position 0 is a hit too, so only a negative result means no entry.
        return node->FindCharacterLink(character, kind, index, subIndex) >= 0;
    }
};

} // namespace riggingtest
