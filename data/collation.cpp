#include "data/collation.h"

#include <sqlite3.h>

namespace lum::data {
namespace {

// Base letters step by 8, leaving room for their accented forms.
constexpr unsigned kLetterBase = 1000;

unsigned accentedWeight(char16_t folded)
{
    auto letter = [](char base, unsigned step) { return kLetterBase + unsigned(base - 'a') * 8 + step; };
    switch (folded) {
    case u'á': return letter('a', 1);
    case u'é': return letter('e', 1);
    case u'í': return letter('i', 1);
    case u'ó': return letter('o', 1);
    case u'ö': return letter('o', 2);
    case u'ő': return letter('o', 3);
    case u'ú': return letter('u', 1);
    case u'ü': return letter('u', 2);
    case u'ű': return letter('u', 3);
    default: return 0;
    }
}

inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

inline unsigned weight(char16_t c)
{
    const char16_t f = fold(c);
    if (f < 0x80) {
        if (f >= u'a' && f <= u'z')
            return kLetterBase + unsigned(f - u'a') * 8;
        return f; // blanks, digits and punctuation come before letters
    }
    if (const unsigned w = accentedWeight(f))
        return w;
    return 100000u + f;
}

int collate(void *, int lenA, const void *a, int lenB, const void *b)
{
    return huCompare(QStringView(static_cast<const char16_t *>(a), lenA / 2),
                     QStringView(static_cast<const char16_t *>(b), lenB / 2));
}

void hufold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *data = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = huFold(QStringView(data, bytes / 2));
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

int huCompare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned wa = weight(a[i].unicode());
        const unsigned wb = weight(b[i].unicode());
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QString huFold(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(fold(text[i].unicode()));
    return out;
}

void registerSqliteFunctions(sqlite3 *handle)
{
    // A double-quoted name is always an identifier: a misspelt column name
    // must fail rather than silently compare with a text constant.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_create_collation_v2(handle, "HU", SQLITE_UTF16, nullptr, &collate, nullptr);
    sqlite3_create_function_v2(handle, "HUFOLD", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, &hufold,
                               nullptr, nullptr, nullptr);
}

QString containsClause(const QString &column, const QString &placeholder)
{
    return QStringLiteral("INSTR(HUFOLD(%1), HUFOLD(%2)) > 0").arg(column, placeholder);
}

QString prefixClause(const QString &column, const QString &placeholder)
{
    return QStringLiteral("INSTR(HUFOLD(%1), HUFOLD(%2)) = 1").arg(column, placeholder);
}

} // namespace lum::data
