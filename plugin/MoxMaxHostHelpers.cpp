/*
 * Queries and conversions between host nodes and the library: matrices and transforms, object and
 * modifier lookup, Biped interfaces, duplicate names, multi-material slots and Skin bones. The
 * functions keep no state between calls, so results depend on the arguments and the host scene
 * alone. The Biped functions reach their interface through the node's transform controller and
 * fall back to null, 0 or no action without it. Slot lists are made by ListSubMaterials, read by
 * the record functions and ended by FreeRecordList.
 */
#include "plugin/MoxMaxHostHelpers.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Mesh.h"
#include "platform/hostsdk/Modifiers.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSkeleton.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// Folds A to Z only and leaves other bytes as they are, whatever the locale, so "Box_A" and
// "box_a" share a key. Null becomes the empty name.
std::string FoldedName(const char* name)
{
    std::string folded(name ? name : "");
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

// Counts the standard materials under the material whose names another
// material holds already; names met first enter the map.
int CollectDuplicateMaterialNames(ZuString& out, std::unordered_map<std::string, Material*>& seen, Material* root)
{
    int count = 0;
    std::vector<Material*> stack{root};
    // A multi-material may hold itself.
    std::unordered_set<Material*> expanded;
    while (!stack.empty()) {
        Material* material = stack.back();
        stack.pop_back();
        if (!material)
            continue;
        if (material->GetClassId() == hostid::MultiMaterial) {
            if (!expanded.insert(material).second)
                continue;
            // Pushed from last to first, so that the stack hands them out in slot order and the
            // first slot's material is the one that claims a name.
            for (int i = material->NumSubMtls() - 1; i >= 0; --i)
                stack.push_back(material->GetSubMtl(i));
            continue;
        }
        if (material->GetClassId() != hostid::StandardMaterial)
            continue;
        const char* name = material->GetName().data();
        // An existing entry is left alone, so the map keeps the first holder of a name. Meeting
        // that same material again, through another slot or node, is no duplicate; only a
        // different material is.
        auto [at, added] = seen.emplace(FoldedName(name), material);
        if (!added && at->second != material) {
            out += (ZuString("'") + name + "' ").Buffer();
            ++count;
        }
    }
    return count;
}

}  // namespace

void HostMatrixFromRows(Matrix3& out, const double m[16])
{
    // The fourth column is dropped and doubles narrow to float. Row 3 takes m[12], m[13] and
    // m[14], the translation.
    for (int r = 0; r < 4; ++r)
        out.row[r] = Point3(float(m[4 * r]), float(m[4 * r + 1]), float(m[4 * r + 2]));
}

void MatrixFromHostMatrix(double out[16], const Matrix3& m)
{
    for (int r = 0; r < 4; ++r) {
        out[4 * r] = m.row[r].x;
        out[4 * r + 1] = m.row[r].y;
        out[4 * r + 2] = m.row[r].z;
        // The host matrix has no fourth column, so the affine one is supplied: 0, 0, 0, 1 from top
        // to bottom.
        out[4 * r + 3] = r == 3 ? 1.0 : 0.0;
    }
}

void GetObjectOffsetMatrix(HostNode* node, Matrix3& out)
{
    // Set before the null test, so a null node yields the identity. The steps below do not
    // commute; changing their order changes the offset.
    out.IdentityMatrix();
    if (!node)
        return;
    out.PreTranslate(node->GetObjectOffsetPosition());
    PreRotateMatrix(out, node->GetObjectOffsetRotation());
    ApplyScaling(out, node->GetObjectOffsetScale());
}

void GetLocalTransform(Matrix3& out, HostNode* node, HostTime t)
{
    // Points are rows, so world = local * parent and the parent's inverse goes on the right.
    // Without rotation or scale, a node at x 15 under a parent at x 10 gets 5. The node must not
    // be null.
    out = node->GetNodeTM(t) * Inverse(node->GetParentTM(t));
}

HostObject* EvaluatedObject(HostNode* host, SuperClassId superClass)
{
    HostObject* object = host ? host->EvalWorldState(0).obj : nullptr;
    return object && object->GetSuperClassId() == superClass ? object : nullptr;
}

Matrix3 RemoveScale(const Matrix3& m)
{
    AffineParts parts;
    // Of the decomposition only rotation q and translation t are used; stretch and the mirroring
    // sign are left behind.
    decomp_affine(m, &parts);
    Matrix3 rotation(true);
    parts.q.MakeMatrix(rotation);
    rotation.SetTrans(parts.t);
    return rotation;
}

void GetLocalTransformWithoutScale(Matrix3& out, HostNode* node, HostTime t)
{
    // Scale leaves both matrices before the inverse, so the parent's scale does not shrink the
    // offset. With a parent at the origin scaled by 2 and a node at world x 10, this gives 10
    // where GetLocalTransform gives 5.
    out = RemoveScale(node->GetNodeTM(t)) * Inverse(RemoveScale(node->GetParentTM(t)));
}

void SetMatrixTranslation(double m[16], double x, double y, double z)
{
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void SetMatrixTranslation(double m[16], const double t[3])
{
    SetMatrixTranslation(m, t[0], t[1], t[2]);
}

void MakeTranslationMatrix(double m[16], double x, double y, double z)
{
    // Indices 0, 5, 10 and 15 are the diagonal, which makes the identity before the translation
    // goes in.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    SetMatrixTranslation(m, x, y, z);
}

Modifier* FindModifier(HostNode* node, const ClassId& classId)
{
    // The object reference is taken unevaluated, because the modifiers hang on the derived object
    // and not on the result of evaluating it.
    HostObject* object = node ? node->GetObjectRef() : nullptr;
    if (!object || object->GetSuperClassId() != hostid::DerivedObject)
        return nullptr;
    auto* derived = static_cast<DerivedObject*>(object);
    for (int i = 0; i < derived->NumModifiers(); ++i) {
        Modifier* modifier = derived->GetModifier(i);
        if (modifier && modifier->GetClassId() == classId)
            return modifier;
    }
    return nullptr;
}

bool HasSkeletonChildren(ZuMoxNode* node, bool& limb)
{
    // Written before anything else, so the caller gets a defined value even for a null node. The
    // loop does not stop at the first match, since a later child may still be of type 2.
    limb = false;
    bool found = false;
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        ZuMoxNodeAttribute* attribute = node->GetChild(i)->GetNodeAttribute();
        if (!attribute || attribute->GetAttributeType() != ZuMoxNodeAttribute::eSkeleton)
            continue;
        int type = static_cast<ZuMoxSkeleton*>(attribute)->GetSkeletonType();
        if (type == 1 || type == 2)
            found = true;
        if (type == 2)
            limb = true;
    }
    return found;
}

bool IsUtilityClassAvailable()
{
    Interface* main = GetCOREInterface();
    return main && main->GetClassDirectory().FindClass(hostid::Utility, hostid::SolverUtility);
}

bool IsHostApplication(int variant)
{
    int application = GetAppID();
    return (variant == 1 && application == 2) || (variant == 0 && application == 1);
}

bool IsBipedController(Controller* controller)
{
    if (!controller)
        return false;
    ClassId id = controller->GetClassId();
    return id == hostid::BipedRoot || id == hostid::BipedPart || id == hostid::BipedSub;
}

namespace {

// Evaluates the node at t and compares class ids exactly, within one super class; a null node or
// an empty result is false.
bool HasWorldObjectOf(HostNode* node, HostTime t, SuperClassId superClass, std::initializer_list<ClassId> classes)
{
    HostObject* object = node ? node->EvalWorldState(t).obj : nullptr;
    if (!object || object->GetSuperClassId() != superClass)
        return false;
    for (const ClassId& id : classes) {
        if (object->GetClassId() == id)
            return true;
    }
    return false;
}

HostInterface* TransformInterface(HostNode* node, const InterfaceId& id)
{
    Controller* controller = node ? node->GetTMController() : nullptr;
    return controller ? controller->GetInterface(id) : nullptr;
}

}  // namespace

bool IsNurbsObjectNode(HostNode* node, HostTime t)
{
    return HasWorldObjectOf(node, t, hostid::GeometricObject, {hostid::NurbsObject});
}

bool IsMeshObjectNode(HostNode* node, HostTime t)
{
    return HasWorldObjectOf(node, t, hostid::GeometricObject, {ClassId(9, 0), ClassId(0xE44F10B3, 0)});
}

BipedKeyEditing* GetBipedKeyEditing(HostNode* node)
{
    // The cast also turns a null interface into null, so callers need a single test.
    return dynamic_cast<BipedKeyEditing*>(TransformInterface(node, hostid::BipedKeyEditing));
}

bool HasBipedKeyEditing(HostNode* node)
{
    return GetBipedKeyEditing(node) != nullptr;
}

namespace {

Controller* BipedStandIn(HostNode* node)
{
    auto* query = dynamic_cast<BipedTransformQuery*>(TransformInterface(node, hostid::BipedTransformQuery));
    return query ? query->GetTransformController() : nullptr;
}

}  // namespace

Controller* GetNodeTransformController(HostNode* node)
{
    Controller* transform = node ? node->GetTMController() : nullptr;
    Controller* standIn = transform ? BipedStandIn(node) : nullptr;
    return standIn ? standIn : transform;
}

bool IsBipedNode(HostNode* node)
{
    return node && node->GetTMController() && BipedStandIn(node);
}

void BeginBipedKeyEditing(HostNode* node)
{
    // Begin and End each look the interface up again, so the node's transform controller should
    // stay the same between them.
    if (BipedKeyEditing* editing = GetBipedKeyEditing(node))
        editing->BeginKeyEditing();
}

void EndBipedKeyEditing(HostNode* node)
{
    if (BipedKeyEditing* editing = GetBipedKeyEditing(node))
        editing->EndKeyEditing();
}

int ForwardToBipedQuery(HostNode* node)
{
    auto* query = dynamic_cast<BipedTransformQuery*>(TransformInterface(node, hostid::BipedTransformQuery));
    // A 0 does not tell a missing interface from an operation that answered 0.
    return query ? query->Operation10(node) : 0;
}

int ForwardToKeyEditing10(HostNode* node)
{
    BipedKeyEditing* editing = GetBipedKeyEditing(node);
    return editing ? editing->Operation10(node) : 0;
}

int ForwardToKeyEditing11(HostNode* node)
{
    BipedKeyEditing* editing = GetBipedKeyEditing(node);
    return editing ? editing->Operation11(node) : 0;
}

double GetBoneLength(HostNode* node)
{
    if (!node)
        return 0.0;
    HostNode* other = nullptr;
    // Children without a transform controller are passed over. The parent is used only when no
    // child qualifies, and with neither the length is 0.
    for (int i = 0; i < node->NumberOfChildren() && !other; ++i) {
        HostNode* child = node->GetChildNode(i);
        if (child && child->GetTMController())
            other = child;
    }
    if (!other)
        other = node->GetParentNode();
    if (!other)
        return 0.0;
    // The Biped query runs on each node before its transform is read; keep that order. Both ends
    // are measured at time 0.
    auto place = [](HostNode* n) {
        ForwardToBipedQuery(n);
        Matrix3 world = n->GetNodeTM(0);
        return IsBipedController(n->GetTMController()) ? RemoveScale(world).GetTrans() : world.GetTrans();
    };
    Point3 a = place(node), b = place(other);
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    // The two factors multiply the distance by 7, so nodes 10 units apart give about 70.
    return std::sqrt(dx * dx + dy * dy + dz * dz) * 0.07 * 100.0;
}

bool FindDuplicateNames(ZuString& nodes, ZuString& materials, HostNode* root)
{
    std::unordered_set<std::string> nodeNames;
    std::unordered_map<std::string, Material*> materialNames;
    bool found = false;
    std::vector<HostNode*> stack{root};
    while (!stack.empty()) {
        HostNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        // The first node of a name is not listed, each later one is: three nodes of one name
        // append it twice. The root takes part too.
        if (!nodeNames.insert(FoldedName(node->GetName())).second) {
            nodes += (ZuString(node->GetName()) + " ").Buffer();
            found = true;
        }
        // The map lives across all nodes, so equal names are found between materials of different
        // nodes, while one material shared by several nodes is not reported.
        if (CollectDuplicateMaterialNames(materials, materialNames, dynamic_cast<Material*>(node->GetMaterial())) > 0)
            found = true;
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChildNode(i));
    }
    return found;
}

SubMaterialList* ListSubMaterials(Material* material)
{
    if (!material || material->GetClassId() != hostid::MultiMaterial)
        return nullptr;
    auto* list = new SubMaterialList(16);
    std::unordered_map<Material*, int> numbers;
    for (int i = 0; i < material->NumSubMtls(); ++i) {
        auto* record = new SubMaterialRecord;
        if (Material* sub = material->GetSubMtl(i)) {
            record->material = sub;
            // The size is read before the insertion, so numbers run from 0 in order of first use.
            // Slots A, B, A, empty get numbers 0, 1, 0, -1 and first flags true, true, false,
            // false.
            auto [at, added] = numbers.emplace(sub, int(numbers.size()));
            record->first = added;
            record->number = at->second;
        }
        // Empty slots get a record as well, which keeps list index and slot index equal. The
        // caller owns list and records and ends them with FreeRecordList.
        list->Add(record);
    }
    return list;
}

// Returns the first slot holding the material, or -1. A null key finds the first empty slot.
int FindRecordByKey(const SubMaterialList* list, const Material* key)
{
    for (int i = 0; list && i < list->GetCount(); ++i) {
        if (list->GetAt(i)->material == key)
            return i;
    }
    return -1;
}

// Each distinct material is flagged once, so this is their number: 2 for slots A, B, A.
int CountFlaggedRecords(const SubMaterialList* list)
{
    int count = 0;
    for (int i = 0; list && i < list->GetCount(); ++i)
        count += list->GetAt(i)->first ? 1 : 0;
    return count;
}

void FreeRecordList(SubMaterialList* list)
{
    if (!list)
        return;
    // The list holds plain pointers, so the records are deleted first, while the list can still be
    // read.
    for (int i = list->GetCount() - 1; i >= 0; --i)
        delete list->GetAt(i);
    delete list;
}

int CollectSkinBones(HostNode* node, ZuArrayTemplate<HostNode*>& bones)
{
    Modifier* skin = FindModifier(node, hostid::Skin);
    auto* reading = GetInterfaceAs<SkinInterface>(skin, hostid::SkinInterfaceNumber);
    SkinContextData* context = reading ? reading->GetContextInterface(node) : nullptr;
    if (!context)
        return 0;
    // Seeded with what the array already holds, so calls for several nodes can gather into one
    // array without repeats. If it holds A and the points are weighted by A, B, B and C, then B
    // and C are added and 2 is returned.
    std::unordered_set<HostNode*> held;
    for (int i = 0; i < bones.GetCount(); ++i)
        held.insert(bones.GetAt(i));
    int added = 0;
    // Goes through the points' assignments rather than the modifier's bone list, so a bone without
    // an assigned point is not gathered. The order is that of first use.
    for (int v = 0; v < context->GetNumPoints(); ++v) {
        for (int b = 0; b < context->GetNumAssignedBones(v); ++b) {
            HostNode* bone = reading->GetBone(context->GetAssignedBone(v, b));
            if (held.insert(bone).second) {
                bones.Add(bone);
                ++added;
            }
        }
    }
    return added;
}

int GetLargestFaceDegree(MNMesh* mesh)
{
    // Stays 0 for a null mesh or one without faces; triangles and one quad give 4.
    int largest = 0;
    for (int i = 0; mesh && i < mesh->FNum(); ++i) {
        if (MNFace* face = mesh->F(i))
            largest = std::max(largest, int(face->deg));
    }
    return largest;
}

}  // namespace moxsdk_2005_08_beta1
