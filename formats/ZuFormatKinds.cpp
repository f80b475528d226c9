#include "formats/ZuFormatKinds.h"

#include "formats/ZuMoxWriterObj.h"
#include "io/ZuMoxKindRegistry.h"

namespace moxsdk_2005_08_beta1 {

void ZuRegisterFormatKinds()
{
    ZuSetWriterFactory(7, &ZuCreateWriterObj);
}

}  // namespace moxsdk_2005_08_beta1
