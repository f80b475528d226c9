#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxMaterial;
class ZuMoxTexture;

// What every layer element records: how its values map onto the surface
// and how they are addressed. The modes are plain ints, stored as given:
// files may hold any value, and a value outside the tables reads as 0.
class ZuMoxLayerElement
{
public:
    enum EMappingMode : int
    {
        eNoMappingInformation = 0,
        eByVertice = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eAllSame = 4,
    };

    enum EReferenceMode : int
    {
        eDirect = 0,
        eIndex = 1,
        eIndexToDirect = 2,
    };

    int GetMappingMode() const { return m_mappingMode; }
    void SetMappingMode(int mode) { m_mappingMode = mode; }
    int GetReferenceMode() const { return m_referenceMode; }
    void SetReferenceMode(int mode) { m_referenceMode = mode; }

    // Value 0's text for a value outside the table.
    static const char* GetMappingModeText(int mode);
    static const char* GetReferenceModeText(int mode);

protected:
    ZuMoxLayerElement() = default;
    ~ZuMoxLayerElement() = default;
    ZuMoxLayerElement(const ZuMoxLayerElement&) = default;
    ZuMoxLayerElement& operator=(const ZuMoxLayerElement&) = default;

private:
    int m_mappingMode = eNoMappingInformation;
    int m_referenceMode = eDirect;
};

// An element holding values of one type: the direct array and the index
// array that addresses it (or a list outside the element).
template <class T>
class ZuMoxLayerElementTemplate : public ZuMoxLayerElement
{
public:
    using ValueType = T;

    ZuMoxLayerElementTemplate() : m_direct(16), m_index(16) {}
    ZuMoxLayerElementTemplate(const ZuMoxLayerElementTemplate&) = delete;
    ZuMoxLayerElementTemplate& operator=(const ZuMoxLayerElementTemplate& other)
    {
        CopyFrom(other);
        return *this;
    }

    ZuArrayTemplate<T>& GetDirectArray() { return m_direct; }
    const ZuArrayTemplate<T>& GetDirectArray() const { return m_direct; }
    ZuArrayTemplate<int>& GetIndexArray() { return m_index; }
    const ZuArrayTemplate<int>& GetIndexArray() const { return m_index; }

    // Both arrays emptied; the modes stay.
    void Clear()
    {
        m_direct.Clear();
        m_index.Clear();
    }

    // Modes and both arrays. False when memory ran out: the arrays are then
    // as they were, the modes copied.
    bool CopyFrom(const ZuMoxLayerElementTemplate& other)
    {
        if (&other == this)
            return true;
        ZuMoxLayerElement::operator=(other);
        bool direct = m_direct.Copy(other.m_direct);
        bool index = m_index.Copy(other.m_index);
        return direct && index;
    }

private:
    ZuArrayTemplate<T> m_direct;
    ZuArrayTemplate<int> m_index;
};

// Normals: x, y, z, w.
class ZuMoxLayerElementNormal : public ZuMoxLayerElementTemplate<ZugeTVector>
{
};

// Materials, held and not owned.
class ZuMoxLayerElementMaterial : public ZuMoxLayerElementTemplate<ZuMoxMaterial*>
{
};

// Textures, held and not owned, with how the layer blends them.
class ZuMoxLayerElementTexture : public ZuMoxLayerElementTemplate<ZuMoxTexture*>
{
public:
    enum EBlendMode : int
    {
        eTranslucent = 0,
        eAdd = 1,
        eModulate = 2,
        eModulate2 = 3,
        eMaxBlend = 4,
    };

    ZuMoxLayerElementTexture() = default;
    ZuMoxLayerElementTexture& operator=(const ZuMoxLayerElementTexture& other)
    {
        CopyFrom(other);
        return *this;
    }

    bool CopyFrom(const ZuMoxLayerElementTexture& other);

    int GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int mode) { m_blendMode = mode; }
    double GetAlpha() const { return m_alpha; }
    // Clamped into [0, 1]; NaN gives 0.
    void SetAlpha(double alpha);

    // "Translucent" for a value outside the table.
    static const char* GetBlendModeText(int mode);

private:
    int m_blendMode = eTranslucent;
    double m_alpha = 1.0;
};

// Polygon group numbers.
class ZuMoxLayerElementPolygonGroup : public ZuMoxLayerElementTemplate<int>
{
};

// Texture coordinates.
class ZuMoxLayerElementUV : public ZuMoxLayerElementTemplate<ZugeTVector2>
{
};

// Vertex colours of four doubles.
class ZuMoxLayerElementColor : public ZuMoxLayerElementTemplate<ZugeRGBAVector>
{
};

} // namespace moxsdk_2005_08_beta1
