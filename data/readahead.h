#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A long select read ahead on a helper thread, while the caller's thread
// takes its rows in order and works on them (a list composes its lines as
// the rows come): the database's work and the caller's run side by side.
//
// The helper reads on a read-only connection of its own to the caller's
// file, with the files the caller's connection has attached attached under
// the same names, and copies each row's values into a batch: texts as UTF-16
// (the conversion is part of what is read ahead), or as the stored UTF-8 for
// a caller that works on bytes, numbers as numbers. The
// batches are few and used again, so neither thread allocates per row and
// memory is bounded by what the caller keeps, not by the rows of the
// select: the helper waits while kBatches - 1 batches wait for the caller.
// Where the helper could not see what the caller's connection sees (an open
// transaction, a temporary table, a database in memory, another file renamed
// over the caller's, a function only the caller knows) the rows are read on
// the caller's connection instead, a batch at a time, into the same batches.
namespace lum::data {

class ReadAhead {
public:
    // Starts reading at once. Without `beside` the rows are read on the
    // caller's connection in any case: a short select, which a helper's
    // connection and thread would cost more than they save.
    //
    // The texts are kept as UTF-16 (text()) or, for a caller that works on
    // the stored bytes, as the UTF-8 SQLite holds (utf8()).
    enum class Texts { Utf16, Utf8 };
    ReadAhead(const QSqlDatabase &caller, const QString &sql, const QVariantList &values = {}, bool beside = true,
              Texts texts = Texts::Utf16);
    // Stops the helper (its statement interrupted) and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Moves to the next row; false after the last. When the helper has none
    // ready, `waiting` runs every kWaitSliceMs until it has. Throws DbError
    // for a statement that cannot be read on the caller's connection either
    // (the constructor does, when it reads there from the start), and for a
    // failed read once the rows read before it have been taken.
    bool next(const std::function<void()> &waiting = {});

    // The values of the current row, each as QVariant would give the value
    // of Qt's SQLite driver. A text stays valid until the next call of next().
    bool isNull(int column) const;
    QStringView text(int column) const; // QVariant::toString; a Null is empty
    // With Texts::Utf8: the value's bytes as SQLite gives them (a whole number
    // as its digits, a fraction as Qt writes it); a Null is empty.
    QByteArrayView utf8(int column) const;
    double number(int column) const;    // QVariant::toDouble
    qint64 integer(int column) const;   // QVariant::toLongLong

    // Whether the rows are read on the caller's connection (see above).
    bool onCallersConnection() const { return m_onCaller; }
    // The helper's work so far, in the calls a ProgressPump would have had
    // (one per ProgressPump::kInstructionsPerCall instructions): a measure of
    // how far a statement that sorts before its first row has come.
    qint64 work() const { return m_work.load(std::memory_order_relaxed); }

    // Rows in a batch, and the batches, one of them the caller's.
    static constexpr std::size_t kBatchRows = 512;
    static constexpr std::size_t kBatches = 8;
    // How often a caller that waits for the helper runs its waiting function.
    static constexpr int kWaitSliceMs = 10;

private:
    struct Cell {
        int type = 0;       // SQLite's fundamental type
        qint64 integer = 0; // SQLITE_INTEGER
        double real = 0;    // SQLITE_FLOAT
        qsizetype at = 0;   // the text form in the batch's units
        qsizetype length = 0;
    };
    struct Batch {
        std::vector<Cell> cells; // columns × rows
        QString units;           // every text of the batch (Texts::Utf16)
        QByteArray bytes;        // every text of the batch (Texts::Utf8)
        bool utf8 = false;
        std::size_t rows = 0;
        int columns = 0;
    };
    struct Source;

    static int counted(void *readAhead);
    void read();
    void readOnCaller();
    // Fills a batch from the statement; false when it reached the end or
    // failed (rc: SQLITE_DONE at the end).
    static bool fill(Batch &batch, sqlite3_stmt *statement, int &rc);
    bool takeBatch(const std::function<void()> &waiting);
    const Cell &cell(int column) const;

    std::unique_ptr<Source> m_source;
    bool m_onCaller = false;
    bool m_ended = false; // read on the caller's connection: its last row was read

    Batch *m_current = nullptr; // the caller's batch
    std::size_t m_row = 0;      // the current row in it, 1-based (0: none yet)

    // Shared with the helper, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Batch>> m_batches; // all of them
    Batch *m_ready[kBatches] = {};                 // filled, in order: a ring
    std::size_t m_readyFirst = 0, m_readyCount = 0;
    std::vector<Batch *> m_free;
    sqlite3 *m_reading = nullptr; // the helper's connection while it reads
    bool m_stop = false;
    bool m_done = false;        // the helper read its last row
    bool m_unavailable = false; // the helper could not read: the caller reads
    int m_errorCode = 0;
    QString m_error;
    std::atomic<qint64> m_work{0};
    std::thread m_helper;
};

} // namespace lum::data
