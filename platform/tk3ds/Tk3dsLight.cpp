/*
 * Makes, stores and hands back omni and spot lights, which share one record type but go to
 * separate lists, with a put setting the spot part of the stored copy to fit the list.
 */
#include "platform/tk3ds/Tk3dsLight.h"

#include "platform/tk3ds/Tk3dsStore.h"

namespace sb3ds {

using namespace detail;

bool InitOmniLight(Light** light)
{
    return InitRecord(light, [](Light&) { return true; });
}

bool InitSpotLight(Light** light)
{
    return InitRecord(light, [](Light& fresh) {
        // The rest of the spot part keeps its defaults: target (1, 1, 1), hotspot and falloff 45
        // degrees.
        fresh.spot.present = true;
        return true;
    });
}

bool PutOmniLight(Database* database, const Light* light)
{
    // A record with a spot part loses all of it in the stored copy; the caller's record keeps it.
    return PutNamedObject(database, &Database::omniLights, ObjectKind::OmniLight, light,
                          [](Light& copy) { copy.spot = SpotPart{}; });
}

bool PutSpotLight(Database* database, const Light* light)
{
    // Sets only the flag, so a record from InitOmniLight is stored with the spot values it holds.
    return PutNamedObject(database, &Database::spotLights, ObjectKind::SpotLight, light,
                          [](Light& copy) { copy.spot.present = true; });
}

void ReleaseLight(Light** light)
{
    ReleaseRecord(light);
}

int GetOmniLightCount(Database* database)
{
    return CountOf(database, &Database::omniLights);
}

bool GetOmniLight(Database* database, int index, Light** light)
{
    return GetFrom(database, &Database::omniLights, index, light);
}

int GetSpotLightCount(Database* database)
{
    return CountOf(database, &Database::spotLights);
}

bool GetSpotLight(Database* database, int index, Light** light)
{
    return GetFrom(database, &Database::spotLights, index, light);
}

}  // namespace sb3ds
