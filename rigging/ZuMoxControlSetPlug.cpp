/*
 * Keeps a control rig as scene properties. The plug owns a property holder, whose constructor
 * declares two plain properties and then builds one object list for each named character node and
 * for each effector. A list is identified by the id in its user tag, not by its index. Plug and
 * holder point at each other: the holder passes property changes to the plug, which updates the
 * curve defaults, and the plug cuts that way back before it destroys the holder.
 */
#include "rigging/ZuMoxControlSetPlug.h"

#include "objects/ZuPropertyObjectList.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[] = {"Error"};

// Lists of any class, connected both ways.
const int kAnyClass = -1;
const int kBothWays = ZuPlug::FlagAcceptsSources | ZuPlug::FlagAcceptsDestinations;

ZuPropertyObjectList* CreateTaggedList(ZuObject* holder, const char* name, int maximumCount, int tag)
{
    ZuPropertyObjectList* list = CreateObjectListProperty(holder, name, 0, kAnyClass, maximumCount, kBothWays, 0);
    // The tag is the way back from a list to its id. If id 5 has no name, the list of id 6 is
    // stored at index 5, so the index cannot stand in for the id.
    if (list)
        list->SetUserTag(uint32_t(tag));
    return list;
}

} // namespace

ZuMoxControlSetPlugProperties::ZuMoxControlSetPlugProperties(ZuMoxControlSetPlug* plug)
    : m_plug(plug), m_fkLists(), m_fkListCount(0), m_effectorLists(), m_effectorListCount(0)
{
    m_useAxis.Declare("UseAxis", this, nullptr, nullptr);
    m_controlSetType.Declare("ControlSetType", this, nullptr, nullptr);
    m_controlSetType.SetType(ZuPropertyEnum);
    m_controlSetType.SetEnumTextCallback(&ZuMoxControlSetPlugProperties::ControlSetTypeText);
    m_useAxis.Set(true);
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        const char* name = nullptr;
        if (!GetCharacterNodeName(id, name))
            continue;
        // The count moves only when a list was made, so the array has no gaps and the getters need
        // to check nothing but the range.
        if (ZuPropertyObjectList* list = CreateTaggedList(this, name, 1, id))
            m_fkLists[m_fkListCount++] = list;
    }
    // One place for the effector node plus 14 for the auxiliary nodes gives a maximum of 15
    // objects.
    for (int id = 0; id < eCharacterEffectorCount; ++id)
        if (ZuPropertyObjectList* list =
                CreateTaggedList(this, GetEffectorName(id), 1 + eCharacterAuxEffectorCount, id))
            m_effectorLists[m_effectorListCount++] = list;
}

void ZuMoxControlSetPlugProperties::OnCustomPropertyChanged(ZuMoxCustomProperty* handle)
{
    // The plug is null while the holder is torn down, and the change is then dropped.
    if (m_plug)
        m_plug->UpdatePropertyCurveDefaults(handle);
}

ZuMoxTakeNodeContainer* ZuMoxControlSetPlugProperties::GetTakeNodeContainer()
{
    return m_plug;
}

const char* ZuMoxControlSetPlugProperties::ControlSetTypeText(int) const
{
    return nullptr;
}

ZuPropertyObjectList* ZuMoxControlSetPlugProperties::GetFKList(int index) const
{
    return index >= 0 && index < m_fkListCount ? m_fkLists[index] : nullptr;
}

ZuPropertyObjectList* ZuMoxControlSetPlugProperties::GetEffectorList(int index) const
{
    return index >= 0 && index < m_effectorListCount ? m_effectorLists[index] : nullptr;
}

// The plug

ZuMoxControlSetPlug::ZuMoxControlSetPlug(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_error(kErrorTexts, 1),
      m_holder(new (std::nothrow) ZuMoxControlSetPlugProperties(this))
{
    if (m_holder)
        CreateDefaultTakeNode();
}

ZuMoxControlSetPlug::~ZuMoxControlSetPlug()
{
    // The takes are released while the holder still exists.
    ReleaseTakeNodes();
    if (ZuMoxControlSetPlugProperties* holder = m_holder) {
        // Teardown notifications concern no live plug.
        m_holder = nullptr;
        // From here on a change notified during Destroy finds no plug and ends in
        // OnCustomPropertyChanged.
        holder->m_plug = nullptr;
        holder->Destroy();
    }
}

void ZuMoxControlSetPlug::DisconnectAll()
{
    if (!m_holder)
        return;
    m_holder->PrepareDestroy();
    // The lists went with the holder's properties.
    m_holder->m_fkListCount = 0;
    // With both counts at zero the list getters answer null for every index, and the stale
    // pointers left in the arrays are out of reach.
    m_holder->m_effectorListCount = 0;
}

ZuMoxPropertyHandler* ZuMoxControlSetPlug::GetPropertyHandler() const
{
    return m_holder;
}

ZuStringList ZuMoxControlSetPlug::GetTypeNames() const
{
    ZuStringList names;
    names.Add("ControlSetPlug");
    return names;
}

ZuMoxCustomProperty* ZuMoxControlSetPlug::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

} // namespace moxsdk_2005_08_beta1
