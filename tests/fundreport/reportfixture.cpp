/*
 * Fills a working folder's database files with the rows the report tests need, and prepares
 * folders that each test copies instead of building anew. The insert functions write through
 * lum::data::exec into the Lumdata, Lummod and Beav files. insertGoldenMonth first writes the
 * institution, code tables and patients, then each sheet followed by its lines, and
 * insertDriverMonth adds its rows on top of that. CopiedFolder makes a copy of a prepared folder
 * the program's working folder while it lives and restores the previous one afterwards.
 * PreparedFolders builds a schema folder from a WorkFolder, then fills a copy of it with the
 * golden month to make the second folder, closing all databases before each copy.
 */
#include "reportfixture.h"

#include "data/database.h"
#include "platform/ansitext.h"
#include "platform/process.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QStringList>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using lum::data::DbFile;

namespace lum::test::reports {

// Writes one intezet row. The accented name goes in as a bound value and every other column is
// literal SQL text.
void insertInstitution()
{
    // Kvf_kod '1201' matches the base name lum1201 and the file 1201.id that the correction test
    // expects.
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, irsz, City, cim, "
                                   "Bankszamla, Adoig_szam, Kvf_kod) VALUES (?, '12010', '50001', '120100000', '7300', "
                                   "'Kékfalva', 'Gesztenyés utca 12.', '11700000-20012345-00000000', '18123456-2-02', "
                                   "'1201')"),
                    {QStringLiteral("Próba Árvíztűrő Rendelő")});
}

// Writes two units into Lummod's SZAKREND and seven codes into Beav's BEAV. Unit 120199001 and
// code zz999 of the golden month are left out on purpose, so the lookups that miss can be tested.
void insertCodeTables()
{
    lum::data::exec(DbFile::Lummod,
                    QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES "
                                   "('120101001', 'Belgyógyászat', 1.25), ('120104001', 'Sebészet', 1.4)"));
    lum::data::exec(DbFile::Beav,
                    QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES "
                                   "('11010', 'Vizsgálat, első', 1100), ('11020', 'Vizsgálat, ismételt', 600), "
                                   "('12010', 'Vérnyomásmérés', 120), ('13010', 'Vérvétel', 150), "
                                   "('15020', 'Sebellátás', 900), ('12110', 'EKG', 650), "
                                   "('14010', 'Injekció', 110)"));
}

// Patient 2 has a NULL postcode, a TAJ of zeros and bare codes ('5', '1') where patient 1 has
// labelled texts. No row has ID 99, which sheet A010000002 uses.
void insertPatients()
{
    lum::data::exec(
        DbFile::Lumdata,
        QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, Allampol_rov, Azon_tipus, Nem, Szul_dat) "
                       "VALUES (1, '123456788', 'Öveges Írisz', '7300', 'HUN', '1: TAJ szám', '2: nő', '1970.05.06.'), "
                       "(2, '000000000', 'Hans Müller', NULL, 'AUT', '5', '1', '1985.12.31.')"));
}

// Builds the INSERT from the map and binds every value to a ? mark. Azonosito is always set to id,
// replacing any value the map gives for it. Each of the five defaults is added only when its key
// is absent, so an explicit value, even a Null QVariant, is kept. Columns not in the map are not
// named in the statement.
void insertSheet(const QString &id, const QVariantMap &columns)
{
    QVariantMap c = columns;
    c.insert(QStringLiteral("Azonosito"), id);
    if (!c.contains(QStringLiteral("Floppy")))
        c.insert(QStringLiteral("Floppy"), 0);
    if (!c.contains(QStringLiteral("Floppy2")))
        c.insert(QStringLiteral("Floppy2"), 0);
    if (!c.contains(QStringLiteral("Jav")))
        c.insert(QStringLiteral("Jav"), QStringLiteral("0"));
    if (!c.contains(QStringLiteral("F_ido")))
        c.insert(QStringLiteral("F_ido"), QStringLiteral("10:00:00"));
    if (!c.contains(QStringLiteral("TerReszlDij")))
        c.insert(QStringLiteral("TerReszlDij"), 0);
    // Filling the names, marks and values in one pass over the map keeps the three lists in the
    // same order, which is QVariantMap's sorted key order.
    QStringList names, marks;
    QVariantList values;
    for (auto it = c.cbegin(); it != c.cend(); ++it) {
        // The double quotes make each key a quoted SQL identifier.
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << it.value();
    }
    // With {PaciensID: 1} this gives INSERT INTO BETEG
    // ("Azonosito","F_ido","Floppy","Floppy2","Jav","PaciensID","TerReszlDij") VALUES
    // (?,?,?,?,?,?,?). F_ido sorts before Floppy because '_' comes before 'l'.
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO BETEG (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
                    values);
}

// Writes one EUSZOLG line. Because quantity and kind are QVariants, a null kind is stored as NULL.
// The sheet id is not checked against BETEG.
void insertLine(const QString &id, const QString &code, const QVariant &quantity, const QVariant &kind)
{
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, ?, ?, ?)"),
                    {id, code, quantity, kind});
}

void insertGoldenMonth()
{
    insertInstitution();
    insertCodeTables();
    insertPatients();
    // A default QVariant, used for lines whose kind is NULL.
    const QVariant null;
    auto s = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
    // A sheet of 7 interventions: two rows.
    insertSheet(QStringLiteral("A010000001"), {{"PaciensID", 1},
                                               {"Szakrend", s("120101001")},
                                               {"Orvkod", s("51234")},
                                               {"Igenylo", s("H00101")},
                                               {"BeutOrvos", s("12345")},
                                               {"BeutIndok", s("5")},
                                               {"BeutaloKelte", s("2010.01.02.")},
                                               {"Naplo", 17},
                                               {"F_datum", s("2010.01.05.")},
                                               {"F_ido", s("09:30:00")},
                                               {"Terites", s("1")},
                                               {"TerReszlDij", 0},
                                               {"Ell_tip", s("1")},
                                               {"Diag1", s("E0390")},
                                               {"Diag2", s("I10")},
                                               {"Tova", s("0")},
                                               {"Labor", s("1")},
                                               {"Rtg", s("0")},
                                               {"Ctmr", s("0")},
                                               {"Fizio", s("0")},
                                               {"K_kep", s("0")},
                                               {"Utkltg", s("0")},
                                               {"Baleset1", s("0")},
                                               {"Baleset2", s("1")},
                                               {"Recept", s("2")},
                                               {"Gyogyseg", s("")},
                                               {"ElszNyil", s("10")},
                                               {"VizitDij", s("01")},
                                               {"VizitdijFizMod", s("1")}});
    // The seven lines mix the kinds A, V, C and D, use quantities of 2 and 3, and end with a line
    // of null kind.
    insertLine(QStringLiteral("A010000001"), QStringLiteral("11010"), 1, s("A"));
    insertLine(QStringLiteral("A010000001"), QStringLiteral("12010"), 2, s("A"));
    insertLine(QStringLiteral("A010000001"), QStringLiteral("13010"), 1, s("V"));
    insertLine(QStringLiteral("A010000001"), QStringLiteral("12110"), 1, s("A"));
    insertLine(QStringLiteral("A010000001"), QStringLiteral("14010"), 3, s("C"));
    insertLine(QStringLiteral("A010000001"), QStringLiteral("15020"), 1, s("D"));
    insertLine(QStringLiteral("A010000001"), QStringLiteral("11020"), 1, null);
    // A patient that is not in Paciensek; empty against missing zero-filled fields.
    insertSheet(QStringLiteral("A010000002"), {{"PaciensID", 99},
                                               {"Szakrend", s("120104001")},
                                               {"Orvkod", s("52345")},
                                               {"BeutIndok", s("")},
                                               {"Naplo", 3},
                                               {"F_datum", s("2010.01.31.")},
                                               {"F_ido", s("14:05:00")},
                                               {"Terites", s("01")},
                                               {"TerReszlDij", 1500},
                                               {"Ell_tip", s("2")},
                                               {"Diag1", s("S6110")},
                                               {"Recept", s("")},
                                               {"Gyogyseg", s("1")},
                                               {"Gyogyfurd", s("0")}});
    insertLine(QStringLiteral("A010000002"), QStringLiteral("15020"), 1, s("A"));
    insertLine(QStringLiteral("A010000002"), QStringLiteral("11010"), 1, s("A"));
    // Outside the period, already reported, a correction: none of them goes in.
    insertSheet(QStringLiteral("A010000003"),
                {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 1}, {"F_datum", s("2009.12.31.")}});
    // Its date, 2009.12.31, is the day before the period.
    insertLine(QStringLiteral("A010000003"), QStringLiteral("11010"), 1, s("A"));
    insertSheet(
        QStringLiteral("A010000004"),
        {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 2}, {"F_datum", s("2010.01.10.")}, {"Floppy", 1}});
    // Floppy 1 marks the sheet as already reported.
    insertLine(QStringLiteral("A010000004"), QStringLiteral("11010"), 1, s("A"));
    insertSheet(QStringLiteral("A010000005"), {{"PaciensID", 1},
                                               {"Szakrend", s("120101001")},
                                               {"Naplo", 4},
                                               {"F_datum", s("2010.01.11.")},
                                               {"Jav", s("1")},
                                               {"Er_azon", s("120101001")},
                                               {"Enaplo", s("2")},
                                               {"Edatum", s("2010.01.10.")}});
    // Jav "1" with Er_azon, Enaplo and Edatum makes this sheet a correction.
    insertLine(QStringLiteral("A010000005"), QStringLiteral("11020"), 1, s("A"));
    // A unit missing from SZAKREND, an intervention missing from BEAV, a
    // partial fee with decimals.
    insertSheet(QStringLiteral("A010000006"), {{"PaciensID", 2},
                                               {"Szakrend", s("120199001")},
                                               {"Orvkod", s("53456")},
                                               {"Igenylo", s("KH0010")},
                                               {"BeutaloKelte", s("2010.01.14.")},
                                               {"Naplo", 5},
                                               {"F_datum", s("2010.01.15.")},
                                               {"F_ido", s("08:00:00")},
                                               {"TerReszlDij", 12.5},
                                               {"Ell_tip", s("1")},
                                               {"Diag1", s("J069")},
                                               {"Tova", s("0")},
                                               {"Labor", s("0")},
                                               {"Rtg", s("1")},
                                               {"Ctmr", s("0")},
                                               {"Fizio", s("1")},
                                               {"K_kep", s("0")},
                                               {"Utkltg", s("1")},
                                               {"Baleset1", s("0")},
                                               {"Recept", s("0")},
                                               {"Gyogyseg", s("0")},
                                               {"Gyogyfurd", s("0")},
                                               {"ElszNyil", s("20")},
                                               {"VizitDij", s("06")}});
    insertLine(QStringLiteral("A010000006"), QStringLiteral("12010"), 1, s("A"));
    // zz999 is not in BEAV, and this line also has a null kind and a quantity of 2.
    insertLine(QStringLiteral("A010000006"), QStringLiteral("zz999"), 2, null);
    // A sheet without lines: no record, flagged with the report.
    insertSheet(QStringLiteral("A010000007"),
                {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 6}, {"F_datum", s("2010.01.20.")}});
    // The first day of the next month.
    insertSheet(QStringLiteral("A010000008"),
                {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 7}, {"F_datum", s("2010.02.01.")}});
    // This line belongs to a sheet dated the first day after the period.
    insertLine(QStringLiteral("A010000008"), QStringLiteral("11010"), 1, s("A"));
}

// Runs insertGoldenMonth first and then adds to it. Doctor 12345 is the BeutOrvos of A010000001,
// and that same sheet gets EU_LAP '1' and its EU_ADATL row, keyed by EU_AZON = its id.
void insertDriverMonth()
{
    insertGoldenMonth();
    lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Kovács Éva')"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET EU_LAP = '1' WHERE Azonosito = 'A010000001'"));
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, NYOMT_JELL, MUNK_AZON, ELLAT_AZON, BIZT_SZAM, "
                                   "BIZT_ORSZ, NYOMT_TOL) VALUES ('A010000001', 'E112', '123456789', '17', "
                                   "'AT123456', 'AT', '2010.01.01.')"));
}

// Reads one column of one BETEG row. The column name is spliced into the SQL in double quotes and
// the id is bound. The value comes back through toInt, so the tests compare the report flags with
// 0 and 1.
int flag(const QString &id, const char *column)
{
    return lum::data::scalar(DbFile::Lumdata,
                             QStringLiteral("SELECT \"%1\" FROM BETEG WHERE Azonosito = ?").arg(QLatin1String(column)),
                             {id})
        .toInt();
}

// Acts as the archiver for the report run. For the command "a" (argument 0), it creates the file
// named by argument 4 in the working directory, writes "archive" into it, and succeeds only if the
// write does. For "t" it succeeds without doing anything, and for any other command it fails.
bool acceptedArchiver(const lum::process::StartRequest &request)
{
    if (request.arguments.value(0) == u"a") {
        QFile f(QDir(request.workingDirectory).filePath(request.arguments.value(4)));
        return f.open(QIODevice::WriteOnly) && f.write("archive") > 0;
    }
    return request.arguments.value(0) == u"t";
}

} // namespace lum::test::reports

#include "tests/support/workfolder.h"

#include <QDir>

namespace lum::test::reports {
namespace {
// Copies plain files only, without subfolders or hidden files. QFile::copy does not overwrite an
// existing target, and a failed copy is ignored, so the target should be a fresh folder.
void copyFolder(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}
} // namespace

// m_previous takes the current working folder before anything changes. closeAll runs before the
// copy and the switch, so no open connection remains on the previous folder's files.
CopiedFolder::CopiedFolder(const QString &from) : m_previous(lum::data::workingFolder())
{
    lum::data::closeAll();
    copyFolder(from, m_dir.path());
    lum::data::setWorkingFolder(m_dir.path());
}

// The connections to the copy are closed before switching back. The QTemporaryDir member removes
// the copy only after this body has run.
CopiedFolder::~CopiedFolder()
{
    lum::data::closeAll();
    lum::data::setWorkingFolder(m_previous);
}

// Returns an absolute path inside the copy, whether or not the file exists.
QString CopiedFolder::file(const QString &name) const
{
    return QDir(m_dir.path()).absoluteFilePath(name);
}

// Each step runs in its own block, so its WorkFolder or CopiedFolder ends before the next step.
// The CopiedFolder's destructor restores the working folder after the golden month is written.
PreparedFolders::PreparedFolders()
{
    {
        lum::test::WorkFolder folder;
        // Closes all databases before the copy, so no connection is held on the files being
        // copied.
        lum::data::closeAll();
        copyFolder(folder.path(), m_schema.path());
    }
    {
        CopiedFolder folder(m_schema.path());
        // Writes into the copy of the schema, which is the working folder for the length of this
        // block.
        insertGoldenMonth();
        lum::data::closeAll();
        copyFolder(folder.path(), m_golden.path());
    }
}

// name is a path relative to tests/fundreport/golden/, for example "correction/kuldo2.txt".
QByteArray golden(const QString &name)
{
    return lum::test::goldenFile(QStringLiteral("tests/fundreport/golden/") + name);
}

// Returns file names only, hidden ones included, sorted by name, so tests can compare a folder's
// exact contents with a QStringList.
QStringList folderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace lum::test::reports
