/*
 * Checks how a character's control set fills, replaces and clears its FK links, effectors and
 * auxiliary effectors, and how a plug carries them to another character. Whenever a slot gets or
 * loses a node, the node's own list of character links must follow, so the tests look at both
 * sides. For the transfer, ToPlug writes nodes into the object lists of the plug's holder and
 * FromPlug rebuilds a set from those lists. Names, locks and effector flags do not make that trip.
 */
#include "CharacterFixture.h"

#include <string>
#include <vector>

using namespace riggingtest;

namespace {

// The sorts of slot under which a node can list a character. Lists looks for one of them together
// with the character and the slot id.
const int kFK = ZuMoxNode::eControlSetFKLink;
const int kEffector = ZuMoxNode::eControlSetEffector;
const int kAux = ZuMoxNode::eControlSetAuxiliaryEffector;

// Packs the flags into five digits in the order show, tActive, rActive, candidateTActive,
// candidateRActive. "11000" is a shown effector with only tActive set besides, and a failed
// comparison prints both texts.
std::string Flags(const ZuMoxControlSetEffector& e)
{
    std::string text;
    for (bool flag : {e.show, e.tActive, e.rActive, e.candidateTActive, e.candidateRActive})
        text += flag ? '1' : '0';
    return text;
}

} // namespace

// Slots start out empty, but the effector records already carry flags. GetEffector answers false
// without a node, while GetEffectorRecord gives the record anyway, which is how the defaults can
// be read.
TEST_F(CharacterTest, ANewControlSet)
{
    CharacterPtr character = Character();
    ZuMoxControlSet* set = character->GetControlSet();
    EXPECT_EQ(set->GetOwner(), character.get());
    EXPECT_EQ(set->GetType(), 0);
    EXPECT_TRUE(set->GetUseAxis());
    EXPECT_FALSE(set->GetLockXForm());
    EXPECT_FALSE(set->GetLockPick());
    for (int id = 0; id < eCharacterNodeCount; ++id)
        EXPECT_FALSE(set->GetFKLink(id, nullptr));
    // Show on everywhere; hips, ankles and wrists with their active flags.
    const char* flags[] = {"11100", "11111", "11111", "11010", "11010"};
    // Only ids 0 to 4 have entries in flags; the id < 5 test also keeps the index inside the
    // array. From id 5 on, show alone is set.
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        EXPECT_FALSE(set->GetEffector(id, nullptr));
        EXPECT_EQ(Flags(*set->GetEffectorRecord(id)), id < 5 ? flags[id] : "10000") << id;
        for (int aux = 1; aux <= 14; ++aux)
            EXPECT_FALSE(set->GetAuxEffector(id, nullptr, aux));
    }
    // Effector ids run from 0 to 43, so 44 is the first one without a record.
    EXPECT_EQ(set->GetEffectorRecord(44), nullptr);
}

// A link counts as present if it has a node or a name. The steps on slot 10 depend on each other:
// name only, name and node, another node, then empty.
TEST_F(CharacterTest, FKLinksWithNamesNodesAndRegistrations)
{
    CharacterPtr character = Character();
    ZuMoxCharacter* owner = character.get();
    ZuMoxControlSet* set = character->GetControlSet();
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    ZuMoxControlSetLink out;

    // FK ids run from 0 to 190. A refused id must not leave a registration on the node either,
    // hence the count of 0.
    EXPECT_FALSE(set->SetFKLink(-1, Link(a)));
    EXPECT_FALSE(set->SetFKLink(191, Link(a)));
    EXPECT_FALSE(set->GetFKLink(191, &out));
    EXPECT_EQ(a->GetCharacterLinkCount(), 0);

    // A name alone is kept, through Reset too.
    ASSERT_TRUE(set->SetFKLink(10, Link(nullptr, "Spine")));
    ASSERT_TRUE(set->GetFKLink(10, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_EQ(std::string(out.name), "Spine");
    // Reset leaves this link alone because it has a name and no node. The same call further down
    // drops a link that has both.
    set->Reset();
    ASSERT_TRUE(set->GetFKLink(10, &out));
    EXPECT_EQ(std::string(out.name), "Spine");

    ASSERT_TRUE(set->SetFKLink(10, Link(a, "Spine")));
    EXPECT_TRUE(Lists(a, owner, kFK, 10));
    // The new link replaces the old one as a whole: a loses its registration, b gains one, and the
    // name "Spine" goes because the new link brings none.
    ASSERT_TRUE(set->SetFKLink(10, Link(b)));
    EXPECT_FALSE(Lists(a, owner, kFK, 10));
    EXPECT_TRUE(Lists(b, owner, kFK, 10));
    ASSERT_TRUE(set->GetFKLink(10, &out));
    EXPECT_EQ(out.node, b);
    EXPECT_TRUE(out.name.IsEmpty());
    // An empty link clears the record.
    ASSERT_TRUE(set->SetFKLink(10, Link(nullptr)));
    EXPECT_FALSE(set->GetFKLink(10, &out));
    EXPECT_EQ(b->GetCharacterLinkCount(), 0);

    // Reset forgets a node together with its name.
    ASSERT_TRUE(set->SetFKLink(3, Link(a, "LeftFoot")));
    set->Reset();
    EXPECT_FALSE(set->GetFKLink(3, nullptr));
    EXPECT_EQ(a->GetCharacterLinkCount(), 0);
}

TEST_F(CharacterTest, EffectorsAndAuxiliaryEffectors)
{
    CharacterPtr character = Character();
    ZuMoxCharacter* owner = character.get();
    ZuMoxControlSet* set = character->GetControlSet();
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");

    EXPECT_FALSE(set->SetEffector(-1, Effector(a)));
    EXPECT_FALSE(set->SetEffector(44, Effector(a)));
    // The passed record replaces the stored one, flags included. Slot 3 started at "11010" and
    // reads "11000" afterwards.
    ASSERT_TRUE(set->SetEffector(3, Effector(a, true)));
    EXPECT_TRUE(Lists(a, owner, kEffector, 3));
    ZuMoxControlSetEffector out;
    ASSERT_TRUE(set->GetEffector(3, &out));
    EXPECT_EQ(out.node, a);
    EXPECT_EQ(Flags(out), "11000");
    ASSERT_TRUE(set->SetEffector(3, Effector(b)));
    EXPECT_FALSE(Lists(a, owner, kEffector, 3));
    EXPECT_TRUE(Lists(b, owner, kEffector, 3));
    // A null node resets the effector: the wrist's defaults are gone.
    ASSERT_TRUE(set->SetEffector(4, Effector(nullptr, true)));
    EXPECT_FALSE(set->GetEffector(4, nullptr));
    // Setting a null node leaves "10000", not the slot's starting "11010"; only Reset brings that
    // back, as checked at the end of this test.
    EXPECT_EQ(Flags(*set->GetEffectorRecord(4)), "10000");

    // Auxiliary indexes run from 1 to 14, unlike the effector ids, which start at 0. Both ends of
    // each range are tried, along with the first values beyond them.
    const struct
    {
        int id;
        int aux;
        bool accepted;
    } slots[] = {{0, 0, false}, {0, 15, false}, {0, -1, false}, {-1, 1, false}, {44, 1, false},
                 {0, 14, true},  {0, 1, true},   {43, 7, true}};
    for (const auto& s : slots) {
        SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.aux));
        EXPECT_EQ(set->SetAuxEffector(s.id, a, s.aux), s.accepted);
        // Starts as null so that a refused lookup can be seen to leave the pointer untouched.
        ZuMoxNode* found = nullptr;
        EXPECT_EQ(set->GetAuxEffector(s.id, &found, s.aux), s.accepted);
        EXPECT_EQ(found, s.accepted ? a : nullptr);
        if (s.accepted) {
            // The node's registration counts auxiliary slots from 0, while the calls count from 1,
            // so slot 14 is listed as 13.
            EXPECT_TRUE(Lists(a, owner, kAux, s.id, s.aux - 1));
        }
    }
    ASSERT_TRUE(set->SetAuxEffector(0, b, 14));
    EXPECT_FALSE(Lists(a, owner, kAux, 0, 13));
    EXPECT_TRUE(Lists(b, owner, kAux, 0, 13));
    ASSERT_TRUE(set->SetAuxEffector(0, nullptr, 14));
    EXPECT_FALSE(set->GetAuxEffector(0, nullptr, 14));
    EXPECT_FALSE(Lists(b, owner, kAux, 0, 13));

    set->SetLockPick(true);
    set->SetType(ZuMoxControlSet::EType(9));
    set->SetUseAxis(false);
    // Reset returns the type to 0, clears the pick lock and restores the default flags, but leaves
    // UseAxis as it was: it stays false although a new set starts with true.
    set->Reset();
    EXPECT_EQ(set->GetType(), 0);
    EXPECT_FALSE(set->GetLockPick());
    EXPECT_FALSE(set->GetUseAxis());
    EXPECT_EQ(Flags(*set->GetEffectorRecord(4)), "11010");
    // Until the Reset, a was still in auxiliary slots 1 of effector 0 and 7 of effector 43, and b
    // was effector 3. All these registrations have to go.
    EXPECT_EQ(a->GetCharacterLinkCount(), 0);
    EXPECT_EQ(b->GetCharacterLinkCount(), 0);
}

// The node sits in one slot of each sort when it is destroyed, and the set must drop the pointer
// from all three.
TEST_F(CharacterTest, ADestroyedNodeLeavesItsSlots)
{
    CharacterPtr character = Character();
    ZuMoxControlSet* set = character->GetControlSet();
    ZuMoxNode* node = Node("Gone");
    ZuMoxNode* stays = Node("Stays");
    ASSERT_TRUE(set->SetFKLink(5, Link(node, "RightUpLeg")));
    ASSERT_TRUE(set->SetEffector(2, Effector(node)));
    ASSERT_TRUE(set->SetAuxEffector(2, node, 3));
    ASSERT_TRUE(set->SetAuxEffector(2, stays, 4));
    ASSERT_TRUE(m_manager->DestroyNode(node, false));
    ZuMoxControlSetLink link;
    // The link is still found because its name survives the node. The effector slots hold no name,
    // so they simply become empty.
    ASSERT_TRUE(set->GetFKLink(5, &link));
    EXPECT_EQ(link.node, nullptr);
    EXPECT_EQ(std::string(link.name), "RightUpLeg");
    EXPECT_FALSE(set->GetEffector(2, nullptr));
    EXPECT_FALSE(set->GetAuxEffector(2, nullptr, 3));
    // The neighbour keeps index 4; clearing slot 3 does not move later slots down.
    EXPECT_TRUE(set->GetAuxEffector(2, nullptr, 4));
}

TEST_F(CharacterTest, ThePlugHolderListsNodesAndEffectors)
{
    PlugPtr plug = Plug();
    EXPECT_EQ(plug->GetObjectType(), 12);
    EXPECT_EQ(std::string(plug->GetTypeName()), "ControlSetPlug");
    ZuMoxControlSetPlugProperties* holder = plug->GetProperties();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(plug->GetPropertyHandler(), holder);
    // Two settings, then 187 node lists and 44 effector lists, 233 properties in all. The count is
    // asserted because the loops below step through the properties by position.
    ASSERT_EQ(holder->GetPropertyCount(), 2 + 187 + 44);
    EXPECT_STREQ(holder->GetProperty(0)->GetName(), "UseAxis");
    EXPECT_TRUE(holder->m_useAxis.Get());
    EXPECT_STREQ(holder->GetProperty(1)->GetName(), "ControlSetType");
    EXPECT_EQ(holder->GetProperty(1)->GetType(), ZuPropertyEnum);
    for (int value : {0, 1, 5})
        EXPECT_EQ(holder->GetProperty(1)->GetEnumText(value), nullptr);
    // Position and id drift apart, because ids without a name have no property. The user tag is
    // what keeps the real id on each list.
    int position = 2;
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        const char* name = nullptr;
        if (!GetCharacterNodeName(id, name))
            continue;
        auto* list = static_cast<ZuPropertyObjectList*>(holder->GetProperty(position++));
        EXPECT_STREQ(list->GetName(), name);
        EXPECT_EQ(list->GetUserTag(), uint32_t(id));
        EXPECT_EQ(ValueText(list), "0 of 1, class -1, mode 3");
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        auto* list = static_cast<ZuPropertyObjectList*>(holder->GetProperty(position++));
        EXPECT_STREQ(list->GetName(), GetEffectorName(id));
        EXPECT_EQ(list->GetUserTag(), uint32_t(id));
        // Fifteen places: the effector itself and its 14 auxiliary effectors. A node list has just
        // one.
        EXPECT_EQ(ValueText(list), "0 of 15, class -1, mode 3");
    }
    EXPECT_EQ(holder->GetFKListCount(), 187);
    EXPECT_EQ(holder->GetEffectorListCount(), 44);
    ASSERT_EQ(plug->GetTakeNodeCount(), 1);
    EXPECT_EQ(plug->GetCustomPropertyCount(), 0);
}

TEST_F(CharacterTest, ARigTravelsThroughAPlug)
{
    CharacterPtr first = Character("Constraint::First");
    CharacterPtr second = Character("Constraint::Second");
    PlugPtr plug = Plug();
    std::vector<ZuMoxNode*> nodes;
    for (int i = 0; i < 20; ++i)
        nodes.push_back(Node(("N" + std::to_string(i)).c_str()));
    ZuMoxControlSet* from = first->GetControlSet();
    from->SetType(ZuMoxControlSet::EType(2));
    from->SetUseAxis(false);
    from->SetLockXForm(true);
    from->SetLockPick(true);
    // The sample covers a link with a name, links without one, the last id 190, and a name without
    // a node, so that the part of a link that travels can be told from the part that does not.
    ASSERT_TRUE(from->SetFKLink(0, Link(nodes[0], "HipsName")));
    ASSERT_TRUE(from->SetFKLink(67, Link(nodes[1])));
    ASSERT_TRUE(from->SetFKLink(190, Link(nodes[2])));
    ASSERT_TRUE(from->SetFKLink(20, Link(nullptr, "OnlyAName")));
    // Its flags read "01000" when set, far from the default, so the "10000" found on the other
    // side shows that they were not carried over.
    ZuMoxControlSetEffector effector = Effector(nodes[3], true);
    effector.show = false;
    ASSERT_TRUE(from->SetEffector(15, effector));
    ASSERT_TRUE(from->SetEffector(43, Effector(nodes[4])));
    ASSERT_TRUE(from->SetAuxEffector(15, nodes[5], 1));
    ASSERT_TRUE(from->SetAuxEffector(15, nodes[6], 2));
    ASSERT_TRUE(from->SetAuxEffector(15, nodes[7], 14));
    from->ToPlug(plug.get());
    ZuMoxControlSetPlugProperties* holder = plug->GetProperties();
    EXPECT_EQ(holder->m_controlSetType.Get(), 2);
    EXPECT_FALSE(holder->m_useAxis.Get());
    // One entry for the effector and three for auxiliary slots 1, 2 and 14; the empty slots
    // between take no place.
    EXPECT_EQ(holder->GetEffectorList(15)->GetCount(), 4);

    ZuMoxControlSet* to = second->GetControlSet();
    // Whatever the target held goes.
    ASSERT_TRUE(to->SetFKLink(1, Link(nodes[8])));
    to->SetLockPick(true);
    // The set is emptied first and then filled from the lists, so link 1 and its registration on
    // nodes[8] disappear and the pick lock goes off.
    to->FromPlug(plug.get());
    ZuMoxCharacter* owner = second.get();
    EXPECT_EQ(to->GetType(), 2);
    EXPECT_FALSE(to->GetUseAxis());
    // The source had both locks on, so a false here means that the plug does not carry them.
    EXPECT_FALSE(to->GetLockXForm());
    EXPECT_FALSE(to->GetLockPick());
    ZuMoxControlSetLink link;
    for (auto [id, node] : {std::pair{0, nodes[0]}, {67, nodes[1]}, {190, nodes[2]}}) {
        ASSERT_TRUE(to->GetFKLink(id, &link)) << id;
        EXPECT_EQ(link.node, node);
        EXPECT_TRUE(link.name.IsEmpty());
        EXPECT_TRUE(Lists(node, owner, kFK, id));
    }
    EXPECT_FALSE(to->GetFKLink(1, nullptr));
    // A name without a node puts nothing in a list, so the link does not arrive.
    EXPECT_FALSE(to->GetFKLink(20, nullptr));
    EXPECT_EQ(nodes[8]->GetCharacterLinkCount(), 0);
    ZuMoxControlSetEffector out;
    ASSERT_TRUE(to->GetEffector(15, &out));
    EXPECT_EQ(out.node, nodes[3]);
    EXPECT_EQ(Flags(out), "10000");
    ASSERT_TRUE(to->GetEffector(43, &out));
    EXPECT_EQ(out.node, nodes[4]);
    // Auxiliary nodes come back in order: the empty slots between them
    // do not travel.
    ZuMoxNode* aux = nullptr;
    for (auto [index, node] : {std::pair{1, nodes[5]}, {2, nodes[6]}, {3, nodes[7]}}) {
        ASSERT_TRUE(to->GetAuxEffector(15, &aux, index));
        EXPECT_EQ(aux, node);
    }
    EXPECT_FALSE(to->GetAuxEffector(15, nullptr, 14));
    // GetEffector's bool adds 1 for each filled slot. Only 15 and 43 were sent, so 2 rules out
    // stray effectors.
    int effectors = 0;
    for (int id = 0; id < eCharacterEffectorCount; ++id)
        effectors += to->GetEffector(id, nullptr);
    EXPECT_EQ(effectors, 2);
    // The hips effector, not in the plug, is back at its active defaults.
    EXPECT_EQ(Flags(*to->GetEffectorRecord(0)), "11100");
}

// The object lists accept holders that do not belong to nodes, so FromPlug has to look at each
// element before using it as a node.
TEST_F(CharacterTest, FromPlugChecksWhatItReads)
{
    CharacterPtr character = Character();
    PlugPtr plug = Plug();
    ZuMoxControlSet* set = character->GetControlSet();
    ZuMoxNode* node = Node("Kept");
    ASSERT_TRUE(set->SetFKLink(0, Link(node)));
    // No plug, or a plug of another holder class, changes nothing.
    set->FromPlug(nullptr);
    EXPECT_TRUE(set->GetFKLink(0, nullptr));
    // A list element that is no node's holder is no node.
    ZuMoxControlSetPlugProperties* holder = plug->GetProperties();
    PlugPtr other = Plug("ControlSetPlug::Other");
    ZuPropertyObjectList* hips = holder->GetFKList(0);
    ASSERT_TRUE(hips->Add(other->GetProperties()));
    ZuPropertyObjectList* head = holder->GetEffectorList(15);
    ASSERT_TRUE(head->Add(other->GetProperties()));
    // Second in the list, so it stands for auxiliary slot 1. The unusable first element leaves the
    // effector empty but still takes up its place, and the node does not move up.
    ASSERT_TRUE(head->Add(node->GetPropertyHandler()));
    set->FromPlug(plug.get());
    // The link to "Kept" is gone too: unlike a null plug, a readable one replaces the old contents
    // even if its elements are of no use.
    EXPECT_FALSE(set->GetFKLink(0, nullptr));
    EXPECT_FALSE(set->GetEffector(15, nullptr));
    ZuMoxNode* aux = nullptr;
    ASSERT_TRUE(set->GetAuxEffector(15, &aux, 1));
    EXPECT_EQ(aux, node);
}

TEST_F(CharacterTest, APlugTornDownListsNothing)
{
    CharacterPtr character = Character();
    PlugPtr plug = Plug();
    ZuMoxNode* node = Node("Hips");
    ASSERT_TRUE(character->GetControlSet()->SetFKLink(0, Link(node)));
    plug->DisconnectAll();
    EXPECT_EQ(plug->GetProperties()->GetFKListCount(), 0);
    EXPECT_EQ(plug->GetProperties()->GetEffectorListCount(), 0);
    // With its lists gone the holder can store nothing, and ToPlug has to cope with that. Reading
    // it back then empties the set, so the link to the hips is lost.
    character->GetControlSet()->ToPlug(plug.get());
    character->GetControlSet()->FromPlug(plug.get());
    EXPECT_FALSE(character->GetControlSet()->GetFKLink(0, nullptr));
}
