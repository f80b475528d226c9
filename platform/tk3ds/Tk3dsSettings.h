#pragma once
// The settings records of a database: mesh settings (chunks under 0x3D3D),
// keyframer settings (0xB00A, 0xB008, 0xB009) and the background (0x1200).
// A put replaces the database's record; a get fills the record pointed to,
// allocating it when the pointer is null.
#include "platform/tk3ds/Tk3dsTypes.h"

namespace sb3ds {

struct Database;

struct MeshSettings : KitRecord
{
    float masterScale = 1.0f;        // 0x0100
    float lowShadowBias = 1.0f;      // 0x1400
    std::uint16_t shadowMapSize = 512;  // 0x1420
    float shadowFilter = 3.0f;       // 0x1450
    float rayTraceBias = 1.0f;       // 0x1460
    Vec3 objectConstants;            // 0x1500
    Rgb ambient;                     // 0x2100
    bool operator==(const MeshSettings&) const = default;
};

struct KfSegment
{
    bool inUse = false;  // not in use: the segment is the whole animation
    std::int32_t start = 0;
    std::int32_t end = 30;
    bool operator==(const KfSegment&) const = default;
};

struct KfSettings : KitRecord
{
    std::int32_t animationLength = 30;  // 0xB00A
    std::int32_t currentFrame = 0;      // 0xB009
    KfSegment segment;                  // 0xB008
    bool operator==(const KfSettings&) const = default;
};

struct Background : KitRecord
{
    Rgb solid;  // 0x1200
    bool operator==(const Background&) const = default;
};

bool InitMeshSettings(MeshSettings** settings);
bool GetMeshSettings(Database* database, MeshSettings** settings);
bool PutMeshSettings(Database* database, const MeshSettings* settings);
void ReleaseMeshSettings(MeshSettings** settings);

bool InitKfSettings(KfSettings** settings);
bool GetKfSettings(Database* database, KfSettings** settings);
bool PutKfSettings(Database* database, const KfSettings* settings);
void ReleaseKfSettings(KfSettings** settings);

bool InitBackground(Background** background);
bool GetBackground(Database* database, Background** background);
bool PutBackground(Database* database, const Background* background);
void ReleaseBackground(Background** background);

}  // namespace sb3ds
