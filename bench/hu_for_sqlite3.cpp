// The program's collation HU as a loadable extension, so that the sqlite3
// tool compares text as the program does (the benchmark's reference run).
#include "data/collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    lum::data::registerSqliteFunctions(db);
    return SQLITE_OK;
}
