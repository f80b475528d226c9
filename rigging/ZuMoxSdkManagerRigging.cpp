// The members of ZuMoxSdkManager for the kinds of the rigging folder.

#include "objects/ZuObjectList.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxConstraintAim.h"
#include "rigging/ZuMoxConstraintChannel.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "rigging/ZuMoxConstraintSingleChainIK.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxSdkManagerKinds.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Deleted again when it could not make its holder.
template <class T>
T* NewWithHolder(ZuMoxSdkManager* manager, const char* fullName)
{
    // A constraint, character or plug needs a name; null is refused before anything is allocated.
    if (!fullName)
        return nullptr;
    T* constraint = new (std::nothrow) T(manager, fullName);
    // Callers can therefore rely on a result that is either null or has its holder. A failed
    // allocation skips this test and is returned as null.
    if (constraint && !constraint->GetPropertyHandler()) {
        delete constraint;
        return nullptr;
    }
    return constraint;
}

// The class the registered holders of a kind are of: its own holder class,
// or that of every constraint for a kind without one; -1 for no kind.
int RegisteredClassOf(int type)
{
    // The -1 makes NthRegistered match nothing, so an invalid type counts 0 and finds null.
    if (!IsValidConstraintType(type))
        return -1;
    int classId = GetConstraintClassId(type);
    return classId >= 0 ? classId : ZuMoxConstraintProperty::ClassId();
}

// The index-th registered holder of the class, and how many there are.
ZuObject* NthRegistered(ZuGenericObjectList* registry, int classId, int index, int* count)
{
    // The number of matches passed so far, which is also the index of the next one.
    int seen = 0;
    ZuObject* found = nullptr;
    // The registry and the class are tested in the loop condition rather than by an early return,
    // so that the count is still written, as 0, when either is missing.
    for (int i = 0; registry && classId >= 0 && i < registry->GetSrcCount(); ++i) {
        ZuObject* holder = registry->GetSrcObject(i);
        if (!holder || !holder->IsA(classId))
            continue;
        // The index is compared before the step. With matches at sources 0, 3 and 5 and index 1,
        // source 3 is reached with seen at 1 and is the one found. An index of -1 equals no match,
        // which serves callers that only want the count.
        if (seen++ == index) {
            found = holder;
            // Without a count to fill, the search ends at the hit; with one it must run on to the
            // end for the total.
            if (!count)
                break;
        }
    }
    if (count)
        *count = seen;
    return found;
}

// An attribute whose holder could not be made is not handed out.
template <class T>
T* NewWithHolder(ZuMoxSdkManager* manager)
{
    // Chosen over the template above by its single argument. Node attributes have no name here and
    // are tested through GetProperties.
    T* attribute = new (std::nothrow) T(manager);
    if (attribute && !attribute->GetProperties()) {
        delete attribute;
        return nullptr;
    }
    return attribute;
}

} // namespace

// The New functions only make the object and do not list it with the manager; the Create functions
// below add that step.
ZuMoxConstraintPosition* ZuMoxSdkManager::NewConstraintPosition(const char* fullName)
{
    return NewWithHolder<ZuMoxConstraintPosition>(this, fullName);
}

ZuMoxConstraintRotation* ZuMoxSdkManager::NewConstraintRotation(const char* fullName)
{
    return NewWithHolder<ZuMoxConstraintRotation>(this, fullName);
}

ZuMoxConstraintScale* ZuMoxSdkManager::NewConstraintScale(const char* fullName)
{
    return NewWithHolder<ZuMoxConstraintScale>(this, fullName);
}

ZuMoxConstraintParent* ZuMoxSdkManager::NewConstraintParent(const char* fullName)
{
    return NewWithHolder<ZuMoxConstraintParent>(this, fullName);
}

ZuMoxConstraintSingleChainIK* ZuMoxSdkManager::NewConstraintSingleChainIK(const char* fullName)
{
    return NewWithHolder<ZuMoxConstraintSingleChainIK>(this, fullName);
}

ZuMoxConstraintAim* ZuMoxSdkManager::NewConstraintAim(const char* fullName)
{
    return NewWithHolder<ZuMoxConstraintAim>(this, fullName);
}

// Characters come from here and not from CreateConstraint, whose switch ends at type 6. The scene
// container attaches them to its content itself.
ZuMoxCharacter* ZuMoxSdkManager::NewCharacter(const char* fullName)
{
    return NewWithHolder<ZuMoxCharacter>(this, fullName);
}

ZuMoxControlSetPlug* ZuMoxSdkManager::NewControlSetPlug(const char* fullName)
{
    return NewWithHolder<ZuMoxControlSetPlug>(this, fullName);
}

// Does not take the character out of a scene content: the scene container clears that link before
// it calls this. Null is accepted.
void ZuMoxSdkManager::DeleteCharacter(ZuMoxCharacter* character)
{
    // Connections are cut before the destructor runs, while the object is still complete.
    if (character)
        character->DisconnectAll();
    delete character;
}

// Also used to clean up after a failed creation, so null must be accepted.
void ZuMoxSdkManager::DeleteControlSetPlug(ZuMoxControlSetPlug* plug)
{
    if (plug)
        plug->DisconnectAll();
    delete plug;
}

// Makes a constraint of types 1 to 6 and hands it to AdoptRegistered. Any other type, 7 for
// characters included, gives null.
ZuMoxConstraint* ZuMoxSdkManager::CreateConstraint(const char* name, int type)
{
    // Held in a local so that the text outlives the call that reads it.
    ZuString fullName = MakeObjectName("Constraint::", name);
    switch (type) {
    case 1:
        return AdoptRegistered(NewConstraintPosition(fullName));
    case 2:
        return AdoptRegistered(NewConstraintRotation(fullName));
    case 3:
        return AdoptRegistered(NewConstraintScale(fullName));
    case 4:
        return AdoptRegistered(NewConstraintParent(fullName));
    case 5:
        return AdoptRegistered(NewConstraintSingleChainIK(fullName));
    case 6:
        return AdoptRegistered(NewConstraintAim(fullName));
    default:
        return nullptr;
    }
}

int ZuMoxSdkManager::GetConstraintCount() const
{
    int count = 0;
    // The index -1 asks for no holder, just the total of everything derived from the constraint
    // class.
    NthRegistered(m_registry, ZuMoxConstraintProperty::ClassId(), -1, &count);
    return count;
}

// A kind without a holder class of its own is counted by the class shared by all constraints, as
// RegisteredClassOf decides.
int ZuMoxSdkManager::GetConstraintCountOfType(int type) const
{
    int count = 0;
    NthRegistered(m_registry, RegisteredClassOf(type), -1, &count);
    return count;
}

ZuMoxConstraint* ZuMoxSdkManager::GetConstraintOfType(int index, int type) const
{
    if (index < 0)
        return nullptr;
    // The registry lists holders, not constraints, so the holder found has to be traced back to
    // its owner.
    return ZuMoxConstraint::OwnerOf(NthRegistered(m_registry, RegisteredClassOf(type), index, nullptr));
}

// The marker is not listed yet; CreateMarker does that.
ZuMoxMarker* ZuMoxSdkManager::NewMarker()
{
    return NewWithHolder<ZuMoxMarker>(this);
}

ZuMoxCamera* ZuMoxSdkManager::NewCamera()
{
    return NewWithHolder<ZuMoxCamera>(this);
}

ZuMoxLight* ZuMoxSdkManager::NewLight()
{
    return NewWithHolder<ZuMoxLight>(this);
}

// Markers, cameras and lights are all adopted into the same list, m_nodeAttributes.
ZuMoxMarker* ZuMoxSdkManager::CreateMarker()
{
    return Adopt(m_nodeAttributes, NewMarker());
}

ZuMoxCamera* ZuMoxSdkManager::CreateCamera()
{
    return Adopt(m_nodeAttributes, NewCamera());
}

ZuMoxLight* ZuMoxSdkManager::CreateLight()
{
    return Adopt(m_nodeAttributes, NewLight());
}

} // namespace moxsdk_2005_08_beta1
