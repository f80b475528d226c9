#pragma once
// The chunk database: the typed records of one 3DS file in memory. A file is
// read into it whole (CreateDatabase) or built from records put into it
// (CreateNewDatabase, then the put operations) and saved (WriteDatabase).
// Every operation reports failure by its result and an entry on the error
// stack (Tk3dsErrors.h).
#include "platform/tk3ds/Tk3dsFiles.h"

namespace sb3ds {

struct Database;  // opaque

// The one database type: a mesh file, root chunk 0x4D4D.
constexpr int DatabaseMeshFile = 1;

// A new, empty database; one the handle already holds is emptied.
bool InitDatabase(Database** database);
// Makes the database a new mesh file with the initial settings records.
bool CreateNewDatabase(Database* database, int type);
// The records of the file's chunk tree. A file that is no 3DS file or is
// damaged leaves the database as it was.
bool CreateDatabase(File file, Database* database);
// Saves the database into a "wb" file. Refused, writing nothing, while an
// error is pending (unless errors are ignored) and when a count or a name is
// beyond what the format holds.
bool WriteDatabase(File file, Database* database);
void ReleaseDatabase(Database** database);

}  // namespace sb3ds
