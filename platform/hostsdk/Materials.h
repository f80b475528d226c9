/*
 * Builds a small class tree in which MtlBase carries the name, Material adds virtual read calls
 * with neutral defaults, and StandardMaterial and MultiMaterial override what they support. Values
 * go in through typed setters and come out through the Material interface, so reading code need
 * not know the concrete class. Textures, maps and sub-materials are linked by raw pointers, and no
 * class here declares a destructor that deletes them. A BitmapTexture contains its UVGenerator and
 * hands out a pointer to it.
 */
#pragma once
// Host materials and textures: standard materials, multi-materials, bitmap
// textures with their UV generator, and the material editor's sample slots.
#include "platform/hostsdk/Animatable.h"
#include "platform/hostsdk/HostObjects.h"

#include <string>
#include <vector>

// Lets materials and textures share one name field and lets the material editor take either kind
// in a slot.
class MtlBase : public Animatable
{
public:
    MtlBase(SuperClassId superClass, const ClassId& classId, const char* kind);
    void SetName(const CStr& name);
    // The reference is to the member itself, so it shows later SetName calls and must not outlive
    // the object.
    const CStr& GetName() const { return mName; }

private:
    CStr mName;
};

// Adds no state; its use is as a type, so that a map slot accepts textures but not materials.
class Texmap : public MtlBase
{
public:
    Texmap(const ClassId& classId, const char* kind);
};

// The material interface the reading direction uses: sub-material and face
// side are taken for every class, and only sub-material 0 of the front
// face is modelled.
class Material : public MtlBase
{
public:
    Material(const ClassId& classId, const char* kind);
    virtual Color GetAmbient(int sub = 0, bool back = false);
    virtual Color GetDiffuse(int sub = 0, bool back = false);
    virtual Color GetSpecular(int sub = 0, bool back = false);
    virtual float GetShininess(int sub = 0, bool back = false);
    virtual float GetShineStrength(int sub = 0, bool back = false);
    virtual float GetTransparency(int sub = 0, bool back = false);
    virtual bool GetSelfIllumColorOn(int sub = 0, bool back = false);
    virtual float GetSelfIllum(int sub = 0, bool back = false);
    virtual Color GetSelfIllumColor(int sub = 0, bool back = false);
    // A material without parts reports none. MultiMaterial overrides this and GetSubMtl together,
    // so the two must stay in agreement.
    virtual int NumSubMtls() { return 0; }
    virtual Material* GetSubMtl(int) { return nullptr; }
};

// Material with animatable colours and amounts plus twelve texture slots. Setters take a time,
// while the overridden getters ignore both their arguments.
class StandardMaterial : public Material
{
public:
    StandardMaterial();

    void SetAmbient(const Color& c, HostTime t);
    void SetDiffuse(const Color& c, HostTime t);
    void SetSpecular(const Color& c, HostTime t);
    void SetShininess(float v, HostTime t);
    // The amount set to 0 between the shininess and the opacity; read back
    // as the shine strength.
    void SetShineStrength(float v, HostTime t);
    void SetOpacity(float v, HostTime t);
    // The switch set to 0 before the self-illumination amount: whether the
    // self-illumination is a colour.
    void SetSelfIllumColorOn(int on);
    void SetSelfIllum(float v, HostTime t);
    void SetSelfIllumColor(const Color& c, HostTime t);
    void SetSubTexmap(int index, Texmap* map);
    Texmap* GetSubTexmap(int index);
    void SetTexmapAmount(int index, float amount, HostTime t);
    float GetTexmapAmount(int index, HostTime t);
    void EnableMap(int index, bool on);
    bool MapEnabled(int index) const;
    // Adds to the bits already set: 0x1 and then 0x4 leaves 0x5, and ClearFlagBits(0x1) then
    // leaves 0x4.
    void SetFlagBits(unsigned long bits) { mFlags |= bits; }
    void ClearFlagBits(unsigned long bits) { mFlags &= ~bits; }
    unsigned long GetFlags() const { return mFlags; }
    void SetShading(int shading) { mShading = shading; }
    int GetShading() const { return mShading; }

    Color GetAmbient(int sub = 0, bool back = false) override;
    Color GetDiffuse(int sub = 0, bool back = false) override;
    Color GetSpecular(int sub = 0, bool back = false) override;
    float GetShininess(int sub = 0, bool back = false) override;
    float GetShineStrength(int sub = 0, bool back = false) override;
    float GetTransparency(int sub = 0, bool back = false) override;
    bool GetSelfIllumColorOn(int sub = 0, bool back = false) override;
    float GetSelfIllum(int sub = 0, bool back = false) override;
    Color GetSelfIllumColor(int sub = 0, bool back = false) override;

    // Sizes mMaps and also bounds CheckSlot and MapEnabled, so a change here carries through to
    // them.
    static constexpr int MapSlots = 12;
    struct MapSlot
    {
        Texmap* map = nullptr;
        // A fresh slot is at full amount but switched off.
        float amount = 1.0f;
        bool enabled = false;
    };
    // No range check and no fault: index must already be within 0 to MapSlots - 1.
    const MapSlot& Slot(int index) const { return mMaps[index]; }
    const AnimatedParameter& Value(int which) const;
    // These number the entries of mValues, so both must keep the same order. kOpacity is 5 and
    // picks the sixth initialiser, 1.0. A new enumerator needs its initialiser at the same place
    // and a larger array.
    enum Which { kAmbient, kDiffuse, kSpecular, kShininess, kShineStrength, kOpacity, kSelfIllum, kSelfIllumColor };

private:
    bool CheckSlot(int index, const char* operation);

    // The ValueType of an entry has to suit its accessors: Point3 for the colours, Float for the
    // amounts.
    AnimatedParameter mValues[8] = {
        AnimatedParameter(ValueType::Point3, Point3(0.588f, 0.588f, 0.588f)),
        AnimatedParameter(ValueType::Point3, Point3(0.588f, 0.588f, 0.588f)),
        AnimatedParameter(ValueType::Point3, Point3(0.9f, 0.9f, 0.9f)),
        AnimatedParameter(ValueType::Float, 0.1f),
        AnimatedParameter(ValueType::Float, 0.0f),
        AnimatedParameter(ValueType::Float, 1.0f),
        AnimatedParameter(ValueType::Float, 0.0f),
        AnimatedParameter(ValueType::Point3, Point3()),
    };
    int mSelfIllumColorOn = 0;
    MapSlot mMaps[MapSlots];
    unsigned long mFlags = 0;
    int mShading = 1;
};

class MultiMaterial : public Material
{
public:
    MultiMaterial();
    void SetNumSubMtls(int count);
    // The cast cannot overflow, as SetNumSubMtls allows 1000 at most.
    int NumSubMtls() override { return int(mSubs.size()); }
    void SetSubMtl(int index, Material* material);
    Material* GetSubMtl(int index) override;

private:
    // Entries may be null, and the list does not own the materials it points to.
    std::vector<Material*> mSubs;
};

// Plain holder of texture placement values. The setters accept a time but drop it, so each value
// is constant and the last call wins.
class UVGenerator
{
public:
    void SetUScale(float v, HostTime) { uScale = v; }
    void SetVScale(float v, HostTime) { vScale = v; }
    void SetUOffset(float v, HostTime) { uOffset = v; }
    void SetVOffset(float v, HostTime) { vOffset = v; }
    void SetUAngle(float v, HostTime) { uAngle = v; }
    void SetVAngle(float v, HostTime) { vAngle = v; }
    void SetWAngle(float v, HostTime) { wAngle = v; }
    // The value the texture import sets to 0 last: where the mapping
    // coordinates come from.
    void SetMappingSource(int source) { mappingSource = source; }

    // These starting values leave coordinates unchanged: scale 1, offset 0, angle 0.
    float uScale = 1, vScale = 1, uOffset = 0, vOffset = 0, uAngle = 0, vAngle = 0, wAngle = 0;
    // Differs from the 0 that the import sets, so a reader can tell whether that call was made.
    int mappingSource = -1;
};

class BitmapTexture : public Texmap
{
public:
    BitmapTexture();
    void SetMapName(const char* name);
    const std::string& GetMapName() const { return mMapName; }
    // Points into this texture, so it is the same on each call, never null, and valid only while
    // the texture lives.
    UVGenerator* GetTheUVGen() { return &mUV; }
    // 0 image alpha, 2 RGB intensity, 3 none.
    void SetAlphaSource(int source);
    int GetAlphaSource() const { return mAlphaSource; }

private:
    std::string mMapName;
    UVGenerator mUV;
    int mAlphaSource = 0;
};

// Can return null, as can NewDefaultBitmapTex, depending on the host options.
StandardMaterial* NewDefaultStdMat();
MultiMaterial* NewDefaultMultiMtl();
BitmapTexture* NewDefaultBitmapTex();

// Asked of the main interface by id (0x2c7b3f6e, 0x16fb35d4).
class MaterialEditor : public HostInterface
{
public:
    // Slots 0 to 23; another slot is a fault.
    void PutMaterialInSlot(MtlBase* material, int slot);
    MtlBase* GetSlot(int slot) const;
};
