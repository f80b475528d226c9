// After a read of the object layout: what its connections say is turned
// into the form the scene keeps.
#include "io/ZuMoxReaderMox.h"
#include "scene/ZuMoxSceneContainer.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxReaderMox::ConvertConnections(ZuMoxSceneContainer* scene)
{
    if (!scene)
        return;
    scene->FillLayerMaterialsFromConnections();
    scene->FillLayerTexturesFromConnections();
    if (int dropped = scene->BuildLinksFromClusters())
        RecordDamage(ZuString("") + dropped + " of the indexes of skin clusters (past the points of their geometry)");
    scene->DestroyDeformers();
    scene->FixSkeletonInheritType(scene->GetRootNode());
}

} // namespace moxsdk_2005_08_beta1
