#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

// Text order and equality as the Access engine had them for Hungarian data:
// letter case is ignored ("Árvíz" equals "árvíz"), accents are not ("a" and
// "á" differ), and accented letters sort right after their base letter
// (a < á < b, o < ó < ö < ő < p). Our own rule rather than the locale's, so
// that an index built on one machine stays valid on every other.
namespace lum::data {

int huCompare(QStringView a, QStringView b);
inline bool huEquals(QStringView a, QStringView b) { return huCompare(a, b) == 0; }
// The text with case folded and accents kept: equal texts fold alike.
QString huFold(QStringView text);

// Registers the collation "HU" and the function HUFOLD(x) on a connection.
void registerSqliteFunctions(sqlite3 *handle);

// SQL fragments for literal search with a bound value: no character of the
// typed text is a wildcard (%, _, *, [, ' all match themselves).
// column is an identifier chosen by the program, never typed text.
QString containsClause(const QString &column, const QString &placeholder = QStringLiteral("?"));
QString prefixClause(const QString &column, const QString &placeholder = QStringLiteral("?"));

} // namespace lum::data
