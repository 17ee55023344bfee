// Fuzz entry point of the dBASE reader: the input is a table's .dbf file,
// and after the memo marker its .dbt memo file; every record of every table
// is read, the damage list included.
#include "exchange/dbfsource.h"
#include "fuzz/fuzzsupport.h"

#include <QTemporaryDir>

namespace {
const QByteArray kMemoMarker = QByteArrayLiteral("\n--LUMAREN-MEMO--\n"); // as fuzz/make_corpus.py writes it
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = lum::fuzz::bytes(data, size);
    const QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const qsizetype marker = input.indexOf(kMemoMarker);
    lum::fuzz::writeFile(dir.filePath(QStringLiteral("tabla.dbf")), marker < 0 ? input : input.left(marker));
    if (marker >= 0)
        lum::fuzz::writeFile(dir.filePath(QStringLiteral("tabla.dbt")), input.mid(marker + kMemoMarker.size()));
    try {
        const std::unique_ptr<lum::exchange::DbfSource> source = lum::exchange::openDbfFolder(dir.path());
        for (const QString &table : source->tables()) {
            const qsizetype columns = source->columns(table).size();
            const qint64 count = source->rowCount(table);
            qint64 rows = 0;
            source->readRows(table, [&](const QVariantList &values) {
                lum::fuzz::check(values.size() == columns, "a row holds as many values as the table has columns");
                ++rows;
                return true;
            });
            lum::fuzz::check(rows <= count, "no more rows than the table counts");
        }
        (void)source->damage();
    } catch (const lum::exchange::SourceError &) {
    }
    return 0;
}
