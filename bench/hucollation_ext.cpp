// A loadable extension for the sqlite3 command-line tool: the program's text
// collation HU and the function HUFOLD, so that the tool can run the same
// queries over the working folder's files (".load" of this module).
#include "data/collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" int sqlite3_extension_init(sqlite3 *db, char **, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    lum::data::registerSqliteFunctions(db);
    return SQLITE_OK;
}
