/*
 * Keeps a pose as a list of named node matrices and finds entries by node name, in one pose or
 * across the scenes of a manager. Add refuses a matrix that conflicts with an entry of the same
 * name, and for a bind pose also checks the other bind poses the scenes list. A name index serves
 * Find; renaming or removing an entry marks it stale through m_indexed, and the next Find rebuilds
 * it.
 */
#include "scene/ZuMoxPose.h"

#include "base/ZugeMatrixMath.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[ZuMoxPose::eErrorCount] = {"Error"};

// What an index outside the entries reads. Never destroyed: a pose that
// outlives static destruction still answers.
const ZuString& EmptyName()
{
    static const ZuString* const empty = new ZuString("");
    return *empty;
}

const ZugeMatrix& SharedIdentity()
{
    static const ZugeMatrix* const identity = new ZugeMatrix();
    return *identity;
}

// Differences within the 1e-6 tolerance, such as small rounding, raise no conflict in Add.
bool SameMatrix(const ZugeMatrix& a, const ZugeMatrix& b)
{
    return ZugeMatrixCompare(a, b, 1e-6) == 0;
}

} // namespace

// The holder is null when its allocation fails, so its users test it first. The index counts as
// valid from the start because there are no entries yet.
ZuMoxPose::ZuMoxPose(ZuMoxSdkManager* manager, const char* name, bool bindPose)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_holder(new (std::nothrow) ZuMoxPoseProperties(this)),
      m_error(kErrorTexts, eErrorCount), m_kind(bindPose ? 'b' : 'r'), m_entries(16), m_indexed(true)
{
}

ZuMoxPose::~ZuMoxPose()
{
    // A scene lists poses it does not own: none keeps one that is gone.
    if (ZuMoxSdkManager* manager = GetManager())
        for (int i = 0; i < manager->GetSceneContainerCount(); ++i)
            if (ZuMoxSceneContainer* scene = manager->GetSceneContainer(i))
                scene->RemovePose(this);
    ReleaseTakeNodes();
    if (ZuMoxPoseProperties* holder = m_holder) {
        // Cleared first, so that a DisconnectAll reached while the holder goes finds none.
        m_holder = nullptr;
        holder->DestroyForOwner();
    }
    for (int i = m_entries.GetCount() - 1; i >= 0; --i)
        delete m_entries[i];
}

void ZuMoxPose::DisconnectAll()
{
    if (m_holder)
        m_holder->DisconnectAll();
}

ZuString ZuMoxPose::GetTypeName() const
{
    return ZuString(IsBindPose() ? "BindPose" : "RestPose");
}

void ZuMoxPose::InitTakeNode(ZuMoxTakeNode* take)
{
    CreateAnimatableCurveNodes(take);
}

ZuMoxCustomProperty* ZuMoxPose::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

// Entries

void ZuMoxPose::Reindex() const
{
    m_names.Clear();
    for (int i = 0; i < m_entries.GetCount(); ++i) {
        bool added = false;
        int number = m_names.Insert(m_entries[i]->mNodeName, added);
        // m_indexed stays false here, so Find scans the entries instead and tries to rebuild on
        // its next call.
        if (number < 0)
            return;
        // The first entry of a name wins, as in the scan: for the names A, B, A the index gives 0
        // for A.
        if (added)
            m_names.Value(number) = i;
    }
    m_indexed = true;
}

int ZuMoxPose::Find(const char* nodeName) const
{
    if (!nodeName)
        return -1;
    if (!m_indexed)
        Reindex();
    if (m_indexed) {
        int number = m_names.Find(nodeName);
        return number < 0 ? -1 : m_names.Value(number);
    }
    // Without memory for the index the entries are searched in order.
    for (int i = 0; i < m_entries.GetCount(); ++i)
        if (std::strcmp(m_entries[i]->mNodeName, nodeName) == 0)
            return i;
    return -1;
}

// True when the name is absent, with index set to -1, or when the stored matrix agrees, with index
// set to that entry.
bool ZuMoxPose::CheckEntry(const char* nodeName, const ZugeMatrix& matrix, int& index) const
{
    index = Find(nodeName);
    return index < 0 || SameMatrix(m_entries[index]->mMatrix, matrix);
}

// Returns the entry's index, or -1 for a null name, a conflicting matrix or lack of memory. Adding
// a listed name again with an equal matrix returns the existing index and leaves its stored matrix
// and local flag unchanged.
int ZuMoxPose::Add(const char* nodeName, const ZugeMatrix& matrix, bool local)
{
    if (!nodeName)
        return -1;
    int index = -1;
    if (IsBindPose()) {
        ZuArrayTemplate<ZuMoxPose*> poses;
        ZuArrayTemplate<int> indices;
        GetBindPoseContaining(GetManager(), nodeName, poses, indices);
        // This pose is skipped because CheckEntry compares its own entries, even when no scene
        // lists it.
        for (int i = 0; i < poses.GetCount(); ++i)
            if (poses[i] != this && !SameMatrix(poses[i]->GetMatrix(indices[i]), matrix))
                return -1;
    }
    if (!CheckEntry(nodeName, matrix, index))
        return -1;
    if (index >= 0)
        return index;
    auto* entry = new (std::nothrow) ZuMoxPoseEntry{ZuString(nodeName), matrix, local};
    if (!entry)
        return -1;
    index = m_entries.AddDoubling(entry);
    if (index < 0) {
        delete entry;
        return -1;
    }
    // A failed insertion gives up only the index, not the entry: the next Find rebuilds it.
    if (m_indexed) {
        bool added = false;
        int number = m_names.Insert(entry->mNodeName, added);
        if (number < 0)
            m_indexed = false;
        else if (added)
            m_names.Value(number) = index;
    }
    return index;
}

ZuMoxPoseEntry* ZuMoxPose::GetEntry(int index) const
{
    return m_entries.IsValidIndex(index) ? m_entries[index] : nullptr;
}

const ZuString& ZuMoxPose::GetNodeName(int index) const
{
    const ZuMoxPoseEntry* entry = GetEntry(index);
    return entry ? entry->mNodeName : EmptyName();
}

void ZuMoxPose::SetNodeName(int index, const char* name)
{
    ZuMoxPoseEntry* entry = GetEntry(index);
    if (!entry || !name || !*name)
        return;
    entry->mNodeName = name;
    // The index still maps the old name. If two entries now share a name, Find returns the lower
    // index.
    m_indexed = false;
}

const ZugeMatrix& ZuMoxPose::GetMatrix(int index) const
{
    const ZuMoxPoseEntry* entry = GetEntry(index);
    // The reference to an entry's matrix is good only until that entry is removed.
    return entry ? entry->mMatrix : SharedIdentity();
}

bool ZuMoxPose::IsLocalMatrix(int index) const
{
    const ZuMoxPoseEntry* entry = GetEntry(index);
    return entry && entry->mLocal;
}

void ZuMoxPose::Remove(int index)
{
    ZuMoxPoseEntry* entry = GetEntry(index);
    if (!entry)
        return;
    m_entries.RemoveAt(index);
    delete entry;
    // The index stores positions, which a removal can shift.
    m_indexed = false;
}

// Searches

bool ZuMoxPose::Search(ZuMoxSdkManager* manager, const char* nodeName, char kind, ZuArrayTemplate<ZuMoxPose*>& poses,
                       ZuArrayTemplate<int>& indices)
{
    // Matches are appended to whatever the arrays hold; the result tells only whether this call
    // added one.
    if (!manager || !nodeName)
        return false;
    bool found = false;
    for (int s = 0; s < manager->GetSceneContainerCount(); ++s) {
        ZuMoxSceneContainer* scene = manager->GetSceneContainer(s);
        for (int p = 0; scene && p < scene->GetPoseCount(); ++p) {
            ZuMoxPose* pose = scene->GetPose(p);
            // Kind 0 accepts bind and rest poses alike.
            if (!pose || (kind && pose->m_kind != kind))
                continue;
            int index = pose->Find(nodeName);
            if (index < 0 || poses.AddDoubling(pose) < 0)
                continue;
            // The arrays run in parallel, poses[i] belonging to indices[i], so the pose just added
            // is taken back when its index cannot be stored.
            if (indices.AddDoubling(index) < 0) {
                poses.RemoveLast();
                continue;
            }
            found = true;
        }
    }
    return found;
}

bool ZuMoxPose::GetPosesContaining(ZuMoxSdkManager* manager, const char* nodeName, ZuArrayTemplate<ZuMoxPose*>& poses,
                                   ZuArrayTemplate<int>& indices)
{
    return Search(manager, nodeName, 0, poses, indices);
}

bool ZuMoxPose::GetBindPoseContaining(ZuMoxSdkManager* manager, const char* nodeName,
                                      ZuArrayTemplate<ZuMoxPose*>& poses, ZuArrayTemplate<int>& indices)
{
    return Search(manager, nodeName, 'b', poses, indices);
}

bool ZuMoxPose::GetRestPoseContaining(ZuMoxSdkManager* manager, const char* nodeName,
                                      ZuArrayTemplate<ZuMoxPose*>& poses, ZuArrayTemplate<int>& indices)
{
    return Search(manager, nodeName, 'r', poses, indices);
}

} // namespace moxsdk_2005_08_beta1
