/*
 * Implements the setters, getters and factory functions of host materials, textures and the
 * material editor. The material and texture setters first ask Dead() with their own name and
 * change nothing when it answers true; those that check an argument report a bad one through
 * HostCore::Fault and leave the old state. StandardMaterial passes the caller's time on when it
 * stores a colour or amount, but its getters always read with 0. Map slots hold plain values
 * without a time. The NewDefault functions create objects through HostCore::Make, and two of them
 * can be switched by an option to return null.
 */
#include "platform/hostsdk/Materials.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Inspection.h"

MtlBase::MtlBase(SuperClassId superClass, const ClassId& classId, const char* kind)
    : Animatable(superClass, classId, kind)
{
}

void MtlBase::SetName(const CStr& name)
{
    if (Dead("MtlBase::SetName"))
        return;
    // Quote builds a string, so it runs only while tracing is on.
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetName #%d %s", Serial(), sbhost::Quote(name.Text()).c_str());
    mName = name;
}

Texmap::Texmap(const ClassId& classId, const char* kind) : MtlBase(hostid::Texture, classId, kind) {}

Material::Material(const ClassId& classId, const char* kind) : MtlBase(hostid::Material, classId, kind) {}

Color Material::GetAmbient(int, bool)
{
    // A material class without its own override reads as a default colour, whichever sub-material
    // or side is asked for.
    return Color();
}

Color Material::GetDiffuse(int, bool)
{
    return Color();
}

Color Material::GetSpecular(int, bool)
{
    return Color();
}

float Material::GetShininess(int, bool)
{
    return 0;
}

float Material::GetShineStrength(int, bool)
{
    return 0;
}

float Material::GetTransparency(int, bool)
{
    // Zero here means opaque, so a class that does not override this never reads as see-through.
    return 0;
}

bool Material::GetSelfIllumColorOn(int, bool)
{
    return false;
}

float Material::GetSelfIllum(int, bool)
{
    return 0;
}

Color Material::GetSelfIllumColor(int, bool)
{
    return Color();
}

// -------------------------------------------------------- StandardMaterial

StandardMaterial::StandardMaterial() : Material(hostid::StandardMaterial, "standard material") {}

const AnimatedParameter& StandardMaterial::Value(int which) const
{
    // The index is used as it comes: which must be one of the Which enumerators, 0 to 7.
    return mValues[which];
}

void StandardMaterial::SetAmbient(const Color& c, HostTime t)
{
    // Colours are kept as Point3 because their entries are built with ValueType::Point3;
    // GetAmbient turns the point back into a Color.
    if (!Dead("StandardMaterial::SetAmbient"))
        mValues[kAmbient].Set(t, c.ToPoint());
}

void StandardMaterial::SetDiffuse(const Color& c, HostTime t)
{
    if (!Dead("StandardMaterial::SetDiffuse"))
        mValues[kDiffuse].Set(t, c.ToPoint());
}

void StandardMaterial::SetSpecular(const Color& c, HostTime t)
{
    if (!Dead("StandardMaterial::SetSpecular"))
        mValues[kSpecular].Set(t, c.ToPoint());
}

void StandardMaterial::SetShininess(float v, HostTime t)
{
    if (!Dead("StandardMaterial::SetShininess"))
        mValues[kShininess].Set(t, v);
}

void StandardMaterial::SetShineStrength(float v, HostTime t)
{
    if (!Dead("StandardMaterial::SetShineStrength"))
        mValues[kShineStrength].Set(t, v);
}

void StandardMaterial::SetOpacity(float v, HostTime t)
{
    // Stored as opacity, while the reading side asks for transparency; GetTransparency does the
    // inversion.
    if (!Dead("StandardMaterial::SetOpacity"))
        mValues[kOpacity].Set(t, v);
}

void StandardMaterial::SetSelfIllumColorOn(int on)
{
    if (!Dead("StandardMaterial::SetSelfIllumColorOn"))
        mSelfIllumColorOn = on;
}

void StandardMaterial::SetSelfIllum(float v, HostTime t)
{
    if (!Dead("StandardMaterial::SetSelfIllum"))
        mValues[kSelfIllum].Set(t, v);
}

void StandardMaterial::SetSelfIllumColor(const Color& c, HostTime t)
{
    if (!Dead("StandardMaterial::SetSelfIllumColor"))
        mValues[kSelfIllumColor].Set(t, c.ToPoint());
}

// Common gate of the map slot calls, returning false for a dead material or an index outside 0 to
// 11. The caller passes its own name so that the fault points at the public call: index 12 is
// reported as "of map 12 outside 0 to 11".
bool StandardMaterial::CheckSlot(int index, const char* operation)
{
    if (Dead(operation))
        return false;
    if (index < 0 || index >= MapSlots) {
        HostCore::Get().Fault(Format("%s of map %d outside 0 to %d", operation, index, MapSlots - 1));
        return false;
    }
    return true;
}

void StandardMaterial::SetSubTexmap(int index, Texmap* map)
{
    if (!CheckSlot(index, "StandardMaterial::SetSubTexmap"))
        return;
    // A null map is accepted and empties the slot, so only a non-null one is asked whether it is
    // deleted.
    if (map && map->IsDeleted()) {
        HostCore::Get().Fault("StandardMaterial::SetSubTexmap with a deleted map");
        return;
    }
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetSubTexmap #%d %d #%d", Serial(), index, map ? map->Serial() : 0);
    // Only the pointer changes. The slot keeps its amount and its switch, so a map put in a fresh
    // slot stays off until EnableMap is called.
    mMaps[index].map = map;
}

Texmap* StandardMaterial::GetSubTexmap(int index)
{
    // A refused index reads as null, the same answer as an empty slot; only the fault tells them
    // apart.
    return CheckSlot(index, "StandardMaterial::GetSubTexmap") ? mMaps[index].map : nullptr;
}

// The time is ignored: a slot has one amount, and the last call wins.
void StandardMaterial::SetTexmapAmount(int index, float amount, HostTime)
{
    if (CheckSlot(index, "StandardMaterial::SetTexmapAmount"))
        mMaps[index].amount = amount;
}

float StandardMaterial::GetTexmapAmount(int index, HostTime)
{
    return CheckSlot(index, "StandardMaterial::GetTexmapAmount") ? mMaps[index].amount : 0;
}

void StandardMaterial::EnableMap(int index, bool on)
{
    if (CheckSlot(index, "StandardMaterial::EnableMap"))
        mMaps[index].enabled = on;
}

bool StandardMaterial::MapEnabled(int index) const
{
    // Bypasses CheckSlot, so an index out of range answers false without raising a fault.
    return index >= 0 && index < MapSlots && mMaps[index].enabled;
}

Color StandardMaterial::GetAmbient(int, bool)
{
    return Color(mValues[kAmbient].GetPoint3(0));
}

Color StandardMaterial::GetDiffuse(int, bool)
{
    return Color(mValues[kDiffuse].GetPoint3(0));
}

Color StandardMaterial::GetSpecular(int, bool)
{
    return Color(mValues[kSpecular].GetPoint3(0));
}

float StandardMaterial::GetShininess(int, bool)
{
    return mValues[kShininess].GetFloat(0);
}

float StandardMaterial::GetShineStrength(int, bool)
{
    return mValues[kShineStrength].GetFloat(0);
}

float StandardMaterial::GetTransparency(int, bool)
{
    // An opacity of 0.75 gives 0.25; the initial opacity of 1 gives 0.
    return 1 - mValues[kOpacity].GetFloat(0);
}

bool StandardMaterial::GetSelfIllumColorOn(int, bool)
{
    return mSelfIllumColorOn != 0;
}

float StandardMaterial::GetSelfIllum(int, bool)
{
    return mValues[kSelfIllum].GetFloat(0);
}

Color StandardMaterial::GetSelfIllumColor(int, bool)
{
    return Color(mValues[kSelfIllumColor].GetPoint3(0));
}

// ----------------------------------------------------------- MultiMaterial

MultiMaterial::MultiMaterial() : Material(hostid::MultiMaterial, "multi-material") {}

void MultiMaterial::SetNumSubMtls(int count)
{
    if (Dead("MultiMaterial::SetNumSubMtls"))
        return;
    // Both limits are allowed: 0 empties the list and 1000 is the largest size.
    if (count < 0 || count > 1000) {
        HostCore::Get().Fault(Format("MultiMaterial::SetNumSubMtls %d outside 0 to 1000", count));
        return;
    }
    // Existing entries keep their index and new ones are null. Going from 10 to 3 drops the
    // pointers at 3 to 9 without deleting the materials.
    mSubs.resize(std::size_t(count), nullptr);
}

void MultiMaterial::SetSubMtl(int index, Material* material)
{
    if (Dead("MultiMaterial::SetSubMtl"))
        return;
    // The list does not grow on demand, so SetNumSubMtls has to make room first. A null material
    // is accepted and clears the entry.
    if (index < 0 || std::size_t(index) >= mSubs.size()) {
        HostCore::Get().Fault(Format("MultiMaterial::SetSubMtl %d outside %d sub-materials", index, NumSubMtls()));
        return;
    }
    mSubs[std::size_t(index)] = material;
}

Material* MultiMaterial::GetSubMtl(int index)
{
    // Unlike SetSubMtl, an index out of range is no fault here, just null, so a caller can probe.
    if (Dead("MultiMaterial::GetSubMtl") || index < 0 || std::size_t(index) >= mSubs.size())
        return nullptr;
    return mSubs[std::size_t(index)];
}

// ----------------------------------------------------------- BitmapTexture

BitmapTexture::BitmapTexture() : Texmap(hostid::BitmapTexture, "bitmap texture") {}

void BitmapTexture::SetMapName(const char* name)
{
    if (Dead("BitmapTexture::SetMapName"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetMapName #%d %s", Serial(), sbhost::Quote(name ? name : "").c_str());
    // A null name is stored as the empty string, since a std::string must not be assigned from
    // null.
    mMapName = name ? name : "";
}

void BitmapTexture::SetAlphaSource(int source)
{
    if (!Dead("BitmapTexture::SetAlphaSource"))
        mAlphaSource = source;
}

StandardMaterial* NewDefaultStdMat()
{
    // With this option on, no object is made, so callers have to test the result.
    if (sbhost::GetOptions().refuseStandardMaterials)
        return nullptr;
    return HostCore::Get().Make<StandardMaterial>();
}

MultiMaterial* NewDefaultMultiMtl()
{
    MultiMaterial* m = HostCore::Get().Make<MultiMaterial>();
    // The constructor leaves the list empty; this gives ten null entries, 0 to 9, ready for
    // SetSubMtl.
    m->SetNumSubMtls(10);
    return m;
}

BitmapTexture* NewDefaultBitmapTex()
{
    if (sbhost::GetOptions().refuseBitmapTextures)
        return nullptr;
    return HostCore::Get().Make<BitmapTexture>();
}

void MaterialEditor::PutMaterialInSlot(MtlBase* material, int slot)
{
    HostCore& core = HostCore::Get();
    if (slot < 0 || slot >= 24) {
        core.Fault(Format("MaterialEditor::PutMaterialInSlot %d outside 0 to 23", slot));
        return;
    }
    // Null passes this test and is handed on to the slot; only an existing but deleted material is
    // refused.
    if (material && material->IsDeleted()) {
        core.Fault("MaterialEditor::PutMaterialInSlot with a deleted material");
        return;
    }
    core.SetSampleSlot(slot, material);
}

MtlBase* MaterialEditor::GetSlot(int slot) const
{
    // The editor has no slots of its own. They live in HostCore, so every MaterialEditor object
    // sees the same ones.
    return HostCore::Get().SampleSlot(slot);
}
