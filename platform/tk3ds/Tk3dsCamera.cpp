/*
 * Gives cameras the kit's common record operations by passing the camera list, kind and record to
 * shared templates; cameras need no setup or adjustment of their own, so both callbacks do
 * nothing.
 */
#include "platform/tk3ds/Tk3dsCamera.h"

#include "platform/tk3ds/Tk3dsStore.h"

namespace sb3ds {

using namespace detail;

bool InitCamera(Camera** camera)
{
    return InitRecord(camera, [](Camera&) { return true; });
}

bool PutCamera(Database* database, const Camera* camera)
{
    return PutNamedObject(database, &Database::cameras, ObjectKind::Camera, camera, [](Camera&) {});
}

void ReleaseCamera(Camera** camera)
{
    ReleaseRecord(camera);
}

int GetCameraCount(Database* database)
{
    return CountOf(database, &Database::cameras);
}

bool GetCamera(Database* database, int index, Camera** camera)
{
    return GetFrom(database, &Database::cameras, index, camera);
}

}  // namespace sb3ds
