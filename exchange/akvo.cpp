#include "exchange/akvo.h"

#include "data/database.h"
#include "data/lookups.h"
#include "platform/dialogs.h"
#include "platform/folderwork.h"
#include "platform/mounts.h"
#include "platform/setupini.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <memory>

namespace lum::exchange {
namespace {

// The connections of the operations: one for each, made, used and closed on
// its helper thread.
QString nextConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("lum:akvo-exchange-%1").arg(next.fetch_add(1));
}

// The database file could not be opened as the practice system's database
// (missing, unreadable, or not a database at all).
struct NoAkvoFile {};
// Anything else that ends an operation.
struct AkvoFailure {};

// The practice system's database password: a setting kept in protected form
// in setup.ini (section AKVO, key Password), never a value of the program.
// The stand-in is an SQLite file, which has no database password, so the
// opener takes it and checks nothing; it is never written into a text,
// logged or shown.
struct AkvoLogin {
    QString user = QStringLiteral("admin");
    QString password;
};

AkvoLogin akvoLogin()
{
    return {QStringLiteral("admin"), settings::readSecretValue(QStringLiteral("AKVO"), QStringLiteral("Password"))};
}

// One connection to AKVO.mdb, opened for one operation (or one patient of the
// bulk transfer) and closed when it ends. It lives on the operation's helper
// thread (besideTheWindow) and touches none of the program's own
// connections: a plain connection of its own, which waits for another
// workstation's lock up to the program's usual time.
class AkvoDatabase {
public:
    AkvoDatabase(const QString &folder, const AkvoLogin &login) : m_name(nextConnectionName())
    {
        if (folder.trimmed().isEmpty())
            throw NoAkvoFile{};
        const QString path = QDir(folder.trimmed()).absoluteFilePath(QStringLiteral("AKVO.mdb"));
        if (!QFileInfo::exists(path))
            throw NoAkvoFile{};
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // mode=rw: never create a file that is not there.
        m_db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(data::kBusyTimeoutMs));
        // A file that is there but holds no database (an Access file, for
        // one) opens; its first read fails.
        if (!m_db.open() || !QSqlQuery(m_db).exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
            close();
            throw NoAkvoFile{};
        }
        // The practice system's text columns sort and compare as the
        // program's own.
        data::registerCollation(m_db);
        Q_UNUSED(login);
    }
    ~AkvoDatabase() { close(); }
    AkvoDatabase(const AkvoDatabase &) = delete;
    AkvoDatabase &operator=(const AkvoDatabase &) = delete;

    // A statement with its values, run; a failure ends the operation.
    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw AkvoFailure{};
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw AkvoFailure{};
        return q;
    }

    // The provider of a sheet: by the doctor code when it is not blank, by the
    // unit code otherwise; a doctor code without a provider is not tried again
    // with the unit code.
    std::optional<qint64> providerOf(const QString &doctorCode, const QString &unitCode)
    {
        const bool byDoctor = !doctorCode.trimmed().isEmpty();
        QSqlQuery q =
            run(byDoctor ? QStringLiteral(R"(SELECT "ID" FROM "SZOLGALTATO" WHERE "ORVOSKOD" = ? ORDER BY rowid LIMIT 1)")
                         : QStringLiteral(R"(SELECT "ID" FROM "SZOLGALTATO" WHERE "ANTSZKOD" = ? ORDER BY rowid LIMIT 1)"),
                {byDoctor ? doctorCode : unitCode});
        if (!q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    }

    // Adds the person for the provider unless it is there already. The
    // presence, the next card number and the new row are one locked write, so
    // that two workstations adding at the same moment never issue one card
    // number twice: the second waits for the first (up to the connection's
    // busy timeout) and then reads its row. True when a row was added. A
    // window that stopped waiting for the folder meanwhile (gaveUp) has told
    // the user that nothing was passed: the row is then taken back.
    bool addPerson(const AkvoPerson &person, qint64 provider, const std::atomic<bool> &gaveUp)
    {
        // The write lock from the beginning (BEGIN IMMEDIATE), before the first read.
        run(QStringLiteral("BEGIN IMMEDIATE"));
        auto rollback = qScopeGuard([this] { QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK")); });
        // The person of the identifier, whatever its type, by the rule of
        // every patient look-up; an empty one would make every patient
        // without an identifier count as the first such one.
        const QString taj = person.taj.toString();
        if (lookup::namesPatient(taj)
            && run(QStringLiteral(R"(SELECT 1 FROM "SZEMELY" WHERE "TAJ" = ? AND "IDSZOLGALTATO" = ? LIMIT 1)"),
                   {taj, provider})
                   .next())
            return false;
        QVariant citizenship = kAkvoDefaultCitizenship;
        {
            QSqlQuery q = run(QStringLiteral(R"(SELECT "ID" FROM "ALLAMPOLGARSAG" WHERE "KOD" = ? ORDER BY rowid LIMIT 1)"),
                              {person.allampolg});
            if (q.next())
                citizenship = q.value(0);
        }
        qint64 card = 1;
        {
            QSqlQuery q = run(QStringLiteral(R"(SELECT MAX("KARTONSZAM") FROM "SZEMELY" WHERE "IDSZOLGALTATO" = ?)"),
                              {provider});
            if (q.next() && !q.value(0).isNull())
                card = q.value(0).toLongLong() + 1;
        }
        run(QStringLiteral(R"(INSERT INTO "SZEMELY" ("TAJTIP", "TAJ", "NEV", "IDALLPOLG", "ANYJANEVE", "SZULIDO",
                       "LHIRSZ", "LHVAROS", "LHCIM", "KOZGYOGY", "TOROLVE", "IDSZOLGALTATO", "KARTONSZAM")
                       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?))"),
            {person.tajTip, person.taj, person.nev, citizenship, person.anyjaNeve, person.szulIdo, person.lhIrsz,
             person.lhVaros, person.lhCim, person.kozGyogy, provider, card});
        if (gaveUp)
            throw AkvoFailure{};
        run(QStringLiteral("COMMIT"));
        rollback.dismiss();
        return true;
    }

private:
    void close()
    {
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    QString m_name;
    QSqlDatabase m_db;
};

// Runs one operation under the practice system's failure rule: a database
// file that cannot be opened and every other failure end it with their
// message; rows already added stay.
Outcome guarded(const std::function<Outcome()> &operation)
{
    try {
        return operation();
    } catch (const NoAkvoFile &) {
        return Outcome::fail(kAkvoNoFile, ui::Critical);
    } catch (const AkvoFailure &) {
    } catch (const data::DbError &) {
    } catch (const std::exception &) {
    }
    return Outcome::fail(kAkvoUnknown, ui::Exclamation);
}

// An operation on AKVO.mdb, beside the window: AKVO.mdb lies on the practice
// system's share as often as not, and a share whose server went away holds
// whoever asks it in the kernel for as long as it does not answer. The folder
// is asked first (within the limit), then the operation runs on a helper
// thread while the window's events run, the folder asked again while it
// lasts: a folder that does not answer, before or during it, is told within
// the limit, the window (or the sheet's save) going on. The operation must
// own everything it uses; what it passed before stays.
Outcome besideTheWindow(const QString &folder, std::function<Outcome(const std::atomic<bool> &gaveUp)> operation)
{
    const QString asked = QDir(folder.trimmed()).absolutePath();
    const Outcome noAnswer = Outcome::fail(kAkvoNoAnswer, ui::Critical);
    if (!folder.trimmed().isEmpty() && !mounts::askVolume(asked).answered)
        return noAnswer;
    auto outcome = std::make_shared<Outcome>();
    const auto end = mounts::runWhileAnswering(
        asked, [outcome, operation = std::move(operation)](const std::atomic<bool> &gaveUp) {
            *outcome = guarded([&] { return operation(gaveUp); });
        });
    return end == mounts::FolderWork::End::NoAnswer ? noAnswer : *outcome;
}

// A field of the entry window as the practice system gets it: always text,
// the empty text for an empty field, never "no value".
QVariant fieldText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

QVariant akvoTajTip(const QVariant &azonTipus)
{
    if (azonTipus.isNull())
        return azonTipus;
    const QString code = azonTipus.toString();
    if (code == QLatin1String("0"))
        return QStringLiteral("7");
    if (code == QLatin1String("5"))
        return QStringLiteral("0");
    return code;
}

AkvoPerson akvoPersonOfSheet(const QString &taj, const sheet::SheetRecord &rec)
{
    AkvoPerson p;
    p.tajTip = akvoTajTip(fieldText(rec.Text16));
    p.taj = fieldText(taj);
    p.nev = fieldText(rec.Text4);
    p.allampolg = fieldText(rec.Text8);
    p.anyjaNeve = fieldText(rec.Text9);
    p.szulIdo = fieldText(rec.MaskEdBox4);
    p.lhIrsz = fieldText(rec.Text5);
    p.lhVaros = fieldText(rec.Text6);
    p.lhCim = fieldText(rec.Text7);
    p.kozGyogy = fieldText(rec.KGYSzam);
    return p;
}

Outcome akvoSyncSheet(int szinkBe, const QString &folder, const QString &taj, const sheet::SheetRecord &rec)
{
    const AkvoPerson person = akvoPersonOfSheet(taj, rec);
    if (szinkBe <= 0)
        return {};
    return besideTheWindow(folder, [folder, person, login = akvoLogin(), doctor = rec.Text13,
                                    unit = rec.Text11](const std::atomic<bool> &gaveUp) -> Outcome {
        AkvoDatabase akvo(folder, login);
        const std::optional<qint64> provider = akvo.providerOf(doctor, unit);
        if (!provider)
            return Outcome::fail(kAkvoNoProvider, ui::Critical);
        akvo.addPerson(person, *provider, gaveUp);
        return {};
    });
}

void Akvo_szink(const QString &taj, const sheet::SheetRecord &rec)
{
    showOutcome(akvoSyncSheet(sheet::lumad::AkvoSzinkBe(), sheet::lumad::AkvoUtvonal(), taj, rec));
}

Outcome akvoProviders(const QString &folder, QList<refdata::AkvoProvider> *providers)
{
    auto list = std::make_shared<QList<refdata::AkvoProvider>>();
    const Outcome read = besideTheWindow(folder, [folder, list, login = akvoLogin()](const std::atomic<bool> &) {
        AkvoDatabase akvo(folder, login);
        QSqlQuery q = akvo.run(QStringLiteral(R"(SELECT "ID", "NEV", "ORVOSKOD", "ANTSZKOD" FROM "SZOLGALTATO" ORDER BY rowid)"));
        while (q.next())
            list->append({q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString() + QLatin1Char(' ')
                              + q.value(3).toString(),
                          q.value(0).toLongLong()});
        return Outcome{};
    });
    if (read.ok())
        *providers = *list;
    return read;
}

Outcome akvoTransfer(bool syncOn, const QString &folder, std::optional<qint64> provider,
                     const std::function<void(int, int)> &progress)
{
    return guarded([&]() -> Outcome {
        // The patients first, as a snapshot in the table's order.
        QList<AkvoPerson> patients;
        {
            QSqlQuery q = data::exec(data::DbFile::Lumdata,
                                     QStringLiteral(R"(SELECT "Azon_tipus", "TAJ", "Neve", "Allampol_rov", "Anyja_neve",
                                         "Szul_dat", "Irszam", "City", "Cim", "KgySzam" FROM "Paciensek" ORDER BY rowid)"));
            while (q.next()) {
                AkvoPerson p;
                p.tajTip = akvoTajTip(q.value(0));
                p.taj = q.value(1);
                p.nev = q.value(2);
                p.allampolg = q.value(3);
                p.anyjaNeve = q.value(4);
                p.szulIdo = q.value(5);
                p.lhIrsz = q.value(6);
                p.lhVaros = q.value(7);
                p.lhCim = q.value(8);
                // The one column that never stays without value.
                p.kozGyogy = q.value(9).isNull() ? QVariant(QStringLiteral("")) : q.value(9);
                patients.append(p);
            }
        }
        if (!syncOn)
            return Outcome::fail(kAkvoSyncOff, ui::Critical);
        if (patients.isEmpty())
            return Outcome::fail(kAkvoNothingToPass, ui::Information);
        const int total = int(patients.size());
        int done = 0;
        if (progress)
            progress(done, total);
        const AkvoLogin login = akvoLogin();
        for (const AkvoPerson &person : patients) {
            const Outcome passed =
                besideTheWindow(folder, [folder, login, person, provider](const std::atomic<bool> &gaveUp) {
                    AkvoDatabase akvo(folder, login);
                    if (!provider)
                        throw AkvoFailure{};
                    akvo.addPerson(person, *provider, gaveUp);
                    return Outcome{};
                });
            if (!passed.ok())
                return passed;
            ++done;
            if (progress)
                progress(done, total); // the window lets the event loop run here
        }
        return Outcome::fail(QString::number(done) + kAkvoTransferDone, ui::Information);
    });
}

void registerPracticeSystem()
{
    sheet::companionLinks().saveHooks.akvoSzink = &Akvo_szink;
    refdata::PracticeSystemLinks &links = refdata::practiceSystemLinks();
    links.providers = &akvoProviders;
    links.transfer = &akvoTransfer;
}

} // namespace lum::exchange
