#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct sqlite3;

// The database files of the working folder. Each is an SQLite file with the
// name the program has always used ("lumdata.mdb", ...). One connection per
// file is opened on first use and kept for the run; prepared statements are
// cached per connection.
//
// Text compares as the Access engine compared it: without regard to case,
// Hungarian letters included. Every text column is declared COLLATE HU (see
// collation.h), and the SQL function HUFOLD(x) folds a text for searching.
namespace lum::data {

enum class DbFile {
    Lumdata,   // lumdata.mdb: patients, sheets, counters, settings tables
    Lummod,    // lummod.mdb: code tables
    Beav,      // beav.mdb: interventions
    Diagnos,   // diagnos.mdb: BNO codes
    Gyogysz,   // gyogysz.mdb: drug-list date
    Gyogysz2,  // gyogysz2.mdb: drug tables
    Lumseged,  // lumseged.mdb: working tables of reports and statistics
    Biztell,   // Biztell.mdb: online check log
    Osszedata, // osszedata.mdb: exchange database
    Ld2,       // ld2.mdb: conversion template
    Akvo,      // AKVO.mdb: the practice system's database (not ours; stand-in for tests)
};

inline constexpr DbFile kSuppliedFiles[] = {
    DbFile::Lumdata,  DbFile::Lummod,   DbFile::Beav,    DbFile::Diagnos,   DbFile::Gyogysz,
    DbFile::Gyogysz2, DbFile::Lumseged, DbFile::Biztell, DbFile::Osszedata, DbFile::Ld2,
};

QString fileName(DbFile file);
// The name of the program's connection to a file of the working folder.
QString connectionName(DbFile file);

// A database error, with the original's error number where one applies
// (53 for a missing file, 70 for a file another program holds locked) and
// the driver's text.
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, int number = 0);
    // reason: the database's own text, without the statement (for messages to the user).
    DbError(const QString &message, int number, const QString &reason);
    QString message;
    int number;
    QString reason;
    // SQLite's result code of a failed statement (0 for the program's own
    // refusals, whose reason is its own text).
    int engineCode = 0;
};

// The working folder: the current directory at start unless set otherwise.
void setWorkingFolder(const QString &folder);
QString workingFolder();
QString pathInWorkingFolder(const QString &name);

// How long a statement waits for a file that another program (another
// workstation, a backup, the sqlite3 tool) holds locked before it fails: a
// file still locked then is error 70 (see sqlerror.h).
inline constexpr int kBusyTimeoutMs = 5000;

bool fileExists(DbFile file);
// The open connection of a file of the working folder. Never creates a file:
// a missing file throws DbError with number 53.
QSqlDatabase db(DbFile file);
// Opens a database file outside the fixed set (an exchange database picked by
// the user, the practice system's database) under its own connection name.
QSqlDatabase openPath(const QString &path, const QString &connectionName);
// Registers the program's collation HU and its functions on a connection
// opened elsewhere (a source file a conversion reads): our own files cannot
// be read without them, and any file may turn out to be one of ours.
void registerCollation(const QSqlDatabase &database);
void closePath(const QString &connectionName);
// The SQLite handle under a connection (null for another driver), for reads
// of millions of values that a QVariant each would cost more than the
// database's own work.
sqlite3 *handleOf(const QSqlDatabase &database);
// Closes every connection (before the working folder changes, at exit, in tests).
void closeAll();

// A cached prepared statement of the connection; bind, then run with exec().
QSqlQuery &prepared(QSqlDatabase database, const QString &sql);
QSqlQuery &prepared(DbFile file, const QString &sql);
// Runs a prepared or plain statement; throws DbError on failure.
void exec(QSqlQuery &query);
QSqlQuery exec(QSqlDatabase database, const QString &sql, const QVariantList &values = {});
QSqlQuery exec(DbFile file, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(DbFile file, const QString &sql, const QVariantList &values = {});
bool hasRow(DbFile file, const QString &sql, const QVariantList &values = {});
// Whether the file has a table of that name (a table of the program's own
// that a file made by an earlier version may lack).
bool hasTable(DbFile file, const QString &name);

// Writes that must agree: commits when commit() is called, rolls back when the
// object is destroyed without it (an exception, an early return).
//
// Its beginning and end are statements of the data layer like any other:
// refused on a connection that is letting events through (progress.h), they
// wait for another program's lock as every statement does, and a failure
// keeps SQLite's code, so a commit refused for a lock is told as the file in
// use and one on a full disk as the full disk (sqlerror.h). A transaction
// whose end fails is taken back whole at once: the connection never stays
// inside a transaction, holding a lock that keeps every other program out,
// after a statement of it failed.
//
// Inside a transaction the connection already has, it is a savepoint of it:
// its commit keeps its writes for the outer transaction to commit, its
// rollback takes back its own writes only.
class Transaction {
public:
    // When the file's write lock is taken. Write: at the beginning (BEGIN
    // IMMEDIATE), for a unit that reads and then writes: SQLite refuses a
    // read transaction its upgrade to a write at once, without waiting, when
    // another program holds the write lock, while a beginning waits for it.
    // Deferred: at the first write, for a unit that writes only a working
    // file attached beside the files it reads (the other files then keep
    // only a read lock, and other programs may go on writing them).
    enum class Lock { Write, Deferred };
    explicit Transaction(DbFile file, Lock lock = Lock::Write);
    explicit Transaction(QSqlDatabase database, Lock lock = Lock::Write);
    // One that holds the file's write lock from its start (BEGIN IMMEDIATE),
    // taken through execBeside (progress.h), so a window pumping the
    // connection repaints while it waits another program's write lock.
    struct WriteLockBeside {};
    Transaction(QSqlDatabase database, WriteLockBeside);
    ~Transaction();
    void commit();
    // The same through execBeside (progress.h): a commit of a year's rows
    // writes for longer than a window may go without repainting.
    void commitBeside();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    void begin(const char *outermost, bool beside);
    void end(bool beside);
    void takeBack() noexcept;

    QSqlDatabase m_db;
    QByteArray m_savepoint; // the savepoint's name when it is one, else empty
    bool m_done = false;
};

// The statements of one read in one read transaction: each statement on its
// own would take and drop the file's lock and check the file for changes
// anew, which costs as much as the reading when a walk runs hundreds of
// short queries, and a run reads one state of the file. A savepoint, so it
// nests in a transaction the connection already has. It only reads: its end
// takes nothing back, and an end that is refused is a rollback, so the
// connection never stays inside a transaction. open() is false when it could
// not begin (the statements then run each on its own); error() says why.
class ReadTogether {
public:
    explicit ReadTogether(const QSqlDatabase &database);
    ~ReadTogether();
    bool open() const { return m_open; }
    const DbError &error() const { return m_error; }
    ReadTogether(const ReadTogether &) = delete;
    ReadTogether &operator=(const ReadTogether &) = delete;

private:
    sqlite3 *m_handle = nullptr;
    QByteArray m_name;
    bool m_outermost = false;
    bool m_open = false;
    DbError m_error{QString()};
};

// Whether the connection is inside a transaction (or a savepoint) now.
bool inTransaction(const QSqlDatabase &database);

// Runs a script of several statements written by the program (schema,
// sample data); never for text that holds typed values.
void execScript(QSqlDatabase database, const QString &sql);
// A quoted SQL identifier (a table or column name read from a file or a
// source database is never put into a statement otherwise).
QString quoted(const QString &name);

// Creates a database file with the schema of its tables; fails when it exists.
void createFile(DbFile file, const QString &path);
// Gives a database that holds no table yet the page size every file of the
// program is made with (16 KB): a walk along an index of millions of
// entries (a jump into a sorted grid, a year's statistics, a narrowing)
// waits for reading pages, and reads a quarter as many as with SQLite's
// 4 KB. A file made before keeps its own.
void setFilePageSize(const QSqlDatabase &database);
// The schema (CREATE statements) of a file.
QString schemaSql(DbFile file);

} // namespace lum::data
