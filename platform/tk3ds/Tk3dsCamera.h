#pragma once
// Cameras, chunk 0x4700 of a named object with its ranges 0x4720. The file
// holds a lens; the field of view is 2400 / lens degrees.
#include "platform/tk3ds/Tk3dsTypes.h"

namespace sb3ds {

struct Database;

struct Camera : KitRecord
{
    Text name;
    Vec3 position;
    Vec3 target{1, 1, 1};
    float roll = 0;           // degrees
    float fieldOfView = 45;   // degrees
    float nearPlane = 10, farPlane = 1000;
    bool operator==(const Camera&) const = default;
};

bool InitCamera(Camera** camera);
bool PutCamera(Database* database, const Camera* camera);
void ReleaseCamera(Camera** camera);
int GetCameraCount(Database* database);
bool GetCamera(Database* database, int index, Camera** camera);

}  // namespace sb3ds
