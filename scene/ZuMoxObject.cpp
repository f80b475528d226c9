/*
 * Builds and strips the type prefixes of object names, and keeps an object's list of
 * custom-property handles. A listing has two sides, the object's array and the handle's own record
 * of the objects that list it, and adding or removing a handle updates both. The lookups call
 * MakeDeferred before they read the array, so that handles whose making was put off are counted
 * too.
 */
#include "scene/ZuMoxObject.h"

#include "scene/ZuMoxCustomProperty.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Several types share a prefix, so a prefix alone does not tell the type. A type not named here
// gets an empty string, never null.
const char* PrefixText(int objectType)
{
    switch (objectType) {
    case eMoxObjectNode:
        return "Model::";
    case eMoxObjectTexture:
        return "Texture::";
    case eMoxObjectMaterial:
        return "Material::";
    case eMoxObjectVideoKind4:
    case eMoxObjectVideo:
        return "Video::";
    case eMoxObjectConstraintKind6:
    case eMoxObjectCharacter:
    case eMoxObjectConstraint:
        return "Constraint::";
    case eMoxObjectMarkerSet:
        return "MarkerSet::";
    case eMoxObjectCharacterPose:
    case eMoxObjectPose:
        return "Pose::";
    case eMoxObjectControlSetPlug:
        return "ControlSetPlug::";
    default:
        return "";
    }
}

} // namespace

ZuMoxObject::ZuMoxObject(ZuMoxSdkManager* manager, const char* name)
    : m_name(name), m_customProperties(16), m_tag(0), m_customPropertiesDeferred(false), m_manager(manager)
{
}

ZuMoxObject::~ZuMoxObject()
{
    // The handles are not destroyed here; each only drops its record of this object, which would
    // otherwise outlive it.
    for (int i = 0; i < m_customProperties.GetCount(); ++i)
        m_customProperties[i]->RemoveListing(this);
}

void ZuMoxObject::FillPropertyList(ZuArrayTemplate<ZuProperty*>&)
{
}

void ZuMoxObject::PropertyAdded(ZuMoxCustomProperty*)
{
}

void ZuMoxObject::PropertyRemoved(ZuMoxCustomProperty*)
{
}

// Names

void ZuMoxObject::SetName(const char* text)
{
    m_name.SetCurrentName(MakeObjectName(GetNamePrefix(), text));
}

void ZuMoxObject::SetInitialName(const char* text)
{
    // Passed on as given: unlike SetName, no prefix is stripped or added here.
    m_name.SetName(text);
}

ZuMoxObject* ZuMoxObject::CopyName(const ZuMoxObject* other)
{
    // A name carries the prefix of its type, so one from another type is ignored and the present
    // name stays.
    if (other && other != this && other->GetObjectType() == GetObjectType())
        m_name = other->m_name;
    return this;
}

ZuString ZuMoxObject::BuildNamePrefix(int objectType)
{
    return ZuString(PrefixText(objectType));
}

ZuString ZuMoxObject::GetNameWithoutPrefix() const
{
    ZuString name(GetName());
    const char* prefix = PrefixText(GetObjectType());
    size_t length = std::strlen(prefix);
    // A type without a prefix keeps its whole name, even one that contains "::".
    if (length == 0)
        return name;
    if (std::strncmp(name, prefix, length) == 0)
        return name.Mid(int(length));
    // The name carries some other prefix: "Texture::wood" on a node gives "wood".
    int separator = name.Find("::");
    return separator >= 0 ? name.Mid(separator + 2) : name;
}

ZuString ZuMoxObject::GetInitialNameWithoutPrefix() const
{
    ZuString name(GetInitialName());
    ZuString prefix = GetNamePrefix();
    // The prefix is cut out wherever it is found and the text before it is kept: with "Model::",
    // "rigModel::arm" gives "rigarm".
    int at = prefix.IsEmpty() ? -1 : name.Find(prefix);
    return at >= 0 ? name.Left(at) + name.Mid(at + prefix.GetLen()) : name;
}

ZuString ZuMoxObject::GetNameWithoutAnyPrefix(const char* text)
{
    ZuString name(text ? text : "");
    // Cuts at the last single colon, so "a::b:c" gives "c", where StripObjectNamePrefix would give
    // "b:c".
    int colon = name.ReverseFind(':');
    return colon >= 0 ? name.Mid(colon + 1) : name;
}

ZuString StripObjectNamePrefix(const char* name)
{
    ZuString plain(name ? name : "");
    int separator = plain.Find("::");
    return separator >= 0 ? plain.Mid(separator + 2) : plain;
}

ZuString MakeObjectName(const char* prefix, const char* name)
{
    // An old prefix goes before the new one is added: "Model::" with "Texture::wood" gives
    // "Model::wood". A null or empty name becomes "Name".
    ZuString plain = StripObjectNamePrefix(name);
    if (plain.IsEmpty())
        plain = "Name";
    if (!prefix || !*prefix)
        return plain;
    return ZuString(prefix) + plain;
}

const char* GetDeformerNamePrefix(const char* kind)
{
    return kind && ZuStricmp(kind, "Cluster") == 0 ? "SubDeformer::" : "Deformer::";
}

// Custom-property handles

ZuMoxCustomProperty* ZuMoxObject::GetCustomProperty(int index) const
{
    MakeDeferred();
    return m_customProperties.IsValidIndex(index) ? m_customProperties[index] : nullptr;
}

ZuMoxCustomProperty* ZuMoxObject::FindCustomPropertyByProperty(const ZuProperty* property) const
{
    MakeDeferred();
    if (!property)
        return nullptr;
    for (int i = 0; i < m_customProperties.GetCount(); ++i)
        if (m_customProperties[i]->WrapsProperty(property))
            return m_customProperties[i];
    return nullptr;
}

ZuMoxCustomProperty* ZuMoxObject::FindCustomProperty(const char* name) const
{
    MakeDeferred();
    if (!name)
        return nullptr;
    for (int i = 0; i < m_customProperties.GetCount(); ++i)
        if (m_customProperties[i]->HasName(name))
            return m_customProperties[i];
    return nullptr;
}

int ZuMoxObject::GetCustomPropertyCountWithFlag(int flag) const
{
    MakeDeferred();
    int count = 0;
    for (int i = 0; i < m_customProperties.GetCount(); ++i)
        if (m_customProperties[i]->GetFlag(flag))
            ++count;
    return count;
}

void ZuMoxObject::AddCustomProperty(ZuMoxCustomProperty* handle)
{
    MakeDeferred();
    // The handle's own record of its lists is short: the test stays linear
    // however many handles the object shows.
    if (!handle || handle->IsListedBy(this))
        return;
    // The array grows first, so a failure leaves the handle with no record of a list it is not in.
    if (m_customProperties.AddDoubling(handle) < 0)
        return;
    handle->AddListing(this);
    PropertyAdded(handle);
}

void ZuMoxObject::RemoveCustomProperty(ZuMoxCustomProperty* handle)
{
    MakeDeferred();
    if (!handle || !handle->IsListedBy(this))
        return;
    // Both sides are undone before PropertyRemoved is called, so an override finds the handle
    // already gone.
    ForgetCustomProperty(handle);
    handle->RemoveListing(this);
    PropertyRemoved(handle);
}

// Lists a handle without calling MakeDeferred or PropertyAdded and without a test for duplicates,
// so the caller must not pass one already listed. False for null or when the array cannot grow.
bool ZuMoxObject::ListDeferredCustomProperty(ZuMoxCustomProperty* handle)
{
    if (!handle || m_customProperties.AddDoubling(handle) < 0)
        return false;
    handle->AddListing(this);
    return true;
}

// Clears only the object's side; the handle's record is left to the caller, as
// RemoveCustomProperty shows.
void ZuMoxObject::ForgetCustomProperty(ZuMoxCustomProperty* handle)
{
    m_customProperties.Remove(handle);
}

} // namespace moxsdk_2005_08_beta1
