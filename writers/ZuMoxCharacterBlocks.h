#pragma once
// The character node rows both MOX layouts write links for.

#include "rigging/ZuMoxCharacter.h"
#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxSceneContent;

struct ZuCharacterSingleLink
{
    const char* field;
    int nodeId;
};
inline constexpr ZuCharacterSingleLink kZuCharacterSingleLinks[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 88}, {"RIGHT_HANDFLOOR", 89},
};

struct ZuCharacterLinkGroup
{
    const char* field;
    int group;
};
// Group 8, the game-mode parent, has a block of its own where it is written.
inline constexpr ZuCharacterLinkGroup kZuCharacterLinkGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},       {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7},
};

// The node is written with the content: its own content pointer says so,
// nothing is searched.
inline bool ZuIsInContent(const ZuMoxNode* node, const ZuMoxSceneContent* content)
{
    return node && content && node->GetSceneContent() == content;
}

// The record exists and its node is in the content or it has a name.
inline bool ZuIsCharacterLinkSet(const ZuMoxCharacter& character, int nodeId, const ZuMoxSceneContent* content,
                                 ZuMoxCharacterLinkRecord& record)
{
    if (!character.GetLinkRecord(nodeId, &record))
        return false;
    return ZuIsInContent(record.node, content) || !record.name.IsEmpty();
}

}  // namespace moxsdk_2005_08_beta1
