#pragma once
// The character add-on's Biped (core interface, controllers and their two
// interfaces) and the character-solver utility's host side (its function
// interface, character objects and bone marks). Both record what they are
// asked and solve nothing.
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostObjects.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class HostNode;
class Interface;

// ------------------------------------------------------------------ Biped

// Interface A of a Biped transform controller: the key-editing bracket and
// the numbered operations the plug-in forwards nodes to.
class BipedKeyEditing : public HostInterface
{
public:
    void BeginKeyEditing() { ++begins; }
    void EndKeyEditing() { ++ends; }
    int Operation10(HostNode* node);
    int Operation11(HostNode* node);
    int begins = 0, ends = 0;
    std::vector<std::string> calls;
};

// Interface B: the controller standing for the node's transform.
class BipedTransformQuery : public HostInterface
{
public:
    explicit BipedTransformQuery(Controller* owner) : mOwner(owner) {}
    Controller* GetTransformController() { return mOwner; }
    int Operation10(HostNode* node);
    std::vector<std::string> calls;

private:
    Controller* mOwner;
};

// The transform controller of a Biped part, holding the local transform the
// host-scene file gave; its position, rotation and scale controllers are
// Biped sub-controllers. Nothing sets its value.
class BipedController : public Controller
{
public:
    BipedController(bool root, const Matrix3& local);
    HostInterface* GetInterface(const InterfaceId& id) override;
    using Animatable::GetInterface;
    Controller* GetPositionController() override { return mSub[0]; }
    Controller* GetRotationController() override { return mSub[1]; }
    Controller* GetScaleController() override { return mSub[2]; }
    bool SetPositionController(Controller* c) override;
    bool SetRotationController(Controller* c) override;
    bool SetScaleController(Controller* c) override;

    BipedKeyEditing editing;
    BipedTransformQuery query{this};
    const Matrix3& Local() const { return mLocal; }
    // Local transforms by time, each held until the next; none: the one
    // local transform.
    void SetKeys(const std::vector<std::pair<HostTime, Matrix3>>& locals);

protected:
    void Evaluate(HostTime t, ValueBox& out, Interval& valid) override;
    void Assign(HostTime t, const ValueBox& value) override;
    Matrix3 EvaluateLocal(HostTime t, Interval& valid) override;
    void AssignLocal(HostTime t, const Matrix3& local) override;

private:
    Matrix3 mLocal;
    std::map<HostTime, Matrix3> mKeys;
    Controller* mSub[3];
};

// A Biped sub-controller: the position, rotation or scale of the part.
class BipedSubController : public Controller
{
public:
    BipedSubController(ValueType type, const ValueBox& value);

protected:
    void Evaluate(HostTime t, ValueBox& out, Interval& valid) override;
    void Assign(HostTime t, const ValueBox& value) override;

private:
    ValueBox mValue;
};

struct BipedFigureTransform
{
    std::string name;
    Matrix3 transform;
};

// The Biped's keys: times are frame numbers; tension, continuity and bias
// run from 0 to 50, 25 being neutral.
struct BipedRootHorizontalKey
{
    int time = 0;
    float tension = 25, continuity = 25, bias = 25;
    float x = 0, y = 0;
};

struct BipedRootVerticalKey
{
    int time = 0;
    float tension = 25, continuity = 25, bias = 25;
    float z = 0;
};

struct BipedRootTurningKey
{
    int time = 0;
    float tension = 25, continuity = 25, bias = 25;
    Quat rotation;
};

// A limb's key of one of the three kinds; numbers count from 1.
struct BipedLimbKey
{
    std::string part;
    int number = 1;
    int time = 0;
    float tension = 25, continuity = 25, bias = 25;
    Point3 position;
    Quat rotation;
    Point3 scale = Point3(1.0f, 1.0f, 1.0f);
};

// The host times at which a part without keys of its own is sampled.
struct BipedSampledTimes
{
    std::string part;
    std::vector<HostTime> times;
};

struct BipedStructureHeader
{
    int legLinks = 0;
    int fingerLinks = 0;
    int toeLinks = 0;
};

// What the core interface fills for a Biped root, empty until then: the
// link counts, and the nine lists in the host's order.
struct BipedStructure
{
    BipedStructureHeader header;
    std::vector<std::string> first;  // kept, never read
    std::vector<BipedFigureTransform> figureTransforms;
    std::vector<BipedRootVerticalKey> rootVertical;
    std::vector<BipedRootHorizontalKey> rootHorizontal;
    std::vector<BipedRootTurningKey> rootTurning;
    std::vector<BipedLimbKey> limbKeys[3];
    std::vector<BipedSampledTimes> sampledTimes;
};

// A part of a Biped as the host-scene file or a test lists it. The core
// answers the group and index for it, which may lie outside the part table,
// and its validity test fails when valid is false.
struct BipedPart
{
    HostNode* node;
    int group;
    int index;
    Matrix3 world;
    bool valid = true;
};

// Asked of the main interface by id (0x36d35062, 0x080f5b2f); the operations
// in the interface's order.
class BipedCore : public HostInterface
{
public:
    bool FillStructure(HostNode* root, BipedStructure* record, Interface* main);
    HostNode* GetRootNode(HostNode* node);
    Point3 GetWorldPosition(HostNode* node, HostTime t);
    Quat GetWorldRotation(HostNode* node, HostTime t);
    bool GetPartIdentification(HostNode* node, int* group, int* index);
    bool IsValidPart(HostNode* node, int group, int index);
};

// The parts the host-scene file gave; the first listed of a Biped whose
// parent is no part is its root.
std::vector<BipedPart>& BipedParts();
// Makes the node a part: its transform controller becomes a Biped
// controller standing for the world transform given.
bool AddBipedPart(HostNode* node, int group, int index, const Matrix3& world, std::string* error);
// What the core answers for a part: any group and index, and whether it is
// valid. False when the node is no part.
bool SetBipedPartIdentification(HostNode* node, int group, int index, bool valid);
// The part's local transforms by time: each holds from its time to the
// next one's, the first before it too. False when the node is no part.
bool SetBipedPartKeys(HostNode* node, const std::vector<std::pair<HostTime, Matrix3>>& locals);
// What FillStructure gives for the root from now on; the figure transforms
// come from the parts when the contents list none.
void SetBipedContents(HostNode* root, const BipedStructure& contents);
// One line per record filled: fill "ROOT".
const std::vector<std::string>& BipedFills();

// ----------------------------------------------------------------- solver

// Asked of the main interface by id (0x4E224F00, 0x4F0D3400); the plug-in
// only tests for it.
class SolverFunctions : public HostInterface
{
};

// The interface (0x2C4629F5, 0x2F2365D6) of a solver character's object:
// the properties its script sets and reads, and the initial pose of its
// bones.
class SolverCharacter : public HostInterface
{
public:
    std::map<std::string, HostNode*> bones;  // slot name -> node
    std::map<std::string, double> values;     // parameter stem (and _Mode, _x ...) -> value
    std::vector<std::string> poses;           // setBoneInitialPose lines
    std::map<int, Matrix3> initialPoses;      // character node id -> world transform
    std::vector<std::string> calls;           // characterize, setInitialPose
    // While in the initial pose: the bones moved, parents first, with the
    // world transforms they had before.
    std::vector<std::pair<HostNode*, Matrix3>> held;
};

class SolverCharacterObject : public HostObject
{
public:
    SolverCharacterObject();
    HostInterface* GetInterface(const InterfaceId& id) override;
    using Animatable::GetInterface;
    SolverCharacter character;
};

// Marks an object as that of a bone the solver drives: it then answers the
// bone interface (0x4F97224B, 0x5C1626AD).
void MarkSolverBone(HostObject* object);
bool IsSolverBone(const HostObject* object);
HostInterface* SolverBoneInterface();

// The function interfaces of the add-on and the utility, when present.
HostInterface* CharacterCoreInterface(const InterfaceId& id);
// Forgets the parts, Biped contents and fills and bone marks (with the
// host scene).
void ResetCharacters();
