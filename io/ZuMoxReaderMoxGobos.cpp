// The "GoboManager" block: gobo files and draw flags handed to the lights
// that name them.
#include <cstring>
#include <new>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// One "Gobo" block, held until the lights are served. The defaults apply when the block has no
// "DrawComponent" field.
struct Gobo
{
    ZuString mPath;
    bool mDrawGroundProjection = false;
    bool mDrawVolumetricLight = false;
    bool mDrawFrontFacingVolumetricLight = false;
};

}  // namespace

void ZuMoxReaderMox::ReadGoboManager(ZuMoxSceneContainer* scene)
{
    // Having no such block is normal and leaves the lights as they are.
    if (!m_file || !m_file->FindField("GoboManager"))
        return;
    if (EnterBlock()) {
        ReadGobos(scene);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

void ZuMoxReaderMox::ReadGobos(ZuMoxSceneContainer* scene)
{
    // Runs in two steps: the "Gobo" blocks are collected first, then each "LightGobo" field is
    // resolved from gobo name to position to record, and from light name to node.
    if (!scene || !m_file)
        return;
    // The first gobo of each name, in file order.
    ZuMoxNameSet names;
    ZuArrayTemplate<Gobo*> gobos(16);
    while (m_file->FindField("Gobo")) {
        if (EnterBlock()) {
            ZuString name(m_file->ReadFieldString("GoboName", ""));
            auto* gobo = new (std::nothrow) Gobo;
            if (gobo) {
                gobo->mPath = m_file->ReadFieldString("GoboPath", "");
                // Three integers in a fixed order, ground projection, volumetric, front-facing;
                // here a value other than 0 switches the flag on.
                if (m_file->FindField("DrawComponent")) {
                    gobo->mDrawGroundProjection = m_file->ReadValueInt() != 0;
                    gobo->mDrawVolumetricLight = m_file->ReadValueInt() != 0;
                    gobo->mDrawFrontFacingVolumetricLight = m_file->ReadValueInt() != 0;
                    m_file->EndReadField();
                }
                bool added = false;
                int number = names.Insert(name, added);
                // A record that can't be stored is freed at once, and its name then keeps a
                // negative index, which the lookup below treats as an unknown gobo.
                int index = gobos.AddDoubling(gobo);
                if (index < 0)
                    delete gobo;
                // A repeated name leaves the first index in place; the later record stays in the
                // array, unreachable by name, until the final clean-up.
                if (added)
                    names.Value(number) = index;
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    // The nodes below the root by full name, the first in a depth-first walk.
    ZuMoxNameSet nodeNames;
    ZuArrayTemplate<ZuMoxNode*> nodes(64);
    bool indexed = false;
    while (m_file->FindField("LightGobo")) {
        const char* value = m_file->ReadValueString();
        ZuString nodeName(MakeObjectName("Model::", value ? value : ""));
        const char* goboName = m_file->ReadValueString();
        // The gobo name is looked up before the field is closed, and the field is closed before
        // the skip below, so each round leaves it balanced.
        int number = goboName ? names.Find(goboName) : -1;
        int gobo = number < 0 ? -1 : names.Value(number);
        m_file->EndReadField();
        if (gobo < 0)
            continue;
        // The walk over the scene is put off until a light names a known gobo, and done once
        // however many lights follow.
        if (!indexed) {
            indexed = true;
            ZuMoxWalkBelow(scene->GetRootNode(), [&](ZuMoxNode* node, ZuMoxNode*) {
                bool added = false;
                int number = nodeNames.Insert(node->GetName(), added);
                // Only the first node of a name is stored. A failed append stores a negative
                // index, which later reads as not found.
                if (added)
                    nodeNames.Value(number) = nodes.AddDoubling(node);
                return ZuMoxWalkStep::eDescend;
            });
        }
        int found = nodeNames.Find(nodeName);
        int index = found < 0 ? -1 : nodeNames.Value(found);
        // Both a missing node and a node without such a light give null, and the entry is skipped.
        ZuMoxLight* light = index >= 0 ? nodes[index]->GetLight<ZuMoxLight>() : nullptr;
        if (!light)
            continue;
        // The record is only borrowed: several lights may name the same gobo, so it can't be freed
        // here.
        const Gobo& record = *gobos[gobo];
        light->SetFileName(record.mPath);
        light->SetDrawGroundProjection(record.mDrawGroundProjection);
        light->SetDrawVolumetricLight(record.mDrawVolumetricLight);
        light->SetDrawFrontFacingVolumetricLight(record.mDrawFrontFacingVolumetricLight);
    }
    // The array holds plain pointers, so the records have to be deleted by hand. The nodes array
    // only borrows from the scene and is left alone.
    for (int i = 0; i < gobos.GetCount(); ++i)
        delete gobos[i];
}

}  // namespace moxsdk_2005_08_beta1
