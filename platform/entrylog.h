#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A file that only grows: a run's state written ahead as entries, each
// appended whole and flushed (fdatasync) before the run acts on it, never a
// new file for a new state. An entry carries its kind, its length and a
// checksum, so that one cut short by a kill during its append (or a disk
// that filled) is told from a whole one: such a torn tail never happened,
// since nothing acted on it, and is dropped before the next append.
namespace lum::files {

struct LogEntry {
    QByteArray kind;    // a word, no spaces
    QByteArray payload; // any bytes
};

// The bytes of one entry, as the log holds it.
QByteArray logEntryBytes(const LogEntry &entry);

// Makes the log, which must not exist, holding the entry: written, flushed,
// its name flushed with its folder. false with errno set when it cannot
// (nothing left of it then but, killed midway, a log without a whole entry).
bool startLog(const QString &path, const LogEntry &first);

// Appends the entry, flushed, after the log's last whole entry; false with
// errno set when it cannot (the log is then as it was, but for a torn tail).
// WithNext leaves the flush to the next flushed append (or start) of the
// same log: for an entry that nothing outside the log waits on, whose next
// entry follows before anything else is written.
enum class Flush { Now, WithNext };
bool appendToLog(const QString &path, const LogEntry &entry, Flush flush = Flush::Now);
// Flushes what was appended to the log; false with errno set when it cannot.
bool flushLog(const QString &path);

// The log's whole entries in order, a torn tail left out; nothing when the
// file cannot be read.
std::optional<QList<LogEntry>> readLog(const QString &path);

// The whole entries of a log's bytes, in order, a torn tail left out (for a
// reader that has the bytes already, or must tell a log from another file).
QList<LogEntry> logEntries(const QByteArray &bytes);

} // namespace lum::files
