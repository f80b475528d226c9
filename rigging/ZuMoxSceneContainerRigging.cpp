// The members of ZuMoxSceneContainer that reach the constraints, characters,
// control-set plugs, character poses and lights of this folder.

#include "base/ZuPath.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxConstraintAim.h"
#include "rigging/ZuMoxConstraintChannel.h"
#include "rigging/ZuMoxConstraintSingleChainIK.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Removed from the list and deleted as the scene deletes what it owns.
template <class T, class Delete>
void DeleteAt(ZuArrayTemplate<T*>& list, int index, Delete remove)
{
    // An index outside the list does nothing, so the callers pass theirs on without testing it.
    if (!list.IsValidIndex(index))
        return;
    // The entry leaves the list before the object is deleted, so the list never holds a pointer to
    // a dead object while the deleter runs.
    T* object = list.RemoveAt(index);
    remove(object);
}

// Works back from the last entry. Each pass takes one entry out before deleting it, so the count
// falls until the loop ends: with three entries, indexes 2, 1 and 0 go in turn.
template <class T, class Delete>
void DeleteEvery(ZuArrayTemplate<T*>& list, Delete remove)
{
    while (list.GetCount() > 0)
        DeleteAt(list, list.GetCount() - 1, remove);
}

// Takes null too, which CreateCharacterPose passes on when the allocation failed.
void DeletePose(ZuMoxCharacterPose* pose)
{
    // The connections are cut while the pose is still a whole object, before its destructor
    // starts.
    if (pose)
        pose->DisconnectAll();
    delete pose;
}

// Whether the holder has a video as a source: that object has its clip.
bool HasVideoSource(ZuObject* holder)
{
    return holder && holder->GetSrcCount(ZuMoxVideoProperties::ClassId()) > 0;
}

} // namespace

// Constraints

bool ZuMoxSceneContainer::AddConstraint(ZuMoxConstraint* constraint)
{
    // Without a content there is nothing to attach to, and the constraint is left as it was.
    if (!constraint || !m_content)
        return false;
    constraint->SetSceneContent(m_content);
    // The result is read back from the constraint, so true means that it really points to this
    // content. On false it is not deleted here; that stays with the caller, as CreateCharacter
    // shows.
    return constraint->GetSceneContent() == m_content;
}

// A character is a constraint and is attached the same way, with the same meaning of the result.
bool ZuMoxSceneContainer::AddCharacter(ZuMoxCharacter* character)
{
    return AddConstraint(character);
}

int ZuMoxSceneContainer::GetConstraintCount() const
{
    return m_content ? m_content->GetConstraintCount() : 0;
}

int ZuMoxSceneContainer::GetConstraintCountOfType(int kind) const
{
    return m_content ? m_content->GetConstraintCountOfType(kind) : 0;
}

ZuMoxConstraint* ZuMoxSceneContainer::GetConstraint(int index) const
{
    return m_content ? m_content->GetConstraint(index) : nullptr;
}

// Defines one getter for each kind. The class and the kind number of a line must belong together,
// since the number picks the constraint and the class is the type it is returned as. Without a
// content each getter gives null.
#define ZU_CONSTRAINT_OF_KIND(Getter, Class, kind)                                                                 \
    Class* ZuMoxSceneContainer::Getter(int index) const                                                            \
    {                                                                                                              \
        return m_content ? m_content->GetConstraintOfType<Class>(index, kind) : nullptr;                           \
    }
ZU_CONSTRAINT_OF_KIND(GetPositionConstraint, ZuMoxConstraintPosition, 1)
ZU_CONSTRAINT_OF_KIND(GetRotationConstraint, ZuMoxConstraintRotation, 2)
ZU_CONSTRAINT_OF_KIND(GetScaleConstraint, ZuMoxConstraintScale, 3)
ZU_CONSTRAINT_OF_KIND(GetSingleChainIKConstraint, ZuMoxConstraintSingleChainIK, 5)
ZU_CONSTRAINT_OF_KIND(GetAimConstraint, ZuMoxConstraintAim, 6)
ZU_CONSTRAINT_OF_KIND(GetCharacterConstraint, ZuMoxCharacter, 7)
#undef ZU_CONSTRAINT_OF_KIND

// Characters

int ZuMoxSceneContainer::GetCharacterCount() const
{
    // The same kind number as in GetCharacterConstraint, so this count and the indexes of
    // GetCharacter run over the same objects.
    return GetConstraintCountOfType(7);
}

// The index counts characters alone, not all the constraints of the content.
ZuMoxCharacter* ZuMoxSceneContainer::GetCharacter(int index) const
{
    return index >= 0 ? GetCharacterConstraint(index) : nullptr;
}

// Gives the index of the new character, or -1 with nothing left behind.
int ZuMoxSceneContainer::CreateCharacter(const char* name)
{
    // Both are needed: the manager makes the character and the content lists it.
    if (!m_manager || !m_content)
        return -1;
    ZuMoxCharacter* character = m_manager->NewCharacter(MakeObjectName("Constraint::", name));
    if (!character)
        return -1;
    // Counted before the character is added, because a new one is expected at the end: with two
    // characters present it must be found at index 2.
    const int count = GetCharacterCount();
    // Being attached is not enough, since the index returned has to lead back to this very
    // character. If either test fails, the whole creation is undone.
    if (!AddCharacter(character) || GetCharacter(count) != character) {
        // Detached before it is deleted, so that the content is not left with a character that is
        // gone. This also covers the case where attaching worked but the index did not match.
        character->SetSceneContent(nullptr);
        ZuMoxSdkManager::DeleteCharacter(character);
        return -1;
    }
    return count;
}

void ZuMoxSceneContainer::DestroyCharacter(int index)
{
    ZuMoxCharacter* character = GetCharacter(index);
    if (!character)
        return;
    // The same order as in CreateCharacter: out of the content first, then deleted.
    character->SetSceneContent(nullptr);
    ZuMoxSdkManager::DeleteCharacter(character);
}

// Deletes the characters of this content. It works on a list filled beforehand, so the changes
// that detaching makes to the content do not disturb the loop.
void ZuMoxSceneContainer::DestroyCharacters()
{
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> listed(64);
    FillListedObjects(listed);
    for (int i = listed.GetCount() - 1; i >= 0; --i) {
        auto* character = dynamic_cast<ZuMoxCharacter*>(listed[i]);
        // Entries that are not characters, and characters that belong to another content, are
        // passed over.
        if (!character || character->GetSceneContent() != m_content)
            continue;
        character->SetSceneContent(nullptr);
        ZuMoxSdkManager::DeleteCharacter(character);
    }
}

// Takes constraints and deformers out of this content without deleting them. Characters go through
// the constraint branch, as they are constraints too.
void ZuMoxSceneContainer::DetachListedObjects()
{
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> listed(64);
    FillListedObjects(listed);
    for (int i = 0; i < listed.GetCount(); ++i) {
        if (auto* constraint = dynamic_cast<ZuMoxConstraint*>(listed[i])) {
            // An object attached to another content keeps that link.
            if (constraint->GetSceneContent() == m_content)
                constraint->SetSceneContent(nullptr);
        } else if (auto* deformer = dynamic_cast<ZuMoxDeformer*>(listed[i])) {
            if (deformer->GetSceneContent() == m_content)
                deformer->SetSceneContent(nullptr);
        }
    }
}

// Control-set plugs and character poses

ZuMoxControlSetPlug* ZuMoxSceneContainer::GetControlSetPlug(int index) const
{
    return m_controlSetPlugs.IsValidIndex(index) ? m_controlSetPlugs[index] : nullptr;
}

// Gives the index of the new plug in m_controlSetPlugs, or -1 when there is no manager, no plug
// could be made or the list did not take it.
int ZuMoxSceneContainer::CreateControlSetPlug(const char* name)
{
    ZuMoxControlSetPlug* plug = m_manager ? m_manager->NewControlSetPlug(MakeObjectName("ControlSetPlug::", name))
                                          : nullptr;
    int index = plug ? m_controlSetPlugs.Add(plug) : -1;
    // A plug that did not get into the list has no owner and is deleted here. The plug may also be
    // null, which DeleteControlSetPlug accepts.
    if (index < 0)
        ZuMoxSdkManager::DeleteControlSetPlug(plug);
    return index;
}

void ZuMoxSceneContainer::DestroyControlSetPlug(int index)
{
    DeleteAt(m_controlSetPlugs, index, &ZuMoxSdkManager::DeleteControlSetPlug);
}

void ZuMoxSceneContainer::DeleteControlSetPlugs()
{
    DeleteEvery(m_controlSetPlugs, &ZuMoxSdkManager::DeleteControlSetPlug);
}

ZuMoxCharacterPose* ZuMoxSceneContainer::GetCharacterPose(int index) const
{
    return m_characterPoses.IsValidIndex(index) ? m_characterPoses[index] : nullptr;
}

// Gives the index of the new pose in m_characterPoses, or -1.
int ZuMoxSceneContainer::CreateCharacterPose(const char* name)
{
    if (!m_manager)
        return -1;
    ZuMoxCharacterPose* pose = new (std::nothrow) ZuMoxCharacterPose(m_manager, MakeObjectName("Pose::", name));
    // A pose without a scene of its own is not listed. It gets the index -1 and is deleted below,
    // just like one that the list refused.
    int index = pose && pose->GetScene() ? m_characterPoses.Add(pose) : -1;
    if (index < 0)
        DeletePose(pose);
    return index;
}

void ZuMoxSceneContainer::DestroyCharacterPose(int index)
{
    DeleteAt(m_characterPoses, index, &DeletePose);
}

void ZuMoxSceneContainer::DeleteCharacterPoses()
{
    DeleteEvery(m_characterPoses, &DeletePose);
}

// Media

void ZuMoxSceneContainer::CreateMediaVideos()
{
    if (!m_content || !m_manager)
        return;
    // Gives the object's holder a new clip of the file; none when the name
    // is empty or the holder has its clip.
    auto give = [this](ZuObject* holder, const char* fileName, const char* relativeName, const ZuString& name) {
        // The last test keeps a repeated call from adding clips: a holder connected to its video
        // by the first call is skipped by the second.
        if (!holder || !fileName || !*fileName || HasVideoSource(holder))
            return;
        // The manager makes the clip. If it cannot, the holder stays without one and the loops go
        // on with the next object.
        ZuMoxVideo* video = m_manager->CreateVideo(name);
        if (!video)
            return;
        video->SetFileName(fileName);
        // The relative name is optional; lights pass null for it.
        if (relativeName && *relativeName)
            video->SetRelativeFileName(relativeName);
        // Connected last, when the clip already has its file names. This link is also what
        // HasVideoSource looks for.
        holder->ConnectSrc(video->GetPropertyHandler());
    };
    for (int i = 0; i < m_content->GetTextureCount(); ++i) {
        ZuMoxTexture* texture = m_content->GetTexture(i);
        if (!texture)
            continue;
        const char* media = texture->GetMediaName();
        // The clip is called after the texture's media name, or after the texture itself when that
        // is null or empty.
        ZuString name = media && *media ? ZuString(media) : texture->GetNameWithoutPrefix();
        give(texture->GetPropertyHandler(), texture->GetFileName(), texture->GetRelativeFileName(), name);
    }
    // These are the nodes of the manager, whereas the textures above come from the content.
    for (int i = 0; i < m_manager->GetNodeCount(); ++i) {
        ZuMoxNode* node = m_manager->GetNode(i);
        ZuMoxLight* light = node ? node->GetLight() : nullptr;
        const char* gobo = light ? light->GetFileName() : nullptr;
        // The clip becomes a source of the node's holder, not of the light's, and takes its name
        // from the gobo's file name.
        if (gobo && *gobo)
            give(node->GetPropertyHandler(), gobo, nullptr, ZuExtractFileName(gobo, true));
    }
}

} // namespace moxsdk_2005_08_beta1
