// The transfer of patients into the practice system's database: the person
// row rule, the provider of a sheet, presence, card numbers under a second
// writer, the bulk transfer, the provider list, the failure messages, and the
// save and the other-parameters window reaching it as the running program does.
#include "exchange/akvo.h"
#include "exchange/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "refdata/egyebparform.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "tests/exchange/filledsheet.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/textfit.h"
#include "tests/support/workfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace lum::exchange;
using namespace lum::test::sheet;
using lum::data::DbFile;
using namespace Qt::Literals::StringLiterals;

namespace {

// Name of the connection that every AkvoFile helper uses. open() reuses any open connection under
// this name, whatever file it points to, and the destructor closes it by this name.
const QString kTestConnection = QStringLiteral("lum:test-akvo");

// A valid TAJ made from an eight-digit running number.
QString validTaj(int n)
{
    // Pads to eight digits, so 7 becomes "00000007". A number longer than eight digits is not
    // trimmed, and only its first eight digits feed the check digit.
    const QString d = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    // odd sums the digits at indices 0, 2, 4 and 6, and even sums those at 1, 3, 5 and 7. The
    // names count positions from one.
    int odd = 0, even = 0;
    for (int i = 0; i < 8; ++i)
        (i % 2 == 0 ? odd : even) += d.at(i).digitValue();
    // For n = 7, odd is 0 and even is 7, so the check digit is 49 % 10 = 9 and the result is
    // "000000079". For "12345678" the same rule gives 3*16 + 7*20 = 188, so the check digit is 8;
    // presence relies on this when it saves "123456789".
    return d + QString::number((3 * odd + 7 * even) % 10);
}

// The stand-in AKVO.mdb in a folder, with statements run on it.
class AkvoFile {
public:
    // The file is always named AKVO.mdb in the given folder, which is the name the exchange code
    // looks for there.
    explicit AkvoFile(const QString &folder) : m_path(QDir(folder).filePath(QStringLiteral("AKVO.mdb")))
    {
        // Creates a database whose SZEMELY, SZOLGALTATO and ALLAMPOLGARSAG tables the helpers
        // below read and write.
        lum::data::createFile(DbFile::Akvo, m_path);
    }
    // Closing the connection by name releases the file before cleanup removes the WorkFolder that
    // holds it.
    ~AkvoFile() { lum::data::closePath(kTestConnection); }
    // Values bind in order to the statement's placeholders.
    void sql(const QString &statement, const QVariantList &values = {}) { lum::data::exec(open(), statement, values); }
    QVariant scalar(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery q = lum::data::exec(open(), statement, values);
        // With no row the result is an invalid QVariant, which toInt turns into 0.
        return q.next() ? q.value(0) : QVariant();
    }
    // The default "1" is a condition that always holds, so every person of every provider is
    // returned.
    QList<QVariantMap> persons(const QString &where = QStringLiteral("1"))
    {
        QList<QVariantMap> rows;
        QSqlQuery q =
            lum::data::exec(open(), QStringLiteral("SELECT * FROM SZEMELY WHERE %1 ORDER BY rowid").arg(where));
        while (q.next()) {
            QVariantMap row;
            // Each row is keyed by column name, so tests pick values by column, not by position.
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            rows << row;
        }
        return rows;
    }
    // Counts persons of every provider together.
    int count() { return scalar(QStringLiteral("SELECT COUNT(*) FROM SZEMELY")).toInt(); }
    // Providers 1 ("12345", unit "0100") and 2 ("54321", unit "0200");
    // citizenships HUN (ID 5) and AUT (ID 6).
    void providers()
    {
        // Providers 3 (one code) and a provider with NULL codes are added later by single cases.
        // This pair is present in every case.
        sql(QStringLiteral("INSERT INTO SZOLGALTATO (ID, NEV, ORVOSKOD, ANTSZKOD) VALUES "
                           "(1, 'Belgyógyászat', '12345', '0100'), (2, 'Sebészet', '54321', '0200')"));
        sql(QStringLiteral("INSERT INTO ALLAMPOLGARSAG (ID, KOD) VALUES (5, 'HUN'), (6, 'AUT')"));
    }
    QString path() const { return m_path; }

private:
    // database(name, false) does not open the connection, so a closed connection under the name is
    // replaced by a fresh openPath.
    QSqlDatabase open()
    {
        if (QSqlDatabase::contains(kTestConnection)) {
            QSqlDatabase db = QSqlDatabase::database(kTestConnection, false);
            if (db.isOpen())
                return db;
        }
        // The connection opened here stays open until the destructor, so later helper calls reuse
        // it.
        return lum::data::openPath(m_path, kTestConnection);
    }
    QString m_path;
};

// QVERIFY fails the test but returns only from this helper, leaving nothing written.
void writeIni(const QString &path, const QByteArray &text)
{
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes are written as given, so callers supply the section header and the CRLF line ends.
    // The file is flushed when ini goes out of scope.
    ini.write(text);
}

} // namespace

// Drives the synchronisation functions directly and through the sheet and other-parameters
// windows. Each case starts from its own folder, database and settings file.
class TestAkvo : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new folder per case, so no case sees another's files.
        m_folder = std::make_unique<lum::test::WorkFolder>();
        // A fixed clock gives any date the code reads the same value on every run.
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        // The settings file need not exist yet. Cases that need the synchronisation on write it
        // with writeIni.
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        m_akvo = std::make_unique<AkvoFile>(m_folder->path());
        // Every case starts with providers 1 and 2 and the HUN and AUT citizenships.
        m_akvo->providers();
    }

    void cleanup()
    {
        // The database connection goes first, while its folder still exists.
        m_akvo.reset();
        // Both link tables are emptied so that nothing a case stored in them reaches the next
        // case.
        lum::sheet::companionLinks() = {};
        lum::refdata::practiceSystemLinks() = {};
        m_clock.reset();
        // The folder goes last, after everything that used files in it.
        m_folder.reset();
    }

    void identifierTypeMapping_data()
    {
        QTest::addColumn<QVariant>("azonTipus");
        QTest::addColumn<QVariant>("tajTip");
        // Only 0 and 5 are translated; the other rows here pass through unchanged.
        QTest::newRow("0 becomes 7") << QVariant(u"0"_s) << QVariant(u"7"_s);
        QTest::newRow("5 becomes 0") << QVariant(u"5"_s) << QVariant(u"0"_s);
        QTest::newRow("1 stays") << QVariant(u"1"_s) << QVariant(u"1"_s);
        QTest::newRow("6 stays") << QVariant(u"6"_s) << QVariant(u"6"_s);
        QTest::newRow("no value stays") << QVariant() << QVariant();
    }
    void identifierTypeMapping()
    {
        QFETCH(QVariant, azonTipus);
        QFETCH(QVariant, tajTip);
        // Called without any database: the mapping is a pure function of the value.
        QCOMPARE(akvoTajTip(azonTipus), tajTip);
    }

    // Every column of the row from the sheet's fields, the provider by the
    // doctor code, the citizenship looked up, the first card number 1.
    void sheetPersonRow()
    {
        lum::ui::Script script;
        lum::sheet::SheetRecord rec = teljesLap();
        // Identifier type "0" must come out as TAJTIP "7" by the mapping above.
        rec.Text16 = QStringLiteral("0");
        // AUT is citizenship ID 6 in providers().
        rec.Text8 = QStringLiteral("AUT");
        rec.KGYSzam = QStringLiteral("KGY-1");
        // Level 1 turns the synchronisation on, and the folder holds the AKVO.mdb made in init.
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        // A successful transfer shows no dialog at all.
        QVERIFY(script.shown().isEmpty());
        const QList<QVariantMap> rows = m_akvo->persons();
        QCOMPARE(rows.size(), 1);
        const QVariantMap expected{{u"TAJTIP"_s, u"7"_s},
                                   {u"TAJ"_s, kTaj},
                                   {u"NEV"_s, u"Kovács János"_s},
                                   {u"IDALLPOLG"_s, 6},
                                   {u"ANYJANEVE"_s, u"Nagy Mária"_s},
                                   {u"SZULIDO"_s, u"1980.11.03."_s},
                                   {u"LHIRSZ"_s, u"1111"_s},
                                   {u"LHVAROS"_s, u"Budapest"_s},
                                   {u"LHCIM"_s, u"Fő utca 2."_s},
                                   {u"KOZGYOGY"_s, u"KGY-1"_s},
                                   {u"TOROLVE"_s, 0},
                                   {u"IDSZOLGALTATO"_s, 1},
                                   {u"KARTONSZAM"_s, 1}};
        // Values are compared as text, so 6 and "6" match. Columns not listed are not checked.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(rows[0].value(it.key()).toString(), it.value().toString());
    }

    // A citizenship without a row gives 113; the next card number follows
    // the provider's own highest, whatever other providers use.
    void citizenshipAndCardNumbers()
    {
        lum::ui::Script script;
        // Provider 1 holds card numbers 57 and NULL; provider 2 holds 900.
        m_akvo->sql(QStringLiteral("INSERT INTO SZEMELY (TAJ, IDSZOLGALTATO, KARTONSZAM) VALUES "
                                   "('000000000', 1, 57), ('000000001', 1, NULL), ('000000002', 2, 900)"));
        lum::sheet::SheetRecord rec = teljesLap();
        rec.Text8 = QStringLiteral("XYZ");
        // XYZ has no ALLAMPOLGARSAG row, so 113 is used. Provider 1's highest card number is 57,
        // so this gets 58; NULL and provider 2's 900 are ignored.
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        rec.Text8 = QString();
        // An empty citizenship also gives 113. The next number after 58 is 59.
        QVERIFY(akvoSyncSheet(1, m_folder->path(), validTaj(7), rec).ok());
        // Rowid order puts kTaj first in added.
        const QList<QVariantMap> added = m_akvo->persons(QStringLiteral("TAJ IN ('%1', '%2')").arg(kTaj, validTaj(7)));
        QCOMPARE(added.size(), 2);
        QCOMPARE(added[0].value(u"IDALLPOLG"_s).toInt(), 113);
        QCOMPARE(added[0].value(u"KARTONSZAM"_s).toInt(), 58);
        QCOMPARE(added[1].value(u"IDALLPOLG"_s).toInt(), 113);
        QCOMPARE(added[1].value(u"KARTONSZAM"_s).toInt(), 59);
        // A provider without numbered persons starts at 1.
        m_akvo->sql(QStringLiteral("INSERT INTO SZOLGALTATO (ID, NEV, ORVOSKOD) VALUES (3, 'Új', '77777')"));
        // A person with a NULL card number does not count as numbered, so provider 3's next number
        // is 1.
        m_akvo->sql(QStringLiteral("INSERT INTO SZEMELY (TAJ, IDSZOLGALTATO) VALUES ('000000003', 3)"));
        // Doctor code 77777 selects provider 3, so kTaj, already present under provider 1, is
        // added again under provider 3.
        rec.Text13 = QStringLiteral("77777");
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        QCOMPARE(
            m_akvo->scalar(QStringLiteral("SELECT KARTONSZAM FROM SZEMELY WHERE IDSZOLGALTATO = 3 AND TAJ = ?"), {kTaj})
                .toInt(),
            1);
    }

    // A present person is neither added nor changed; the same TAJ under
    // another provider is added. Any identifier but an empty one finds its
    // person by its value.
    void presence()
    {
        lum::ui::Script script;
        lum::sheet::SheetRecord rec = teljesLap();
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        rec.Text4 = QStringLiteral("Más Név");
        // The second save finds kTaj under provider 1 and leaves the stored name alone.
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        QCOMPARE(m_akvo->count(), 1);
        QCOMPARE(m_akvo->persons()[0].value(u"NEV"_s).toString(), QStringLiteral("Kovács János"));
        rec.Text13 = QStringLiteral("54321");
        // Doctor code 54321 selects provider 2, where kTaj is not yet present.
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        QCOMPARE(m_akvo->count(), 2);
        QVERIFY(script.shown().isEmpty());

        // Two different patients without an identifier are two persons.
        rec = teljesLap();
        rec.Text4 = QStringLiteral("Első TAJ nélkül");
        // An empty identifier never matches an existing row, so each of these saves adds a row.
        QVERIFY(akvoSyncSheet(1, m_folder->path(), QString(), rec).ok());
        rec.Text4 = QStringLiteral("Második TAJ nélkül");
        QVERIFY(akvoSyncSheet(1, m_folder->path(), QString(), rec).ok());
        // Rows saved without an identifier hold empty text in TAJ, not NULL.
        QCOMPARE(
            m_akvo->scalar(QStringLiteral("SELECT COUNT(*) FROM SZEMELY WHERE IDSZOLGALTATO = 1 AND TAJ = ''")).toInt(),
            2);
        // A refugee number saved three times (once typed in small letters)
        // and a TAJ with a wrong check digit saved twice are one person each.
        rec.Text16 = QStringLiteral("3");
        // All five are saved with type 3. The small-letter save finds the row saved as
        // "AB1234567".
        for (const QString &identifier :
             {u"AB1234567"_s, u"AB1234567"_s, u"ab1234567"_s, u"123456789"_s, u"123456789"_s})
            QVERIFY(akvoSyncSheet(1, m_folder->path(), identifier, rec).ok());
        QCOMPARE(m_akvo->scalar(QStringLiteral("SELECT COUNT(*) FROM SZEMELY WHERE TAJ = 'AB1234567'")).toInt(), 1);
        QCOMPARE(m_akvo->scalar(QStringLiteral("SELECT COUNT(*) FROM SZEMELY WHERE TAJ = '123456789'")).toInt(), 1);
        // Six rows: kTaj under two providers, the two without an identifier, the refugee number
        // and the TAJ with the wrong check digit.
        QCOMPARE(m_akvo->count(), 6);
        QVERIFY(script.shown().isEmpty());
    }

    // Two bulk runs over patients with other identifiers than a TAJ leave one
    // person each; patients without one are passed at each run, as the
    // synchronisation passes them.
    void bulkTransferFindsEveryIdentifier()
    {
        lum::ui::Script script;
        // Types "3", "0", "6" and "1"; the last patient has no identifier.
        const QList<QPair<QString, QString>> patients = {
            {u"AB1234567"_s, u"3"_s}, {u"123456789"_s, u"0"_s}, {u"X-99"_s, u"6"_s}, {QString(), u"1"_s}};
        int id = 0;
        // IDs run from 1 to 4, and the names follow them.
        for (const auto &[identifier, type] : patients)
            lum::test::sheet::sql(
                DbFile::Lumdata,
                QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Azon_tipus) VALUES (?, ?, ?, ?)"),
                {++id, identifier, QStringLiteral("Beteg %1").arg(id), type});
        // The first is there already, saved with a sheet in small letters.
        m_akvo->sql(QStringLiteral(
            "INSERT INTO SZEMELY (TAJ, NEV, IDSZOLGALTATO, KARTONSZAM) VALUES ('ab1234567', 'régi', 1, 1)"));
        // Each run counts all four patients in its message, including the one already present and
        // the one without an identifier.
        for (int run = 0; run < 2; ++run)
            QCOMPARE(akvoTransfer(true, m_folder->path(), 1).message, QStringLiteral("4 páciens átadása kész!"));
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE TAJ = 'AB1234567'"_s).toInt(), 1);
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE TAJ = '123456789'"_s).toInt(), 1);
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE TAJ = 'X-99'"_s).toInt(), 1);
        // The patient without an identifier is added once per run, hence two rows.
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE TAJ IS NULL OR TAJ = ''"_s).toInt(), 2);
        // Five rows: the small-letter row that "AB1234567" found, one each for 123456789 and X-99,
        // and the two rows without an identifier.
        QCOMPARE(m_akvo->count(), 5);
    }

    void providerOfSheet()
    {
        lum::ui::Script script;
        lum::sheet::SheetRecord rec = teljesLap();
        // Blank doctor code: the unit code finds provider 2.
        rec.Text13 = QStringLiteral("   ");
        rec.Text11 = QStringLiteral("0200");
        QVERIFY(akvoSyncSheet(1, m_folder->path(), kTaj, rec).ok());
        QCOMPARE(m_akvo->scalar(QStringLiteral("SELECT IDSZOLGALTATO FROM SZEMELY")).toInt(), 2);
        // A doctor code without a provider is not tried with the unit code.
        rec.Text13 = QStringLiteral("99999");
        rec.Text11 = QStringLiteral("0100");
        // A TAJ not yet stored, so presence cannot end the call before the provider is looked up.
        const lum::Outcome o = akvoSyncSheet(1, m_folder->path(), validTaj(3), rec);
        QCOMPARE(o.message,
                 QStringLiteral("Nincs ilyen szolgáltató az AKVO rendszerben!\r\nPáciens felvétele nem lehetséges!"));
        // The failure is reported with the Critical style and no title.
        QCOMPARE(o.style, int(lum::ui::Critical));
        QVERIFY(o.title.isEmpty());
        // Only the row from the first save is there; nothing was added.
        QCOMPARE(m_akvo->count(), 1);
    }

    // Setting off: nothing is opened, even a folder without the file.
    void settingOff()
    {
        lum::ui::Script script;
        // Level 0 returns success without touching the missing folder.
        QVERIFY(akvoSyncSheet(0, m_folder->path() + QStringLiteral("/nincs"), kTaj, teljesLap()).ok());
        // A negative level counts as off as well.
        QVERIFY(akvoSyncSheet(-1, m_folder->path(), kTaj, teljesLap()).ok());
        QCOMPARE(m_akvo->count(), 0);
    }

    void unusableDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const QString noFile = QStringLiteral("Ezen az útvonalon nem található AKVO adat file!");
        const QString unknown = QStringLiteral("Ismeretlen hiba történt az AKVO adatátadás során!");
        QTest::newRow("folder without the file") << u"missing"_s << noFile << int(lum::ui::Critical);
        QTest::newRow("blank folder") << u"blank"_s << noFile << int(lum::ui::Critical);
        QTest::newRow("an Access file") << u"access"_s << noFile << int(lum::ui::Critical);
        // A readable database without the tables gives the general message with Exclamation rather
        // than the not-found message with Critical.
        QTest::newRow("a database without the tables") << u"empty"_s << unknown << int(lum::ui::Exclamation);
    }
    void unusableDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, icon);
        // The case's own database is closed; the folders used here are a separate temporary one or
        // a blank path.
        m_akvo.reset();
        QTemporaryDir other;
        QString folder = other.path();
        if (kind == u"blank"_s)
            folder = QStringLiteral("  ");
        if (kind == u"access"_s) {
            QFile f(QDir(folder).filePath(u"AKVO.mdb"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A 4096-byte AKVO.mdb (20 header bytes plus 4076 filler bytes) that the row still
            // expects to be reported as not found.
            f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4076, '\x5a'));
        }
        if (kind == u"empty"_s) {
            QSqlDatabase created = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"lum:test-empty"_s);
            created.setDatabaseName(QDir(folder).filePath(u"AKVO.mdb"_s));
            QVERIFY(created.open());
            // The single table x makes the file a database that has none of the expected tables.
            QSqlQuery(created).exec(u"CREATE TABLE x (a)"_s);
            created.close();
            // The last handle is dropped before removeDatabase so that the connection is no longer
            // referenced when it is removed.
            created = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"lum:test-empty"_s);
        }
        const lum::Outcome sync = akvoSyncSheet(1, folder, kTaj, teljesLap());
        QCOMPARE(sync.message, message);
        // The mask keeps only the part of the style that is compared with the icon constant.
        QCOMPARE(sync.style & 0x70, icon);
        // A preset entry shows that a failed listing leaves the caller's list untouched.
        QList<lum::refdata::AkvoProvider> list{{u"marad"_s, 9}};
        QCOMPARE(akvoProviders(folder, &list).message, message);
        QCOMPARE(list.size(), 1); // the list stays as it was
        // The transfer reaches the database only when Paciensek holds a patient. With none, it
        // answers "Nincs átemelhető adat!" instead.
        lum::test::sheet::sql(DbFile::Lumdata,
                              QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, ?, 'A')"), {kTaj});
        QCOMPARE(akvoTransfer(true, folder, 1).message, message);
    }

    // A second workstation holds the write lock with card number 57 not yet
    // committed: this one waits, then issues 58, never a second 57.
    void cardNumberUnderSecondWriter()
    {
        lum::ui::Script script;
        // Provider 1's highest card number is 56 before the other writer starts.
        m_akvo->sql(QStringLiteral("INSERT INTO SZEMELY (TAJ, IDSZOLGALTATO, KARTONSZAM) VALUES ('000000000', 1, 56)"));
        std::atomic<bool> locked{false}, finished{false};
        const QString path = m_akvo->path();
        // The thread uses a connection name of its own, because a Qt connection belongs to the
        // thread that opened it.
        std::thread other([&] {
            {
                QSqlDatabase db = lum::data::openPath(path, u"lum:test-other-workstation"_s);
                // BEGIN IMMEDIATE takes SQLite's write lock at once, so the main thread's write
                // must wait for the COMMIT below.
                lum::data::exec(db, u"BEGIN IMMEDIATE"_s);
                lum::data::exec(db, u"INSERT INTO SZEMELY (TAJ, IDSZOLGALTATO, KARTONSZAM) VALUES (?, 1, 57)"_s,
                                {validTaj(11)});
                // Set only once the lock is held and 57 is inserted but not committed.
                locked = true;
                // The lock is held for 300 ms while the main thread's sync runs against it.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                lum::data::exec(db, u"COMMIT"_s);
            }
            // The connection stays open until the main thread is done, and is then closed on the
            // thread that opened it.
            while (!finished)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lum::data::closePath(u"lum:test-other-workstation"_s);
        });
        while (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The sync has to wait for the commit and then read 57 as the highest card number.
        const lum::Outcome o = akvoSyncSheet(1, m_folder->path(), kTaj, teljesLap());
        finished = true;
        other.join();
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(m_akvo->scalar(u"SELECT KARTONSZAM FROM SZEMELY WHERE TAJ = ?"_s, {kTaj}).toInt(), 58);
        // Three distinct numbers: 56, 57 and 58.
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(DISTINCT KARTONSZAM) FROM SZEMELY"_s).toInt(), 3);
    }

    // 250 patients, 40 of them already with the provider: 210 rows, and the
    // closing message counts all 250.
    void bulkTransfer()
    {
        lum::ui::Script script;
        // One transaction around the 250 inserts keeps the setup to a single commit.
        lum::data::Transaction tx(DbFile::Lumdata);
        // Every third patient has type "5", which maps to TAJTIP "0", and the others have "1".
        // Patient 2 has neither a mother's name nor a KgySzam.
        for (int i = 1; i <= 250; ++i)
            lum::test::sheet::sql(
                DbFile::Lumdata,
                QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Azon_tipus, Allampol_rov, Anyja_neve, "
                               "KgySzam) VALUES (?, ?, ?, ?, 'HUN', ?, ?)"),
                {i, validTaj(1000 + i), QStringLiteral("Beteg %1").arg(i),
                 i % 3 == 0 ? QVariant(u"5"_s) : QVariant(u"1"_s), i == 2 ? QVariant() : QVariant(u"Anya"_s),
                 i == 2 ? QVariant() : QVariant(u"K1"_s)});
        tx.commit();
        m_akvo->sql(u"BEGIN"_s);
        // i from 1 to 40 gives validTaj(1005) to validTaj(1200), that is patients 5, 10 and so on
        // up to 200, already under provider 2 with card numbers 1 to 40.
        for (int i = 1; i <= 40; ++i)
            m_akvo->sql(
                QStringLiteral("INSERT INTO SZEMELY (TAJ, NEV, IDSZOLGALTATO, KARTONSZAM) VALUES (?, 'régi', 2, ?)"),
                {validTaj(1000 + 5 * i), i});
        m_akvo->sql(u"COMMIT"_s);
        // The same TAJs under provider 1 do not count for provider 2.
        m_akvo->sql(QStringLiteral("INSERT INTO SZEMELY (TAJ, IDSZOLGALTATO, KARTONSZAM) VALUES (?, 1, 500)"),
                    {validTaj(1001)});
        QList<int> progress;
        // The callback is given the total on every call.
        const lum::Outcome o = akvoTransfer(true, m_folder->path(), 2, [&](int done, int total) {
            QCOMPARE(total, 250);
            progress << done;
        });
        QCOMPARE(o.message, QStringLiteral("250 páciens átadása kész!"));
        QCOMPARE(o.style, int(lum::ui::Information));
        // 251 calls: one at 0 and one after each of the 250 patients.
        QCOMPARE(progress.size(), 251);
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.last(), 250);
        // 40 old rows plus 210 new ones.
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE IDSZOLGALTATO = 2"_s).toInt(), 250);
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE IDSZOLGALTATO = 2 AND NEV <> 'régi'"_s).toInt(),
                 210);
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(DISTINCT KARTONSZAM) FROM SZEMELY WHERE IDSZOLGALTATO = 2"_s).toInt(),
                 250);
        // New card numbers continue from 40 and reach 40 + 210 = 250.
        QCOMPARE(m_akvo->scalar(u"SELECT MAX(KARTONSZAM) FROM SZEMELY WHERE IDSZOLGALTATO = 2"_s).toInt(), 250);
        const QVariantMap first =
            m_akvo->persons(QStringLiteral("TAJ = '%1' AND IDSZOLGALTATO = 2").arg(validTaj(1001)))[0];
        // Patient 1 is the first new row, so it gets 41. Its row under provider 1 with card number
        // 500 has no effect on provider 2's numbering.
        QCOMPARE(first.value(u"KARTONSZAM"_s).toInt(), 41);
        // HUN is citizenship ID 5 in providers().
        QCOMPARE(first.value(u"IDALLPOLG"_s).toInt(), 5);
        QCOMPARE(first.value(u"TAJTIP"_s).toString(), u"1"_s);
        const QVariantMap second = m_akvo->persons(QStringLiteral("TAJ = '%1'").arg(validTaj(1002)))[0];
        QVERIFY(second.value(u"ANYJANEVE"_s).isNull()); // no value stays without value
        QVERIFY(!second.value(u"KOZGYOGY"_s).isNull()); // but the card number becomes empty text
        QCOMPARE(second.value(u"KOZGYOGY"_s).toString(), QString());
        // Patient 3 is a multiple of three, so type "5" becomes TAJTIP "0".
        QCOMPARE(m_akvo->persons(QStringLiteral("TAJ = '%1'").arg(validTaj(1003)))[0].value(u"TAJTIP"_s).toString(),
                 u"0"_s);

        // Running it again adds nothing.
        QCOMPARE(akvoTransfer(true, m_folder->path(), 2).message, QStringLiteral("250 páciens átadása kész!"));
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE IDSZOLGALTATO = 2"_s).toInt(), 250);
    }

    void bulkTransferRefusals()
    {
        lum::ui::Script script;
        // With the setting off, the transfer ends before any database work.
        QCOMPARE(akvoTransfer(false, m_folder->path(), 1).message,
                 QStringLiteral("Nincs bekapocsolva a szinkronizáció engedélyezése!"));
        // Paciensek is still empty here.
        const lum::Outcome none = akvoTransfer(true, m_folder->path(), 1);
        QCOMPARE(none.message, QStringLiteral("Nincs átemelhető adat!"));
        QCOMPARE(none.style, int(lum::ui::Information));
        lum::test::sheet::sql(DbFile::Lumdata,
                              QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, ?, 'A')"), {kTaj});
        // No provider selected: the first patient ends it, nothing written.
        const lum::Outcome unselected = akvoTransfer(true, m_folder->path(), std::nullopt);
        QCOMPARE(unselected.message, QStringLiteral("Ismeretlen hiba történt az AKVO adatátadás során!"));
        QCOMPARE(unselected.style, int(lum::ui::Exclamation));
        QCOMPARE(m_akvo->count(), 0);
    }

    void providerList()
    {
        // A provider whose two codes are both NULL.
        m_akvo->sql(u"INSERT INTO SZOLGALTATO (ID, NEV, ORVOSKOD, ANTSZKOD) VALUES (3, 'Üres kódok', NULL, NULL)"_s);
        QList<lum::refdata::AkvoProvider> list;
        QVERIFY(akvoProviders(m_folder->path(), &list).ok());
        QCOMPARE(list.size(), 3);
        // The text is the name, doctor code and unit code joined by single spaces.
        QCOMPARE(list[0].text, QStringLiteral("Belgyógyászat 12345 0100"));
        QCOMPARE(list[0].id, 1);
        // NULL codes become empty text, which leaves two trailing spaces.
        QCOMPARE(list[2].text, QStringLiteral("Üres kódok  "));
        // The list follows provider ID order.
        QCOMPARE(list[2].id, 3);
    }

    // The save of the entry window, as the program wires it, passes the
    // patient when the setting is on; with the file missing it still stores
    // the sheet and shows the practice system's message.
    // Three saves of sheets of a patient with a refugee number: one person.
    void threeSavesOfAnotherIdentifierLeaveOnePerson()
    {
        lum::ui::Script script;
        // Registered so that the sheet's save reaches the exchange code.
        lum::exchange::registerWindows();
        alapadatok();
        // SZINK=1 turns the synchronisation on, and ELERES names the folder that holds AKVO.mdb.
        writeIni(m_folder->file(u"setup.ini"_s), "[AKVO]\r\nSZINK=1\r\nELERES=" + m_folder->path().toUtf8() + "\r\n");
        for (int save = 0; save < 3; ++save) {
            lum::sheet::SheetRecord rec = teljesLap();
            rec.Text15 = QStringLiteral("AB1234567");
            rec.Text16 = QStringLiteral("3");
            QPointer<lum::sheet::lumad> w = filledNewSheet(rec);
            QVERIFY(w);
            // Answers are queued afresh for each save.
            script.clear();
            // Only the first save is answered Yes to record the patient; every save queues the
            // closing No.
            if (save == 0)
                script.answer(lum::ui::Yes); // record the patient
            script.answer(lum::ui::No);      // no new sheet
            // The save handler of the entry window.
            w->SSPanel44_Click();
            // The window is deleted so that the next save starts from a fresh sheet.
            delete w;
        }
        // Three stored sheets, but only one person in the practice system.
        QCOMPARE(darab(DbFile::Lumdata, u"BETEG"_s), 3);
        QCOMPARE(m_akvo->count(), 1);
        QCOMPARE(m_akvo->persons()[0].value(u"TAJ"_s).toString(), QStringLiteral("AB1234567"));
    }

    void saveCallsSynchronisation()
    {
        lum::ui::Script script;
        lum::exchange::registerWindows();
        alapadatok();
        writeIni(m_folder->file(u"setup.ini"_s), "[AKVO]\r\nSZINK=1\r\nELERES=" + m_folder->path().toUtf8() + "\r\n");
        const lum::sheet::SheetRecord rec = teljesLap();
        QPointer<lum::sheet::lumad> w = filledNewSheet(rec);
        QVERIFY(w);
        // The level is read from the settings file written above.
        QCOMPARE(lum::sheet::lumad::AkvoSzinkBe(), 1);
        script.answer(lum::ui::Yes).answer(lum::ui::No); // record the patient; no new sheet
        w->SSPanel44_Click();
        QCOMPARE(darab(DbFile::Lumdata, u"BETEG"_s), 1);
        const QList<QVariantMap> rows = m_akvo->persons();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"TAJ"_s).toString(), kTaj);
        QCOMPARE(rows[0].value(u"NEV"_s).toString(), QStringLiteral("Kovács János"));
        // The provider is found by the sheet's doctor code.
        QCOMPARE(rows[0].value(u"IDSZOLGALTATO"_s).toInt(), 1);
        delete w;

        // The folder moved away: the sheet is stored all the same.
        sql(DbFile::Lumdata, u"DELETE FROM BETEG"_s);
        // A subfolder that does not exist, so AKVO.mdb is not found.
        writeIni(m_folder->file(u"setup.ini"_s),
                 "[AKVO]\r\nSZINK=1\r\nELERES=" + m_folder->path().toUtf8() + "/mashol\r\n");
        w = filledNewSheet(rec);
        QVERIFY(w);
        script.clear();
        // Ok dismisses the not-found message and No answers the closing question, in the order
        // they appear in script.texts.
        script.answer(lum::ui::Ok).answer(lum::ui::No);
        w->SSPanel44_Click();
        QCOMPARE(darab(DbFile::Lumdata, u"BETEG"_s), 1);
        // The practice system's message comes before the confirmation that the sheet was stored.
        QCOMPARE(script.texts(), (QStringList{u"Ezen az útvonalon nem található AKVO adat file!"_s,
                                              u"Adatok eltárolása megtörtént!\r\nKíván új beteget rögzíteni?"_s}));
        delete w;
    }

    // The other-parameters window's buttons reach the provider list and the
    // bulk transfer once the exchange library is registered.
    void otherParametersWindow()
    {
        lum::ui::Script script;
        lum::exchange::registerWindows();
        // The window lives on the stack, so it is destroyed at the end of the case.
        lum::refdata::Egyebparform w;
        w.show();
        w.activateWindow();
        // Waiting for activation lets layout settle before sizes are measured.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Every tab caption in view, the AKVO captions whole and clear of their fields.
        QVERIFY(w.SSTab1->tabBar()->sizeHint().width() <= w.SSTab1->width());
        w.SSTab1->setCurrentIndex(4);
        // cutTexts finds no clipped text on the shown tab.
        QCOMPARE(lum::test::cutTexts(&w), QStringList());
        // The caption's right edge must not reach the checkbox it labels.
        for (const QLabel *label : w.findChildren<QLabel *>())
            if (label->text() == u"Adatszinkronizáció be-, kikapcsolás:"_s)
                QVERIFY(label->x() + label->sizeHint().width() <= w.Akvo_szink->x());
        w.Akvo_eleresi_ut->setText(m_folder->path() + u"/nincs"_s);
        // Command2 refreshes the provider list from the path field.
        w.Command2_Click();
        QCOMPARE(script.texts(), QStringList{u"Ezen az útvonalon nem található AKVO adat file!"_s});
        // A failed refresh leaves the list empty.
        QCOMPARE(w.AKVO_szolg_sel->count(), 0);
        w.Akvo_eleresi_ut->setText(m_folder->path());
        w.Command2_Click();
        // The two providers inserted in init, with the first one selected.
        QCOMPARE(w.AKVO_szolg_sel->count(), 2);
        QCOMPARE(w.AKVO_szolg_sel->currentText(), QStringLiteral("Belgyógyászat 12345 0100"));
        w.AKVO_szolg_sel->setCurrentIndex(1);
        // defSzolg holds the selected provider's ID as text: index 1 is provider 2.
        QCOMPARE(w.params().defSzolg, u"2"_s);
        // The transfer refuses to run unless this box is checked.
        w.Akvo_szink->setChecked(true);
        sql(DbFile::Lumdata,
            u"INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, ?, 'Kovács Éva'), (2, ?, 'Kiss Ábel')"_s,
            {kTaj, validTaj(5)});
        script.clear();
        // Command1 runs the bulk transfer to the selected provider.
        w.Command1_Click();
        QCOMPARE(script.texts(), QStringList{u"2 páciens átadása kész!"_s});
        // The progress bar stays visible after the run, its maximum the number of patients and its
        // value the number done.
        QVERIFY(!w.Akvo_foly->isHidden());
        QCOMPARE(w.Akvo_foly->maximum(), 2);
        QCOMPARE(w.Akvo_foly->value(), 2);
        QCOMPARE(m_akvo->scalar(u"SELECT COUNT(*) FROM SZEMELY WHERE IDSZOLGALTATO = 2"_s).toInt(), 2);
    }

private:
    // Holds the work folder, with setup.ini and AKVO.mdb in it.
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    // Reset before the folder in cleanup so that its connection closes first.
    std::unique_ptr<AkvoFile> m_akvo;
};

// QTEST_MAIN creates the application object that the windows in these cases need, then runs every
// private slot as a test.
QTEST_MAIN(TestAkvo)
#include "tst_akvo.moc"
