/*
 * Keeps materials in a list beside an index from name to list position, so that a put either
 * overwrites the material of that name or appends a new one.
 */
#include "platform/tk3ds/Tk3dsMaterial.h"

#include "platform/tk3ds/Tk3dsStore.h"

namespace sb3ds {

using namespace detail;

bool InitMaterial(Material** material)
{
    return InitRecord(material, [](Material&) { return true; });
}

bool PutMaterial(Database* database, const Material* material)
{
    if (!CheckFileDatabase(database) || !CheckArgument(material, "no record"))
        return false;
    return Guarded([&] {
        // Copied before the database is touched, so a failed allocation here changes nothing in
        // it.
        Material copy = *material;
        auto found = database->materialIndex.find(copy.name);
        if (found != database->materialIndex.end()) {
            // The slot and its index entry stay, so count and order are unchanged.
            database->materials[found->second] = std::move(copy);
            return true;
        }
        // The name is indexed before the move below takes it from copy. With two materials stored,
        // the new one gets position 2.
        auto name = database->materialIndex.emplace(copy.name, std::uint32_t(database->materials.size())).first;
        try {
            database->materials.push_back(std::move(copy));
        } catch (...) {
            // Left in, the entry would point past the end of the list, and the next put of this
            // name would write there.
            database->materialIndex.erase(name);
            throw;
        }
        return true;
    });
}

void ReleaseMaterial(Material** material)
{
    ReleaseRecord(material);
}

int GetMaterialCount(Database* database)
{
    return CountOf(database, &Database::materials);
}

bool GetMaterial(Database* database, int index, Material** material)
{
    return GetFrom(database, &Database::materials, index, material);
}

}  // namespace sb3ds
