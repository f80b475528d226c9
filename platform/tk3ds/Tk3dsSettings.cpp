/*
 * Gives the mesh settings, keyframer settings and background of a database the same four
 * operations, through templates that take a pointer to the database member. The database holds one
 * of each by value, so a get has defaults to copy before the first put. A get needs just a
 * database, while a put also needs it to hold a file.
 */
#include "platform/tk3ds/Tk3dsSettings.h"

#include "platform/tk3ds/Tk3dsStore.h"

namespace sb3ds {

using namespace detail;

namespace {

template <class Record>
bool InitPlain(Record** record)
{
    // Nothing to fill in: the defaults of the record type are the result, and a record already at
    // *record is reset to them.
    return InitRecord(record, [](Record&) { return true; });
}

template <class Record>
bool GetSetting(Database* database, Record Database::*field, Record** record)
{
    if (!CheckArgument(database, "no database") || !CheckArgument(record, "no record"))
        return false;
    return Guarded([&] {
        // A record the caller has is overwritten at its address. Otherwise *record is set once the
        // new one exists, so it stays null if the allocation fails.
        if (*record)
            **record = database->*field;
        else
            *record = new Record(database->*field);
        return true;
    });
}

template <class Record>
bool PutSetting(Database* database, Record Database::*field, const Record* record)
{
    if (!CheckFileDatabase(database) || !CheckArgument(record, "no record"))
        return false;
    // These records hold just numbers and flags, so the copy allocates nothing and runs without
    // Guarded.
    database->*field = *record;
    return true;
}

}  // namespace

bool InitMeshSettings(MeshSettings** settings)
{
    return InitPlain(settings);
}

bool GetMeshSettings(Database* database, MeshSettings** settings)
{
    return GetSetting(database, &Database::settings, settings);
}

bool PutMeshSettings(Database* database, const MeshSettings* settings)
{
    return PutSetting(database, &Database::settings, settings);
}

void ReleaseMeshSettings(MeshSettings** settings)
{
    ReleaseRecord(settings);
}

bool InitKfSettings(KfSettings** settings)
{
    return InitPlain(settings);
}

bool GetKfSettings(Database* database, KfSettings** settings)
{
    return GetSetting(database, &Database::kfSettings, settings);
}

bool PutKfSettings(Database* database, const KfSettings* settings)
{
    return PutSetting(database, &Database::kfSettings, settings);
}

void ReleaseKfSettings(KfSettings** settings)
{
    // Also the way to give back a record that a get allocated.
    ReleaseRecord(settings);
}

bool InitBackground(Background** background)
{
    return InitPlain(background);
}

bool GetBackground(Database* database, Background** background)
{
    return GetSetting(database, &Database::background, background);
}

bool PutBackground(Database* database, const Background* background)
{
    return PutSetting(database, &Database::background, background);
}

void ReleaseBackground(Background** background)
{
    ReleaseRecord(background);
}

}  // namespace sb3ds
