#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZugeTVector.h"
#include "objects/ZuPlugList.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeLimits.h"
#include "scene/ZuMoxPivotSet.h"
#include "scene/ZuMoxTakeNodeContainer.h"
#include "scene/ZuMoxTransformCache.h"

class ZuFCurveFilterMatrixConverter;
class ZuPropertyObjectList;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCamera;
class ZuMoxCameraSwitcher;
class ZuMoxCharacter;
class ZuMoxGeometry;
class ZuMoxLight;
class ZuMoxMarker;
class ZuMoxMesh;
class ZuMoxNodeProperties;
class ZuMoxNodeReference;
class ZuMoxNull;
class ZuMoxNurb;
class ZuMoxOpticalReference;
class ZuMoxPatch;
class ZuMoxSceneContent;
class ZuMoxSkeleton;
struct ZuMoxParentParts;

// A back reference from a character or a control set to a node.
struct ZuMoxNodeCharacterLink
{
    ZuMoxCharacter* mCharacter;
    int mKind;
    int mIndex;
    int mSubIndex;

    bool operator==(const ZuMoxNodeCharacterLink&) const = default;
};

// The element of a scene: a "Model::" object with a holder of 69
// properties, takes whose "Transform" and "Visibility" channels drive the
// "Lcl" and "Visibility" properties in the default take, an optional
// attribute, two pivot sets mirrored for evaluation, the evaluation and
// writer caches and the limits.
//
// Parent, children and targets are connections between node holders: a
// child is a source of its parent's holder, a target a source of the
// "LookAtProperty" or "UpVectorProperty" list. The holder keeps the
// hierarchy a tree (no node below itself, no scene root below another
// node, no two nodes of one scene joined directly) and moves whole
// subtrees into and out of scene contents as they are connected; a subtree
// whose names clash is refused before anything moves. Every walk of a
// subtree keeps its own stack: a hierarchy may be as deep as a file makes
// it.
//
// The manager makes and destroys nodes. A node does not own its attribute,
// its children or its targets.
class ZuMoxNode : public ZuMoxTakeNodeContainer
{
public:
    enum EError : int
    {
        eTakeNodeError = 0,
        eNodeNameClash = 1,
        eMaterialNameClash = 2,
        eTextureNameClash = 3,
        eVideoNameClash = 4,
        eIndexOutOfRange = 5,
        eCyclicGraph = 6,
        eErrorCount = 8,
    };

    enum ECharacterLinkKind : int
    {
        eCharacterNodeLink = 0,
        eControlSetFKLink = 1,
        eControlSetEffector = 2,
        eControlSetAuxiliaryEffector = 3,
    };

    enum ECullingMode : int
    {
        eCullingOff = 0,
        eCullingCounterClockwise = 1,
        eCullingClockwise = 2,
    };

    // For the manager's node factory; the name is the full name. A node
    // whose holder could not be made is not handed out.
    ZuMoxNode(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxNode() override;

    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectNode; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override;
    // The holder's properties in order, then the attribute's.
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    // The attribute's; "Null" without attribute.
    ZuString GetTypeName() const override;
    ZuStringList GetTypeNames() const override;
    // Both invalidate the evaluation caches first.
    bool SetCurrentTakeNode(const char* name) override;
    bool SetCurrentTakeNode(int index) override;
    // Widens the interval by the keys of the current takes of the whole
    // subtree; false, and the interval as it was, without keys.
    bool GetAnimationInterval(ZuTime* start, ZuTime* stop) override;
    void InitTakeNode(ZuMoxTakeNode* take) override;
    void FillDeferredTakeNode(ZuMoxTakeNode* take) override;
    // Take 0 is current and not filled yet, and filling it now would give
    // its channels the values the properties they mirror hold: writing
    // those values to the properties or the channels changes nothing.
    bool IsDefaultTakeAsMade() const;
    // Take 0 is current and not filled yet.
    bool IsDefaultTakeDeferred() const;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // The class every hierarchy and target lookup filters connections by.
    static int GetClassId();
    // The node-holder sources of a plug.
    static ZuPlugConnectionIterator SourceIterator(ZuPlug* plug);
    // Null only for a node not made through the manager's factory.
    ZuMoxNodeProperties* GetProperties() const { return m_properties; }

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

    // Hierarchy.
    ZuMoxNode* GetParent() const;
    // False, with the error, when the rule refuses the child: then it stays
    // under its old parent and in its scene. A child already here moves to
    // the end.
    bool AddChild(ZuMoxNode* child);
    // Returns the argument.
    ZuMoxNode* RemoveChild(ZuMoxNode* child);
    int GetChildCount(bool recursive = false) const;
    // Null outside 0 to count - 1.
    ZuMoxNode* GetChild(int index) const;
    // The name as "Model::" name; compared with current names, or initial
    // ones; depth first in child order when recursive.
    ZuMoxNode* FindChild(const char* name, bool recursive = false, bool initialName = false) const;
    // Names of children listed by a file, resolved once every node exists.
    void AddChildName(const char* name);
    int GetChildNameCount() const { return m_childNames.GetCount(); }
    // Null outside 0 to count - 1.
    const char* GetChildName(int index) const;

    // Scene membership.
    ZuMoxSceneContent* GetSceneContent() const { return m_content; }
    // Moves the subtree to the content, or out of every one for null; with
    // asRoot the subtree's names are checked against the content's tree and
    // it replaces the content's tree. False, with the clash code and
    // nothing moved, when names clash on the way in.
    bool SetSceneContent(ZuMoxSceneContent* content, bool asRoot);

    // Attribute. Returns the previous one; null when the argument is the
    // current one already. An attribute attached elsewhere leaves that node.
    ZuMoxNodeAttribute* SetNodeAttribute(ZuMoxNodeAttribute* attribute);
    ZuMoxNodeAttribute* GetNodeAttribute() const { return m_attribute; }
    // The attribute when its type code matches, else null.
    ZuMoxNodeAttribute* GetAttributeOfType(int type) const;
    // Mesh, NURBS or patch.
    ZuMoxNodeAttribute* GetGeometryAttribute() const;
    ZuMoxNull* GetNull() const;
    ZuMoxSkeleton* GetSkeleton() const;
    ZuMoxCameraSwitcher* GetCameraSwitcher() const;
    ZuMoxOpticalReference* GetOpticalReference() const;
    // The kinds of later folders, as their callers know the classes.
    template <class T = ZuMoxMarker>
    T* GetMarker() const
    {
        return static_cast<T*>(GetAttributeOfType(ZuMoxNodeAttribute::eMarker));
    }
    template <class T = ZuMoxGeometry>
    T* GetGeometry() const
    {
        return static_cast<T*>(GetGeometryAttribute());
    }
    template <class T = ZuMoxMesh>
    T* GetMesh() const
    {
        return static_cast<T*>(GetAttributeOfType(ZuMoxNodeAttribute::eMesh));
    }
    template <class T = ZuMoxNurb>
    T* GetNurb() const
    {
        return static_cast<T*>(GetAttributeOfType(ZuMoxNodeAttribute::eNurb));
    }
    template <class T = ZuMoxPatch>
    T* GetPatch() const
    {
        return static_cast<T*>(GetAttributeOfType(ZuMoxNodeAttribute::ePatch));
    }
    template <class T = ZuMoxCamera>
    T* GetCamera() const
    {
        return static_cast<T*>(GetAttributeOfType(ZuMoxNodeAttribute::eCamera));
    }
    template <class T = ZuMoxLight>
    T* GetLight() const
    {
        return static_cast<T*>(GetAttributeOfType(ZuMoxNodeAttribute::eLight));
    }

    // Targets: neither parent nor child. A new target does not replace the
    // first one, which the getters answer.
    bool SetLookAtTarget(ZuMoxNode* target);
    ZuMoxNode* GetLookAtTarget() const;
    bool SetUpVectorTarget(ZuMoxNode* target);
    ZuMoxNode* GetUpVectorTarget() const;
    void SetPostTargetRotation(ZugeTVector rotation) { m_postTargetRotation = rotation; }
    ZugeTVector GetPostTargetRotation() const { return m_postTargetRotation; }
    void SetUpTargetRotation(ZugeTVector rotation) { m_upTargetRotation = rotation; }
    ZugeTVector GetUpTargetRotation() const { return m_upTargetRotation; }

    // Visibility and display. The visibility setters write through the
    // property's handle, so that the default take's curve follows.
    void SetVisibility(bool visible);
    bool GetVisibility() const;
    void SetVisibilityValue(double value);
    double GetVisibilityValue() const;
    void SetShadingMode(int mode) { m_shadingMode = mode; }
    int GetShadingMode() const { return m_shadingMode; }
    void SetCullingMode(int mode) { m_cullingMode = mode; }
    int GetCullingMode() const { return m_cullingMode; }
    void SetMultiLayer(bool multiLayer) { m_multiLayer = multiLayer; }
    bool GetMultiLayer() const { return m_multiLayer; }
    void SetMultiTake(int multiTake) { m_multiTake = multiTake; }
    int GetMultiTake() const { return m_multiTake; }
    void SetQuaternionInterpolate(bool on);
    bool GetQuaternionInterpolate() const;
    // Set by the model reader for the blocks of old files.
    void SetOldModelMark(bool mark) { m_oldModelMark = mark; }
    bool GetOldModelMark() const { return m_oldModelMark; }

    // The "Lcl" values, through their handles: nothing without one, zero
    // vectors from the getters then.
    void SetLocalTranslation(const ZugeTVector& value);
    void SetLocalRotation(const ZugeTVector& value);
    void SetLocalScaling(const ZugeTVector& value);
    ZugeTVector GetLocalTranslation() const;
    ZugeTVector GetLocalRotation() const;
    ZugeTVector GetLocalScaling() const;

    // Character links.
    int AddCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex);
    // The former position of the first entry equal in all four, or -1.
    int RemoveCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex);
    // -1 for a null character or when none matches.
    int FindCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex) const;
    int GetCharacterLinkCount() const { return m_characterLinks.GetCount(); }
    // False outside 0 to count - 1.
    bool GetCharacterLink(int position, ZuMoxCharacter*& character, int& kind, int& index, int& subIndex) const;

    void SetRootMark(bool mark, bool recursive);
    bool GetRootMark(bool inDescendants) const;

    // Targets, attribute, display values, pivots, limits and takes of the
    // source; the up-vector target, scaling offsets, geometric transforms,
    // rotation orders and pivot states stay. Afterwards the default take
    // drives this node's properties again.
    ZuMoxNode& Copy(const ZuMoxNode& source);

    // Pivot sets. A set other than 0 or 1 is refused: setters do nothing,
    // value getters give the start values and reference getters a scratch
    // vector of the thread, reset at each such call. Setters of set 0 keep the transform state's mirror.
    void SetRotationOffset(int set, ZugeTVector value);
    ZugeTVector& GetRotationOffset(int set);
    void SetRotationPivot(int set, ZugeTVector value);
    ZugeTVector& GetRotationPivot(int set);
    void SetRotationPivotUpdateOffset(int set, ZugeTVector value);
    ZugeTVector& GetRotationPivotUpdateOffset(int set);
    void SetPreRotation(int set, ZugeTVector value);
    ZugeTVector& GetPreRotation(int set);
    void SetPostRotation(int set, ZugeTVector value);
    ZugeTVector& GetPostRotation(int set);
    void SetScalingOffset(int set, ZugeTVector value);
    ZugeTVector& GetScalingOffset(int set);
    void SetScalingPivot(int set, ZugeTVector value);
    ZugeTVector& GetScalingPivot(int set);
    void SetScalingPivotUpdateOffset(int set, ZugeTVector value);
    ZugeTVector& GetScalingPivotUpdateOffset(int set);
    void SetGeometricTranslation(int set, ZugeTVector value);
    ZugeTVector GetGeometricTranslation(int set) const;
    void SetGeometricRotation(int set, ZugeTVector value);
    ZugeTVector GetGeometricRotation(int set) const;
    void SetGeometricScaling(int set, ZugeTVector value);
    ZugeTVector GetGeometricScaling(int set) const;
    void SetRotationOrder(int set, ERotationOrder order);
    void GetRotationOrder(int set, ERotationOrder& order) const;
    void SetRotationSpaceForLimitOnly(int set, bool on);
    bool GetRotationSpaceForLimitOnly(int set) const;
    void SetPivotState(int set, int state);
    void GetPivotState(int set, int& state) const;
    // The set itself; null outside 0 and 1. A node that cannot make its
    // pivot block (memory ran out) answers a set of the start values it
    // holds. The reference getters above answer a scratch vector holding
    // the value then, and the setters leave the node as it was.
    const ZuMoxPivotSet* GetPivotSet(int set) const;
    // Over the subtree: zero pivots, offsets, pre- and post-rotations and
    // geometric transform, rotation order 0 and no limit-only rotation
    // space, through the setters. Pivot states and update offsets stay.
    void ResetPivotSet(int set);
    // Made with the pivot sets, like them.
    const ZuMoxTransformState& GetTransformState() const;

    // Node-wide transform values.
    void SetTransformInheritType(ETransformInheritType type);
    void GetTransformInheritType(ETransformInheritType& type) const;
    // Through the limits; evaluation's switch follows only at
    // CopyPropertiesToState.
    void SetRotationActive(bool active);
    bool GetRotationActive() const;
    // The property alone, for the limits.
    void SetRotationActiveProperty(bool active);
    void SetRotationStiffness(const ZugeTVector& value);
    ZugeTVector GetRotationStiffness() const;
    void SetMinDampRange(const ZugeTVector& value);
    ZugeTVector GetMinDampRange() const;
    void SetMaxDampRange(const ZugeTVector& value);
    ZugeTVector GetMaxDampRange() const;
    void SetMinDampStrength(const ZugeTVector& value);
    ZugeTVector GetMinDampStrength() const;
    void SetMaxDampStrength(const ZugeTVector& value);
    ZugeTVector GetMaxDampStrength() const;
    void SetPreferedAngle(const ZugeTVector& value);
    ZugeTVector GetPreferedAngle() const;
    // Made when first asked for; null for a node not made through the
    // manager's factory and when memory ran out.
    ZuMoxNodeLimits* GetLimits() const;

    // Before a file write: pivot set 0 and the limits into the properties,
    // without change notifications.
    void CopyStateToProperties();
    // After a file read: the properties into pivot set 0 (when any differs
    // from its start value), the limits (when any differs) and the whole
    // transform state's limit part.
    void CopyPropertiesToState();

    // Pivot conversion over the subtree, node before children: every take's
    // transform curves, and the pivot of a geometry, re-expressed from the
    // other set to this one (0 or 1), sampled at the frame rate, so that the
    // node evaluates with this set's values as it did with the other's.
    // The sets themselves stay. False, with nothing changed, for another
    // set or a frame rate that is not positive and finite; false too when a
    // take could not be converted (a keyed span too long to sample, or a
    // transform curve missing): that take stays as it was, the others go on.
    bool ConvertPivotAnimation(int set, double frameRate, bool reduceConstantKeys);
    // The reduced form: pivot and offset differences go into the
    // translation curves and the geometry's pivot (not applied), pre- and
    // post-rotation changes into the rotation.
    bool ConvertPivotAnimationToTranslation(int set, double frameRate, bool reduceConstantKeys);
    // Set 0 folded into plain curves sampled at 30 a second: set 1 reset,
    // converted into, then set 0 reset. False when a take was refused.
    bool BakePivots();

    // Caches, made on first use. A node that cannot make them (memory ran
    // out) caches nothing: these hand out a cache of this thread that the
    // node never reads, reset to the values of a cache never used.
    ZuMoxTransformEvalCache& GetTimeEvalCache();
    ZuMoxTransformEvalCache& GetDefaultEvalCache();
    ZuMoxTransformCache& GetLocalWriterCache();
    ZuMoxTransformCache& GetGlobalWriterCache();
    // Makes the caches; false when memory ran out. Writers make those of
    // every node they use before they start.
    bool MakeTransformCaches();
    void InvalidateEvaluationCaches();

    // Evaluation: the current take at a time, or the default values of the
    // default take, clamped by the limits, with pivot set 0, rotation order
    // and inherit type; each node's matrices cached until a take switch or
    // a copy. Local matrices are plain S, R (Euler XYZ), T. When memory for
    // the caches runs out, the matrix is computed afresh (from the caches of
    // the nearest ancestor that holds the time) into a matrix of this thread,
    // valid until the next such evaluation on it.
    const ZugeAffineMatrix& EvaluateLocalTransform(ZuTime time);
    const ZugeAffineMatrix& EvaluateGlobalTransform(ZuTime time);
    const ZugeAffineMatrix& EvaluateDefaultLocalTransform();
    const ZugeAffineMatrix& ComputeDefaultGlobalTransform();

    // Writer caches, which the motion-file writers fill node by node and
    // turn from local to global and back. A node whose state already is the
    // one asked for is skipped with its subtree. A node that cannot make its
    // caches keeps none: it is left out, its states read eNoState and the
    // matrix getters give a matrix of this thread holding the identity.
    void EvaluateLocalTransformCache(ZuTime time, bool recursive);
    void UpdateLocalTransformCacheFromDefault(bool recursive);
    void UpdateGlobalTransformCache(int state, bool recursive);
    // The node's global writer cache from its parent's (none when null),
    // which the caller brought up to date: for walks that know the parents.
    // With a memo, what the rotation gives is taken from it while the local
    // rotation, scaling and transform state are the ones it was made of.
    void ComposeGlobalWriterCache(int state, ZuMoxNode* parent, ZuMoxWriterFrameMemo* memo = nullptr);
    // EvaluateLocalTransformCache of this node alone, the rotation matrix
    // taken from the memo while the angles are the ones it was made of.
    void EvaluateLocalTransformCache(ZuTime time, ZuMoxWriterFrameMemo& memo);
    void UpdateLocalTransformCacheFromGlobal(int state, bool recursive);
    void SetGlobalTransformCacheState(int state, bool recursive);
    void SetLocalTransformCacheState(int state, bool recursive);
    int GetGlobalTransformCacheState() const;
    int GetLocalTransformCacheState() const;
    ZugeAffineMatrix& GetGlobalTransformCache();
    ZugeAffineMatrix& GetLocalTransformCache();
    void SetGlobalTransformCache(const ZugeAffineMatrix& matrix);
    void SetLocalTransformCache(const ZugeAffineMatrix& matrix);
    void StoreLocalTransformCacheToProperties(bool recursive);
    // Keys at the time, or the defaults in the default take.
    void StoreLocalTransformCacheToCurves(ZuTime time, bool recursive);

    // The "Lcl" values with the pivots of a set, composed down the tree,
    // computed for the whole tree when one is asked for out of date. A set
    // other than 0 or 1 gives a scratch identity. When memory for a node's
    // pivot block ran out, the nodes below it are left out of date and the
    // matrix asked for is computed along the ancestors into a matrix of
    // this thread, valid until the next such computation on it.
    ZugeMatrix& GetPivotSetMatrix(int set, bool force);
    ZugeTVector GetPivotSetTranslation(int set, bool force);
    // Euler XYZ, with the signed scaling divided out.
    ZugeTVector GetPivotSetRotation(int set, bool force);
    // Signed: all three negated for a mirror.
    ZugeTVector GetPivotSetScaling(int set, bool force);

private:
    friend class ZuMoxNodeProperties;
    friend class ZuMoxNodeReference;
    friend class ZuMoxSceneContent;
    friend class ZuMoxSdkManager;

    // The rule for a node holder connected as a source of this node's
    // holder; 0 when it may come, else the error code. Clashes inside the
    // child's subtree are checked only when it joins a scene, unless the
    // caller checked them already.
    int CheckNewChild(ZuMoxNode* child, bool leavesParent, bool checkNames);
    // Whether the node is this node or one of its ancestors.
    bool IsThisOrAncestor(const ZuMoxNode* node) const;
    // SetSceneContent; without checkNames for a subtree whose names the
    // connection rule has checked already.
    bool MoveToContent(ZuMoxSceneContent* content, bool asRoot, bool checkNames);
    ZuMoxNode* TargetOf(ZuPropertyObjectList* list) const;
    bool SetTarget(ZuPropertyObjectList* list, ZuMoxNode* target);
    // The attribute forgets this node and this node the attribute, takes
    // untouched: for the manager's teardown.
    void ForgetNodeAttribute() { m_attribute = nullptr; }
    // The attribute of the source's type, made by the manager when this
    // node has none; null when it could not be made.
    ZuMoxNodeAttribute* AttributeLike(const ZuMoxNodeAttribute* source);
    // The default take's transform and visibility curves bound to their
    // properties where they are not yet, and the properties set from them.
    void BindDefaultTransform();
    bool IsBound(const ZuProperty* property, int component, const ZuFCurve* curve) const;
    // Writes a vector through the handle of the property.
    void SetThroughHandle(const char* name, const ZugeTVector& value);
    ZugeTVector GetThroughHandle(const char* name) const;
    // The pivot block, made on first use; null when memory ran out or for
    // a node without holder.
    ZuMoxPivotData* PivotData();
    ZuMoxPivotSet* PivotSet(int set);
    // The values of set 0 or 1, the start values without a block.
    const ZuMoxPivotSet& PivotValues(int set) const;
    // The transform state; without a block the start one, or the one a
    // read of the start limit properties leaves.
    const ZuMoxTransformState& TransformValues() const;
    // Whether a write can be left out: the node has no block and the
    // write would give it the values it holds.
    bool HoldsStart() const { return m_pivotData == nullptr; }
    ZugeTVector& PivotVector(int set, ZugeTVector ZuMoxPivotSet::*field);
    // The vector of set 0 that the state mirrors, with its flag.
    void SetMirrored(int set, ZugeTVector ZuMoxPivotSet::*field, const ZugeTVector& value,
                     ZugeTVector ZuMoxTransformState::*mirror, int flag);
    void SetRotationMirror(int set, ZugeTVector ZuMoxPivotSet::*field, const ZugeTVector& value, bool post);
    void SetPlain(int set, ZugeTVector ZuMoxPivotSet::*field, const ZugeTVector& value);
    // The limits, made on first use; null when memory ran out or for a
    // node without holder.
    ZuMoxNodeLimits* Limits();
    // Their values, the start ones while they are not made.
    const ZuMoxNodeLimits& LimitValues() const;
    // The limits from their properties, and the state's limit part.
    bool LimitsEqualProperties() const;
    void CopyLimitsFromProperties();
    void FillLimitStates();
    // The caches, made on first use; null when memory ran out.
    ZuMoxNodeEvaluation* Evaluation();
    // One node's step of the evaluations, its parent's done already.
    void EvaluateLocal(ZuMoxNodeEvaluation& caches, bool fromDefault, ZuTime time, bool matrix = true);
    // The local values into the cache: the pose's (default), or the
    // channels' at the time.
    void EvaluateLocalInto(ZuMoxTransformEvalCache& cache, const ZuMoxDefaultPose* pose,
                           ZuFCurveNode* const* channels, ZuTime time, bool matrix) const;
    // The same without the node's caches, the pose made afresh for the
    // default values.
    void EvaluateLocalAfresh(ZuMoxTransformEvalCache& cache, ZuMoxDefaultPose* pose, ZuTime time);
    const ZugeAffineMatrix& LocalMatrixAt(ZuMoxNodeEvaluation& caches, ZuTime time);
    const ZugeAffineMatrix& DefaultLocalMatrix(ZuMoxNodeEvaluation& caches);
    // The evaluation cache a writer cache takes the local values of: the
    // default one for the default take.
    const ZuMoxTransformEvalCache& LocalValues(ZuMoxNodeEvaluation& caches, ZuTime time);
    const ZuMoxDefaultPose& DefaultPose(ZuMoxNodeEvaluation& caches);
    void MakeDefaultPose(ZuMoxDefaultPose& pose);
    ZuMoxTakeNode* CurrentEvaluatedTake();
    // The "T", "R" and "S" channels of the take, kept while the curves'
    // tree stamp stays.
    ZuFCurveNode* const* TakeChannels(ZuMoxNodeEvaluation& caches, ZuMoxTakeNode* take);
    // The local writer cache, or one never used for a node without caches.
    const ZuMoxTransformCache& LocalWriter();
    // The parent, found again only after connections changed somewhere.
    ZuMoxNode* EvaluationParent();
    // Every write of the transform state goes through here: the default
    // pose keeps what it derived from the state while its stamp stays.
    ZuMoxTransformState& EditTransformState();
    // False, with nothing composed, when this node or the parent has no
    // caches.
    bool ComposeGlobal(bool fromDefault, ZuTime time, ZuMoxNode* parent);
    void ComposeGlobalInto(ZuMoxTransformEvalCache& cache, const ZuMoxDefaultPose* pose,
                           const ZuMoxParentParts* parent, ZuTime time) const;
    // The global matrix when the caches of this node or of an ancestor
    // below the nearest current one could not be made.
    template <class Current>
    const ZugeAffineMatrix& GlobalAfresh(bool fromDefault, ZuTime time, Current current);
    template <class Current>
    const ZugeAffineMatrix& EvaluateGlobal(bool fromDefault, ZuTime time, Current current);
    void ComposeLocalWriterCache(int state, ZuMoxNode* parent);
    // False, with the matrix out of date, when this node or the parent has
    // no pivot block.
    bool UpdatePivotSetMatrix(int set, ZuMoxNode* parent);
    // The set's local matrix below the parent's set (null at the top).
    ZugeMatrix LocalPivotSetMatrix(int set, const ZuMoxPivotSet* parentPivots) const;
    // The set's matrix along the ancestors without storing one, for a tree
    // whose pivot blocks could not all be made.
    ZugeMatrix& PivotSetMatrixAfresh(int set) const;
    // One node's step of the conversions; all becomes false when a take was
    // refused.
    void ConvertNodePivots(int set, ZuTime period, bool reduceConstantKeys, bool& all);
    void ConvertNodePivotsToTranslation(int set, ZuTime period, bool reduceConstantKeys, bool& all);
    template <class Convert>
    bool ConvertSubtree(int set, double frameRate, Convert convert);
    // Each take converted (null: none) and shifted; the default take's new
    // curves bound. False when the converter refused a take.
    bool ConvertTakes(ZuFCurveFilterMatrixConverter* converter, const ZugeTVector& shift);

    ZuMoxNodeProperties* m_properties;
    ZuArrayTemplate<ZuString*> m_childNames;
    ZuMoxSceneContent* m_content;
    ZugeTVector m_postTargetRotation;
    ZugeTVector m_upTargetRotation;
    ZuMoxNodeAttribute* m_attribute;
    int m_shadingMode;
    int m_cullingMode;
    bool m_multiLayer;
    int m_multiTake;
    bool m_oldModelMark;
    ZuMoxNodeEvaluation* m_evaluation = nullptr;
    ZuMoxPivotData* m_pivotData = nullptr;
    unsigned m_stateStamp = 0;
    ZuMoxNode* m_evaluationParent = nullptr;
    bool m_evaluationParentKnown = false;
    bool m_fillingAsMade = false;
    // Without a pivot block: the state held is the start one as a read of
    // the start limit properties fills it.
    bool m_limitStatesRead = false;
    uint64_t m_evaluationParentStamp = 0;
    ZuMoxNodeLimits* m_limits;
    bool m_rootMark;
    ZuArrayTemplate<ZuMoxNodeCharacterLink> m_characterLinks;
    // The references that hold this node, each at its own slot.
    ZuArrayTemplate<ZuMoxNodeReference*> m_references;
    // The child whose subtree AddChild has checked for clashes already.
    ZuMoxNode* m_checkedChild;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
