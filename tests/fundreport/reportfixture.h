#pragma once

#include "tests/support/files.h"
#include "tests/support/mountedfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lum::process {
struct StartRequest;
}

// Small fixtures of the report tests: an institution, code tables and
// sheets written straight into the working folder's tables.
namespace lum::test::reports {

// The institution of the golden files (fund code 1201, accented name).
void insertInstitution();
// Units 120101001 "Belgyógyászat" and 120104001 "Sebészet"; seven
// intervention codes with their points.
void insertCodeTables();
// Patients 1 (HUN, TAJ 123456788) and 2 (AUT, no postcode).
void insertPatients();
// A sheet: every column not given is Null, except the report flags (0),
// the correction kind ("0"), the visit time ("10:00:00") and the partial fee (0).
void insertSheet(const QString &id, const QVariantMap &columns);
void insertLine(const QString &id, const QString &code, const QVariant &quantity, const QVariant &kind);
// The sheets of the golden report of 2010.01 (see the test).
void insertGoldenMonth();
// The golden month with what every report of the report driver needs as
// well (tests/sickpay/report_driver.cpp): the weekly report's doctor, and
// one of the month's sheets with its EU sheet.
void insertDriverMonth();

int flag(const QString &id, const char *column);
// A stand-in for the archiver whose archive its test accepts, for tests
// that are not about the archive (a lum::process::StarterOverride).
bool acceptedArchiver(const lum::process::StartRequest &request);
using lum::test::readFile;

} // namespace lum::test::reports

#include <QTemporaryDir>
#include <memory>

namespace lum::test::reports {

// A working folder copied from a prepared one (building the database files
// anew for every case would make the tests slow); the program's working
// folder while the object lives.
class CopiedFolder {
public:
    explicit CopiedFolder(const QString &from);
    ~CopiedFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

using lum::test::ReadOnlyFile;

// Prepares a folder once: the schema only, or the schema with the golden month.
class PreparedFolders {
public:
    PreparedFolders();
    QString schema() const { return m_schema.path(); }
    QString goldenMonth() const { return m_golden.path(); }

private:
    QTemporaryDir m_schema, m_golden;
};

// An expected file of tests/fundreport/golden/ (lum::test::goldenFile).
QByteArray golden(const QString &name);
// The files of a folder, by name.
QStringList folderFiles(const QString &folder);

} // namespace lum::test::reports
