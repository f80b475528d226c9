// The geometry fields of a version 5 "Model" block.
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox::WriteMesh(ZuMoxNode*) {}

void ZuMoxWriterMox::WriteNurb(ZuMoxNode*) {}

void ZuMoxWriterMox::WritePatch(ZuMoxNode*) {}

}  // namespace moxsdk_2005_08_beta1
