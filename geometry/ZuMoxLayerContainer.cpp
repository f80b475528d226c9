#include "geometry/ZuMoxLayerContainer.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxLayerContainer::ZuMoxLayerContainer(ZuMoxSdkManager* manager)
    : ZuMoxNodeAttribute(manager), m_sceneContent(nullptr), m_layers(16)
{
}

ZuMoxLayerContainer::~ZuMoxLayerContainer()
{
    ClearLayers();
}

int ZuMoxLayerContainer::CreateLayer()
{
    auto* layer = new (std::nothrow) ZuMoxLayer();
    if (!layer)
        return -1;
    int index = m_layers.Add(layer);
    if (index < 0)
        delete layer;
    return index;
}

ZuMoxLayer* ZuMoxLayerContainer::GetOrCreateLayer0()
{
    if (m_layers.GetCount() == 0 && CreateLayer() < 0)
        return nullptr;
    return m_layers[0];
}

int ZuMoxLayerContainer::GetLayerCountOfType(int elementType) const
{
    int count = 0;
    for (int i = 0; i < m_layers.GetCount(); ++i)
        if (m_layers[i]->GetLayerElementOfType(elementType))
            ++count;
    return count;
}

int ZuMoxLayerContainer::GetLayerIndexOfType(int n, int elementType) const
{
    if (n < 0)
        return -1;
    for (int i = 0; i < m_layers.GetCount(); ++i)
        if (m_layers[i]->GetLayerElementOfType(elementType) && n-- == 0)
            return i;
    return -1;
}

ZuMoxLayer* ZuMoxLayerContainer::GetLayerOfType(int n, int elementType) const
{
    return GetLayer(GetLayerIndexOfType(n, elementType));
}

int ZuMoxLayerContainer::GetLayerTypePosition(int layerIndex, int elementType) const
{
    if (!m_layers.IsValidIndex(layerIndex))
        return -1;
    int count = 0;
    for (int i = 0; i <= layerIndex; ++i)
        if (m_layers[i]->GetLayerElementOfType(elementType))
            ++count;
    return count - 1;
}

void ZuMoxLayerContainer::ClearLayers()
{
    m_layers.DeleteAll();
}

bool ZuMoxLayerContainer::CopyLayers(const ZuMoxLayerContainer& other)
{
    if (&other == this)
        return true;
    ClearLayers();
    for (int i = 0; i < other.m_layers.GetCount(); ++i) {
        int index = CreateLayer();
        if (index < 0 || !m_layers[index]->CopyFrom(*other.m_layers[i]))
            return false;
    }
    return true;
}

void ZuMoxLayerContainer::ConnectToSceneContent(ZuMoxSceneContent* content)
{
    if (content == m_sceneContent)
        return;
    DisconnectFromSceneContent();
    m_sceneContent = content;
}

int ZuMoxLayerContainer::DisconnectFromSceneContent()
{
    if (!m_sceneContent)
        return 0;
    m_sceneContent = nullptr;
    return m_layers.GetCount();
}

} // namespace moxsdk_2005_08_beta1
