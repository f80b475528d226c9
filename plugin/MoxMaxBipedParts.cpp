/*
 * Turns a host node into a Biped part and reads what a Biped record holds about such parts. A node
 * goes through the Biped core interface to a group and index, and these pick an entry with its
 * name, node id and effector id from a fixed table. Other functions carry world-space values into
 * the parent's space and write them as curve keys. The rest are bounded lookups in the record,
 * where null, zero or false stands for a missing entry, and an index that sorts limb keys by
 * number.
 */
#include "plugin/MoxMaxBipedParts.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxNode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Lookups hand this out by reference when nothing matches, so it needs static lifetime.
constexpr BipedPartEntry kEmpty{nullptr, -1, -1};

// A row of the sparse source list; Table() spreads the rows over the full grid.
struct Listed
{
    int group;
    int index;
    BipedPartEntry entry;
};

// The listed parts; every other entry is empty.
const Listed kListed[] = {
    {0, 0, {"LeftShoulder", 11, -1}},
    {0, 1, {"LeftArm", 12, 13}},
    {0, 2, {"LeftForeArm", 13, 7}},
    {0, 3, {"LeftHand", 14, 3}},
    {1, 0, {"RightShoulder", 15, -1}},
    {1, 1, {"RightArm", 16, 14}},
    {1, 2, {"RightForeArm", 17, 8}},
    {1, 3, {"RightHand", 18, 4}},
    {2, 0, {"LeftThumb1", 37, 20}},
    {2, 1, {"LeftThumb2", 38, 20}},
    {2, 2, {"LeftThumb3", 39, 20}},
    {2, 3, {"LeftIndex1", 40, 21}},
    {2, 4, {"LeftIndex2", 41, 21}},
    {2, 5, {"LeftIndex3", 42, 21}},
    {2, 6, {"LeftMiddle1", 43, 22}},
    {2, 7, {"LeftMiddle2", 44, 22}},
    {2, 8, {"LeftMiddle3", 45, 22}},
    {2, 9, {"LeftRing1", 46, 23}},
    {2, 10, {"LeftRing2", 47, 23}},
    {2, 11, {"LeftRing3", 48, 23}},
    {2, 12, {"LeftPinky1", 49, 24}},
    {2, 13, {"LeftPinky2", 50, 24}},
    {2, 14, {"LeftPinky3", 51, 24}},
    {3, 0, {"RightThumb1", 52, 26}},
    {3, 1, {"RightThumb2", 53, 26}},
    {3, 2, {"RightThumb3", 54, 26}},
    {3, 3, {"RightIndex1", 55, 27}},
    {3, 4, {"RightIndex2", 56, 27}},
    {3, 5, {"RightIndex3", 57, 27}},
    {3, 6, {"RightMiddle1", 58, 28}},
    {3, 7, {"RightMiddle2", 59, 28}},
    {3, 8, {"RightMiddle3", 60, 28}},
    {3, 9, {"RightRing1", 61, 29}},
    {3, 10, {"RightRing2", 62, 29}},
    {3, 11, {"RightRing3", 63, 29}},
    {3, 12, {"RightPinky1", 64, 30}},
    {3, 13, {"RightPinky2", 65, 30}},
    {3, 14, {"RightPinky3", 66, 30}},
    {4, 0, {"LeftUpLeg", 1, 16}},
    {4, 1, {"LeftLeg", 2, 5}},
    {4, 2, {"LeftAnkle", 3, 1}},
    {4, 3, {"LeftFoot", 4, 11}},
    {5, 0, {"RightUpLeg", 5, 17}},
    {5, 1, {"RightLeg", 6, 6}},
    {5, 2, {"RightAnkle", 7, 2}},
    {5, 3, {"RightFoot", 8, 12}},
    {6, 0, {"LeftFootThumbA", 132, 32}},
    {6, 1, {"LeftFootThumbB", 133, 32}},
    {6, 2, {"LeftFootThumbC", 134, 32}},
    {6, 3, {"LeftFootIndexA", 137, 33}},
    {6, 4, {"LeftFootIndexB", 138, 33}},
    {6, 5, {"LeftFootIndexC", 139, 33}},
    {6, 6, {"LeftFootMiddleA", 142, 34}},
    {6, 7, {"LeftFootMiddleB", 143, 34}},
    {6, 8, {"LeftFootMiddleC", 144, 34}},
    {6, 9, {"LeftFootRingA", 147, 35}},
    {6, 10, {"LeftFootRingB", 148, 35}},
    {6, 11, {"LeftFootRingC", 149, 35}},
    {6, 12, {"LeftFootPinkyA", 152, 36}},
    {6, 13, {"LeftFootPinkyB", 153, 36}},
    {6, 14, {"LeftFootPinkyC", 154, 36}},
    {7, 0, {"RightFootThumbA", 162, 38}},
    {7, 1, {"RightFootThumbB", 163, 38}},
    {7, 2, {"RightFootThumbC", 164, 38}},
    {7, 3, {"RightFootIndexA", 167, 39}},
    {7, 4, {"RightFootIndexB", 168, 39}},
    {7, 5, {"RightFootIndexC", 169, 39}},
    {7, 6, {"RightFootMiddleA", 172, 40}},
    {7, 7, {"RightFootMiddleB", 173, 40}},
    {7, 8, {"RightFootMiddleC", 174, 40}},
    {7, 9, {"RightFootRingA", 177, 41}},
    {7, 10, {"RightFootRingB", 178, 41}},
    {7, 11, {"RightFootRingC", 179, 41}},
    {7, 12, {"RightFootPinkyA", 182, 42}},
    {7, 13, {"RightFootPinkyB", 183, 42}},
    {7, 14, {"RightFootPinkyC", 184, 42}},
    {8, 0, {"Spine0", 9, 9}},
    {8, 1, {"Spine1", 10, -1}},
    {8, 2, {"Spine2", 29, -1}},
    {8, 3, {"Spine3", 30, -1}},
    {8, 4, {"Spine4", 31, -1}},
    {10, 0, {"Head", 20, 15}},
    {11, 0, {"Hips", 0, 0}},
    {12, 0, {"Reference", 67, -1}},
    {13, 0, {"Reference", 67, -1}},
    {14, 0, {"Reference", 67, -1}},
    {16, 0, {"Neck", 19, 10}},
    {16, 1, {"Neck1", 92, -1}},
    {16, 2, {"Neck2", 93, -1}},
    {16, 3, {"Neck3", 94, -1}},
    {16, 4, {"Neck4", 95, -1}},
    {19, 0, {"Prop1", 71, -1}},
    {20, 0, {"Prop2", 72, -1}},
    {21, 0, {"Prop3", 73, -1}},
};

using PartTable = std::array<BipedPartEntry, kBipedPartGroups * kBipedPartsPerGroup>;

// Built on the first call and shared afterwards. The grid is flat: group * 15 + index, so
// RightHand at group 1, index 3 lands in slot 18 of 375. Slots without a row keep the empty entry.
const PartTable& Table()
{
    static const PartTable table = [] {
        PartTable t;
        t.fill(kEmpty);
        for (const Listed& l : kListed)
            t[l.group * kBipedPartsPerGroup + l.index] = l.entry;
        return t;
    }();
    return table;
}

// Red, green and blue from 0 to 1. The row count must stay equal to the modulus in
// SetCurveColorByIndex.
const float kPalette[20][3] = {
    {1, 0, 0},       {0, 1, 0},       {0, 0, 1},          {1, 1, 0},       {0, 1, 1},
    {1, 0, 1},       {0.47f, 0, 0},   {0.3f, 0.61f, 0},   {0.51f, 0.75f, 1}, {1, 0.49f, 0},
    {0.57f, 0, 1},   {1, 0.78f, 1},   {0, 0.35f, 0},      {1, 0.98f, 0.61f}, {0.65f, 0.49f, 0.31f},
    {0.8f, 0.8f, 0.8f}, {0.78f, 1, 0.61f}, {1, 0.86f, 0.73f}, {0.37f, 0, 0.37f}, {0.65f, 0.65f, 0},
};

HostNode* HostOf(const MoxMaxNode* node)
{
    return node ? node->GetHostNode() : nullptr;
}

// The answer points into the vector itself, so it holds only until the list is changed.
template <class T>
const T* At(const std::vector<T>& list, int index)
{
    return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}

const BipedSampledTimes* SampledTimesOf(const BipedStructure* record, const char* name)
{
    if (!record || !name)
        return nullptr;
    for (const BipedSampledTimes& entry : record->sampledTimes)
        if (entry.part == name)
            return &entry;
    return nullptr;
}

}  // namespace

const BipedPartEntry& GetBipedPartEntry(int group, int index)
{
    // Group and index are tested apart, since a flat test would let an overlong index slip into
    // the next group: group 0, index 15 would give slot 15, which is RightShoulder.
    if (group < 0 || group >= kBipedPartGroups || index < 0 || index >= kBipedPartsPerGroup)
        return kEmpty;
    return Table()[group * kBipedPartsPerGroup + index];
}

// A missing interface comes back as null, and dynamic_cast passes null through. The interface is
// asked for again on each call, not kept.
BipedCore* GetBipedCore()
{
    return dynamic_cast<BipedCore*>(GetCOREInterface(hostid::BipedCore));
}

const BipedPartEntry& BipedPartEntryOf(HostNode* node)
{
    BipedCore* core = node ? GetBipedCore() : nullptr;
    int group = -1, index = -1;
    // The order matters: the identification fills group and index, which the validity test then
    // reads.
    if (!core || !core->GetPartIdentification(node, &group, &index) || !core->IsValidPart(node, group, index))
        return kEmpty;
    return GetBipedPartEntry(group, index);
}

// The text is a literal of the table, so callers may keep the pointer; null means no listed part.
const char* BipedPartName(HostNode* node)
{
    return BipedPartEntryOf(node).name;
}

const char* BipedPartNameOfNode(const MoxMaxNode* node)
{
    return BipedPartName(HostOf(node));
}

int BipedCharacterNodeId(HostNode* node)
{
    return BipedPartEntryOf(node).nodeId;
}

int BipedCharacterNodeIdOfNode(const MoxMaxNode* node)
{
    return BipedCharacterNodeId(HostOf(node));
}

// Does the identification itself instead of using BipedPartEntryOf, because the link tests need
// the raw group and index, which an entry does not carry. Listed parts may answer -1 as well, such
// as LeftShoulder.
int BipedEffectorId(HostNode* node, const BipedStructure* record)
{
    BipedCore* core = node ? GetBipedCore() : nullptr;
    int group = -1, index = -1;
    if (!core || !core->GetPartIdentification(node, &group, &index) || !core->IsValidPart(node, group, index))
        return -1;
    if (record && (group == 2 || group == 3) && index < record->header.fingerLinks - 1)
        return -1;
    if (record && (group == 6 || group == 7) && index < record->header.toeLinks - 1)
        return -1;
    return GetBipedPartEntry(group, index).effectorId;
}

int BipedEffectorIdOfNode(const MoxMaxNode* node)
{
    // A node without a record passes null here, which switches the link count tests off.
    return BipedEffectorId(HostOf(node), node ? node->GetBipedRecord() : nullptr);
}

ZuTime TimeFromFrames(int frame)
{
    ZuTime time;
    // Divided as doubles, as whole numbers would drop the fraction: frame 15 at 30 frames a second
    // is 0.5 seconds, not 0.
    time.SetFromSeconds(double(frame) / double(::GetFrameRate()));
    return time;
}

void CopyCurveKeys(ZuFCurve* destination, ZuFCurve* source)
{
    if (!destination || !source || source->KeyGetCount() == 0)
        return;
    // The infinite range keeps the time limits from cutting off a source key.
    destination->Replace(*source, ZuTimeMinusInfinite, ZuTimeInfinite, false, true);
}

void SetCurveColorByIndex(ZuFCurve* curve, int index)
{
    if (!curve)
        return;
    // Negative indices are caught before the modulus, whose result in C++ keeps the sign and would
    // read ahead of the array. Index 23 gives row 3, yellow.
    curve->SetColor(kPalette[index < 0 ? 0 : index % 20]);
}

// Sets the value into an otherwise neutral matrix, multiplies by the inverse of the parent's
// matrix and reads the same component back. With an unrotated parent at (10, 0, 0), a translation
// of (12, 0, 0) becomes (2, 0, 0). Without a parent the identity is used.
int BipedKeyToParentSpace(const MoxMaxNode* node, HostTime t, const BipedStructure*, Point3& value, char kind)
{
    if (kind != 't' && kind != 'r' && kind != 's')
        return 0;
    HostNode* host = HostOf(node);
    HostNode* parent = host ? host->GetParentNode() : nullptr;
    Matrix3 p(1);
    // The node that owns the record takes its parent's transform from the scene; the others ask
    // the Biped core for the parent's world rotation and position. Neither way leaves scale in the
    // matrix, so scale factors are not divided by the parent's.
    if (node && node->OwnsBipedRecord()) {
        if (parent)
            p = RemoveScale(parent->GetNodeTM(t));
    } else if (BipedCore* core = GetBipedCore(); core && parent) {
        core->GetWorldRotation(parent, t).MakeMatrix(p);
        p.SetTrans(core->GetWorldPosition(parent, t));
    }
    Matrix3 local(1);
    if (kind == 't') {
        local.SetTrans(value);
    } else if (kind == 'r') {
        // The angles are applied about X, then Y, then Z, so callers must supply them in that
        // order and in radians.
        local.RotateX(value.x);
        local.RotateY(value.y);
        local.RotateZ(value.z);
    } else {
        local.Scale(value);
    }
    AffineParts parts;
    decomp_affine(local * Inverse(p), &parts);
    if (kind == 't') {
        value = parts.t;
    } else if (kind == 'r') {
        float angles[3];
        QuatToEuler(parts.q, angles);
        value = Point3(angles[0], angles[1], angles[2]);
    } else {
        value = parts.k;
    }
    return 0;
}

void PlotBipedKeyAtTime(const MoxMaxNode* node, int i, HostTime t, const BipedStructure* record,
                        ZuFCurve* translation[3], ZuFCurve* rotation[3], ZuFCurve* scaling[3])
{
    BipedCore* core = GetBipedCore();
    HostNode* host = HostOf(node);
    if (!core || !host)
        return;
    Point3 position = core->GetWorldPosition(host, t);
    // Position and rotation are converted in separate calls because each call handles one
    // component and overwrites its argument.
    BipedKeyToParentSpace(node, t, record, position, 't');
    float angles[3];
    QuatToEuler(core->GetWorldRotation(host, t), angles);
    Point3 turn(angles[0], angles[1], angles[2]);
    BipedKeyToParentSpace(node, t, record, turn, 'r');
    ZuTime time = TimeFromHostTicks(t);
    for (int axis = 0; axis < 3; ++axis) {
        // Degrees come last, since the parent-space step works in radians. Scaling is written as a
        // constant 1.
        const float values[3] = {position[axis], turn[axis] * kBipedRadiansToDegrees, 1.0f};
        ZuFCurve* curves[3] = {translation[axis], rotation[axis], scaling[axis]};
        // Null curves are skipped, and so is an index beyond a curve's capacity: no room is made
        // here, so the caller has to open a key batch of sufficient size first.
        for (int c = 0; c < 3; ++c)
            if (curves[c] && i >= 0 && i < curves[c]->KeyGetCapacity())
                curves[c]->KeyGetPtr(i)->SetTCB(time, values[c], 0.0f, 0.0f, 0.0f);
    }
}

// ---- the record

const Matrix3* FindFigureTransform(const BipedStructure* record, const char* name)
{
    if (!record || !name)
        return nullptr;
    // The first match wins, and the answer points into the record's own list.
    for (const BipedFigureTransform& entry : record->figureTransforms)
        if (entry.name == name)
            return &entry.transform;
    return nullptr;
}

const BipedRootHorizontalKey* GetRootHorizontalKey(const BipedStructure* record, int index)
{
    return record ? At(record->rootHorizontal, index) : nullptr;
}

const BipedRootVerticalKey* GetRootVerticalKey(const BipedStructure* record, int index)
{
    return record ? At(record->rootVertical, index) : nullptr;
}

const BipedRootTurningKey* GetRootTurningKey(const BipedStructure* record, int index)
{
    return record ? At(record->rootTurning, index) : nullptr;
}

// Capped at the most keys a curve can take, so a longer list loses its tail instead of overrunning
// the key batch.
int GetRootHorizontalKeyCount(const BipedStructure* record)
{
    return record ? int(std::min<std::size_t>(record->rootHorizontal.size(), ZuFCurve::kMaxKeyCount)) : 0;
}

int GetRootVerticalKeyCount(const BipedStructure* record)
{
    return record ? int(std::min<std::size_t>(record->rootVertical.size(), ZuFCurve::kMaxKeyCount)) : 0;
}

int GetRootTurningKeyCount(const BipedStructure* record)
{
    return record ? int(std::min<std::size_t>(record->rootTurning.size(), ZuFCurve::kMaxKeyCount)) : 0;
}

int GetSampledTimeCount(const BipedStructure* record, const char* name)
{
    const BipedSampledTimes* entry = SampledTimesOf(record, name);
    return entry ? int(std::min<std::size_t>(entry->times.size(), ZuFCurve::kMaxKeyCount)) : 0;
}

// When there is no such entry, out keeps the value the caller gave it.
bool GetSampledTime(const BipedStructure* record, const char* name, int index, HostTime& out)
{
    const BipedSampledTimes* entry = SampledTimesOf(record, name);
    const HostTime* time = entry ? At(entry->times, index) : nullptr;
    if (time)
        out = *time;
    return time != nullptr;
}

// Holds pointers into the record's lists, so the record must outlive the index and its limb keys
// must stay unchanged. Example: a part with keys numbered 1, 2, 4 and 5 gets four slots; 5 has no
// slot, 3 is missing, and the run ends with a count of 2.
BipedLimbKeyIndex::BipedLimbKeyIndex(const BipedStructure* record, const char* onlyName)
{
    if (!record)
        return;
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<BipedLimbKey>& list = record->limbKeys[kind];
        auto& byName = m_kinds[kind];
        // Slots by key number, as many as the part has entries.
        for (const BipedLimbKey& key : list)
            if (!onlyName || key.part == onlyName)
                byName[key.part].push_back(nullptr);
        // Cut before the keys are placed, so numbers above the curve limit fail the range test
        // below.
        for (auto& [name, slots] : byName)
            if (slots.size() > std::size_t(ZuFCurve::kMaxKeyCount))
                slots.resize(std::size_t(ZuFCurve::kMaxKeyCount));
        for (const BipedLimbKey& key : list) {
            // Uses find and not the subscript, which would create empty entries for the parts that
            // onlyName leaves out.
            auto found = byName.find(key.part);
            if (found == byName.end())
                continue;
            std::vector<const BipedLimbKey*>& slots = found->second;
            // Numbers start at 1 and slots at 0. A slot already taken is kept, so the first key of
            // a repeated number wins.
            if (key.number >= 1 && std::size_t(key.number) <= slots.size() && !slots[std::size_t(key.number) - 1])
                slots[std::size_t(key.number) - 1] = &key;
        }
        for (auto& [name, slots] : byName) {
            // Cutting at the first gap leaves no null inside a list, which lets callers use GetKey
            // below the count without a null test.
            std::size_t run = 0;
            while (run < slots.size() && slots[run])
                ++run;
            slots.resize(run);
        }
    }
}

const std::vector<const BipedLimbKey*>* BipedLimbKeyIndex::Keys(int kind, const char* name) const
{
    // The name is tested because the map lookup builds a std::string from it, which a null pointer
    // does not allow.
    if (kind < 1 || kind > 3 || !name)
        return nullptr;
    auto found = m_kinds[kind - 1].find(name);
    return found == m_kinds[kind - 1].end() ? nullptr : &found->second;
}

int BipedLimbKeyIndex::GetCount(int kind, const char* name) const
{
    const std::vector<const BipedLimbKey*>* keys = Keys(kind, name);
    return keys ? int(keys->size()) : 0;
}

const BipedLimbKey* BipedLimbKeyIndex::GetKey(int kind, const char* name, int n) const
{
    const std::vector<const BipedLimbKey*>* keys = Keys(kind, name);
    return keys && n >= 0 && std::size_t(n) < keys->size() ? (*keys)[std::size_t(n)] : nullptr;
}

}  // namespace moxsdk_2005_08_beta1
