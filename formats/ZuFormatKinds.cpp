/*
 * Installs one creation function per reader and writer kind in the kind registry; readers and
 * writers are numbered separately, so 5 is OBJ for reading but DXF for writing.
 */
#include "formats/ZuFormatKinds.h"

#include "formats/ZuMoxReader3DS.h"
#include "formats/ZuMoxReaderDxf.h"
#include "formats/ZuMoxReaderObj.h"
#include "formats/ZuMoxWriter3DS.h"
#include "formats/ZuMoxWriterDxf.h"
#include "formats/ZuMoxWriterObj.h"
#include "io/ZuMoxKindRegistry.h"

namespace moxsdk_2005_08_beta1 {

void ZuRegisterFormatKinds()
{
    ZuSetReaderFactory(3, &ZuCreateReaderDxf);
    ZuSetReaderFactory(4, &ZuCreateReader3DS);
    ZuSetReaderFactory(5, &ZuCreateReaderObj);
    ZuSetWriterFactory(5, &ZuCreateWriterDxf);
    ZuSetWriterFactory(6, &ZuCreateWriter3DS);
    ZuSetWriterFactory(7, &ZuCreateWriterObj);
}

}  // namespace moxsdk_2005_08_beta1
