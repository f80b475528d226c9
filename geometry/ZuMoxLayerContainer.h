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

    // Materials and textures of a layer, in the layer's material element
    // (type 2) or texture element (type 3). The layers up to the index are
    // made when missing; a negative layer or a null object gives -1.
    // A material already in the direct array gives -1 and changes nothing;
    // a texture already there gives its index. While connected, a new entry
    // is counted in the scene content.
    int AddMaterial(ZuMoxMaterial* material, int layer);
    int AddTexture(ZuMoxTexture* texture, int layer);
    // With reference mode Index, the objects are those connected to the
    // owner node's holder: the count is that of the distinct indices, at most
    // the number connected, and 0 without an owner node.
    int GetMaterialCount(int layer) const;
    int GetTextureCount(int layer) const;
    ZuMoxMaterial* GetMaterial(int index, int layer) const;
    ZuMoxTexture* GetTexture(int index, int layer) const;
    // The first entry of the direct array whose full name is the name with
    // its kind's prefix, byte for byte; -1 when none is.
    int FindMaterialIndexByName(const char* name, int layer) const;
    int FindTextureIndexByName(const char* name, int layer) const;

    // The non-null entries of the direct arrays of the type (2 materials,
    // 3 textures) not addressed by Index, layer by layer.
    void AppendLayerObjects(int elementType, ZuArrayTemplate<ZuMoxTakeNodeContainer*>& objects) const;

    // The content stored by ConnectToSceneContent.
    ZuMoxSceneContent* GetSceneContent() const { return m_sceneContent; }
    // Every material and texture of an element not addressed by Index is
    // counted in the content once per entry. Null disconnects.
    void ConnectToSceneContent(ZuMoxSceneContent* content);
    // The number of layers visited; 0 when not connected.
    int DisconnectFromSceneContent();
    // The content without counting anything, for a node whose move into or
    // out of a content counted the uses itself.
    void AdoptSceneContent(ZuMoxSceneContent* content) { m_sceneContent = content; }

private:
    // The layer of an index, made up to it when missing; null for a
    // negative index or when memory ran out.
    ZuMoxLayer* LayerUpTo(int layer);
    // Calls use (content, object, material) for each counted entry.
    template <class Use>
    void ForEachCountedEntry(Use use) const;

    ZuMoxSceneContent* m_sceneContent;
    ZuArrayTemplate<ZuMoxLayer*> m_layers;
};

} // namespace moxsdk_2005_08_beta1
