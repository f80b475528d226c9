#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"
#include "objects/ZuObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ZuFCurve;
class ZuFCurveNode;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSdkManager;

// One bone of an ASF skeleton with the frames derived from its parent's.
// Matrices act on row vectors; only their 3x3 parts are used; degrees.
struct ZuMoxAsfBone
{
    enum EDof : int
    {
        eTx = 0,
        eTy = 1,
        eTz = 2,
        eRz = 3,
        eRy = 4,
        eRx = 5,
    };
    static constexpr int kMaxDofs = 6;
    enum ECurve : int
    {
        eCurveTx = 0,
        eCurveTy,
        eCurveTz,
        eCurveRx,
        eCurveRy,
        eCurveRz,
        eCurveCount,
    };

    ZuMoxAsfBone() = default;
    // The bone's curves and every bone below it, without recursion.
    ~ZuMoxAsfBone();
    ZuMoxAsfBone(const ZuMoxAsfBone&) = delete;
    ZuMoxAsfBone& operator=(const ZuMoxAsfBone&) = delete;

    ZuString name;
    int dofCount = 0;
    int dofs[kMaxDofs] = {};
    int rotationOrder = 0;
    double axis[3] = {};  // angles about X, Y and Z
    ZugeTVector boneVector{0.0, 0.0, 0.0, 1.0};
    ZugeTVector direction{0.0, 0.0, 0.0, 1.0};
    double length = 0.0;  // centimetres
    ZuMoxAsfBone* parent = nullptr;
    std::vector<ZuMoxAsfBone*> children;  // owned
    ZugeAffineMatrix axisMatrix;
    ZugeAffineMatrix axisInverse;
    ZugeAffineMatrix parentAxis;
    ZugeAffineMatrix parentAxisInverse;
    ZugeTVector offset{0.0, 0.0, 0.0, 1.0};
    ZugeTVector localTranslation{0.0, 0.0, 0.0, 1.0};
    double localRotation[3] = {};
    // The "T", "R" and "S" channels of the node bound for one write.
    ZuFCurveNode* translationChannel = nullptr;
    ZuFCurveNode* rotationChannel = nullptr;
    ZuFCurveNode* scalingChannel = nullptr;
    ZuFCurve* curves[eCurveCount] = {};  // owned until a node takes them
    bool unordered = false;              // frames came back in time
    // Keys written into each of the curves since BeginKeys, and the room
    // they have.
    int keyCount = 0;
    int keyCapacity = 0;

    // Depth first, this bone first; names compare exactly.
    ZuMoxAsfBone* Find(const char* text);
    void AddChild(ZuMoxAsfBone* child);
    void RemoveChild(ZuMoxAsfBone* child);
    bool HasTranslationDof() const;
    bool HasRotationDof() const;
    // axisMatrix from axis in rotationOrder, axisInverse its transpose.
    void BuildAxisMatrices();
    // Parents before children over the whole subtree.
    void ComputeLocalTransforms();
    // Bones without dofs go; their children hang under the bone's parent
    // with its offset added.
    void RemoveDummyBones();
    // The number of levels of the subtree, this bone's included.
    int GetDepth() const;
    // The subtree depth first, a bone before its children, in order.
    std::vector<ZuMoxAsfBone*> Subtree();

    // The node subtree of the bone, each node a limb-node skeleton in a take
    // of the name made current; null when the manager makes nothing or a
    // node refuses its child.
    ZuMoxNode* CreateNode(ZuMoxSdkManager* manager, const char* takeName, bool limits);
    // The take made current with the bone's rest transform and curves.
    bool ApplyToNode(ZuMoxNode* node, const char* takeName);
    void SetNodeLimits(ZuMoxNode* node) const;

    // The key life of one motion read over the subtree: new curves for the
    // bone's kinds of dofs (any curve they replace is destroyed), brackets
    // opened with room for capacity keys, one frame's values keyed into
    // the records, brackets closed and the triples filtered, or dropped
    // below two keys. Keys of frames out of time order are sorted, the later
    // of equal times kept.
    bool CreateCurves();
    bool BeginKeys(std::int64_t frames, std::int64_t bytesLeft);
    bool AddFrameKeys(const double* values, ZuTime time, double lengthScale, double angleScale);
    void EndKeys();
    void DestroyCurves();

    // Export: the root bone of a node tree, with every dof, bound to it.
    static ZuMoxAsfBone* CreateRoot(ZuMoxNode* node);
    // The channels of the node's current take, unless that is its default
    // take.
    void BindCurveNodes(ZuMoxNode* node);
    // Over the subtree: no bone keeps a channel of an earlier write.
    void ClearBindings();
    // Zero-length leaves whose bound channels hold no key go, children last
    // to first, parents before children; a bone that becomes a leaf here
    // stays.
    void PruneStaticLeaves();

private:
    void DestroyOwnCurves();
};

// The rotation order of a bone's rotation dofs.
int AsfRotationOrderFromDofs(int dofCount, const int* dofs);
// Rows: the order's first axis, its second, their cross product.
double* AsfAxisOrderMatrix(double* matrix, int order);
// Angles in the order's axis sequence into their X, Y and Z places.
double* AsfReorderAngles(double* angles, int order);
// Whether ASF or AMC text would read the node name (without prefix) back as
// something else: separators, a comment, keyword or number at a line's
// start, a list end of the hierarchy, or more than the 50 characters read.
bool AsfNameRefused(const char* name);

// An ASF skeleton: units, a name and a tree of bones, shared by the ASF and
// AMC readers and writers through the motion options.
class ZuMoxAsfScene : public ZuObject
{
public:
    ZU_CLASS(ZuMoxAsfScene, ZuObject)

    // Null without memory.
    static ZuMoxAsfScene* Create();

    ZuString& GetSkeletonName() { return m_name; }
    double massUnit = 1.0;
    double lengthUnit = 1.0;  // file lengths divided by it are inches
    double angleFactor = 1.0;
    ZuMoxAsfBone* root = nullptr;  // owned

    // The bone of the name: from the index when one bone holds it, else the
    // first in file order of those that do.
    ZuMoxAsfBone* FindBone(const char* text) const;
    // Bones join the index as they are read; once the tree is complete
    // RebuildIndex puts the first of each name in Find's order first.
    void IndexBone(ZuMoxAsfBone* bone);
    void RebuildIndex();

    ZuMoxNode* CreateRootNode(ZuMoxSdkManager* manager, const char* takeName, bool limits);
    // Into the skeleton nodes an earlier import made below the parent when
    // there is a "root" with a parent, new nodes for the bones it lacks;
    // else a new tree below the parent. Null when a node refuses a child.
    ZuMoxNode* CreateNodes(ZuMoxSdkManager* manager, ZuMoxNode* parent, const char* takeName, bool limits);

    // Export: a skeleton named "ASF" in inches from the node tree, bones
    // bound to their nodes, static leaves pruned. False without memory.
    bool BuildFromNodes(ZuMoxNode* rootNode, bool withTranslation, const ZugeTVector& scale);
    // The bone's frame from a node's translation, rotation and scale, in the
    // frame of its parent axis.
    void SetBoneFromNode(ZuMoxAsfBone* bone, const ZugeTVector& translation, const ZugeTVector& rotation,
                         const ZugeTVector& scale) const;
    // The bones bound again to the nodes of the tree below the root node by
    // name, bones without a node (dummies) skipped; earlier bindings are
    // cleared first. False without memory.
    bool BindNodes(ZuMoxNode* rootNode);

protected:
    ZuMoxAsfScene();
    ~ZuMoxAsfScene() override;

private:
    bool BuildBones(ZuMoxNode* node, ZuMoxAsfBone* bone, bool withTranslation, const ZugeTVector& parentScale);

    ZuString m_name;
    // Looked up by the name a frame line gives, without a string made for it.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, ZuMoxAsfBone*, NameHash, std::equal_to<>> m_index;
};

}  // namespace moxsdk_2005_08_beta1
