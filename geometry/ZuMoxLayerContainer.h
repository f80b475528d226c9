#pragma once

#include "base/ZuArrayTemplate.h"
#include "geometry/ZuMoxLayer.h"
#include "scene/ZuMoxNodeAttribute.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxSceneContent;

// The node attribute that owns the layers of a surface, and keeps the
// materials and textures its layers reference counted in the scene content
// of its node while connected to it. Layer 0 is the one the normal and mesh
// operations work on. No operation records an error: indices outside give
// -1, 0 or null.
class ZuMoxLayerContainer : public ZuMoxNodeAttribute
{
public:
    explicit ZuMoxLayerContainer(ZuMoxSdkManager* manager);
    // Deletes the layers, last first; the scene content is left as it is.
    ~ZuMoxLayerContainer() override;

    int GetLayerCount() const { return m_layers.GetCount(); }
    // Null outside 0 to count - 1.
    ZuMoxLayer* GetLayer(int index) const { return m_layers.IsValidIndex(index) ? m_layers[index] : nullptr; }
    // Appends an empty layer; its index, or -1 when memory ran out.
    int CreateLayer();
    // Layer 0, made when there is none; null when memory ran out.
    ZuMoxLayer* GetOrCreateLayer0();

    // Element types 1 to 6 (ZuMoxLayer::EElementType).
    int GetLayerCountOfType(int elementType) const;
    // The n-th layer (from 0) holding an element of the type; -1 or null.
    int GetLayerIndexOfType(int n, int elementType) const;
    ZuMoxLayer* GetLayerOfType(int n, int elementType) const;
    // For a layer inside the list, how many of the layers up to it hold the
    // type, minus one; -1 outside.
    int GetLayerTypePosition(int layerIndex, int elementType) const;

    void ClearLayers();
    // The own layers go, then a deep copy of each of the other's. Copying a
    // container's layers onto itself changes nothing. False when memory ran
    // out: the layers copied so far stay.
    bool CopyLayers(const ZuMoxLayerContainer& other);
    ZuMoxLayerContainer& operator=(const ZuMoxLayerContainer& other)
    {
        CopyLayers(other);
        return *this;
    }

    // The content stored by ConnectToSceneContent.
    ZuMoxSceneContent* GetSceneContent() const { return m_sceneContent; }
    // Null disconnects.
    void ConnectToSceneContent(ZuMoxSceneContent* content);
    // The number of layers visited; 0 when not connected.
    int DisconnectFromSceneContent();

private:
    ZuMoxSceneContent* m_sceneContent;
    ZuArrayTemplate<ZuMoxLayer*> m_layers;
};

} // namespace moxsdk_2005_08_beta1
