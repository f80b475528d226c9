#pragma once
// A node of the host scene: name, place in the tree, object reference,
// transform controller, object offset and the display and bone settings the
// import writes.
#include "platform/hostsdk/Animatable.h"

#include <memory>
#include <string>
#include <vector>

class Controller;
class HostObject;
class MtlBase;

// The object a node shows at a time: its object, or for a derived object
// the object at the bottom of its stack.
struct ObjectState
{
    HostObject* obj = nullptr;
};

// Asked of a node by id (0x66F226DE, 0x37FF3962).
class SkinPose : public HostInterface
{
public:
    void SetFirstSwitch(int on);
    void SetSecondSwitch(int on);
    void SetPositionInUse(int on);
    void SetRotationInUse(int on);
    void SetScaleInUse(int on);
    void SetSkinPosition(const Point3& p);
    // Euler XYZ angles, radians.
    void SetSkinRotation(const Point3& angles);
    void SetSkinScale(const Point3& s);

    int firstSwitch = 0, secondSwitch = 0, positionInUse = 0, rotationInUse = 0, scaleInUse = 0;
    Point3 position, rotation, scale{1.0f, 1.0f, 1.0f};
    bool written = false;
};

class HostNode : public Animatable
{
public:
    explicit HostNode(const char* name, bool root = false);

    HostInterface* GetInterface(const InterfaceId& id) override;
    using Animatable::GetInterface;

    const char* GetName() const;
    void SetName(const char* name);
    bool IsRootNode() const { return mRoot; }

    int NumberOfChildren();
    HostNode* GetChildNode(int index);
    HostNode* GetParentNode() const;
    // Takes the child from its parent; with keepPosition its world transform
    // at the current time stays and its local transform is worked out anew.
    void AttachChild(HostNode* child, int keepPosition = 1);
    // With keepChildren the children go to this node's parent, keeping their
    // world transforms; otherwise they are deleted as well.
    void Delete(HostTime t, int keepChildren);

    HostObject* GetObjectRef();
    void SetObjectRef(HostObject* object);
    ObjectState EvalWorldState(HostTime t);

    Controller* GetTMController();
    // False when the controller is not a transform controller.
    bool SetTMController(Controller* c);
    Matrix3 GetNodeTM(HostTime t, Interval* valid = nullptr);
    Matrix3 GetParentTM(HostTime t);
    void SetNodeTM(HostTime t, const Matrix3& tm);
    // The object offset applied before the node transform.
    Matrix3 GetObjectTM(HostTime t);

    void SetObjectOffsetPosition(const Point3& p);
    Point3 GetObjectOffsetPosition() const { return mOffsetPosition; }
    void SetObjectOffsetRotation(const Quat& q);
    Quat GetObjectOffsetRotation() const { return mOffsetRotation; }
    void SetObjectOffsetScale(const ScaleValue& s);
    ScaleValue GetObjectOffsetScale() const { return mOffsetScale; }

    void Hide(bool hidden);
    bool IsHidden() const { return Settings().hidden; }
    void SetBoneDisplay(int on);
    int GetBoneDisplay() const { return Settings().boneDisplay; }
    // The six bone options in the order of the node interface, n = 1 to 6;
    // only option 1 takes a time.
    void SetBoneOption(int n, int value, HostTime t = 0);
    int GetBoneOption(int n) const;
    void SetWireColor(unsigned long colour);
    unsigned long GetWireColor() const { return Settings().wireColor; }
    // The switch the bone pass sets to 0 after the bone options.
    void SetFurtherSwitch(int value);
    // The setting the triangle mesh import sets to 0.
    void SetNodeSetting(int value);
    // The bone pass's last call.
    void UpdateBone(HostTime t);

    Controller* GetVisibilityController();
    // False when the controller is not a float controller.
    bool SetVisibilityController(Controller* c);
    // 1 without a visibility controller.
    float GetVisibility(HostTime t);

    MtlBase* GetMaterial();
    void SetMaterial(MtlBase* material);

    HostNode* GetTarget();
    void SetIsTarget(bool target);
    bool IsTarget() const { return Settings().isTarget; }

    // A child's own refresh and the top node's whole-tree refresh.
    void Refresh();
    void RefreshTree();

    // For the dump and the runner.
    int BoneOptionTime() const { return Settings().boneOptionTime; }
    int FurtherSwitch() const { return Settings().furtherSwitch; }
    int NodeSetting() const { return Settings().nodeSetting; }
    int BoneUpdates() const { return Settings().boneUpdates; }
    int Refreshes() const { return Settings().refreshes; }
    int TreeRefreshes() const { return Settings().treeRefreshes; }
    HostNode* TargetOf() const { return mTargetOf; }
    const SkinPose& Pose() const { return Settings().pose; }
    void BindTarget(HostNode* target);
    // Drops cached world transforms of this node and every node below it.
    void InvalidateTree();
    // The children in order, holes left by removals taken out.
    const std::vector<HostNode*>& Children();

protected:
    std::string Describe() const override;
    void OnDelete() override;

private:
    // What few nodes are given: kept apart, so that a scene of many nodes
    // stays small.
    struct NodeSettings
    {
        bool hidden = false;
        int boneDisplay = 0;
        int boneOptions[6] = {};
        HostTime boneOptionTime = 0;
        unsigned long wireColor = 0;
        int furtherSwitch = -1;
        int nodeSetting = -1;
        int boneUpdates = 0;
        bool isTarget = false;
        int refreshes = 0;
        int treeRefreshes = 0;
        SkinPose pose;
    };
    const NodeSettings& Settings() const;
    NodeSettings& EditSettings();

    void Detach();
    void Link(HostNode* parent);

    std::string mName;
    bool mRoot;
    HostNode* mParent = nullptr;
    std::vector<HostNode*> mChildren;  // nulls where children left
    int mHoles = 0;
    int mSlot = -1;  // place in the parent's children
    HostObject* mObject = nullptr;
    Controller* mTM = nullptr;
    Controller* mVisibility = nullptr;
    Point3 mOffsetPosition;
    Quat mOffsetRotation;
    ScaleValue mOffsetScale;
    MtlBase* mMaterial = nullptr;
    HostNode* mTarget = nullptr;
    HostNode* mTargetOf = nullptr;
    std::unique_ptr<NodeSettings> mSettings;

    // The world transform at one time.
    Matrix3 mWorld;
    HostTime mWorldTime = 0;
    unsigned long mWorldStamp = 0;
    bool mWorldValid = false;
};
