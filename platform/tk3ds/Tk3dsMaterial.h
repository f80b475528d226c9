#pragma once
// Materials, chunk 0xAFFF. A put of a name the database holds replaces that
// material in place.
#include "platform/tk3ds/Tk3dsTypes.h"

#include <array>

namespace sb3ds {

struct Database;

// Tiling kinds of a texture map (0xA351 flags 0, 0x11 and 0x01).
constexpr int TilingTile = 1;
constexpr int TilingDecal = 2;
constexpr int TilingBoth = 3;

struct TextureMap  // 0xA200, 0xA33A; written only with a file name
{
    Text fileName;         // 0xA300
    float strength = 0;    // 0x0030, a fraction
    int tiling = TilingTile;
    float uScale = 1, vScale = 1;    // 0xA354, 0xA356
    float uOffset = 0, vOffset = 0;  // 0xA358, 0xA35A
    float rotation = 0;    // 0xA35C, degrees
    bool operator==(const TextureMap&) const = default;
};

struct Material : KitRecord
{
    Text name;                        // 0xA000
    Rgb ambient, diffuse, specular;   // 0xA010, 0xA020, 0xA030
    // Fractions, stored as percentages.
    float shininess = 0;              // 0xA040
    float shininessStrength = 0;      // 0xA041
    float transparency = 0;           // 0xA050
    float selfIllumination = 0;       // 0xA084
    bool twoSided = false;            // 0xA081
    std::array<TextureMap, 2> maps;   // texture map, texture map 2
    bool operator==(const Material&) const = default;
};

bool InitMaterial(Material** material);
bool PutMaterial(Database* database, const Material* material);
void ReleaseMaterial(Material** material);
int GetMaterialCount(Database* database);
bool GetMaterial(Database* database, int index, Material** material);

}  // namespace sb3ds
