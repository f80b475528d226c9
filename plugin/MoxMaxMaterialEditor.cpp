// The import's host materials in the material editor's sample slots.
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "plugin/MoxMaxImportPasses.h"
#include "plugin/MoxMaxMaterial.h"
#include "scene/ZuMoxSceneContainer.h"

#include <unordered_set>

namespace moxsdk_2005_08_beta1 {

namespace {

// Slots are numbered 0 to 23.
constexpr int kEditorSlots = 24;

}  // namespace

// Places distinct host materials in scene order until the slots run out. The outer loop still goes
// on after that, because later materials may need their names settled.
void FillMaterialEditor(ZuMoxSceneContainer* scene)
{
    if (!scene)
        return;
    auto* editor = static_cast<MaterialEditor*>(GetCOREInterface(hostid::MaterialEditor));
    ZuArrayTemplate<ZuMoxMaterial*> materials(16);
    scene->FillMaterialArray(materials);
    int slot = 0;
    std::unordered_set<const StandardMaterial*> placed;
    for (int i = 0; i < materials.GetCount(); ++i) {
        // The plug-in's manager makes every material of its scenes.
        auto* material = static_cast<MoxMaxMaterial*>(materials[i]);
        if (!material)
            continue;
        ZuArrayTemplate<StandardMaterial*>& hosts = material->m_hostMaterials;
        // With a single host material there are no variants to tell apart, so it takes the scene
        // material's plain name, replacing any texture suffix.
        if (hosts.GetCount() == 1) {
            hosts[0]->SetName(material->GetNameWithoutPrefix().Buffer());
            material->m_singleMaterial = true;
        }
        for (int h = 0; h < hosts.GetCount() && slot < kEditorSlots; ++h) {
            // A host material already placed uses up no second slot.
            if (!placed.insert(hosts[h]).second)
                continue;
            // Without an editor the naming and slot counting still run.
            if (editor)
                editor->PutMaterialInSlot(hosts[h], slot);
            ++slot;
        }
    }
}

}  // namespace moxsdk_2005_08_beta1
