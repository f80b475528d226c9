// The geometry fields of model blocks and the material, deformer, video and
// texture blocks of the version 6 layout.
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox6::WriteGeometryAttribute(ZuMoxNode*)
{
}

void ZuMoxWriterMox6::WriteMaterials(ZuMoxSceneContainer*)
{
}

void ZuMoxWriterMox6::WriteDeformers(ZuMoxSceneContainer*)
{
}

void ZuMoxWriterMox6::WriteVideos(ZuMoxSceneContainer*)
{
}

void ZuMoxWriterMox6::WriteTextures(ZuMoxSceneContainer*)
{
}

}  // namespace moxsdk_2005_08_beta1
