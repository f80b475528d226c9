/*
 * Models a character rig on top of ordinary host nodes. AddBipedPart registers a node and gives it
 * a BipedController holding its local transform; BipedCore then answers questions about roots,
 * positions and part numbers by looking the node up in that registry. Character contents, a log of
 * fills and the set of solver bones are kept in similar function-local statics, shared by the
 * whole process until ResetCharacters empties them. CharacterCoreInterface hands out the query
 * objects, subject to the host options.
 */
#include "platform/hostsdk/Character.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"

#include <iterator>
#include <set>

namespace {

std::string NameOf(HostNode* node)
{
    return node ? sbhost::Quote(node->GetName()) : std::string("none");
}

std::set<const HostObject*>& SolverBones()
{
    static std::set<const HostObject*> bones;
    return bones;
}

// The pointer leads into the registry's vector, so it must not be kept across AddBipedPart, which
// can move the elements. Null gives null, because AddBipedPart never registers a null node.
BipedPart* PartOf(HostNode* node)
{
    for (BipedPart& part : BipedParts())
        if (part.node == node)
            return &part;
    return nullptr;
}

std::map<HostNode*, BipedStructure>& Contents()
{
    static std::map<HostNode*, BipedStructure> contents;
    return contents;
}

std::vector<std::string>& Fills()
{
    static std::vector<std::string> fills;
    return fills;
}

}  // namespace

int BipedKeyEditing::Operation10(HostNode* node)
{
    calls.push_back("operation 10 " + NameOf(node));
    return 0;
}

int BipedKeyEditing::Operation11(HostNode* node)
{
    calls.push_back("operation 11 " + NameOf(node));
    return 0;
}

int BipedTransformQuery::Operation10(HostNode* node)
{
    calls.push_back("operation 10 " + NameOf(node));
    return 0;
}

BipedController::BipedController(bool root, const Matrix3& local)
    : Controller(hostid::TransformController, root ? hostid::BipedRoot : hostid::BipedPart, ValueType::Transform,
                 root ? "Biped root" : "Biped part"),
      mLocal(local)
{
    AffineParts parts;
    decomp_affine(local, &parts);
    ValueBox p, r, s;
    p.p = parts.t;
    r.q = parts.q;
    // The factor f carries the sign of the determinant; multiplying it into the scale keeps a
    // mirrored transform mirrored.
    s.s = ScaleValue(parts.k * parts.f, parts.u);
    HostCore& core = HostCore::Get();
    mSub[0] = core.Make<BipedSubController>(ValueType::Point3, p);
    mSub[1] = core.Make<BipedSubController>(ValueType::Rotation, r);
    mSub[2] = core.Make<BipedSubController>(ValueType::Scale, s);
    for (Controller* c : mSub)
        c->SetParentController(this);
}

// The results are members of this controller and belong to it. A deleted controller answers null
// quietly, without a fault.
HostInterface* BipedController::GetInterface(const InterfaceId& id)
{
    if (IsDeleted())
        return nullptr;
    if (id == hostid::BipedKeyEditing)
        return &editing;
    if (id == hostid::BipedTransformQuery)
        return &query;
    return nullptr;
}

// False tells the caller that the sub-controllers made in the constructor cannot be replaced.
bool BipedController::SetPositionController(Controller*)
{
    return false;
}

bool BipedController::SetRotationController(Controller*)
{
    return false;
}

bool BipedController::SetScaleController(Controller*)
{
    return false;
}

void BipedController::Evaluate(HostTime, ValueBox&, Interval&) {}

void BipedController::Assign(HostTime, const ValueBox&) {}

// Keys are held, not blended. With keys at 10 and 20, time 15 gives the key at 10, time 20 the key
// at 20, and time 5, before the first key, also the key at 10. Validity shrinks to the asked time,
// so a cached result is not reused at another time.
Matrix3 BipedController::EvaluateLocal(HostTime t, Interval& valid)
{
    if (mKeys.empty())
        return mLocal;
    valid &= Interval(t, t);
    auto after = mKeys.upper_bound(t);
    return after == mKeys.begin() ? after->second : std::prev(after)->second;
}

void BipedController::SetKeys(const std::vector<std::pair<HostTime, Matrix3>>& locals)
{
    mKeys.clear();
    // For a repeated time the last entry wins. An empty list brings EvaluateLocal back to mLocal.
    for (const auto& [time, local] : locals)
        mKeys[time] = local;
    Changed();
}

// A bracket is open while begins exceeds ends: 1 and 0 accept the write, 1 and 1 record a fault
// and change nothing.
void BipedController::AssignLocal(HostTime t, const Matrix3& local)
{
    // The part holds one transform: a write inside the key-editing bracket
    // replaces it and is recorded.
    if (editing.begins <= editing.ends) {
        HostCore::Get().Fault(Format("a transform written on %s outside a key-editing bracket", Describe().c_str()));
        return;
    }
    mLocal = local;
    editing.calls.push_back(Format("transform at %d", t));
    Changed();
}

BipedSubController::BipedSubController(ValueType type, const ValueBox& value)
    : Controller(type == ValueType::Point3 ? hostid::PositionController
                 : type == ValueType::Rotation ? hostid::RotationController
                                               : hostid::ScaleController,
                 hostid::BipedSub, type, "Biped sub"),
      mValue(value)
{
}

void BipedSubController::Evaluate(HostTime, ValueBox& out, Interval&)
{
    out = mValue;
}

void BipedSubController::Assign(HostTime, const ValueBox&)
{
    NotModelled("setting a Biped sub-controller");
}

std::vector<BipedPart>& BipedParts()
{
    static std::vector<BipedPart> parts;
    return parts;
}

// Register parents before children: whether the node gets a root controller is settled here, from
// whether its parent is a part at this moment. On failure the reason goes to error, which must not
// be null.
bool AddBipedPart(HostNode* node, int group, int index, const Matrix3& world, std::string* error)
{
    if (!node || node->IsDeleted()) {
        *error = "no such node";
        return false;
    }
    if (group < 0 || group > 24 || index < 0 || index > 14) {
        *error = "group must be 0 to 24 and index 0 to 14";
        return false;
    }
    if (PartOf(node)) {
        *error = "the node is a part already";
        return false;
    }
    HostNode* parent = node->GetParentNode();
    bool root = !parent || !PartOf(parent);
    Matrix3 parentWorld = parent ? parent->GetNodeTM(0) : Matrix3(true);
    // Multiplying this local transform by the parent's world transform at time 0 gives world
    // again.
    BipedController* controller = HostCore::Get().Make<BipedController>(root, world * Inverse(parentWorld));
    node->SetTMController(controller);
    BipedParts().push_back({node, group, index, world});
    return true;
}

bool SetBipedPartIdentification(HostNode* node, int group, int index, bool valid)
{
    BipedPart* part = PartOf(node);
    if (!part)
        return false;
    part->group = group;
    part->index = index;
    part->valid = valid;
    return true;
}

bool SetBipedPartKeys(HostNode* node, const std::vector<std::pair<HostTime, Matrix3>>& locals)
{
    // The cast also fails if the node's transform controller has since been replaced by another
    // kind.
    auto* controller = PartOf(node) ? dynamic_cast<BipedController*>(node->GetTMController()) : nullptr;
    if (!controller)
        return false;
    controller->SetKeys(locals);
    return true;
}

void SetBipedContents(HostNode* root, const BipedStructure& contents)
{
    Contents()[root] = contents;
}

const std::vector<std::string>& BipedFills()
{
    return Fills();
}

bool BipedCore::FillStructure(HostNode* root, BipedStructure* record, Interface*)
{
    // Only the topmost part is accepted. The separate null test is needed because
    // GetRootNode(null) is null and would compare equal.
    if (!record || GetRootNode(root) != root || !root)
        return false;
    auto given = Contents().find(root);
    if (given != Contents().end()) {
        *record = given->second;
    } else {
        *record = BipedStructure();
        record->header = {3, 3, 1};
    }
    // Given contents that bring their own figure transforms keep them; otherwise they come from
    // the registered world transforms, in order of registration.
    if (record->figureTransforms.empty())
        for (const BipedPart& part : BipedParts())
            if (GetRootNode(part.node) == root)
                record->figureTransforms.push_back({part.node->GetName(), part.world});
    Fills().push_back("fill " + NameOf(root));
    return true;
}

HostNode* BipedCore::GetRootNode(HostNode* node)
{
    if (!PartOf(node))
        return nullptr;
    HostNode* root = node;
    // The climb stops at the first ancestor that is not a part, so parts above such a gap form a
    // different character.
    for (HostNode* up = node->GetParentNode(); up && PartOf(up); up = up->GetParentNode())
        root = up;
    return root;
}

Point3 BipedCore::GetWorldPosition(HostNode* node, HostTime t)
{
    return PartOf(node) ? node->GetNodeTM(t).GetTrans() : Point3();
}

Quat BipedCore::GetWorldRotation(HostNode* node, HostTime t)
{
    if (!PartOf(node))
        return Quat();
    AffineParts parts;
    // The decomposition separates scale from rotation, so a scaled node still yields a pure
    // rotation.
    decomp_affine(node->GetNodeTM(t), &parts);
    return parts.q;
}

bool BipedCore::GetPartIdentification(HostNode* node, int* group, int* index)
{
    const BipedPart* part = PartOf(node);
    if (!part)
        return false;
    if (group)
        *group = part->group;
    if (index)
        *index = part->index;
    return true;
}

bool BipedCore::IsValidPart(HostNode* node, int group, int index)
{
    const BipedPart* part = PartOf(node);
    return part && part->valid && part->group == group && part->index == index;
}

SolverCharacterObject::SolverCharacterObject()
    : HostObject(hostid::Helper, ClassId(0x5B000030, 0), "solver character")
{
}

HostInterface* SolverCharacterObject::GetInterface(const InterfaceId& id)
{
    if (IsDeleted())
        return nullptr;
    return id == hostid::SolverCharacter ? &character : HostObject::GetInterface(id);
}

// Bones are remembered by address and the object itself is not changed; marking one twice has no
// further effect.
void MarkSolverBone(HostObject* object)
{
    if (object)
        SolverBones().insert(object);
}

bool IsSolverBone(const HostObject* object)
{
    return object && SolverBones().count(object) != 0;
}

HostInterface* SolverBoneInterface()
{
    static SolverFunctions bone;
    return &bone;
}

HostInterface* CharacterCoreInterface(const InterfaceId& id)
{
    // The options are consulted on every call, so the same id can be answered or refused as they
    // change. The returned objects are static and must not be deleted.
    const sbhost::HostOptions& o = HostCore::Get().Options();
    static BipedCore core;
    static SolverFunctions solver;
    if (id == hostid::BipedCore && o.characterAddon)
        return &core;
    if (id == hostid::SolverFunctions && o.solver)
        return &solver;
    return nullptr;
}

// The registries hold raw pointers. Left filled after the objects are freed, they could mistake a
// new object at an old address for a part or a bone.
void ResetCharacters()
{
    BipedParts().clear();
    Contents().clear();
    Fills().clear();
    SolverBones().clear();
}
