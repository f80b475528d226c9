// The "Connections" section of the version 6 layout: what ties the objects
// read before it together.
#include <cstring>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

namespace {

ZuMoxNode* NodeOf(ZuObject* object)
{
    return object && object->IsA(ZuMoxNodeProperties::ClassId()) ? static_cast<ZuMoxNodeProperties*>(object)->GetNode()
                                                                 : nullptr;
}

// Connecting the source below the destination would close a loop of node
// parents: the destination is the source or lies below it.
bool MakesCycle(ZuObject* source, ZuObject* destination)
{
    ZuMoxNode* child = NodeOf(source);
    ZuMoxNode* parent = NodeOf(destination);
    if (!child || !parent)
        return false;
    if (child == parent)
        return true;
    if (child->GetChildCount() == 0)
        return false;
    // A chain the file already looped is walked once.
    ZuMoxPointerSet seen;
    for (ZuMoxNode* above = parent; above && seen.Add(above); above = above->GetParent())
        if (above == child)
            return true;
    return false;
}

// Connects the source into the destination once.
void ConnectOnce(ZuPlug* destination, ZuPlug* source)
{
    if (destination && source && !destination->IsConnectedSrc(source))
        destination->ConnectSrc(source);
}

}  // namespace

ZuObject* ZuMoxReaderMox::FindConnectedObject(const char* name)
{
    IZuObject* found = name && m_file ? m_file->FindObject(name) : nullptr;
    if (!found)
        return nullptr;
    // Confirmed through the object's live handle before it is touched: an
    // entry left behind by an object destroyed since gives nothing.
    const HdlZuObject* handle = m_file->FindHandle(name);
    ZuPlug* plug = handle ? handle->Get() : nullptr;
    if (!plug || static_cast<IZuObject*>(plug) != found)
        return nullptr;
    return plug->IsA(ZuObject::ClassId()) ? static_cast<ZuObject*>(plug) : nullptr;
}

bool ZuMoxReaderMox::ReadConnections(ZuMoxSceneContainer*)
{
    if (!m_file || !m_file->FindField("Connections"))
        return true;
    if (EnterBlock()) {
        while (m_file->FindField("Connect")) {
            const char* kind = m_file->ReadValueString();
            kind = kind ? kind : "";
            if (std::strcmp(kind, "OO") == 0) {
                ZuString sourceName(m_file->ReadValueString());
                ZuString destinationName(m_file->ReadValueString());
                ZuObject* source = FindConnectedObject(sourceName);
                ZuObject* destination = FindConnectedObject(destinationName);
                if (source && destination) {
                    if (MakesCycle(source, destination))
                        RecordDamage("the connection of " + sourceName + " to " + destinationName +
                                     " (it would close a cycle)");
                    else
                        ConnectOnce(destination, source);
                }
            } else if (std::strcmp(kind, "PO") == 0) {
                ZuObject* owner = FindConnectedObject(m_file->ReadValueString());
                const char* propertyName = m_file->ReadValueString();
                ZuObject* destination = FindConnectedObject(m_file->ReadValueString());
                ZuProperty* property = owner && propertyName ? owner->FindProperty(propertyName) : nullptr;
                ConnectOnce(destination, property);
            } else if (std::strcmp(kind, "OP") == 0) {
                ZuObject* source = FindConnectedObject(m_file->ReadValueString());
                ZuObject* owner = FindConnectedObject(m_file->ReadValueString());
                const char* propertyName = m_file->ReadValueString();
                ZuProperty* property = owner && propertyName ? owner->FindProperty(propertyName) : nullptr;
                ConnectOnce(property, source);
            }
            m_file->EndReadField();
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return true;
}

}  // namespace moxsdk_2005_08_beta1
