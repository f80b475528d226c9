// Equivalent textures and materials merged after the objects are read: one
// of each kind stays, and whatever pointed at the others points at it.
#include <cstring>
#include <new>
#include <type_traits>

#include "base/ZuSortedPairArray.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeFinder.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Turns the address into a sortable key: objects are found by identity, and the pointer is not
// followed.
ZuSortedPairKey KeyOf(const void* pointer)
{
    return reinterpret_cast<ZuSortedPairKey>(pointer);
}

// A texture's full name without its trailing digits and blanks: textures of
// other keys are never equivalent.
ZuString TextureKey(const ZuMoxTexture* texture)
{
    // "Wood 12" and "Wood" share the key "Wood", so numbered copies of a texture are compared with
    // each other. A name made only of digits and blanks ends as an empty key, and the length test
    // stops the loop there.
    const char* name = texture->GetName();
    std::size_t length = std::strlen(name);
    while (length > 0 && (name[length - 1] == ' ' || (name[length - 1] >= '0' && name[length - 1] <= '9')))
        --length;
    return ZuString(name, int(length));
}

// Materials group by their whole name, trailing digits included: "Steel1" and "Steel2" are not
// compared.
ZuString MaterialKey(const ZuMoxMaterial* material)
{
    return ZuString(material->GetName());
}

// The later objects of the list equivalent to an earlier one, each with
// the one it goes into: for each object from the first, the later ones from
// the last down, compared only within their key's group.
template <class T, class Key>
void FindMerges(const ZuArrayTemplate<T*>& list, Key key, ZuArrayTemplate<T*>& gone, ZuArrayTemplate<T*>& kept)
{
    ZuMoxNameSet keys;
    // groups[n] holds the list positions of the objects whose key has number n. They ascend,
    // because the list is walked once from the front.
    ZuArrayTemplate<ZuArrayTemplate<int>*> groups(16);
    for (int i = 0; i < list.GetCount(); ++i) {
        bool added = false;
        int number = keys.Insert(key(list[i]), added);
        // An object whose key the set refused joins no group and is simply not merged.
        if (number < 0)
            continue;
        if (added) {
            auto* group = new (std::nothrow) ZuArrayTemplate<int>(4);
            if (groups.AddDoubling(group) != number) {
                delete group;
                continue;
            }
        }
        if (groups[number])
            groups[number]->AddDoubling(i);
    }
    ZuArrayTemplate<bool> merged(64);
    for (int i = 0; i < list.GetCount(); ++i)
        merged.AddDoubling(false);
    if (merged.GetCount() != list.GetCount())
        return;
    for (int g = 0; g < groups.GetCount(); ++g) {
        ZuArrayTemplate<int>* group = groups[g];
        for (int a = 0; group && a < group->GetCount(); ++a) {
            int i = (*group)[a];
            // An object that has gone into another cannot be the one to stay. Since only later
            // positions are merged, a kept object is never in gone as well, and no chain of
            // replacements has to be followed.
            if (merged[i])
                continue;
            // With the positions 2, 5 and 9 all equivalent, the pairs come out as 9 into 2, then 5
            // into 2.
            for (int b = group->GetCount() - 1; b > a; --b) {
                int j = (*group)[b];
                if (!merged[j] && list[j]->IsEquivalent(*list[i])) {
                    merged[j] = true;
                    // gone and kept are parallel: the same position in both belongs to one merge.
                    gone.AddDoubling(list[j]);
                    kept.AddDoubling(list[i]);
                }
            }
        }
    }
    for (int g = 0; g < groups.GetCount(); ++g)
        delete groups[g];
}

// The merges of a content list, as take-node containers.
template <class Get, class Key>
void CollectMerges(int count, Get get, Key key, ZuArrayTemplate<ZuMoxTakeNodeContainer*>& gone,
                   ZuArrayTemplate<ZuMoxTakeNodeContainer*>& kept)
{
    using T = std::remove_pointer_t<decltype(get(0))>;
    ZuArrayTemplate<T*> list(64);
    // Null entries of the content are left out here, so the key functions and IsEquivalent can
    // follow every pointer.
    for (int i = 0; i < count; ++i)
        if (T* object = get(i))
            list.AddDoubling(object);
    // The search needs the real type for its key and comparison. An array of derived pointers is
    // no array of base pointers, so the results are converted one by one afterwards.
    ZuArrayTemplate<T*> from(16);
    ZuArrayTemplate<T*> to(16);
    FindMerges(list, key, from, to);
    for (int i = 0; i < from.GetCount(); ++i) {
        gone.AddDoubling(from[i]);
        kept.AddDoubling(to[i]);
    }
}

// The layers' direct arrays of one kind, each entry that went replaced.
template <class Element>
void ReplaceInLayers(const ZuArrayTemplate<ZuMoxNode*>& nodes, const ZuSortedPairArray& replacements,
                     Element* (ZuMoxLayer::*element)() const)
{
    for (int n = 0; n < nodes.GetCount(); ++n) {
        ZuMoxGeometry* geometry = nodes[n]->GetGeometry();
        for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l) {
            ZuMoxLayer* layer = geometry->GetLayer(l);
            Element* entries = layer ? (layer->*element)() : nullptr;
            if (!entries)
                continue;
            // A reference, so the change lands in the layer's own array. Entries keep their
            // positions and the index array stays valid; an array that held both objects now holds
            // the kept one twice.
            auto& direct = entries->GetDirectArray();
            for (int k = 0; k < direct.GetCount(); ++k)
                if (void* target = replacements.Find(KeyOf(direct[k])))
                    direct.SetAt(k, static_cast<typename std::remove_reference_t<decltype(direct[k])>>(target));
        }
    }
}

}  // namespace

// Carries the merge through in a fixed order: names in the file, layers, camera backgrounds, use
// counts, the reader's own lists, and last the destruction of what nothing should point at any
// more. gone[i] goes into kept[i].
void ZuMoxReaderMox::MergeObjects(ZuMoxSceneContainer* scene, int kind, ZuMoxTakeNodeContainer* const* gone,
                                  ZuMoxTakeNodeContainer* const* kept, int count)
{
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    // Also the way out for MergeTextures and MergeMaterials when they found nothing.
    if (!content || count <= 0)
        return;
    // Names first, so that later connections reach the kept object.
    ZuArrayTemplate<IZuObject*> from(count);
    ZuArrayTemplate<IZuObject*> to(count);
    for (int i = 0; i < count; ++i) {
        ZuMoxPropertyHandler* a = gone[i]->GetPropertyHandler();
        ZuMoxPropertyHandler* b = kept[i]->GetPropertyHandler();
        // A pair enters both lists or neither, which keeps from and to in step.
        if (a && b) {
            from.AddDoubling(a);
            to.AddDoubling(b);
        }
    }
    if (m_file)
        m_file->ReplaceObjects(from.GetArray(), to.GetArray(), from.GetCount());

    ZuSortedPairArray replacements(count < 20 ? 20 : count);
    for (int i = 0; i < count; ++i)
        replacements.Add(KeyOf(gone[i]), kept[i]);
    // The scene's nodes, and those the read made that no connection placed yet.
    ZuArrayTemplate<ZuMoxNode*> nodes(64);
    // A node can be in the scene and in m_models at once; the set makes sure it is visited one
    // time.
    ZuMoxPointerSet seen;
    for (int n = 0; n < content->GetNodeCount(); ++n)
        if (ZuMoxNode* node = content->GetNode(n); node && seen.Add(node))
            nodes.AddDoubling(node);
    for (int n = 0; n < m_models.GetCount(); ++n)
        if (auto* node = static_cast<ZuMoxNode*>(m_models.GetAt(n)); node && seen.Add(node))
            nodes.AddDoubling(node);
    // kind tells what the base pointers really are, and so which layer element to go through.
    if (kind == ZuMoxNodeFinderDuplicateName::eCheckTextures)
        ReplaceInLayers<ZuMoxLayerElementTexture>(nodes, replacements, &ZuMoxLayer::GetTextures);
    else
        ReplaceInLayers<ZuMoxLayerElementMaterial>(nodes, replacements, &ZuMoxLayer::GetMaterials);

    if (kind == ZuMoxNodeFinderDuplicateName::eCheckTextures) {
        ZuArrayTemplate<ZuMoxNode*> cameras(16);
        content->FillNodeArrayByAttributeType(cameras, ZuMoxNodeAttribute::eCamera, true);
        for (int c = 0; c < cameras.GetCount(); ++c) {
            ZuMoxCamera* camera = cameras[c]->GetCamera<ZuMoxCamera>();
            ZuMoxPropertyHandler* holder = cameras[c]->GetPropertyHandler();
            for (int i = 0; camera && holder && i < count; ++i) {
                ZuMoxPropertyHandler* source = gone[i]->GetPropertyHandler();
                // The connection shows which camera used a texture that goes. The first match ends
                // the search for that camera.
                if (source && holder->IsConnectedSrc(source)) {
                    camera->SetBackgroundTexture(kept[i]);
                    break;
                }
            }
        }
    }

    // The uses move over one by one, until the record of the one that goes
    // is gone with its last use.
    ZuArrayTemplate<const void*> forgotten(count);
    ZuArrayTemplate<IZuObject*> noHolders(1);
    for (int i = 0; i < count; ++i) {
        // For an object with three uses, the first two rounds add one to the kept object and end
        // with a "still in use" code. The third removes the record, so the kept one has gained
        // three.
        for (;;) {
            content->AddMediaUse(kind, kept[i]);
            if (content->RemoveMediaUse(kind, gone[i]))
                break;
            int code = content->GetLastErrorID();
            if (code != ZuMoxSceneContent::eMaterialStillInUse && code != ZuMoxSceneContent::eTextureStillInUse) {
                // With another error code no use was taken from the object that goes, so the one
                // just added to the kept object is given back.
                content->RemoveMediaUse(kind, kept[i]);
                break;
            }
        }
        forgotten.AddDoubling(gone[i]);
    }
    // Done before the objects are destroyed, so that the reader does not keep their addresses.
    ForgetReadObjects(forgotten, noHolders);
    for (int i = 0; i < count; ++i) {
        if (!m_manager)
            break;
        // The cast relies on the caller passing the kind that matches its list, as MergeTextures
        // and MergeMaterials do.
        if (kind == ZuMoxNodeFinderDuplicateName::eCheckTextures)
            m_manager->DestroyTexture(static_cast<ZuMoxTexture*>(gone[i]));
        else
            m_manager->DestroyMaterial(static_cast<ZuMoxMaterial*>(gone[i]));
    }
}

// Collects the pairs among the scene's textures, grouped by TextureKey, and hands them to
// MergeObjects. Without a content both lists stay empty and nothing happens.
void ZuMoxReaderMox::MergeTextures(ZuMoxSceneContainer* scene)
{
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> gone(16);
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> kept(16);
    if (content)
        CollectMerges(content->GetTextureCount(), [content](int i) { return content->GetTexture(i); }, TextureKey,
                      gone, kept);
    MergeObjects(scene, ZuMoxNodeFinderDuplicateName::eCheckTextures, gone.GetArray(), kept.GetArray(),
                 gone.GetCount());
}

// The same for materials, which are grouped by MaterialKey.
void ZuMoxReaderMox::MergeMaterials(ZuMoxSceneContainer* scene)
{
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> gone(16);
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> kept(16);
    if (content)
        CollectMerges(content->GetMaterialCount(), [content](int i) { return content->GetMaterial(i); }, MaterialKey,
                      gone, kept);
    MergeObjects(scene, ZuMoxNodeFinderDuplicateName::eCheckMaterials, gone.GetArray(), kept.GetArray(),
                 gone.GetCount());
}

}  // namespace moxsdk_2005_08_beta1
