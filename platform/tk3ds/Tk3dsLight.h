#pragma once
// Lights, chunk 0x4600 of a named object; spot lights carry a 0x4610 part.
#include "platform/tk3ds/Tk3dsTypes.h"

namespace sb3ds {

struct Database;

struct SpotPart  // 0x4610
{
    bool present = false;
    Vec3 target{1, 1, 1};
    float hotspot = 45, falloff = 45;  // degrees
    bool projector = false;            // 0x4653 present
    Text projectorName;                // 0x4653
    float roll = 0;                    // 0x4656
    bool operator==(const SpotPart&) const = default;
};

struct Light : KitRecord
{
    Text name;
    Vec3 position;
    Rgb color{1, 1, 1};
    float multiplier = 1;  // 0x465B
    SpotPart spot;
    bool operator==(const Light&) const = default;
};

bool InitOmniLight(Light** light);
bool InitSpotLight(Light** light);
// An omni light is written without its spot part, a spot light always with it.
bool PutOmniLight(Database* database, const Light* light);
bool PutSpotLight(Database* database, const Light* light);
void ReleaseLight(Light** light);
int GetOmniLightCount(Database* database);
bool GetOmniLight(Database* database, int index, Light** light);
int GetSpotLightCount(Database* database);
bool GetSpotLight(Database* database, int index, Light** light);

}  // namespace sb3ds
