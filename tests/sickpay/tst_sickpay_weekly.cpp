// The weekly sick-pay report: the selection of a week's cases, the two cover
// lists and the report file against checked-in expected files, the checks of
// the typed values, delivery into the output folder and its failures.
#include "data/database.h"
#include "data/sqlerror.h"
#include "data/workfolder.h"
#include "fundreport/fundfiles.h"
#include "platform/ansitext.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "sheet/save.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"
#include "sickpay/weekly.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/files.h"
#include "tests/support/fullfolder.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/mountedfile.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using lum::data::DbFile;
using namespace lum::sickpay;

namespace {

const QDate kMade(2010, 2, 22);

using lum::test::readFile;

QByteArray golden(const QString &name)
{
    return lum::test::goldenFile(QStringLiteral("tests/sickpay/golden/") + name);
}

// A sick-pay case as the sheet save stores it: the week keys come from the
// dates by the save's own rule.
void insertCase(const QVariantMap &given)
{
    QVariantMap c{{QStringLiteral("Jav"), QStringLiteral("0")},       {QStringLiteral("Trl"), QStringLiteral("0")},
                  {QStringLiteral("Felvmod"), QStringLiteral("1")},   {QStringLiteral("Tapjell"), QStringLiteral("1")},
                  {QStringLiteral("Gyertaj"), QString()},             {QStringLiteral("Megszmod"), QString()},
                  {QStringLiteral("Kkallveg"), QStringLiteral("    .  .  .")}, {QStringLiteral("Zaroorvkod"), QString()},
                  {QStringLiteral("Tszakrend"), QStringLiteral("120101001")}, {QStringLiteral("Kezdorvkod"), QStringLiteral("12345")},
                  {QStringLiteral("ELOZONAPLO"), QVariant()}};
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        c.insert(it.key(), it.value());
    c.insert(QStringLiteral("Thet"), lum::sheet::hetKulcs(c.value(QStringLiteral("Kkallkezd")).toString()));
    c.insert(QStringLiteral("Thetveg"), lum::sheet::hetKulcs(c.value(QStringLiteral("Kkallveg")).toString()));
    QStringList names, marks;
    QVariantList values;
    for (auto it = c.cbegin(); it != c.cend(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << it.value();
    }
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO TAPPENZ (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values);
}

QVariantMap m(std::initializer_list<std::pair<const char *, QVariant>> pairs)
{
    QVariantMap r;
    for (const auto &[k, v] : pairs)
        r.insert(QString::fromLatin1(k), v);
    return r;
}

void insertWeek()
{
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO intezet (Int_nev, Kvf_kod) VALUES (?, '1201')"),
                    {QStringLiteral("Próba Árvíztűrő Rendelő")});
    lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV) VALUES (?, ?), (?, ?), (?, ?), (?, ?)"),
                    {QStringLiteral("120101001"), QStringLiteral("Belgyógyászat"), QStringLiteral("120104001"),
                     QStringLiteral("Kardiológiai és Belgyógyászati Szakrendelés, Pécs-Kertvárosi"), QStringLiteral("1201"),
                     QStringLiteral("Rövid kódú"), QStringLiteral("12/4\\0001"), QStringLiteral("Elválasztós")});
    lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES (?, ?), (?, ?), (?, ?), (?, ?)"),
                    {QStringLiteral("12345"), QStringLiteral("Dr. Kovács Éva"), QStringLiteral("23456"),
                     QStringLiteral("Dr. Szabó Ödön"), QStringLiteral("123"), QStringLiteral("Dr. Nagy Ödön"),
                     QStringLiteral("99999"), QStringLiteral("Dr. Vezető Béla")});
    // A child's case, begun and closed in the week: the parent's TAJ and the child's.
    insertCase(m({{"TAZON", "T010000001"}, {"TTAJSZAM", "234567897"}, {"Gyertaj", "345678902"}, {"Tnem", "2"},
                  {"Eletkor", 7}, {"Tdiag", "J1100"}, {"Tnaploszam", 7}, {"ELOZONAPLO", 5},
                  {"Kkallkezd", "2010.02.09."}, {"Kkallveg", "2010.02.12."}, {"Megszmod", "1"}, {"Zaroorvkod", "12345"}}));
    // An ordinary case begun in the week, still open.
    insertCase(m({{"TAZON", "T010000002"}, {"TTAJSZAM", "123456788"}, {"Tnem", "1"}, {"Eletkor", 34}, {"Tdiag", "J0690"},
                  {"Tnaploszam", 12}, {"Tapjell", "2"}, {"Kkallkezd", "2010.02.08."}}));
    // Closed in the week, begun the week before, no previous log number.
    insertCase(m({{"TAZON", "T010000003"}, {"TTAJSZAM", "456789015"}, {"Tnem", "1"}, {"Eletkor", 61}, {"Tdiag", "M5450"},
                  {"Tnaploszam", 3}, {"Felvmod", "2"}, {"Kkallkezd", "2010.02.01."}, {"Kkallveg", "2010.02.11."},
                  {"Megszmod", "2"}, {"Zaroorvkod", "12345"}}));
    // Another doctor's case.
    insertCase(m({{"TAZON", "T010000004"}, {"TTAJSZAM", "111111110"}, {"Tnem", "1"}, {"Eletkor", 30}, {"Tdiag", "A0900"},
                  {"Tnaploszam", 30}, {"Kkallkezd", "2010.02.08."}, {"Kezdorvkod", "23456"}}));
    // A corrected case and a deleted case begun in the week.
    insertCase(m({{"TAZON", "T010000005"}, {"TTAJSZAM", "567890124"}, {"Tnem", "1"}, {"Eletkor", 45}, {"Tdiag", "I1090"},
                  {"Tnaploszam", 13}, {"Kkallkezd", "2010.02.10."}, {"Jav", "1"}}));
    insertCase(m({{"TAZON", "T010000006"}, {"TTAJSZAM", "678901233"}, {"Tnem", "2"}, {"Eletkor", 52}, {"Tdiag", "K2900"},
                  {"Tnaploszam", 14}, {"Kkallkezd", "2010.02.11."}, {"Trl", "1"}}));
    // Begun the week after.
    insertCase(m({{"TAZON", "T010000007"}, {"TTAJSZAM", "222222220"}, {"Tnem", "1"}, {"Eletkor", 20}, {"Tdiag", "J0690"},
                  {"Tnaploszam", 15}, {"Kkallkezd", "2010.02.15."}}));
    // Closed in the week without an end mode.
    insertCase(m({{"TAZON", "T010000008"}, {"TTAJSZAM", "333333330"}, {"Tnem", "1"}, {"Eletkor", 20}, {"Tdiag", "J0690"},
                  {"Tnaploszam", 16}, {"Kkallkezd", "2010.02.01."}, {"Kkallveg", "2010.02.10."}, {"Zaroorvkod", "12345"}}));
    // A corrected case closed in the week.
    insertCase(m({{"TAZON", "T010000009"}, {"TTAJSZAM", "789012342"}, {"Tnem", "2"}, {"Eletkor", 29}, {"Tdiag", "S9350"},
                  {"Tnaploszam", 9}, {"ELOZONAPLO", 8}, {"Kkallkezd", "2010.02.03."}, {"Kkallveg", "2010.02.10."},
                  {"Megszmod", "1"}, {"Zaroorvkod", "12345"}, {"Jav", "1"}}));
    // Begun by this doctor the week before, closed in the week by another
    // one: the closing doctor reports it, the one who began it does not.
    insertCase(m({{"TAZON", "T010000013"},
                  {"TTAJSZAM", "444444440"},
                  {"Tnem", "2"},
                  {"Eletkor", 47},
                  {"Tdiag", "M5410"},
                  {"Tnaploszam", 17},
                  {"Kkallkezd", "2010.02.02."},
                  {"Kkallveg", "2010.02.11."},
                  {"Megszmod", "1"},
                  {"Zaroorvkod", "23456"}}));
    // The second unit: two doctors' cases and one whose TAJ is blanks only.
    const QString u2 = QStringLiteral("120104001");
    insertCase(m({{"TAZON", "T010000010"}, {"TTAJSZAM", "890123451"}, {"Tnem", "1"}, {"Eletkor", 40}, {"Tdiag", "I2090"},
                  {"Tnaploszam", 21}, {"Kkallkezd", "2010.02.08."}, {"Tszakrend", u2}, {"Kezdorvkod", "123"}}));
    insertCase(m({{"TAZON", "T010000011"}, {"TTAJSZAM", "         "}, {"Tnem", "1"}, {"Eletkor", 40}, {"Tdiag", "I2090"},
                  {"Tnaploszam", 23}, {"Kkallkezd", "2010.02.09."}, {"Tszakrend", u2}, {"Kezdorvkod", "123"}}));
    insertCase(m({{"TAZON", "T010000012"}, {"TTAJSZAM", "901234560"}, {"Tnem", "2"}, {"Eletkor", 38}, {"Tdiag", "I1000"},
                  {"Tnaploszam", 22}, {"Kkallkezd", "2010.02.12."}, {"Tszakrend", u2}, {"Kezdorvkod", "23456"}}));
}

RunInput checked(const Typed &typed)
{
    const Checked c = checkInput(typed);
    if (!c.input)
        qFatal("refused: %s", qPrintable(c.message));
    return *c.input;
}

const Typed kWeekly{QStringLiteral("0"), QStringLiteral("120101001"), QStringLiteral("12345"), QString(),
                    QStringLiteral("2010"), QStringLiteral("07")};

int levalRows()
{
    return lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM Leval_tp")).toInt();
}

// The files of the weekly run of kWeekly.
const QStringList kWeeklyFiles{QStringLiteral("k0121001.007"), QStringLiteral("KULDOTPF.txt"),
                               QStringLiteral("KULDOTPK.txt")};

// The files of a folder, by name (hidden ones too).
QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Calls `at` whenever a statement of the program's connection to a file
// begins, before the statement takes its lock of the file.
class AtEachStatement {
public:
    AtEachStatement(DbFile file, std::function<void()> at)
        : m_handle(lum::data::handleOf(lum::data::db(file))), m_at(std::move(at))
    {
        sqlite3_trace_v2(
            m_handle, SQLITE_TRACE_STMT,
            [](unsigned, void *self, void *, void *) {
                static_cast<AtEachStatement *>(self)->m_at();
                return 0;
            },
            this);
    }
    ~AtEachStatement() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    AtEachStatement(const AtEachStatement &) = delete;
    AtEachStatement &operator=(const AtEachStatement &) = delete;

private:
    sqlite3 *m_handle;
    std::function<void()> m_at;
};

// Whether another program holds the file so that no other connection may
// even read it now (asked without waiting).
bool lockedForOthers(const QString &path)
{
    sqlite3 *db = nullptr;
    const bool opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool busy =
        opened && sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_BUSY;
    sqlite3_close(db);
    return busy;
}

} // namespace

class TestSickpayWeekly : public QObject {
    Q_OBJECT
private slots:
    // The fixture is built once and copied for every case: building the
    // database files anew each time would make the test slow.
    void initTestCase()
    {
        lum::test::WorkFolder folder;
        insertWeek();
        lum::data::closeAll();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder.file(name), QDir(m_prepared.path()).filePath(name)));
    }
    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>(lum::test::WorkFolder::Empty);
        for (const QString &name : QDir(m_prepared.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(m_prepared.path()).filePath(name), m_folder->file(name)));
    }
    void cleanup() { m_folder.reset(); }

    // The week keys the sheet save stores for the dates of the fixture.
    void weekKeysAreThoseOfTheSave()
    {
        for (const char *d : {"2010.02.08.", "2010.02.12."})
            QCOMPARE(lum::sheet::hetKulcs(QString::fromLatin1(d)), QStringLiteral("1007"));
        QCOMPARE(weekKey(checked(kWeekly)), QStringLiteral("1007"));
    }

    void goldenRuns_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("leader");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("rows");
        // Begun and closed cases, a child case, a blank previous log number.
        QTest::newRow("weekly") << "weekly" << "0" << "120101001" << "12345" << "" << "k0121001.007" << 4;
        // Corrected cases begun and closed, then a deleted case.
        QTest::newRow("correction") << "correction" << "1" << "120101001" << "12345" << "" << "k1121001.007" << 3;
        // A leading doctor: every doctor of the unit, a 60-character unit
        // name cut to 50, codes typed with blanks around them.
        QTest::newRow("leader") << "leader" << "0" << " 120104001 " << "123  " << " 99999" << "k0124001.007" << 2;
    }
    void goldenRuns()
    {
        QFETCH(QString, folder);
        QFETCH(QString, mode);
        QFETCH(QString, unit);
        QFETCH(QString, doctor);
        QFETCH(QString, leader);
        QFETCH(QString, fileName);
        QFETCH(int, rows);
        QTemporaryDir out;
        const RunInput in = checked({mode, unit, doctor, leader, QStringLiteral("2010"), QStringLiteral("07")});
        QCOMPARE(reportFileName(in), fileName);
        const RunResult r = runReport(in, out.path() + QLatin1Char('/'), kMade);
        QCOMPARE(int(r.end), int(RunEnd::Done));
        QCOMPARE(r.rows, rows);
        QCOMPARE(levalRows(), rows);
        for (const QString &name : {fileName, QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt")}) {
            const QByteArray expected = golden(folder + QLatin1Char('/') + name);
            COMPARE_BYTES(readFile(m_folder->file(name)), expected);
            COMPARE_BYTES(readFile(QDir(out.path()).filePath(name)), expected);
        }
        const QByteArray report = readFile(m_folder->file(fileName));
        QCOMPARE(report.indexOf("\r\n"), 111);
        QCOMPARE(report.size(), 113 + rows * 56);
        QFileInfo marker(QDir(out.path()).filePath(QStringLiteral("1201.id")));
        QVERIFY(marker.exists());
        QCOMPARE(marker.size(), 0);
    }

    // The leading doctor's run takes a case whose TAJ is blanks only out;
    // the doctor's own run keeps it.
    void blankTajWithAndWithoutLeader()
    {
        RunInput own = checked({QStringLiteral("0"), QStringLiteral("120104001"), QStringLiteral("123"), QString(),
                                QStringLiteral("2010"), QStringLiteral("07")});
        const QList<Case> cases = selectCases(Step::Begun, own, QStringLiteral("0"), QStringLiteral("0"));
        QCOMPARE(cases.size(), 2);
        QCOMPARE(cases.at(1).taj.toString(), QStringLiteral("         "));
        // Its record carries nine blanks for the TAJ and stays 54 characters.
        const QString record = recordLine(levalRow(Step::Begun, QStringLiteral("F"), cases.at(1)));
        QCOMPARE(record.size(), 54);
        QCOMPARE(record.mid(9, 9), QStringLiteral("         "));
        own.leader = QStringLiteral("99999");
        const QList<Case> unitCases = selectCases(Step::Begun, own, QStringLiteral("0"), QStringLiteral("0"));
        QCOMPARE(unitCases.size(), 2);
        QCOMPARE(unitCases.at(0).taj.toString(), QStringLiteral("890123451"));
        QCOMPARE(unitCases.at(1).taj.toString(), QStringLiteral("901234560")); // another doctor's case
    }

    // Closed cases belong to the doctor who closed them, begun ones to the
    // doctor who began them.
    void closedCasesAreTheClosingDoctors()
    {
        const auto tajs = [](const QList<Case> &cases) {
            QStringList out;
            for (const Case &c : cases)
                out << c.taj.toString();
            return out;
        };
        RunInput other = checked({QStringLiteral("0"), QStringLiteral("120101001"), QStringLiteral("23456"), QString(),
                                  QStringLiteral("2010"), QStringLiteral("07")});
        QCOMPARE(tajs(selectCases(Step::Closed, other, QStringLiteral("0"), QStringLiteral("0"))),
                 QStringList{QStringLiteral("444444440")});
        QCOMPARE(tajs(selectCases(Step::Begun, other, QStringLiteral("0"), QStringLiteral("0"))),
                 QStringList{QStringLiteral("111111110")});
        const RunInput own = checked(kWeekly);
        QCOMPARE(tajs(selectCases(Step::Closed, own, QStringLiteral("0"), QStringLiteral("0"))),
                 (QStringList{QStringLiteral("234567897"), QStringLiteral("456789015")}));
    }

    // Cases as the sheet save stores and corrects them are reported for the
    // insured person: a child's case for the parent, also once the sheet is
    // corrected after the child's twelfth birthday or the child's birth date
    // is typed after the frame was filled for an adult; an old case deleted
    // by the correction of its sheet while a newer case of the patient is open.
    void savedCasesNameTheInsured()
    {
        using namespace lum::sheet;
        namespace fixture = lum::test::sheet;
        lum::test::WorkFolder folder;
        fixture::alapadatok();
        lum::ui::Script script;
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 6, 10), QTime(9, 0)));
        const QString first = QStringLiteral("2026.06.10.");
        const auto sheet = [&](const QString &azon, const QString &taj, const QString &born, const QString &code) {
            SheetRecord r = fixture::teljesLap();
            r.SSPanel54 = r.SSPanel63 = azon;
            r.Text15 = taj;
            r.MaskEdBox4 = born;
            r.MaskEdBox2 = first;
            r.Text25 = code;
            fixture::beavatkozas(azon);
            Tappenz_Eset(r);
            r.Text40 = QStringLiteral("I");
            r.Text41 = QStringLiteral("5");
            r.MaskEdBox5 = r.MaskEdBox6 = first;
            r.Text43 = r.Text45 = QStringLiteral("11111");
            r.Text39 = QStringLiteral("K");
            return r;
        };
        const auto stored = [](SheetRecord &r) { return Adatlap_Tarol(r, {}).eredmeny == TarolasEredmeny::Tarolva; };

        SheetRecord child = sheet(QStringLiteral("AB10000001"), QStringLiteral("000000000"),
                                  QStringLiteral("2014.06.15."), QStringLiteral("1"));
        child.Text46 = QStringLiteral("Kovács Anna");
        child.Text47 = QStringLiteral("111111110");
        QVERIFY(stored(child));
        SheetRecord retyped = sheet(QStringLiteral("AB10000002"), QStringLiteral("222222220"),
                                    QStringLiteral("1980.11.03."), QStringLiteral("1"));
        retyped.MaskEdBox4 = QStringLiteral("2020.01.01.");
        QVERIFY(!stored(retyped)); // the parent is asked for
        retyped.Text46 = QStringLiteral("Szabó Béla");
        retyped.Text47 = QStringLiteral("333333330");
        QVERIFY(stored(retyped));
        SheetRecord old =
            sheet(QStringLiteral("AB10000003"), fixture::kTaj, QStringLiteral("1980.11.03."), QStringLiteral("1"));
        QVERIFY(stored(old));
        SheetRecord closing =
            sheet(QStringLiteral("AB10000004"), fixture::kTaj, QStringLiteral("1980.11.03."), QStringLiteral("3"));
        QVERIFY(stored(closing));
        SheetRecord newer =
            sheet(QStringLiteral("AB10000005"), fixture::kTaj, QStringLiteral("1980.11.03."), QStringLiteral("2"));
        QVERIFY(stored(newer));
        // corrected after the child's birthday, and the old opening deleted
        clock.set(QDateTime(QDate(2026, 6, 20), QTime(9, 0)));
        child.SSPanel55 = old.SSPanel55 = kJavitas;
        QVERIFY(stored(child));
        Tappenz_Eset(old);
        old.Text51 = QStringLiteral("1");
        QVERIFY(stored(old));

        RunInput week;
        week.mode = QStringLiteral("0");
        week.unit = QStringLiteral("0100");
        week.doctor = QStringLiteral("11111");
        week.year = QStringLiteral("2026");
        week.week = hetKulcs(first).mid(2);
        const auto insured = [&](const QString &jav, const QString &trl) {
            QStringList out;
            for (const Case &c : selectCases(Step::Begun, week, jav, trl)) {
                const QVariantList row = levalRow(Step::Begun, recordKind(Step::Begun, jav, trl), c);
                out << row.at(0).toString() + QLatin1Char(' ') + row.at(3).toString() + QLatin1Char('/')
                           + row.at(4).toString() + QLatin1Char(' ') + row.at(6).toString();
            }
            return out;
        };
        QCOMPARE(insured(QStringLiteral("0"), QStringLiteral("0")),
                 (QStringList{QStringLiteral("F 111111110/000000000 11"), QStringLiteral("F 333333330/222222220 6"),
                              QStringLiteral("F ") + fixture::kTaj + QStringLiteral("/ 45")}));
        QCOMPARE(insured(QStringLiteral("0"), QStringLiteral("1")),
                 QStringList{QStringLiteral("T ") + fixture::kTaj + QStringLiteral("/ 45")});
    }

    void recordKinds()
    {
        QCOMPARE(recordKind(Step::Begun, QStringLiteral("0"), QStringLiteral("0")), QStringLiteral("F"));
        QCOMPARE(recordKind(Step::Closed, QStringLiteral("0"), QStringLiteral("0")), QStringLiteral("M"));
        QCOMPARE(recordKind(Step::Begun, QStringLiteral("0"), QStringLiteral("1")), QStringLiteral("T"));
        QCOMPARE(recordKind(Step::Begun, QStringLiteral("1"), QStringLiteral("1")), QStringLiteral("K"));
        QCOMPARE(recordKind(Step::Closed, QStringLiteral("1"), QStringLiteral("0")), QStringLiteral("K"));
    }

    void checks_data()
    {
        QTest::addColumn<QStringList>("typed"); // unit, doctor, leader, year, week
        QTest::addColumn<QString>("message");
        const QString none;
        // The unit is checked first: nothing else is examined.
        QTest::newRow("unknown unit") << QStringList{"999999999", "00000", "", "2010", "7"} << kNoUnit;
        QTest::newRow("unknown doctor") << QStringList{"120101001", "00000", "", "2010", "07"} << kNoDoctor;
        QTest::newRow("unknown leader") << QStringList{"120101001", "12345", "00000", "2010", "07"} << kNoLeader;
        QTest::newRow("blank leader is none") << QStringList{"120101001", "12345", "   ", "2010", "07"} << none;
        QTest::newRow("one-digit week") << QStringList{"120101001", "12345", "", "2010", "7"} << kBadWeek;
        QTest::newRow("week 00") << QStringList{"120101001", "12345", "", "2010", "00"} << kNoSuchWeek;
        QTest::newRow("week 54") << QStringList{"120101001", "12345", "", "2010", "54"} << kNoSuchWeek;
        QTest::newRow("week with comma") << QStringList{"120101001", "12345", "", "2010", "7,"} << kNoSuchWeek;
        QTest::newRow("week 53") << QStringList{"120101001", "12345", "", "2010", "53"} << none;
        QTest::newRow("week with blanks") << QStringList{"120101001", "12345", "", "2010", " 07 "} << none;
        // A two-digit year would give the key "07", the week alone.
        QTest::newRow("two-digit year") << QStringList{"120101001", "12345", "", "10", "07"} << kBadYear;
        QTest::newRow("year with comma") << QStringList{"120101001", "12345", "", "201,", "07"} << kBadYear;
        // A unit code that would shift the header or reach the file name as a folder.
        QTest::newRow("short unit code") << QStringList{"1201", "12345", "", "2010", "07"} << kBadUnitCode;
        QTest::newRow("separators in unit") << QStringList{"12/4\\0001", "12345", "", "2010", "07"} << kBadUnitCode;
    }
    void checks()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO Leval_tp (JELTIP) VALUES ('F')"));
        const Checked c = checkInput({QStringLiteral("0"), typed[0], typed[1], typed[2], typed[3], typed[4]});
        QCOMPARE(c.message, message);
        QCOMPARE(c.input.has_value(), message.isEmpty());
        QCOMPARE(levalRows(), 1); // a check changes nothing
    }

    void institutionChecks_data()
    {
        QTest::addColumn<QString>("fundCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row") << QString() << lum::fundreport::kNoInstitution;
        QTest::newRow("blank code") << QStringLiteral("    ") << kBadFundCode;
        QTest::newRow("separator") << QStringLiteral("../x") << kBadFundCode;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << kBadFundCode;
    }
    void institutionChecks()
    {
        QFETCH(QString, fundCode);
        QFETCH(QString, message);
        lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        if (!fundCode.isNull())
            lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev, Kvf_kod) VALUES ('X', ?)"), {fundCode});
        QCOMPARE(checkInput(kWeekly).message, message);
    }

    // A week without cases: headings and footers, a header with the count 000.
    void emptyWeek()
    {
        QTemporaryDir out;
        const RunInput in = checked({QStringLiteral("0"), QStringLiteral("120101001"), QStringLiteral("12345"), QString(),
                                     QStringLiteral("2009"), QStringLiteral("07")});
        const RunResult r = runReport(in, out.path(), kMade);
        QCOMPARE(int(r.end), int(RunEnd::Done));
        QCOMPARE(r.rows, 0);
        const QByteArray report = readFile(m_folder->file(QStringLiteral("k0121001.907")));
        QCOMPARE(report.size(), 113);
        QVERIFY(report.endsWith("20100222000\r\n"));
        QCOMPARE(readFile(m_folder->file(QStringLiteral("KULDOTPF.txt"))).count("\r\n"), 25);
    }

    // Values that do not fit their fields stop the run before any file is
    // delivered; Leval_tp keeps the rows of the last good run.
    void overflowStopsTheRun_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("log number") << "Tnaploszam" << QVariant(12345);
        QTest::newRow("age") << "Eletkor" << QVariant(100);
        QTest::newRow("child TAJ") << "Gyertaj" << QVariant(QStringLiteral("3456789012"));
        QTest::newRow("BNO code") << "Tdiag" << QVariant(QStringLiteral("J06900"));
    }
    void overflowStopsTheRun()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QTemporaryDir out;
        const RunInput in = checked(kWeekly);
        QCOMPARE(int(runReport(in, out.path(), kMade).end), int(RunEnd::Done));
        QFile::remove(QDir(out.path()).filePath(QStringLiteral("1201.id")));
        QFile::remove(QDir(out.path()).filePath(QStringLiteral("k0121001.007")));
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE TAPPENZ SET \"%1\" = ? WHERE TAZON = 'T010000001'").arg(column),
                        {value});
        const RunResult r = runReport(in, out.path(), kMade);
        QCOMPARE(int(r.end), int(RunEnd::Failed));
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(levalRows(), 4);
        QVERIFY(!QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("1201.id"))));
        QVERIFY(!QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("k0121001.007"))));
        // Nor in the working folder: the files there are the last good run's.
        for (const QString &name : kWeeklyFiles)
            COMPARE_BYTES(readFile(m_folder->file(name)), golden(QStringLiteral("weekly/") + name));
    }

    // Another program takes a database file while the run works. A run told
    // as failed says why and leaves nothing under its files' names in either
    // folder; a run told as done has each of them whole in both. Before its
    // lists the run stops; once they are written it needs no database any
    // more, so a lock then changes nothing.
    void lockDuringTheRun_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("afterLists"); // else from the run's first statement
        QTest::addColumn<bool>("delivered");
        QTest::newRow("sheets, before the lists") << "lumdata.mdb" << false << false;
        QTest::newRow("working tables, before the lists") << "lumseged.mdb" << false << false;
        QTest::newRow("sheets, after the lists") << "lumdata.mdb" << true << true;
        QTest::newRow("working tables, after the lists") << "lumseged.mdb" << true << true;
        QTest::newRow("code tables, after the lists") << "lummod.mdb" << true << true;
    }
    void lockDuringTheRun()
    {
        QFETCH(QString, file);
        QFETCH(bool, afterLists);
        QFETCH(bool, delivered);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        const RunInput in = checked(kWeekly);
        lum::test::shortenBusyWait(300); // each failure as the full time-out gives it, sooner
        QTemporaryDir out;

        // The other program takes its lock at the first moment the test has
        // the run's thread (a statement beginning, the progress or the
        // delivery shown) once the run is as far as the row says.
        std::optional<lum::test::LockingProcess> other;
        bool heldThen = false;
        const auto moment = [&] {
            if (other)
                return;
            if (afterLists
                && !(QFileInfo::exists(m_folder->file(kWeeklyFiles[1]))
                     && QFileInfo::exists(m_folder->file(kWeeklyFiles[2]))))
                return;
            other.emplace(m_folder->file(file));
            heldThen = other->isLocked() && lockedForOthers(m_folder->file(file));
        };
        const AtEachStatement sheets(DbFile::Lumdata, moment), codes(DbFile::Lummod, moment),
            working(DbFile::Lumseged, moment);
        Feedback feedback;
        feedback.progress = [&](const QString &, int, int) { moment(); };
        feedback.delivering = moment;
        const RunResult r = runReport(in, out.path() + u'/', kMade, feedback);
        QVERIFY2(heldThen, "the other program did not hold the file while the run worked");

        if (r.end == RunEnd::Done) {
            for (const QString &name : kWeeklyFiles) {
                COMPARE_BYTES(readFile(m_folder->file(name)), golden(QStringLiteral("weekly/") + name));
                COMPARE_BYTES(readFile(QDir(out.path()).filePath(name)), golden(QStringLiteral("weekly/") + name));
            }
        } else {
            QCOMPARE(r.message, selectionFailureText(lum::data::kInUseText));
            const QStringList left = filesOf(m_folder->path());
            for (const QString &name : kWeeklyFiles)
                QVERIFY2(!left.contains(name), qPrintable(name + QStringLiteral(" left in the working folder")));
            QCOMPARE(filesOf(out.path()), QStringList());
        }
        // No temporary file is left behind either.
        for (const QString &f : filesOf(m_folder->path()))
            QVERIFY2(!f.contains(QStringLiteral(".lumaren-tmp-")), qPrintable(f));
        QCOMPARE(r.end == RunEnd::Done, delivered);
    }

    // Missing values (no value at all) are listed and reported as blanks or
    // zeros, and a missing date stays missing in Leval_tp.
    void missingValues()
    {
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE TAPPENZ SET Tnaploszam = NULL, Eletkor = NULL, Gyertaj = NULL, "
                                                        "Tnem = NULL, Kkallkezd = NULL WHERE TAZON = 'T010000002'"));
        const RunResult r = runReport(checked(kWeekly), QString(), kMade);
        QCOMPARE(int(r.end), int(RunEnd::Done));
        QVERIFY(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT KKALLKEZD FROM Leval_tp WHERE rowid = 2")).isNull());
        const QList<QByteArray> report = readFile(m_folder->file(QStringLiteral("k0121001.007"))).split('\n');
        QCOMPARE(report.at(2), QByteArray("F00000000123456788          00J069012        " "        " " \r"));
        const QList<QByteArray> list = readFile(m_folder->file(QStringLiteral("KULDOTPF.txt"))).split('\n');
        QCOMPARE(list.at(16), QByteArray("    2.    0000      123456788") + QByteArray(2 + 9 + 3 + 2 + 6 + 6, ' ')
                                    + "1       2    J0690   \r");
    }

    // A marker or copy that fails is told, and the run does not end as done;
    // the files stay in the working folder. The files that failed alike are
    // told on one line, their number once.
    void failedDelivery()
    {
        QTemporaryDir parent;
        const QString missing = QDir(parent.path()).filePath(QStringLiteral("nincs/"));
        const RunResult r = runReport(checked(kWeekly), missing, kMade);
        QCOMPARE(int(r.end), int(RunEnd::Undelivered));
        for (const char *name : {"1201.id", "k0121001.007", "KULDOTPF.txt", "KULDOTPK.txt"})
            QVERIFY2(r.message.contains(QString::fromLatin1(name)), name);
        const QStringList lines = r.message.split(QStringLiteral("\r\n"));
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("1201.id, k0121001.007, KULDOTPF.txt, KULDOTPK.txt (")),
                 qPrintable(r.message));
        QCOMPARE(r.message.count(QRegularExpression(QStringLiteral("\\([0-9]+\\)"))), 1);
        QVERIFY(QFileInfo::exists(m_folder->file(QStringLiteral("k0121001.007"))));
    }

    // A full working folder: the run stops with the full disk told in
    // Hungarian, never SQLite's English text nor the statement that failed.
    void fullWorkingFolderToldByTheDatabasesReason()
    {
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO Leval_tp (JELTIP) VALUES ('F')"));
        const RunInput in = checked(kWeekly);
        lum::data::closeAll();
        lum::test::FullWorkingFolder full(m_folder->path());
        QVERIFY2(full.ok(), "a small file system is mounted for this test (run as root, as CI does)");

        QTemporaryDir out;
        const RunResult r = runReport(in, out.path(), kMade);
        QCOMPARE(int(r.end), int(RunEnd::Failed));
        QCOMPARE(r.message, QStringLiteral("Hiba történt a leválogatás során!\r\n") + lum::err::kDiskFullText);
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM Leval_tp")).toInt(), 1);
    }

    // A full output folder: the files stay whole in the working folder, none
    // is copied, and below the files and their numbers the message says why.
    void fullOutputFolder()
    {
        lum::test::FullFolder out;
        QVERIFY2(out.ok(), "a small file system is mounted for this test (run as root, as CI does)");
        const RunResult r = runReport(checked(kWeekly), out.path() + u'/', kMade);
        QCOMPARE(int(r.end), int(RunEnd::Undelivered));
        QCOMPARE(r.message,
                 QStringLiteral("A jelentés elkészült a munkakönyvtárban, de a kimeneti mappába nem került át:\r\n"
                                "k0121001.007, KULDOTPF.txt, KULDOTPK.txt (61)\r\n")
                     + lum::err::kDiskFullText);
        for (const QString &name : kWeeklyFiles)
            COMPARE_BYTES(readFile(m_folder->file(name)), golden(QStringLiteral("weekly/") + name));
        QCOMPARE(out.files(), QStringList{QStringLiteral("1201.id")});
    }

    // An output folder chosen earlier and deleted since: the files stay in
    // the working folder, and the message says in words that the folder is
    // not found.
    void missingOutputFolder()
    {
        QTemporaryDir parent;
        const QString out = parent.filePath(QStringLiteral("gone"));
        const RunResult r = runReport(checked(kWeekly), out + u'/', kMade);
        QCOMPARE(int(r.end), int(RunEnd::Undelivered));
        QVERIFY2(r.message.startsWith(QStringLiteral(
                     "A jelentés elkészült a munkakönyvtárban, de a kimeneti mappába nem került át:\r\n")),
                 qPrintable(r.message));
        QVERIFY2(r.message.endsWith(QStringLiteral("(76)\r\n") + lum::err::kPathNotFoundText), qPrintable(r.message));
        for (const QString &name : kWeeklyFiles)
            COMPARE_BYTES(readFile(m_folder->file(name)), golden(QStringLiteral("weekly/") + name));
        QVERIFY(!QFileInfo::exists(out));
    }

    // A file of the run that cannot take its name (the second of the set,
    // whose rename the system refuses; a read-only earlier list) in the
    // working or the output folder: every earlier file of that folder stays
    // byte for byte, and the other folder holds one run's files; the
    // message says why in words below the file and its number.
    void earlierFilesStayWhenANameIsRefused_data()
    {
        QTest::addColumn<bool>("inOutput");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("second rename refused in the working folder") << false << "KULDOTPK.txt" << false;
        QTest::newRow("second rename refused in the output folder") << true << "KULDOTPK.txt" << false;
        QTest::newRow("read-only list in the working folder") << false << "KULDOTPF.txt" << true;
        QTest::newRow("read-only report file in the output folder") << true << "k0121001.007" << true;
    }
    void earlierFilesStayWhenANameIsRefused()
    {
        QFETCH(bool, inOutput);
        QFETCH(QString, file);
        QFETCH(bool, readOnly);
        QTemporaryDir out;
        const QStringList names{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"),
                                QStringLiteral("k0121001.007")};
        const auto earlier = [](const QString &name) { return ("earlier " + name + "\r\n").toLatin1(); };
        for (const QString &folder : {m_folder->path(), out.path()})
            for (const QString &name : names)
                QVERIFY(lum::fundreport::writeWholeFile(QDir(folder).filePath(name), earlier(name)).ok());
        const QString held = QDir(inOutput ? out.path() : m_folder->path()).filePath(file);
        std::unique_ptr<lum::test::ReadOnlyFile> readOnlyFile;
        std::unique_ptr<lum::test::PinnedFile> pinned;
        QString reason = lum::err::kFileInUseText;
        if (readOnly) {
            readOnlyFile = std::make_unique<lum::test::ReadOnlyFile>(held);
            REQUIRE_PEER(readOnlyFile->ok(), "the file cannot be made read-only here (root needs a bind mount)");
            reason = ::geteuid() == 0 ? lum::err::kReadOnlyFileSystemText : lum::err::kNoPermissionText;
        } else {
            pinned = std::make_unique<lum::test::PinnedFile>(held);
            REQUIRE_PEER(pinned->ok(), "a file cannot be mounted over itself here (needs root)");
        }
        const RunResult r = runReport(checked(kWeekly), out.path() + u'/', kMade);
        if (inOutput) {
            QCOMPARE(int(r.end), int(RunEnd::Undelivered));
            QCOMPARE(r.message,
                     QStringLiteral("A jelentés elkészült a munkakönyvtárban, de a kimeneti mappába nem került át:\r\n"
                                    "k0121001.007, KULDOTPF.txt, KULDOTPK.txt (70)\r\n")
                         + reason);
        } else {
            QCOMPARE(int(r.end), int(RunEnd::Failed));
            QCOMPARE(r.message, QStringLiteral("Hiba történt a(z) %1 írásakor! (70)\r\n").arg(file) + reason);
        }
        for (const QString &name : names) {
            COMPARE_BYTES(readFile(QDir(out.path()).filePath(name)), earlier(name));
            COMPARE_BYTES(readFile(m_folder->file(name)),
                          inOutput ? golden(QStringLiteral("weekly/") + name) : earlier(name));
        }
        for (const QString &folder : {m_folder->path(), out.path()})
            for (const QString &f : filesOf(folder))
                QVERIFY2(!f.contains(QStringLiteral(".lumaren-")), qPrintable(f));
    }

    // No output folder: the working folder takes the marker; an existing
    // marker is emptied.
    void workingFolderAsOutput()
    {
        QFile marker(m_folder->file(QStringLiteral("1201.id")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("old");
        marker.close();
        const RunResult r = runReport(checked(kWeekly), QStringLiteral("  "), kMade);
        QCOMPARE(int(r.end), int(RunEnd::Done));
        QCOMPARE(QFileInfo(marker.fileName()).size(), 0);
        COMPARE_BYTES(readFile(m_folder->file(QStringLiteral("k0121001.007"))), golden(QStringLiteral("weekly/k0121001.007")));
    }

    // The demo data's week reports, its keys as the save would store them.
    void sampleWeekReports()
    {
        m_folder.reset();
        lum::test::WorkFolder sample;
        lum::data::closeAll();
        lum::data::loadSampleData(sample.path());
        QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT Kkallkezd, Thet, Kkallveg, Thetveg FROM TAPPENZ "
                                                                       "WHERE substr(TAZON, 1, 3) = 'T01'"));
        int cases = 0;
        while (q.next()) {
            ++cases;
            QCOMPARE(q.value(1).toString(), lum::sheet::hetKulcs(q.value(0).toString()));
            QCOMPARE(q.value(3).toString(), lum::sheet::hetKulcs(q.value(2).toString()));
        }
        QCOMPARE(cases, 5);
        for (const auto &[mode, rows] : {std::pair{"0", 4}, std::pair{"1", 2}}) {
            const RunInput in = checked({QString::fromLatin1(mode), QStringLiteral("120101001"), QStringLiteral("51234"),
                                         QString(), QStringLiteral("2026"), QStringLiteral("46")});
            const RunResult r = runReport(in, QString(), kMade);
            QCOMPARE(int(r.end), int(RunEnd::Done));
            QCOMPARE(r.rows, rows);
        }
    }

private:
    QTemporaryDir m_prepared;
    std::unique_ptr<lum::test::WorkFolder> m_folder;
};

QTEST_MAIN(TestSickpayWeekly)
#include "tst_sickpay_weekly.moc"
