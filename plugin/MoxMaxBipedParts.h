#pragma once
// The parts of a host Biped as character nodes and effectors, their lookups
// through the Biped core interface, Biped key values taken into the
// parent's space, and the bounded reads of a Biped structure record.
#include "base/ZuTime.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/HostTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

class BipedCore;
class HostNode;
class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class MoxMaxNode;
class ZuMoxNode;

// A Biped part and the rig marker that takes its keys.
struct BipedPlotPair
{
    MoxMaxNode* source;
    ZuMoxNode* target;
};

// One entry of the part table: null name and ids -1 for an empty one.
struct BipedPartEntry
{
    const char* name;
    int nodeId;
    int effectorId;
};

inline constexpr int kBipedPartGroups = 25;
inline constexpr int kBipedPartsPerGroup = 15;
// Biped key angles in radians to the curves' degrees.
inline constexpr float kBipedRadiansToDegrees = 57.29578f;

// The entry of a group and index; the empty entry outside the table.
const BipedPartEntry& GetBipedPartEntry(int group, int index);

// The host's Biped core interface; null without the character add-on.
BipedCore* GetBipedCore();

// The table entry of the host node's part, or the empty entry when the node
// is no part or fails the validity test.
const BipedPartEntry& BipedPartEntryOf(HostNode* node);
const char* BipedPartName(HostNode* node);
const char* BipedPartNameOfNode(const MoxMaxNode* node);
int BipedCharacterNodeId(HostNode* node);
int BipedCharacterNodeIdOfNode(const MoxMaxNode* node);
// Finger and toe links below the last of their chain drive no effector
// when the record tells the link counts.
int BipedEffectorId(HostNode* node, const BipedStructure* record);
int BipedEffectorIdOfNode(const MoxMaxNode* node);

// frame / the host's frame rate seconds.
ZuTime TimeFromFrames(int frame);
// The destination's keys over the source's key span become the source's;
// nothing when the source has none.
void CopyCurveKeys(ZuFCurve* destination, ZuFCurve* source);
// The palette colour of index mod 20; red for a negative index.
void SetCurveColorByIndex(ZuFCurve* curve, int index);

// A Biped value of the node at the time taken from world space into its
// parent's: 't' a translation, 'r' Euler angles (radians), 's' scale
// factors; any other kind is left as it is. Answers 0.
int BipedKeyToParentSpace(const MoxMaxNode* node, HostTime t, const BipedStructure* record, Point3& value,
                          char kind);
// Key i of the nine curves (translation, rotation in degrees, scaling) from
// the part's world position and rotation at the host time.
void PlotBipedKeyAtTime(const MoxMaxNode* node, int i, HostTime t, const BipedStructure* record,
                        ZuFCurve* translation[3], ZuFCurve* rotation[3], ZuFCurve* scaling[3]);

// ---- the record, read within its lists

// The transform of the first figure-transform entry of exactly that name.
const Matrix3* FindFigureTransform(const BipedStructure* record, const char* name);
// Null at or beyond the list's end.
const BipedRootHorizontalKey* GetRootHorizontalKey(const BipedStructure* record, int index);
const BipedRootVerticalKey* GetRootVerticalKey(const BipedStructure* record, int index);
const BipedRootTurningKey* GetRootTurningKey(const BipedStructure* record, int index);
int GetRootHorizontalKeyCount(const BipedStructure* record);
int GetRootVerticalKeyCount(const BipedStructure* record);
int GetRootTurningKeyCount(const BipedStructure* record);
// The sampled times of the first entry of that name.
int GetSampledTimeCount(const BipedStructure* record, const char* name);
// False at or beyond the entry's end.
bool GetSampledTime(const BipedStructure* record, const char* name, int index, HostTime& out);

// The limb keys of a record by kind (1 to 3) and part name, in key-number
// order, built in one pass over the record. A part's keys run from number 1
// up to the first number missing within its entry count; later ones (and
// the second of a number met twice) are not reached.
class BipedLimbKeyIndex
{
public:
    // Every part of the record; with a name, that part's alone.
    explicit BipedLimbKeyIndex(const BipedStructure* record, const char* onlyName = nullptr);
    int GetCount(int kind, const char* name) const;
    // Key number n + 1; null beyond the count.
    const BipedLimbKey* GetKey(int kind, const char* name, int n) const;

private:
    const std::vector<const BipedLimbKey*>* Keys(int kind, const char* name) const;
    std::unordered_map<std::string, std::vector<const BipedLimbKey*>> m_kinds[3];
};

// ---- plotting

// The Biped's keys of the source onto the nine transform curves: the root's
// horizontal, vertical and turning keys, a limb's keys of each kind (kinds
// 1, 3, 2; the flags tell which had keys), or, for a limb without keys of
// its own, samples at its key times (all three flags set). world keeps the
// values as the Biped gives them. The index, when given, holds the record's
// limb keys. True when any key was written.
bool PlotBipedKeys(MoxMaxNode* node, ZuFCurve* curves[9], bool& kind1, bool& kind2, bool& kind3, bool world,
                   const BipedLimbKeyIndex* index = nullptr);
// The source's Biped keys as the target's take "Take 001".
void PlotBipedTake(const BipedPlotPair& pair, bool world, const BipedLimbKeyIndex* index = nullptr);

}  // namespace moxsdk_2005_08_beta1
