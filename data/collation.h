#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>

struct sqlite3;

// Text order and equality as the Access engine had them for Hungarian data:
// letter case is ignored ("Árvíz" equals "árvíz"), accents are not ("a" and
// "á" differ), and accented letters sort right after their base letter
// (a < á < b, o < ó < ö < ő < p). Our own rule rather than the locale's, so
// that an index built on one machine stays valid on every other.
//
// The rule is defined on UTF-16 code units: two texts compare unit by unit,
// and a text that ends first sorts first. The database files are UTF-8; their
// comparison reads the UTF-16 units straight from the UTF-8 bytes (decoded as
// SQLite itself converts text, malformed bytes included), so an index keeps
// the order it had when the collation was registered for UTF-16.
namespace lum::data {

int huCompare(QStringView a, QStringView b);
// The same order over UTF-8 bytes, as the collation sees the stored texts.
int huCompareUtf8(const char *a, std::size_t lengthA, const char *b, std::size_t lengthB);
// The text with case folded and accents kept: equal texts fold alike.
QString huFold(QStringView text);

// Registers the collation "HU" and the functions HUFOLD(x) and
// HUINSTR(x, y) (INSTR(HUFOLD(x), HUFOLD(y)), the searches' test) on a
// connection: all that another program needs to read and check our files
// and run our searches. Returns an SQLite result code.
int registerHuCollation(sqlite3 *handle);

// Sets up one of our own connections: registerHuCollation, and a double-quoted
// name is always an identifier.
void registerSqliteFunctions(sqlite3 *handle);

// SQL fragments for literal search with a bound value: no character of the
// typed text is a wildcard (%, _, *, [, ' all match themselves).
// column is an identifier chosen by the program, never typed text.
QString containsClause(const QString &column, const QString &placeholder = QStringLiteral("?"));
QString prefixClause(const QString &column, const QString &placeholder = QStringLiteral("?"));

} // namespace lum::data
