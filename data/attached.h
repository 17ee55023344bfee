#pragma once

#include "data/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// Files attached to a connection for one run, and what a run may leave on a
// connection.
//
// A run (a list, a report, an export) that reads or writes several files in
// one statement attaches them to one connection. What stays attached once the
// run is over goes on with every later run of that connection: a transaction
// of it takes the attached files' locks too (a report's write lock on
// lumdata.mdb took lumseged.mdb, and the report's own writes to lumseged.mdb
// on that file's connection were then refused as if another program held
// it). So a run attaches a file only through an Attached, which detaches it
// however the run ends, and a run leaves no transaction, no statement under
// way, no pump and no attached file on any connection (leftOn tells what it
// left).
namespace lum::data {

class Attached {
public:
    // A file of the working folder under the schema name; a missing file is
    // error 53 (the attach never creates one).
    Attached(const QSqlDatabase &database, const QString &schema, DbFile file);
    // A file by its path (an exchange file); ReadOnly for one the run only reads.
    enum class Access { ReadWrite, ReadOnly };
    Attached(const QSqlDatabase &database, const QString &schema, const QString &path, Access access);
    // Detaches the file once no other Attached of the schema on the
    // connection lives (they nest: an inner one of a run that holds the
    // file already changes nothing). The statements that keep the file are
    // let go of first, the run being over: the file's own under way (a query
    // read part-way) and every one of the connection's cache left unfinished,
    // whichever file it reads (a cached query of the main file left after its
    // first row holds the connection's read transaction, the attached
    // file's too). A file the connection cannot let go of now (its
    // transaction still open, a statement of it letting events through, a
    // caller's own query of another file under way that keeps the
    // connection's read transaction) goes at the connection's next Attached
    // or transaction, or once it stops letting events through.
    ~Attached();
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

    // Whether this object attached the file (false for a nested one).
    bool attachedHere() const { return m_attachedHere; }

private:
    void attach(const QString &uri);

    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
    QString m_schema;
    bool m_attachedHere = false;
};

// Sends what the connection's write transaction has written so far to its
// files now, which takes the write lock of each file written (the lock that
// shuts out every other program's read). SQLite takes that lock only when a
// transaction's pages first go to the file (a cache that spills, the
// commit), so a long write beside another program's read of the file meets
// the read only then, after seconds of work kept in memory. Called right
// after a unit's first small write to a file that the run alone writes (the
// exchange file), the read is met at once, waited for as every statement
// waits (one run's one wait), and a hold that lasts fails here (70) with
// nothing else done; from then on no other program reads the file until the
// unit ends. (The file's header page, which the transaction keeps in hand,
// is not sent: a write to the header alone takes no lock here.)
void takeWriteLocks(const QSqlDatabase &database);

// What is left on a connection: an open transaction, a statement not run to
// its end nor reset (its text), a pump, a file attached (its schema name); one
// line each, empty when the connection is clean. A connection that is not
// open is clean.
QStringList leftOn(const QSqlDatabase &database);
// Whether the connection of a file of the working folder is clean (one that
// is not open is).
bool connectionIsClean(DbFile file);
// What is left on every connection of the program opened on this thread
// (the working folder's files and the files opened by path), each line
// beginning with the connection's name; empty when every one is clean.
QStringList leftOnConnections();

// Detaches the files whose Attached has gone but that the connection could
// not let go of then, letting go of their statements still under way. Called
// by the data layer where a connection is free of its statements: before a
// transaction begins, after one ends.
void detachLeftBehind(sqlite3 *handle) noexcept;
// Forgets a connection about to be closed.
void forgetAttached(sqlite3 *handle) noexcept;
// Finishes the statements of the connection's statement cache (prepared(),
// database.h) that are under way and that `which` picks.
void finishCachedStatements(sqlite3 *handle, const std::function<bool(sqlite3_stmt *)> &which);

} // namespace lum::data
