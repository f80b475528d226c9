// The object sections of a MOX file: the "Definitions" list, the version 6
// "Objects" loop with its dispatch by object type, the version 5 "Model"
// loop, generic nodes, camera switchers and the hierarchy step.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

// Goes through the raw pointers in the list, deletes each entry, then clears the list so that no
// deleted pointer stays reachable. The entries are the ones ReadDefinitions allocates with new.
void ZuMoxReaderMox::DeleteDefinitions(ZuArrayTemplate<DefinitionEntry*>& definitions)
{
    for (int i = definitions.GetCount() - 1; i >= 0; --i)
        delete definitions[i];
    definitions.Clear();
}

// Rebuilds the whole error text on every call from the table text and the stored names, so a later
// call replaces the text with a longer list instead of nesting one list in another. Reading goes
// on after it: the callers here drop one item and continue.
void ZuMoxReaderMox::RecordDamage(const ZuString& dropped)
{
    // A hostile file may hold any number of faults: the text names the
    // first few of them, each once, and counts the others.
    constexpr int named = 8;
    bool known = false;
    for (int i = 0; i < m_damageNamed.GetCount() && !known; ++i)
        known = *m_damageNamed[i] == dropped;
    // A copy is made just for a text not yet stored and while fewer than eight are held; otherwise
    // the pointer stays null and the fault is merely counted below.
    ZuString* copy = !known && m_damageNamed.GetCount() < named ? new (std::nothrow) ZuString(dropped) : nullptr;
    // A negative index means the list did not take the pointer, so it is still owned here. Freeing
    // and nulling it sends the fault to the count.
    if (copy && m_damageNamed.Add(copy) < 0) {
        delete copy;
        copy = nullptr;
    }
    // Repeats, faults past the eighth and failed allocations all end here. Ten distinct faults
    // give eight names and "; and 2 more"; the same fault reported twice gives its name once and
    // "; and 1 more".
    if (!copy)
        ++m_damageUnnamed;
    ZuString text = ZuString(m_error.GetTableText(eFileCorrupted)) + ", dropped: ";
    for (int i = 0; i < m_damageNamed.GetCount(); ++i)
        text += ZuString(i > 0 ? "; " : "") + *m_damageNamed[i];
    if (m_damageUnnamed > 0) {
        // Room enough for the fixed words and the digits of a 32-bit int, about 22 characters with
        // the terminator.
        char more[48];
        std::snprintf(more, sizeof more, "; and %d more", m_damageUnnamed);
        text += more;
    }
    m_error.SetCodeAndText(eFileCorrupted, text);
}

// Frees the stored names and resets the count together, since RecordDamage builds its text from
// both. The code and text already set in m_error are left as they are.
void ZuMoxReaderMox::ForgetDamage()
{
    for (int i = 0; i < m_damageNamed.GetCount(); ++i)
        delete m_damageNamed[i];
    m_damageNamed.Clear();
    m_damageUnnamed = 0;
}

ZuString ZuMoxReaderMox::ReadingName() const
{
    // ReadObjects and ReadModels set m_readingName just around the reading of one body, so outside
    // of that the general wording is returned.
    return m_readingName.IsEmpty() ? ZuString("an object") : m_readingName;
}

void ZuMoxReaderMox::RegisterReadObject(const char* fileName, ZuMoxObject* object)
{
    // What gets registered is the object's property handler, not the object itself. A null object,
    // an object without a handler, a null name or a missing file makes the call do nothing, so
    // callers need not test first.
    ZuMoxPropertyHandler* holder = object ? object->GetPropertyHandler() : nullptr;
    if (!m_file || !holder || !fileName)
        return;
    m_file->RegisterObject(fileName, holder);
    m_file->RegisterHandle(fileName, holder);
}

void ZuMoxReaderMox::ReserveReadNames(int objects, int models)
{
    if (m_file)
        m_file->ReserveNames(objects);
    m_models.Reserve(models);
}

// ---------------------------------------------------------------------------
// Definitions and the version 6 loop

bool ZuMoxReaderMox::ReadDefinitions(ZuMoxSceneContainer*, ZuArrayTemplate<DefinitionEntry*>& definitions)
{
    // An old layout or a missing list is not an error: the definitions stay as they were and
    // reading goes on.
    if (!m_file || m_file->IsOldLayout() || !m_file->FindField("Definitions"))
        return true;
    if (EnterBlock()) {
        // One lookup per record: a list of distinct names stays linear.
        ZuMoxNameSet seen;
        // Names already in the list count as seen, so a second call on the same list adds no
        // duplicates.
        for (int i = 0; i < definitions.GetCount(); ++i)
            seen.Add(definitions[i]->mTypeName);
        while (m_file->FindField("ObjectType")) {
            const char* name = m_file->ReadValueString();
            // One entry per distinct name is what ReadObjects relies on, as it runs one search
            // loop per entry. A null name is treated as the empty string.
            if (seen.Add(name ? name : "")) {
                DefinitionEntry* entry = new (std::nothrow) DefinitionEntry;
                if (entry) {
                    entry->mTypeName = name ? name : "";
                    // The list owns the entry only once it is added; on failure it is freed here.
                    if (definitions.AddDoubling(entry) < 0)
                        delete entry;
                }
            }
            // Stands outside the test for new names, so a repeated record is closed too and the
            // search can move on.
            m_file->EndReadField();
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return true;
}

bool ZuMoxReaderMox::ReadObjects(ZuMoxSceneContainer* scene, ZuArrayTemplate<DefinitionEntry*>& definitions)
{
    if (!m_file || !m_file->FindField("Objects"))
        return true;
    if (EnterBlock()) {
        // Counts of the fields the block holds, not of what a file claims.
        int objects = 0;
        // The sum stops at INT_MAX instead of overflowing: with objects at INT_MAX - 5 and a count
        // of 9, only 5 is added.
        for (int i = 0; i < definitions.GetCount(); ++i)
            objects += std::min(m_file->GetFieldInstanceCount(definitions[i]->mTypeName), INT_MAX - objects);
        ReserveReadNames(objects, m_file->GetFieldInstanceCount("Model"));
        // Objects are read grouped by type in the order of the definitions. If "Model" is listed
        // before "Material", the models are read before the first material, wherever they stand in
        // the block. A type that is not listed is not read.
        for (int i = 0; i < definitions.GetCount(); ++i) {
            const ZuString type = definitions[i]->mTypeName;
            // Each object ends its field, which moves the cursor on: the loop
            // ends with the fields of the type.
            while (m_file->FindField(type)) {
                // The two values are taken in the order they are stored, name first and subtype
                // second, and before the block is entered.
                ZuString name(m_file->ReadValueString());
                ZuString subtype(m_file->ReadValueString());
                if (EnterBlock()) {
                    m_readingName = name;
                    ReadObject(scene, type, subtype, name);
                    // Emptied right after the body, so that ReadingName does not give this
                    // object's name for something read later.
                    m_readingName.Empty();
                    m_file->LeaveFieldBlock();
                }
                m_file->EndReadField();
            }
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return true;
}

bool ZuMoxReaderMox::ReadObject(ZuMoxSceneContainer* scene, const ZuString& type, const ZuString& subtype,
                                const ZuString& name)
{
    // Dispatches on the type text. Unknown types and refused subtypes also return true: the caller
    // leaves the block and ends the field itself, so an unread body does not stop the loop.
    if (!scene || !m_manager)
        return true;
    ZuMoxSceneContent* content = scene->GetSceneContent();
    // Shared ending for materials, textures and videos: custom properties first, then registration
    // under the prefixed name.
    auto finish = [this, &name](ZuMoxObject* object, const char* prefix) {
        AddCustomProperties(object);
        RegisterReadObject(MakeObjectName(prefix, name), object);
    };
    if (type == "SceneInfo") {
        if (ZuMoxSceneInfo* info = ReadSceneInfoBody(subtype))
            scene->SetSceneInfo(info);
    } else if (type == "Model") {
        if (ZuMoxNode* node = m_manager->CreateNode(name)) {
            ZuString key = MakeObjectName("Model::", name);
            // The node enters m_models before its body is read, but is registered with the file
            // only afterwards.
            m_models.Add(key, node);
            ReadModel(node);
            RegisterReadObject(key, node);
        }
    } else if (type == "Material") {
        if (ZuMoxMaterial* material = m_manager->CreateMaterial(name)) {
            ReadMaterial(material);
            finish(material, "Material::");
        }
    } else if (type == "Texture") {
        if (ZuMoxTexture* texture = m_manager->CreateTexture(name)) {
            ReadTexture(texture);
            finish(texture, "Texture::");
        }
    } else if (type == "Video") {
        if (ZuMoxVideo* video = m_manager->CreateVideo(name)) {
            ReadVideo(video);
            finish(video, "Video::");
        }
    } else if (type == "Deformer") {
        // Tested before creation, so another subtype leaves no object behind.
        if (subtype != "Skin" && subtype != "Cluster")
            return true;
        if (ZuMoxDeformer* deformer = m_manager->CreateDeformer(name, subtype)) {
            ReadDeformer(deformer);
            if (content)
                content->AddDeformer(deformer);
            // Connections tie clusters to skins and skins to geometry by these names.
            RegisterReadObject(MakeObjectName(GetDeformerNamePrefix(subtype), name), deformer);
        }
    } else if (type == "Pose") {
        ReadPoseObject(scene, subtype, name);
    } else if (type == "GenericNode") {
        if (ZuMoxGenericNode* node = m_manager->CreateGenericNode(name)) {
            ReadGenericNode(node);
            if (content)
                content->AddTakeNodeContainer(node);
            // Registered under the bare name, without a prefix as the other types have.
            // ReadGenericNode has already added the custom properties, so the shared ending is not
            // used.
            RegisterReadObject(name, node);
        }
    } else if (type == "Constraint") {
        ReadConstraintObject(scene, subtype, name);
    } else if (type == "ControlSetPlug") {
        if (subtype == "ControlSetPlug")
            ReadControlSetPlugObject(scene, name);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The version 5 loop

bool ZuMoxReaderMox::ReadModels(ZuMoxSceneContainer*)
{
    if (!m_file || !m_manager)
        return true;
    // With a count of 0 the loop is skipped, so the division by count below is not reached.
    int count = m_file->GetFieldInstanceCount("Model");
    ReserveReadNames(count, count);
    Notify(0, "Retrieving models", nullptr, 0.0f);
    for (int i = 0; i < count; ++i) {
        // Percentage of models started: for i = 3 of 12 it is 25. The product is formed in double,
        // so a large index cannot overflow an int.
        Notify(0, nullptr, nullptr, static_cast<float>(static_cast<double>(i) * 100.0 / count));
        if (!m_file->FindField("Model"))
            break;
        ZuString name(m_file->ReadValueString());
        if (ZuMoxNode* node = m_manager->CreateNode(name)) {
            ZuString key = MakeObjectName("Model::", name);
            m_models.Add(key, node);
            if (EnterBlock()) {
                // Holds the prefixed key here, whereas ReadObjects stores the bare name.
                m_readingName = key;
                ReadModel(node);
                m_readingName.Empty();
                m_file->LeaveFieldBlock();
                // A model without a block stays in m_models, and so takes part in BuildHierarchy,
                // but is not registered with the file.
                RegisterReadObject(key, node);
            }
        }
        m_file->EndReadField();
    }
    if (IProgress* progress = ZuProgress::GetDefault())
        progress->StepItem(0, 0);
    return true;
}

// ---------------------------------------------------------------------------
// Generic nodes, camera switchers, control-set plugs

bool ZuMoxReaderMox::ReadGenericNode(ZuMoxGenericNode* node)
{
    if (!node || !m_file)
        return true;
    m_file->ReadFieldInt("Version", 100);
    // No list: every property of the block is made on the node.
    if (ZuMoxPropertyHandler* holder = node->GetPropertyHandler())
        m_file->FieldReadProperties(nullptr, holder);
    AddCustomProperties(node);
    return true;
}

bool ZuMoxReaderMox::ReadCameraSwitcher(ZuMoxCameraSwitcher* switcher)
{
    if (!switcher || !m_file)
        return true;
    switcher->SetDefaultCameraIndex(m_file->ReadFieldInt("CameraId", 0));
    // Cleared before the field is looked for, so a second read replaces the names, and a missing
    // field leaves the list empty.
    switcher->ClearCameraNames();
    if (m_file->FindField("CameraIndexName")) {
        while (m_file->GetRemainingValueCount() > 0) {
            const char* name = m_file->ReadValueString();
            // A null value still adds an empty name, which keeps the positions of the names after
            // it.
            switcher->AddCameraName(name ? name : "");
        }
        m_file->EndReadField();
    }
    return true;
}

void ZuMoxReaderMox::ReadSwitcher(ZuMoxSceneContainer* scene)
{
    if (!m_file || !scene || !m_file->FindField("Switcher"))
        return;
    if (EnterBlock()) {
        // The block is entered and left even if the scene has no switcher, so the field is passed
        // over in either case.
        ZuMoxNode* node = scene->GetCameraSwitcherNode();
        if (ZuMoxCameraSwitcher* switcher = node ? node->GetCameraSwitcher() : nullptr)
            ReadCameraSwitcher(switcher);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

// ---------------------------------------------------------------------------
// Poses and constraints

void ZuMoxReaderMox::ReadPoseObject(ZuMoxSceneContainer* scene, const ZuString& subtype, const ZuString& name)
{
    if (subtype == "CharacterPose") {
        int index = scene->CreateCharacterPose(name);
        // A character pose whose import fails is taken out of the scene again, so no half-read
        // pose remains.
        if (index >= 0 && !ImportPoseScene(scene->GetCharacterPose(index)))
            scene->DestroyCharacterPose(index);
        return;
    }
    bool bind = subtype == "BindPose";
    if (!bind && subtype != "RestPose")
        return;
    // The flag passed is 1 for a bind pose and 0 for a rest pose; other subtypes have already
    // returned.
    if (ZuMoxPose* pose = m_manager->CreatePose(name, bind ? 1 : 0)) {
        ReadPoseNodes(pose, bind);
        scene->AddPose(pose);
    }
}

void ZuMoxReaderMox::ReadConstraintObject(ZuMoxSceneContainer* scene, const ZuString& subtype, const ZuString& name)
{
    int type = ParseConstraintType(subtype);
    // Type 7 is a character. It is created by the scene and reached by index, not made by the
    // manager, so it skips the constraint path below.
    if (type == 7) {
        int index = scene->CreateCharacter(name);
        if (ZuMoxCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr) {
            int inputType = 0, inputIndex = -1;
            ReadCharacter(character, inputType, inputIndex);
            RegisterReadObject(MakeObjectName("Constraint::", name), character);
        }
        return;
    }
    ZuMoxConstraint* constraint = m_manager->CreateConstraint(name, type);
    if (!constraint)
        return;
    // Registered only once read: a refused constraint is in no map.
    if (!ReadConstraint(constraint)) {
        m_manager->DestroyRegisteredObjectIfAny(constraint);
        RecordDamage("the constraint " + MakeObjectName("Constraint::", name));
        return;
    }
    AddCustomProperties(constraint);
    // Reached only by a constraint that was read successfully, so the scene content does not hold
    // one that was destroyed above.
    if (ZuMoxSceneContent* content = scene->GetSceneContent())
        content->AddConstraint(constraint);
    RegisterReadObject(MakeObjectName("Constraint::", name), constraint);
}

void ZuMoxReaderMox::ReadControlSetPlugObject(ZuMoxSceneContainer* scene, const ZuString& name)
{
    int index = scene->CreateControlSetPlug(name);
    if (ZuMoxControlSetPlug* plug = index >= 0 ? scene->GetControlSetPlug(index) : nullptr) {
        ReadControlSetPlug(plug);
        RegisterReadObject(MakeObjectName("ControlSetPlug::", name), plug);
    }
}

bool ZuMoxReaderMox::ReadControlSetPlug(ZuMoxControlSetPlug* plug)
{
    if (!plug || !m_file)
        return true;
    m_file->ReadFieldInt("Version", 100);
    if (ZuMoxPropertyHandler* holder = plug->GetPropertyHandler())
        m_file->FieldReadProperties(holder, holder);
    AddCustomProperties(plug);
    return true;
}

// ---------------------------------------------------------------------------
// The hierarchy of the version 5 layout

bool ZuMoxReaderMox::ReadHierarchy(ZuMoxNode* root)
{
    if (!m_file || !m_file->IsOldLayout())
        return true;
    // Parents must be settled first: ResolveTargets finds names by walking down from the root, so
    // a node not yet attached would be missed. A step that returns false ends the sequence.
    if (!BuildHierarchy(root))
        return false;
    if (m_options && m_options->GetOption(eMoxOptionLinks) && !ResolveLinkModels(root))
        return false;
    return ResolveLookAtTargets(root) && ResolveUpVectorTargets(root);
}

bool ZuMoxReaderMox::BuildHierarchy(ZuMoxNode* root)
{
    // The map's order holds while nodes move: no entry is added.
    for (int i = 0; i < m_models.GetCount(); ++i) {
        ZuMoxNode* node = static_cast<ZuMoxNode*>(m_models.GetAt(i));
        if (!node)
            continue;
        for (int c = 0; c < node->GetChildNameCount(); ++c) {
            // A child name that matches no model gives null and is skipped without a damage
            // record.
            ZuMoxNode* child = FindModel(MakeObjectName("Model::", node->GetChildName(c)));
            // A child that is the node or one of its ancestors would close a
            // cycle: refused, and the child stays where it was.
            if (child && !node->AddChild(child))
                RecordDamage(ZuString(child->GetName()) + " as a child of " + node->GetName() +
                             " (it would close a cycle)");
        }
    }
    if (!root)
        return true;
    // A separate pass, run once all named children are linked. If P lists C but C comes first in
    // the map, a single pass would hang C under the root before P could claim it.
    for (int i = 0; i < m_models.GetCount(); ++i) {
        ZuMoxNode* node = static_cast<ZuMoxNode*>(m_models.GetAt(i));
        // The root may itself be in the map and must not become its own child.
        if (node && node != root && !node->GetParent())
            root->AddChild(node);
    }
    return true;
}

bool ZuMoxReaderMox::ResolveTargets(ZuMoxNode* root, ZuNameMap& targets, bool lookAt)
{
    // In each map entry the key is the target's name and the value is the node that aims at it. An
    // entry with key "Lamp" and node N looks up "Model::Lamp" and sets it on N; lookAt chooses
    // which of the two targets is set.
    if (!root || targets.GetCount() == 0)
        return true;
    // Current full names below the root, each to the first node of the name
    // in depth-first child order: one walk, one step per entry.
    ZuMoxNameSet names;
    ZuArrayTemplate<ZuMoxNode*> firsts(64);
    ZuArrayTemplate<ZuMoxNode*> pending(64);
    // Pushed last to first because RemoveLast takes from the end: children A, B, C are pushed as
    // C, B, A, and A is visited first. The root itself is not pushed, so it cannot be found as a
    // target.
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.AddDoubling(root->GetChild(i));
    while (pending.GetCount() > 0) {
        ZuMoxNode* next = pending.RemoveLast();
        if (!next)
            continue;
        bool added = false;
        int number = names.Insert(next->GetName(), added);
        // Keeps firsts in step with the numbers in names: A gets 0, B gets 1, and a second A is
        // not added, so the first one stands. If an append ever failed, the equality test keeps
        // later nodes out of the wrong slots.
        if (added && number == firsts.GetCount())
            firsts.AddDoubling(next);
        for (int i = next->GetChildCount() - 1; i >= 0; --i)
            pending.AddDoubling(next->GetChild(i));
    }
    for (int i = 0; i < targets.GetCount(); ++i) {
        const char* key = nullptr;
        ZuMoxNode* node = static_cast<ZuMoxNode*>(targets.GetAt(i, &key));
        if (!node)
            continue;
        int number = names.Find(MakeObjectName("Model::", key));
        // A name not found, or one whose node could not be stored, gives null, and the setter
        // below is still called with it.
        ZuMoxNode* target = number >= 0 && number < firsts.GetCount() ? firsts[number] : nullptr;
        if (lookAt)
            node->SetLookAtTarget(target);
        else
            node->SetUpVectorTarget(target);
    }
    return true;
}

bool ZuMoxReaderMox::ResolveLookAtTargets(ZuMoxNode* root)
{
    return ResolveTargets(root, m_lookAts, true);
}

bool ZuMoxReaderMox::ResolveUpVectorTargets(ZuMoxNode* root)
{
    return ResolveTargets(root, m_upVectors, false);
}

}  // namespace moxsdk_2005_08_beta1
