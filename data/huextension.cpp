// The collation HU and the function HUFOLD as a loadable extension, so that
// the standard sqlite3 tool can read, query and check our database files:
//     sqlite3 lumdata.mdb
//     sqlite> .load /path/to/libhu
//     sqlite> PRAGMA integrity_check;
// SQLite finds the entry point by the file name (libhu -> sqlite3_hu_init).
#include "data/collation.h"

#include <QtGlobal>
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" Q_DECL_EXPORT int sqlite3_hu_init(sqlite3 *handle, char **errorMessage, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    return lum::data::registerHuCollation(handle);
}
