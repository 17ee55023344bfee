#include "exchange/akvo.h"

#include "data/database.h"
#include "data/lookups.h"
#include "platform/dialogs.h"
#include "platform/mounts.h"
#include "platform/setupini.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"

#include <QDir>
#include <QSqlQuery>

namespace lum::exchange {
namespace {

const QString kConnection = QStringLiteral("lum:akvo-exchange");

// The database file could not be opened as the practice system's database
// (missing, unreadable, or not a database at all).
struct NoAkvoFile {};
// The folder of the file did not answer in time.
struct NoAnswer {};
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
// bulk transfer) and closed when it ends.
class AkvoDatabase {
public:
    AkvoDatabase(const QString &folder, const AkvoLogin &login)
    {
        if (folder.trimmed().isEmpty())
            throw NoAkvoFile{};
        const QDir dir(folder.trimmed());
        // AKVO.mdb lies on the practice system's share as often as not. Its
        // folder is asked on a helper thread first, the window's events
        // running meanwhile: a share whose server went away is told within
        // the limit instead of holding the window (or the sheet's save) in
        // the kernel for as long as it does not answer.
        if (!mounts::askVolume(dir.absolutePath()).answered)
            throw NoAnswer{};
        const QString path = dir.absoluteFilePath(QStringLiteral("AKVO.mdb"));
        try {
            m_db = data::openPath(path, kConnection);
            // A file that is there but holds no database (an Access file, for
            // one) opens; its first read fails.
            QSqlQuery probe(m_db);
            if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
                throw NoAkvoFile{};
        } catch (const data::DbError &) {
            close();
            throw NoAkvoFile{};
        } catch (const NoAkvoFile &) {
            close();
            throw;
        }
        Q_UNUSED(login);
    }
    ~AkvoDatabase() { close(); }
    AkvoDatabase(const AkvoDatabase &) = delete;
    AkvoDatabase &operator=(const AkvoDatabase &) = delete;

    QSqlDatabase connection() const { return m_db; }

    // The provider of a sheet: by the doctor code when it is not blank, by the
    // unit code otherwise; a doctor code without a provider is not tried again
    // with the unit code.
    std::optional<qint64> providerOf(const QString &doctorCode, const QString &unitCode)
    {
        const bool byDoctor = !doctorCode.trimmed().isEmpty();
        QSqlQuery q = data::exec(
            m_db,
            byDoctor ? QStringLiteral(R"(SELECT "ID" FROM "SZOLGALTATO" WHERE "ORVOSKOD" = ? ORDER BY rowid LIMIT 1)")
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
    // busy timeout) and then reads its row. True when a row was added.
    bool addPerson(const AkvoPerson &person, qint64 provider)
    {
        // The write lock from the beginning (BEGIN IMMEDIATE), before the first read.
        data::Transaction tx(m_db);
        // The person of the identifier, whatever its type, by the rule of
        // every patient look-up; an empty one would make every patient
        // without an identifier count as the first such one.
        const QString taj = person.taj.toString();
        if (lookup::namesPatient(taj)
            && data::exec(m_db,
                          QStringLiteral(R"(SELECT 1 FROM "SZEMELY" WHERE "TAJ" = ? AND "IDSZOLGALTATO" = ? LIMIT 1)"),
                          {taj, provider})
                   .next())
            return false;
        QVariant citizenship = kAkvoDefaultCitizenship;
        {
            QSqlQuery q = data::exec(
                m_db, QStringLiteral(R"(SELECT "ID" FROM "ALLAMPOLGARSAG" WHERE "KOD" = ? ORDER BY rowid LIMIT 1)"),
                {person.allampolg});
            if (q.next())
                citizenship = q.value(0);
        }
        qint64 card = 1;
        {
            QSqlQuery q =
                data::exec(m_db, QStringLiteral(R"(SELECT MAX("KARTONSZAM") FROM "SZEMELY" WHERE "IDSZOLGALTATO" = ?)"),
                           {provider});
            if (q.next() && !q.value(0).isNull())
                card = q.value(0).toLongLong() + 1;
        }
        data::exec(m_db,
                   QStringLiteral(R"(INSERT INTO "SZEMELY" ("TAJTIP", "TAJ", "NEV", "IDALLPOLG", "ANYJANEVE", "SZULIDO",
                       "LHIRSZ", "LHVAROS", "LHCIM", "KOZGYOGY", "TOROLVE", "IDSZOLGALTATO", "KARTONSZAM")
                       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?))"),
                   {person.tajTip, person.taj, person.nev, citizenship, person.anyjaNeve, person.szulIdo, person.lhIrsz,
                    person.lhVaros, person.lhCim, person.kozGyogy, provider, card});
        tx.commit();
        return true;
    }

private:
    void close()
    {
        m_db = QSqlDatabase();
        data::closePath(kConnection);
    }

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
        data::closePath(kConnection);
        return Outcome::fail(kAkvoNoFile, ui::Critical);
    } catch (const NoAnswer &) {
        data::closePath(kConnection);
        return Outcome::fail(kAkvoNoAnswer, ui::Critical);
    } catch (const AkvoFailure &) {
    } catch (const data::DbError &) {
    } catch (const std::exception &) {
    }
    data::closePath(kConnection);
    return Outcome::fail(kAkvoUnknown, ui::Exclamation);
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
    return guarded([&]() -> Outcome {
        AkvoDatabase akvo(folder, akvoLogin());
        const std::optional<qint64> provider = akvo.providerOf(rec.Text13, rec.Text11);
        if (!provider)
            return Outcome::fail(kAkvoNoProvider, ui::Critical);
        akvo.addPerson(person, *provider);
        return {};
    });
}

void Akvo_szink(const QString &taj, const sheet::SheetRecord &rec)
{
    showOutcome(akvoSyncSheet(sheet::lumad::AkvoSzinkBe(), sheet::lumad::AkvoUtvonal(), taj, rec));
}

Outcome akvoProviders(const QString &folder, QList<refdata::AkvoProvider> *providers)
{
    return guarded([&]() -> Outcome {
        QList<refdata::AkvoProvider> list;
        {
            AkvoDatabase akvo(folder, akvoLogin());
            QSqlQuery q = data::exec(
                akvo.connection(),
                QStringLiteral(R"(SELECT "ID", "NEV", "ORVOSKOD", "ANTSZKOD" FROM "SZOLGALTATO" ORDER BY rowid)"));
            while (q.next())
                list.append({q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString() + QLatin1Char(' ')
                                 + q.value(3).toString(),
                             q.value(0).toLongLong()});
        }
        *providers = list;
        return {};
    });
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
            {
                AkvoDatabase akvo(folder, login);
                if (!provider)
                    throw AkvoFailure{};
                akvo.addPerson(person, *provider);
            }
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
