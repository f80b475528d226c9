/*
 * Keeps a surface's ordered list of layers and answers questions about the materials and textures
 * in them. Lookups take two routes: in Index mode the objects come from the owner node's connected
 * sources, otherwise from the element's direct array. While a scene content is connected, added
 * entries are counted there, and connecting or disconnecting walks the same entries to add or
 * remove their counts.
 */
#include "geometry/ZuMoxLayerContainer.h"

#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContent.h"

#include <algorithm>
#include <cstring>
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
    // The list owns the layer only once Add has succeeded; until then it must be deleted here.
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

// n drops only on layers that hold the type, as && skips the decrement otherwise. With the type in
// layers 0, 2 and 3 and n = 1, layer 0 lowers n to 0, layer 1 is passed over and 2 is returned.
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

// The layer itself need not hold the type. With the type in layers 0 and 2, index 2 gives 1, index
// 1 gives 0; if no layer up to the index holds it, the result is -1.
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
    // Clearing first would otherwise delete the layers about to be copied.
    if (&other == this)
        return true;
    ClearLayers();
    for (int i = 0; i < other.m_layers.GetCount(); ++i) {
        int index = CreateLayer();
        // On failure the last layer may be only partly filled; it stays in the list.
        if (index < 0 || !m_layers[index]->CopyFrom(*other.m_layers[i]))
            return false;
    }
    return true;
}

// Materials and textures

namespace {

using Element = ZuMoxLayerElement;

// Modes are stored unchecked, so the two counted ones are named explicitly: a value outside the
// enum is skipped here just like Index.
bool IsCounted(const ZuMoxLayerElement* element)
{
    return element && (element->GetReferenceMode() == Element::eDirect ||
                       element->GetReferenceMode() == Element::eIndexToDirect);
}

// What the material and texture operations share: how an element is found
// and made, which holders stand for the Index mode, and the prefix.
struct MaterialKind
{
    using Object = ZuMoxMaterial;
    using ElementType = ZuMoxLayerElementMaterial;
    static constexpr const char* kPrefix = "Material::";
    static ElementType* ElementOf(const ZuMoxLayer* layer) { return layer ? layer->GetMaterials() : nullptr; }
    static ElementType* Make(ZuMoxLayer* layer) { return layer->GetOrCreateMaterials(); }
    static int HolderClassId() { return ZuMoxMaterialProperties::ClassId(); }
    // The cast relies on the holder having been fetched with HolderClassId, as ObjectAt does.
    static Object* OwnerOf(ZuObject* holder)
    {
        return holder ? static_cast<ZuMoxMaterialProperties*>(holder)->GetOwner() : nullptr;
    }
};

// The texture counterpart of MaterialKind; both must offer the same members, since CountOf,
// ObjectAt and FindByName are written against them.
struct TextureKind
{
    using Object = ZuMoxTexture;
    using ElementType = ZuMoxLayerElementTexture;
    static constexpr const char* kPrefix = "Texture::";
    static ElementType* ElementOf(const ZuMoxLayer* layer) { return layer ? layer->GetTextures() : nullptr; }
    static ElementType* Make(ZuMoxLayer* layer) { return layer->GetOrCreateTextures(); }
    static int HolderClassId() { return ZuMoxTextureProperties::ClassId(); }
    static Object* OwnerOf(ZuObject* holder)
    {
        return holder ? static_cast<ZuMoxTextureProperties*>(holder)->GetOwner() : nullptr;
    }
};

// The holder of the owner node, whose sources of the kind's holder class
// the Index mode addresses; null without an owner node.
ZuMoxPropertyHandler* NodeHolder(const ZuMoxNodeAttribute* attribute)
{
    ZuMoxTakeNodeContainer* node = attribute->GetNode();
    return node ? node->GetPropertyHandler() : nullptr;
}

// The number of distinct values, by sorting a copy: the array holds one
// entry per polygon. Stops counting at limit. 0 when memory ran out.
int CountDistinct(const ZuArrayTemplate<int>& values, int limit)
{
    // Works on a copy because sorting would destroy the per-polygon order of the element's own
    // array.
    ZuArrayTemplate<int> sorted(1024);
    if (!sorted.Copy(values))
        return 0;
    int* begin = sorted.GetArray();
    int* end = begin + sorted.GetCount();
    std::sort(begin, end);
    // Sorting puts equal values side by side, which std::unique needs. Values 3, 1, 3, 0 become 0,
    // 1, 3, so distinct is 3; with a limit of 2 the result is 2.
    int distinct = int(std::unique(begin, end) - begin);
    return distinct < limit ? distinct : limit;
}

template <class Kind>
int CountOf(const ZuMoxLayerContainer& container, int layer)
{
    const typename Kind::ElementType* element = Kind::ElementOf(container.GetLayer(layer));
    if (!element)
        return 0;
    // Any mode but Index reads the direct array, null entries included in the count.
    if (element->GetReferenceMode() != Element::eIndex)
        return element->GetDirectArray().GetCount();
    ZuMoxPropertyHandler* holder = NodeHolder(&container);
    if (!holder || element->GetIndexArray().GetCount() == 0)
        return 0;
    // Counts the objects in use, not those connected: indices 4, 4, 1 with five connected sources
    // give 2.
    return CountDistinct(element->GetIndexArray(), holder->GetSrcCount(Kind::HolderClassId()));
}

// In Index mode index addresses the node's connected sources directly, not the element's index
// array. The valid range is therefore the number connected, which can exceed what CountOf reports:
// with indices 4, 4, 1 and five sources, CountOf gives 2 but index 4 is still valid.
template <class Kind>
typename Kind::Object* ObjectAt(const ZuMoxLayerContainer& container, int index, int layer)
{
    const typename Kind::ElementType* element = Kind::ElementOf(container.GetLayer(layer));
    if (!element)
        return nullptr;
    if (element->GetReferenceMode() != Element::eIndex) {
        const auto& direct = element->GetDirectArray();
        return direct.IsValidIndex(index) ? direct[index] : nullptr;
    }
    ZuMoxPropertyHandler* holder = NodeHolder(&container);
    int classId = Kind::HolderClassId();
    if (!holder || index < 0 || index >= holder->GetSrcCount(classId))
        return nullptr;
    return Kind::OwnerOf(holder->GetSrcObject(index, classId));
}

// Searches the direct array whatever the reference mode. Null entries are skipped but keep their
// position, so the result can be used as an index into that array.
template <class Kind>
int FindByName(const ZuMoxLayerContainer& container, const char* name, int layer)
{
    const typename Kind::ElementType* element = Kind::ElementOf(container.GetLayer(layer));
    if (!element || !name)
        return -1;
    ZuString full = MakeObjectName(Kind::kPrefix, name);
    const auto& direct = element->GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i)
        if (direct[i] && std::strcmp(direct[i]->GetName(), full) == 0)
            return i;
    return -1;
}

} // namespace

// Asking for layer 2 of an empty container makes layers 0, 1 and 2. If memory runs out on the way,
// the layers already made remain.
ZuMoxLayer* ZuMoxLayerContainer::LayerUpTo(int layer)
{
    if (layer < 0)
        return nullptr;
    while (layer >= m_layers.GetCount())
        if (CreateLayer() < 0)
            return nullptr;
    return m_layers[layer];
}

int ZuMoxLayerContainer::AddMaterial(ZuMoxMaterial* material, int layer)
{
    // The null test comes first so that a null material makes no layers.
    ZuMoxLayer* target = material ? LayerUpTo(layer) : nullptr;
    ZuMoxLayerElementMaterial* element = target ? target->GetOrCreateMaterials() : nullptr;
    if (!element)
        return -1;
    ZuArrayTemplate<ZuMoxMaterial*>& direct = element->GetDirectArray();
    // Room is reserved before the content is told, so that an entry that cannot be stored is never
    // counted.
    if (direct.Find(material) >= 0 || !ZuReserveGrowth(direct, direct.GetCount() + 1))
        return -1;
    if (m_sceneContent)
        m_sceneContent->AddMaterial(material);
    return direct.Add(material);
}

// Follows the same order as AddMaterial: find, reserve, count, add.
int ZuMoxLayerContainer::AddTexture(ZuMoxTexture* texture, int layer)
{
    ZuMoxLayer* target = texture ? LayerUpTo(layer) : nullptr;
    ZuMoxLayerElementTexture* element = target ? target->GetOrCreateTextures() : nullptr;
    if (!element)
        return -1;
    ZuArrayTemplate<ZuMoxTexture*>& direct = element->GetDirectArray();
    int existing = direct.Find(texture);
    // Returning here also keeps the texture from being counted a second time.
    if (existing >= 0)
        return existing;
    if (!ZuReserveGrowth(direct, direct.GetCount() + 1))
        return -1;
    if (m_sceneContent)
        m_sceneContent->AddTexture(texture);
    return direct.Add(texture);
}

int ZuMoxLayerContainer::GetMaterialCount(int layer) const
{
    return CountOf<MaterialKind>(*this, layer);
}

int ZuMoxLayerContainer::GetTextureCount(int layer) const
{
    return CountOf<TextureKind>(*this, layer);
}

ZuMoxMaterial* ZuMoxLayerContainer::GetMaterial(int index, int layer) const
{
    return ObjectAt<MaterialKind>(*this, index, layer);
}

ZuMoxTexture* ZuMoxLayerContainer::GetTexture(int index, int layer) const
{
    return ObjectAt<TextureKind>(*this, index, layer);
}

int ZuMoxLayerContainer::FindMaterialIndexByName(const char* name, int layer) const
{
    return FindByName<MaterialKind>(*this, name, layer);
}

int ZuMoxLayerContainer::FindTextureIndexByName(const char* name, int layer) const
{
    return FindByName<TextureKind>(*this, name, layer);
}

// Calls use with the object and a flag, true for a material and false for a texture. An object
// present in several layers is passed once for each entry. Connecting and disconnecting both
// depend on this walk giving the same entries, so that additions and removals balance.
template <class Use>
void ZuMoxLayerContainer::ForEachCountedEntry(Use use) const
{
    for (int i = 0; i < m_layers.GetCount(); ++i) {
        const ZuMoxLayerElementMaterial* materials = m_layers[i]->GetMaterials();
        if (IsCounted(materials))
            for (int k = 0; k < materials->GetDirectArray().GetCount(); ++k)
                if (ZuMoxMaterial* material = materials->GetDirectArray()[k])
                    use(material, true);
        const ZuMoxLayerElementTexture* textures = m_layers[i]->GetTextures();
        if (IsCounted(textures))
            for (int k = 0; k < textures->GetDirectArray().GetCount(); ++k)
                if (ZuMoxTexture* texture = textures->GetDirectArray()[k])
                    use(texture, false);
    }
}

void ZuMoxLayerContainer::AppendLayerObjects(int elementType, ZuArrayTemplate<ZuMoxTakeNodeContainer*>& objects) const
{
    bool materials = elementType == ZuMoxLayer::eMaterials;
    // Other element types hold no objects, so the output array is left untouched.
    if (!materials && elementType != ZuMoxLayer::eTextures)
        return;
    // The walk delivers both kinds; the flag picks out the requested one. Repeated objects are
    // appended repeatedly.
    ForEachCountedEntry([&objects, materials](ZuMoxTakeNodeContainer* object, bool material) {
        if (material == materials)
            objects.AddDoubling(object);
    });
}

void ZuMoxLayerContainer::ConnectToSceneContent(ZuMoxSceneContent* content)
{
    // Connecting again to the same content would count each entry twice.
    if (content == m_sceneContent)
        return;
    // Takes the uses off the previous content before the new one gets them.
    DisconnectFromSceneContent();
    if (!content)
        return;
    m_sceneContent = content;
    ForEachCountedEntry([content](ZuMoxTakeNodeContainer* object, bool material) {
        if (material)
            content->AddMaterial(object);
        else
            content->AddTexture(object);
    });
}

int ZuMoxLayerContainer::DisconnectFromSceneContent()
{
    // The member is cleared only after the walk, which needs the content to remove each entry
    // from.
    ZuMoxSceneContent* content = m_sceneContent;
    if (!content)
        return 0;
    ForEachCountedEntry([content](ZuMoxTakeNodeContainer* object, bool material) {
        if (material)
            content->RemoveMaterial(object);
        else
            content->RemoveTexture(object);
    });
    m_sceneContent = nullptr;
    return m_layers.GetCount();
}

} // namespace moxsdk_2005_08_beta1
