#include "geometry/ZuMoxGeometryBase.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

namespace {

// Count items, every one zero; false, and the array as it was, when memory
// ran out.
template <class T>
bool InitZeroed(ZuArrayTemplate<T>& array, int count)
{
    if (count < 0)
        count = 0;
    if (count > array.GetCapacity()) {
        // An empty array comes back from its growth zeroed throughout:
        // filling it a second time would only cost time.
        const bool empty = array.GetCount() == 0;
        if (array.SetCapacity(count) < count)
            return false;
        if (empty)
            return array.SetCount(count) == count;
    }
    // From a count of 0, Resize zero-fills every new item itself.
    array.ResetCount();
    array.Resize(count);
    return array.GetCount() == count;
}

} // namespace

ZuMoxGeometryBase::ZuMoxGeometryBase(ZuMoxSdkManager* manager) : ZuMoxLayerContainer(manager), m_points(256)
{
}

ZuMoxGeometryBase::~ZuMoxGeometryBase() = default;

bool ZuMoxGeometryBase::InitControlPoints(int count)
{
    return InitZeroed(m_points, count);
}

ZuMoxLayerElementNormal* ZuMoxGeometryBase::GetNormalElement() const
{
    ZuMoxLayer* layer = GetLayer(0);
    return layer ? layer->GetNormals() : nullptr;
}

ZugeTVector* ZuMoxGeometryBase::GetNormals() const
{
    ZuMoxLayerElementNormal* normals = GetNormalElement();
    return normals ? normals->GetDirectArray().GetArray() : nullptr;
}

bool ZuMoxGeometryBase::InitNormals(int count)
{
    ZuMoxLayer* layer = GetOrCreateLayer0();
    ZuMoxLayerElementNormal* normals = layer ? layer->GetOrCreateNormals() : nullptr;
    if (!normals)
        return false;
    int points = m_points.GetCount();
    int made = count > 0 ? count : points;
    if (!InitZeroed(normals->GetDirectArray(), made))
        return false;
    normals->SetReferenceMode(ZuMoxLayerElement::eDirect);
    normals->SetMappingMode(count <= 0 || count == points ? ZuMoxLayerElement::eByVertice
                                                         : ZuMoxLayerElement::eByPolygonVertex);
    return true;
}

bool ZuMoxGeometryBase::SetControlPointAt(const ZugeTVector& point, const ZugeTVector& normal, int index)
{
    ZuMoxLayerElementNormal* element = GetNormalElement();
    if (!element || index < 0 || index == INT_MAX)
        return false;
    ZuArrayTemplate<ZugeTVector>& normals = element->GetDirectArray();
    // Room for both first, so that a refused growth leaves both as they were.
    if (!ZuReserveGrowth(m_points, index + 1) || !ZuReserveGrowth(normals, index + 1))
        return false;
    if (m_points.GetCount() <= index)
        m_points.Resize(index + 1);
    if (normals.GetCount() <= index)
        normals.Resize(index + 1);
    m_points[index] = point;
    normals[index] = normal;
    return true;
}

bool ZuMoxGeometryBase::CopyGeometryBase(const ZuMoxGeometryBase& other)
{
    if (&other == this)
        return true;
    bool layers = CopyLayers(other);
    return m_points.Copy(other.m_points) && layers;
}

} // namespace moxsdk_2005_08_beta1
