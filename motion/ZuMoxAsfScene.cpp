/*
 * Keeps an ASF skeleton as an owned tree of bones and turns it into limb nodes with rest
 * transforms, curves and limits in a named take. Axis angles become matrices first; a
 * parent-to-child pass then derives the local transforms, which dummy removal adjusts and node
 * creation reads. Tree walks keep their own stack, so a deep hierarchy does not deepen the call
 * stack. The scene owns the root bone and an index of raw bone pointers by name, which goes stale
 * when bones are deleted or renamed until it is rebuilt.
 */
#include "motion/ZuMoxAsfScene.h"

#include "base/ZuNumberText.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "motion/ZuAsfSteps.h"
#include "motion/ZuMotionNodes.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace moxsdk_2005_08_beta1 {

using namespace asfsteps;

// Destroys only the curves the bone still holds, since ApplyToNode nulls each one it hands to a
// node. The parent's child list is not touched, so a bone has to leave that list before it is
// deleted.
ZuMoxAsfBone::~ZuMoxAsfBone()
{
    for (ZuFCurve*& curve : curves) {
        ZuFCurve::Destroy(curve);
        curve = nullptr;
    }
    // The subtree goes leaf by leaf: no call per level.
    std::vector<ZuMoxAsfBone*> pending = std::move(children);
    children.clear();
    while (!pending.empty()) {
        ZuMoxAsfBone* bone = pending.back();
        pending.pop_back();
        for (ZuMoxAsfBone* child : bone->children)
            pending.push_back(child);
        // Emptied before the delete, so the nested destructor finds no children and cannot free
        // those now in pending a second time.
        bone->children.clear();
        delete bone;
    }
}

ZuMoxAsfBone* ZuMoxAsfBone::Find(const char* text)
{
    if (!text)
        return nullptr;
    std::vector<ZuMoxAsfBone*> pending{this};
    while (!pending.empty()) {
        ZuMoxAsfBone* bone = pending.back();
        pending.pop_back();
        if (bone->name == text)
            return bone;
        // Pushed last to first so that the first child is popped next. That gives depth-first
        // order, and of several bones with one name the earliest is returned.
        for (auto child = bone->children.rbegin(); child != bone->children.rend(); ++child)
            pending.push_back(*child);
    }
    return nullptr;
}

// Takes ownership but does not remove the child from an earlier parent's list; a bone left in two
// lists would be deleted twice.
void ZuMoxAsfBone::AddChild(ZuMoxAsfBone* child)
{
    child->parent = this;
    children.push_back(child);
}

// Hands the child back undeleted, so the caller owns it afterwards. A bone that is not a direct
// child is left unchanged.
void ZuMoxAsfBone::RemoveChild(ZuMoxAsfBone* child)
{
    auto at = std::find(children.begin(), children.end(), child);
    if (at == children.end())
        return;
    child->parent = nullptr;
    children.erase(at);
}

bool ZuMoxAsfBone::HasTranslationDof() const
{
    // Dof values 0 to 2 translate and 3 to 5 rotate, so one comparison separates the two kinds
    // here and in HasRotationDof.
    for (int i = 0; i < dofCount; ++i)
        if (dofs[i] <= eTz)
            return true;
    return false;
}

bool ZuMoxAsfBone::HasRotationDof() const
{
    for (int i = 0; i < dofCount; ++i)
        if (dofs[i] >= eRz)
            return true;
    return false;
}

void ZuMoxAsfBone::BuildAxisMatrices()
{
    axisMatrix.SetIdentity();
    ZugeEulerAxes axes;
    // The angles are stored by axis but passed in the order's sequence. An order the lookup
    // rejects leaves the identity.
    if (ZugeEulerAxesOfOrder(rotationOrder, &axes))
        ZugeEulerToMatrixByOrder(axisMatrix, axis[axes.i], axis[axes.j], axis[axes.k], rotationOrder);
    axisInverse.SetIdentity();
    Transpose(axisInverse, axisMatrix);
}

// Needs BuildAxisMatrices to have run on the subtree. When this bone has a parent itself, that
// parent's boneVector and axis matrices must be ready too, because they are read as they stand.
void ZuMoxAsfBone::ComputeLocalTransforms()
{
    std::vector<ZuMoxAsfBone*> pending{this};
    while (!pending.empty()) {
        ZuMoxAsfBone* bone = pending.back();
        pending.pop_back();
        // Without a parent there is no frame to convert into: the root's boneVector is an input
        // here, its position, and is not recomputed from direction and length.
        if (!bone->parent) {
            bone->localTranslation = bone->boneVector;
            bone->localTranslation[3] = 1.0;
            ZugeMatrixToEulerXYZ(bone->localRotation, bone->axisMatrix);
        } else {
            const ZuMoxAsfBone& p = *bone->parent;
            bone->boneVector = ZugeTVector(bone->direction[0] * bone->length, bone->direction[1] * bone->length,
                                           bone->direction[2] * bone->length, 1.0);
            // A bone starts where its parent ends. The parent was popped earlier, so its
            // boneVector is already the one computed in this pass.
            bone->offset = p.boneVector;
            bone->offset[3] = 1.0;
            CopyRotation(bone->parentAxis, p.axisMatrix);
            CopyRotation(bone->parentAxisInverse, p.axisInverse);
            bone->localTranslation = RowTimes(bone->offset, bone->parentAxisInverse);
            // Undoing the parent's axes leaves the rotation relative to the parent, just as the
            // line above brings the offset into the parent's axes.
            ZugeMatrixToEulerXYZ(bone->localRotation, Then(bone->axisMatrix, bone->parentAxisInverse));
        }
        for (auto child = bone->children.rbegin(); child != bone->children.rend(); ++child)
            pending.push_back(*child);
    }
}

void ZuMoxAsfBone::RemoveDummyBones()
{
    // Children before their parents: the reverse of a walk that visits a
    // parent before its children.
    const std::vector<ZuMoxAsfBone*> order = Subtree();
    // Going backwards also means a dummy's own entry has been passed before its parent deletes it,
    // so no freed pointer is read. A chain of dummies collapses one level at a time, its offsets
    // adding up on the way.
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        ZuMoxAsfBone* bone = *at;
        // Counts down because the moved children are appended at the end and the erase shifts only
        // later entries; places still to be judged keep their index. This bone itself is never
        // judged, so the top of the tree survives.
        for (size_t i = bone->children.size(); i-- > 0;) {
            ZuMoxAsfBone* dummy = bone->children[i];
            if (dummy->dofCount > 0)
                continue;
            std::vector<ZuMoxAsfBone*> moved = std::move(dummy->children);
            dummy->children.clear();
            for (auto child = moved.rbegin(); child != moved.rend(); ++child) {
                ZuMoxAsfBone* c = *child;
                c->parentAxis = dummy->parentAxis;
                c->parentAxisInverse = dummy->parentAxisInverse;
                // Both offsets are in the skeleton's common axes, so they add directly: a dummy
                // offset of (0, 2, 0) and a child offset of (3, 0, 0) give (3, 2, 0). The local
                // translation must be recomputed from the sum.
                for (int k = 0; k < 3; ++k)
                    c->offset[k] += dummy->offset[k];
                c->localTranslation = RowTimes(c->offset, c->parentAxisInverse);
                bone->AddChild(c);
            }
            bone->children.erase(bone->children.begin() + std::ptrdiff_t(i));
            delete dummy;
        }
    }
}

int ZuMoxAsfBone::GetDepth() const
{
    int deepest = 0;
    std::vector<std::pair<const ZuMoxAsfBone*, int>> pending{{this, 1}};
    while (!pending.empty()) {
        auto [bone, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const ZuMoxAsfBone* child : bone->children)
            pending.push_back({child, depth + 1});
    }
    return deepest;
}

std::vector<ZuMoxAsfBone*> ZuMoxAsfBone::Subtree()
{
    std::vector<ZuMoxAsfBone*> order;
    std::vector<ZuMoxAsfBone*> pending{this};
    while (!pending.empty()) {
        ZuMoxAsfBone* bone = pending.back();
        pending.pop_back();
        order.push_back(bone);
        for (auto child = bone->children.rbegin(); child != bone->children.rend(); ++child)
            pending.push_back(*child);
    }
    return order;
}

// Moves the curves into the node's take, so a second call on the same bone writes the rest
// transform but no animation.
bool ZuMoxAsfBone::ApplyToNode(ZuMoxNode* node, const char* takeName)
{
    ZuMoxTakeNode* take = node->CreateTakeNode(takeName);
    if (!take || !node->SetCurrentTakeNode(takeName))
        return false;
    // The rest transform first: setting it writes the channels' defaults,
    // which would overwrite the value a reduced curve keeps as its default.
    node->SetLocalTranslation(localTranslation);
    node->SetLocalRotation(ZugeTVector(localRotation[0], localRotation[1], localRotation[2], 1.0));
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    const double* values[2] = {&localTranslation[0], localRotation};
    const char* steps[2] = {"T", "R"};
    for (int part = 0; part < 2; ++part) {
        ZuFCurveNode* channel = TransformChannel(take, steps[part]);
        for (int a = 0; a < 3; ++a) {
            // Child by child: a channel a file gave more children keeps them.
            ZuFCurveNode* child = channel ? channel->FindChildByStep(kAxes[a]) : nullptr;
            if (!child)
                continue;
            child->SetDefaultValues(values[part] + a);
            // Curve slots are three translations, then three rotations: part 1 with axis 1 gives
            // slot 4, eCurveRy. A curve whose channel is missing stays with the bone and is
            // destroyed with it.
            ZuFCurve*& curve = curves[part * 3 + a];
            if (curve) {
                child->ReplaceFCurve(curve);
                curve = nullptr;
            }
        }
    }
    return true;
}

void ZuMoxAsfBone::SetNodeLimits(ZuMoxNode* node) const
{
    if (!node->GetLimits())
        return;
    ZuMoxNodeLimitsHelper helper(node->GetLimits());
    // The same product that gives localRotation, put behind the dof axis frame so that the limit's
    // default is expressed from that frame.
    const ZugeAffineMatrix a = Then(axisMatrix, parentAxisInverse);
    ZugeAffineMatrix c;
    AsfAxisOrderMatrix(c, AsfRotationOrderFromDofs(dofCount, dofs));
    const ZugeAffineMatrix d = Then(c, a);
    double defaults[3];
    double axisAngles[3];
    ZugeMatrixToEulerXYZ(defaults, d);
    ZugeMatrixToEulerXYZ(axisAngles, c);
    ZugeTVector minimum(0.0, 0.0, 0.0, 1.0);
    ZugeTVector maximum(0.0, 0.0, 0.0, 1.0);
    int rotations = 0;
    bool translations = false;
    for (int i = 0; i < dofCount; ++i) {
        if (dofs[i] <= eTz) {
            translations = true;
            continue;
        }
        // Only three components: a fourth rotation dof sets none.
        if (rotations < 3) {
            // Rotation dofs open components from the last to the first: a single dof gives a range
            // of -180 to 180 in component 2 and leaves the other two locked at 0.
            minimum[2 - rotations] = -180.0;
            maximum[2 - rotations] = 180.0;
        }
        ++rotations;
    }
    if (!translations) {
        helper.SetAuto(0, false);
        helper.SetEnable(0, true);
        helper.SetDefault(0, localTranslation);
    }
    // With three or more rotation dofs the rotation is left unlimited; with none, minimum and
    // maximum are both zero.
    if (rotations < 3) {
        helper.SetAuto(1, false);
        helper.SetEnable(1, true);
        helper.SetDefault(1, ZugeTVector(defaults[0], defaults[1], defaults[2], 1.0));
        helper.SetMin(1, minimum);
        helper.SetMax(1, maximum);
        helper.SetRotationAxis(ZugeTVector(axisAngles[0], axisAngles[1], axisAngles[2], 1.0));
        helper.SetAxisLen(length);
    }
}

ZuMoxNode* ZuMoxAsfBone::CreateNode(ZuMoxSdkManager* manager, const char* takeName, bool limits)
{
    if (!manager)
        return nullptr;
    ZuMoxNode* top = nullptr;
    std::vector<std::pair<ZuMoxAsfBone*, ZuMoxNode*>> pending{{this, nullptr}};
    while (!pending.empty()) {
        auto [bone, parentNode] = pending.back();
        pending.pop_back();
        ZuMoxNode* node = ZuMotionNewLimbNode(manager, bone->name.Buffer());
        if (!node || !bone->ApplyToNode(node, takeName))
            return nullptr;
        if (limits)
            bone->SetNodeLimits(node);
        if (parentNode && !parentNode->AddChild(node))
            return nullptr;
        if (!top)
            top = node;
        // A leaf has no child whose position would show its length, so an extra end node marks the
        // tip, placed in the bone's own axes.
        if (bone->children.empty() && bone->length > 0.0) {
            ZuMoxNode* end = ZuMotionNewLimbNode(manager, (bone->name + "_End").Buffer());
            if (!end)
                return nullptr;
            end->SetLocalTranslation(RowTimes(bone->boneVector, bone->axisInverse));
            if (!node->AddChild(end))
                return nullptr;
        }
        for (auto child = bone->children.rbegin(); child != bone->children.rend(); ++child)
            pending.push_back({*child, node});
    }
    return top;
}

// Reads the dofs from the last to the first and lets the first two rotations found choose the
// order; translations are skipped. For Rx, Ry, Rz it finds 2 then 1, and entry 2 * 3 + 1 = 7 gives
// order 0. Missing ones default to 2 and 1, so a lone Rx uses entry 1 and gives 10.
int AsfRotationOrderFromDofs(int dofCount, const int* dofs)
{
    int found[2] = {-1, -1};
    int n = 0;
    for (int i = dofCount; i-- > 0 && n < 2;) {
        switch (dofs[i]) {
        case ZuMoxAsfBone::eRz:
            found[n++] = 2;
            break;
        case ZuMoxAsfBone::eRy:
            found[n++] = 1;
            break;
        case ZuMoxAsfBone::eRx:
            found[n++] = 0;
            break;
        default:
            break;
        }
    }
    const int a = found[0] < 0 ? 2 : found[0];
    const int b = found[1] < 0 ? 1 : found[1];
    static const int kOrders[9] = {10, 10, 4, 8, 8, 2, 6, 0, 0};
    return kOrders[a * 3 + b];
}

double* AsfAxisOrderMatrix(double* matrix, int order)
{
    // The lookup's result is not checked, so the axes start as X, Y, Z instead of unset.
    ZugeEulerAxes axes{0, 1, 2, false, false};
    ZugeEulerAxesOfOrder(order, &axes);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix[4 * r + c] = 0.0;
    matrix[axes.i] = 1.0;
    matrix[4 + axes.j] = 1.0;
    // The first row crossed with the second.
    const double* u = matrix;
    const double* v = matrix + 4;
    // The cross product keeps the frame right-handed, so the third row may be a negated axis: X
    // followed by Z gives (0, -1, 0).
    matrix[8] = u[1] * v[2] - u[2] * v[1];
    matrix[9] = u[2] * v[0] - u[0] * v[2];
    matrix[10] = u[0] * v[1] - u[1] * v[0];
    return matrix;
}

double* AsfReorderAngles(double* angles, int order)
{
    ZugeEulerAxes axes{0, 1, 2, false, false};
    ZugeEulerAxesOfOrder(order, &axes);
    // Copied first because the angles are permuted in place. With axes 2, 0, 1 the input (10, 20,
    // 30) becomes (20, 30, 10).
    const double in[3] = {angles[0], angles[1], angles[2]};
    angles[axes.i] = in[0];
    angles[axes.j] = in[1];
    angles[axes.k] = in[2];
    return angles;
}

namespace {

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // Only the text is folded, so the prefix must be lower case. A shorter text stops at its
    // terminator, which matches no prefix character.
    for (; *prefix; ++text, ++prefix) {
        if (ZuFoldAsciiLower(static_cast<unsigned char>(*text)) != static_cast<unsigned char>(*prefix))
            return false;
    }
    return true;
}

}  // namespace

bool AsfNameRefused(const char* name)
{
    if (!name || !*name)
        return true;
    // A name of 50 characters still passes, one of 51 does not.
    if (std::strlen(name) > 50 || std::strpbrk(name, " \t\r\n,()"))
        return true;
    // A line's first token: a comment, a keyword or a frame number there.
    double number = 0.0;
    if (*name == '#' || *name == ':' || ZuScanCDouble(name, number) > 0)
        return true;
    // Any name with such a beginning is refused, not just the bare keyword: "Ending" fails as well
    // as "end".
    return StartsWithNoCase(name, "begin") || StartsWithNoCase(name, "end");
}

ZuMoxAsfScene* ZuMoxAsfScene::Create()
{
    return new (std::nothrow) ZuMoxAsfScene;
}

ZuMoxAsfScene::ZuMoxAsfScene() : m_name("") {}

ZuMoxAsfScene::~ZuMoxAsfScene()
{
    delete root;
}

ZuMoxAsfBone* ZuMoxAsfScene::FindBone(const char* text) const
{
    if (!text)
        return nullptr;
    // The root is compared before the index, so it wins over any other bone of its name.
    if (root && root->name == text)
        return root;
    auto found = m_index.find(std::string_view(text));
    return found == m_index.end() ? nullptr : found->second;
}

void ZuMoxAsfScene::IndexBone(ZuMoxAsfBone* bone)
{
    if (bone && bone->name.Buffer())
        m_index.emplace(bone->name.Buffer(), bone);
}

void ZuMoxAsfScene::RebuildIndex()
{
    m_index.clear();
    if (!root)
        return;
    for (ZuMoxAsfBone* bone : root->Subtree())
        IndexBone(bone);
}

ZuMoxNode* ZuMoxAsfScene::CreateRootNode(ZuMoxSdkManager* manager, const char* takeName, bool limits)
{
    return root ? root->CreateNode(manager, takeName, limits) : nullptr;
}

}  // namespace moxsdk_2005_08_beta1
