#include "sheet/closinglinks.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/progress.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"

#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace lum::sheet {
namespace {

using lum::data::DbFile;

const QString kTabla = QStringLiteral("TappenzZaras");
// The closing-coded sheets stored without a link since the folder was worked
// out: the sheet's identifier as the links key it, and as stored.
const QString kFuggo = QStringLiteral("TappenzZarasFuggo");
const QString kUjLap = QStringLiteral("TappenzZarasFuggo_uj_lap");
const QString kZaroKod = QStringLiteral("TappenzZarasFuggo_zarokod");
const QString kKapcsolat = QStringLiteral("TappenzZarasFuggo_kapcsolat");
// The rules the folder's links were last worked out by, one row. A folder
// worked out before the mark was kept has none: its rules left without a
// link the closings of a person whose earlier closing sheet was gone when
// the next case was opened, and linked a closing to a case it found open
// however long after the case's end it was stored.
const QString kVerzio = QStringLiteral("TappenzZarasVerzio");
constexpr int kSzabalyok = 2;

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A sheet's code is a closing code (the column given with its table's name).
QString zaroKod(const QString &oszlop)
{
    return QStringLiteral("TRIM(%1) IN ('3', '4', '5')").arg(oszlop);
}

// The program's bookkeeping in the file: the table of the sheets noted and
// the triggers that note them. Each as SQLite keeps it in sqlite_master
// (the statement from the object's name on, after "CREATE TABLE " or
// "CREATE TRIGGER "), so that what the file holds can be told from what the
// program makes: an object of the same name made by another program (a
// trigger that notes nothing, the table with other columns) is not taken
// for the program's own.
struct Jelzo {
    QString tipus; // "table" or "trigger"
    QString nev;
    QString sql;   // as sqlite_master keeps it
    // The statement that makes it where the file has nothing of that name.
    QString letrehoz() const
    {
        const QString kulcsszo = tipus == QStringLiteral("table") ? QStringLiteral("CREATE TABLE ")
                                                                  : QStringLiteral("CREATE TRIGGER ");
        return kulcsszo + QStringLiteral("IF NOT EXISTS main.") + sql.mid(kulcsszo.size());
    }
};

// The pending table first, then its triggers.
const QList<Jelzo> &jelzok()
{
    static const QString felvesz =
        QStringLiteral("INSERT OR REPLACE INTO \"%1\" (\"ZaroAzon\", \"Azonosito\") VALUES (TRIM(NEW.\"Azonosito\"), "
                       "NEW.\"Azonosito\")")
            .arg(kFuggo);
    static const QList<Jelzo> lista{
        {QStringLiteral("table"), kFuggo,
         QStringLiteral("CREATE TABLE \"%1\" (\"ZaroAzon\" TEXT(10) COLLATE HU PRIMARY KEY, \"Azonosito\" TEXT(10) "
                        "COLLATE HU)")
             .arg(kFuggo)},
        // Every program that stores a sheet notes it (an earlier version, an
        // import of one, the table browser): a sheet stored with a closing
        // code, or given one, is to be worked out unless its link comes with
        // it (the save writes it in the same transaction).
        {QStringLiteral("trigger"), kUjLap,
         QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON \"BETEG\" WHEN %2 BEGIN %3; END")
             .arg(kUjLap, zaroKod(QStringLiteral("NEW.\"K_kep\"")), felvesz)},
        {QStringLiteral("trigger"), kZaroKod,
         QStringLiteral("CREATE TRIGGER \"%1\" AFTER UPDATE OF \"K_kep\", \"Azonosito\" ON \"BETEG\" "
                        "WHEN %2 AND (OLD.\"K_kep\" IS NULL OR NOT %3 OR NEW.\"Azonosito\" IS NOT OLD.\"Azonosito\") "
                        "BEGIN %4; END")
             .arg(kZaroKod, zaroKod(QStringLiteral("NEW.\"K_kep\"")), zaroKod(QStringLiteral("OLD.\"K_kep\"")),
                  felvesz)},
        {QStringLiteral("trigger"), kKapcsolat,
         QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON \"%2\" BEGIN DELETE FROM \"%3\" "
                        "WHERE \"ZaroAzon\" = NEW.\"ZaroAzon\"; END")
             .arg(kKapcsolat, kTabla, kFuggo)}};
    return lista;
}

// The table of the rules' mark.
const Jelzo &verzioTabla()
{
    static const Jelzo tabla{QStringLiteral("table"), kVerzio,
                             QStringLiteral("CREATE TABLE \"%1\" (\"Verzio\" INTEGER NOT NULL)").arg(kVerzio)};
    return tabla;
}

// How the file's bookkeeping stands beside the program's.
struct JelzokAllapota {
    bool jelzokRendben = true; // the pending table and its triggers, each as the program makes it
    bool verzioRendben = true; // the table of the rules' mark, as the program makes it
    // The objects of those names the file holds: type and name as stored.
    QList<std::pair<QString, QString>> meglevok;
    bool mindRendben() const { return jelzokRendben && verzioRendben; }
};

JelzokAllapota jelzokAllapota(QSqlDatabase db)
{
    QHash<QString, std::pair<QString, QString>> tarolt; // name (letter case aside): type, sql
    JelzokAllapota out;
    {
        QVariantList nevek;
        for (const Jelzo &j : jelzok())
            nevek << j.nev;
        nevek << verzioTabla().nev;
        QSqlQuery q = lum::data::exec(
            db,
            QStringLiteral("SELECT name, type, sql FROM main.sqlite_master WHERE name IN (?, ?, ?, ?, ?) COLLATE NOCASE"),
            nevek);
        while (q.next()) {
            tarolt.insert(textOf(q.value(0)).toLower(), {textOf(q.value(1)), textOf(q.value(2))});
            out.meglevok.append(std::make_pair(textOf(q.value(1)), textOf(q.value(0))));
        }
    }
    const auto rendben = [&](const Jelzo &j) {
        const auto it = tarolt.constFind(j.nev.toLower());
        return it != tarolt.constEnd() && it->first == j.tipus && it->second == j.sql;
    };
    for (const Jelzo &j : jelzok())
        out.jelzokRendben = out.jelzokRendben && rendben(j);
    out.verzioRendben = rendben(verzioTabla());
    return out;
}

// Drops what the file holds under those names (of the types an object
// named so can be), triggers first.
void jelzokEldobasa(QSqlDatabase db, const JelzokAllapota &allapot, bool csakTriggerek)
{
    static const QStringList tipusok{QStringLiteral("trigger"), QStringLiteral("view"), QStringLiteral("index"),
                                     QStringLiteral("table")};
    for (const QString &tipus : tipusok) {
        if (csakTriggerek && tipus != QStringLiteral("trigger"))
            continue;
        for (const auto &[t, nev] : allapot.meglevok)
            if (t == tipus)
                lum::data::exec(db, QStringLiteral("DROP %1 IF EXISTS main.\"%2\"")
                                        .arg(tipus.toUpper(), QString(nev).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    }
}

// A TAJ as the columns compare it; empty for one that names nobody.
QString tajKulcs(const QString &taj)
{
    return lum::lookup::namesPatient(taj) ? lum::lookup::identifierKey(taj) : QString();
}

// A sheet identifier as the columns compare it.
QString azonKulcs(const QString &azon)
{
    return lum::lookup::identifierKey(azon.trimmed());
}

// How many days after a case's last day the visit of the sheet that
// closed it usually is: the next working day, past a long weekend.
constexpr qint64 kZarasUtanNapok = 4;

// A closing sheet's visit that follows the case's end as closings do: on its
// last day, or within the days after it. Either date unreadable: no.
bool zarasNapjaIllik(const QString &esetVege, const QString &lapNapja)
{
    const QDate veg = naptariDatum(esetVege.trimmed());
    const QDate nap = naptariDatum(lapNapja.trimmed());
    if (!veg.isValid() || !nap.isValid())
        return false;
    const qint64 utana = veg.daysTo(nap);
    return utana >= 0 && utana <= kZarasUtanNapok;
}

// Which sheets a run works out.
enum class Kor {
    Mind,      // every closing-coded sheet without a link: a folder never worked out
    Fuggok,    // those noted since the folder was worked out
    Erkezettek // those an import has just appended
};

struct Eset {
    qint64 rowid = 0;
    QString tazon;
    QString tajKulcs, gyerekKulcs;
    bool lezart = false;
    bool ervenyes = false; // Trl "0"
    QString veg;           // its last day as stored (Kkallveg)
    int nyitoLap = -1;     // the sheet that opened it, once read
    QStringList zarok;     // the sheets a kept link says closed it
    // A case deleted while open never was the open case of a closing sheet
    // that counts (a closing is never undone, so it was deleted before any
    // sheet could close it): it plays no part.
    bool szamit() const { return lezart || ervenyes; }
};

struct Lap {
    qint64 rowid = 0;
    QString azon;
    QString tajKulcs;
    bool zaro = false;     // code 3 to 5 as stored
    QString nap;           // the visit date as stored (F_datum)
    bool kapcsolt = false; // a link is kept
    QString kapcsoltEset;  // its case (TAZON), null: closed nothing
    bool idegen = false;   // closed a case its file did not carry
    bool cel = false;      // a sheet whose link this run works out
};

// Union of the TAJs that one case or one sheet ties together: a parent's
// case for a child is found from the sheets of both.
class Csoportok {
public:
    QString gyoker(const QString &k)
    {
        QString r = k;
        while (true) {
            const auto it = m_szulo.constFind(r);
            if (it == m_szulo.constEnd() || *it == r)
                break;
            r = *it;
        }
        // shorten the path walked
        QString x = k;
        while (x != r) {
            const QString next = m_szulo.value(x, r);
            m_szulo.insert(x, r);
            x = next;
        }
        return r;
    }
    void egyesit(const QString &a, const QString &b)
    {
        if (a.isEmpty() || b.isEmpty())
            return;
        const QString ra = gyoker(a);
        const QString rb = gyoker(b);
        if (ra != rb)
            m_szulo.insert(rb, ra);
    }

private:
    QHash<QString, QString> m_szulo;
};

// A JSON text of a value (a sheet identifier), for a list a statement reads.
void jsonSzoveg(QString &out, const QString &s)
{
    out += QLatin1Char('"');
    for (const QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

class Levezetes {
public:
    // `pump`: the window's events go on during the run (a run on the
    // window's thread); none for a run inside another run's pump or on
    // another connection.
    Levezetes(QSqlDatabase db, Kor kor, const ErkezettLapok &erkezett, lum::data::ProgressPump *pump)
        : m_db(db), m_kor(kor), m_erkezett(erkezett), m_pump(pump)
    {
        for (const QString &azon : erkezett.idegenZarasok)
            m.idegen.insert(azonKulcs(azon));
    }

    ZarasLevezetes futtat()
    {
        if (tomeges()) {
            esetekBeolvasasa();
            zarasokBeolvasasa();
            mindenLapBeolvasasa();
        } else {
            celokBeolvasasa();
        }
        szemelyekBeolvasasa();
        visszajatszas();
        kapcsolatokIrasa();
        fuggokTorlese();
        // A whole folder's sheets take longer to free than a repaint may
        // wait: freed beside the window (nothing but the run's own values).
        if (m_pump)
            m_pump->beside([this] { m_p.reset(); });
        return m_eredmeny;
    }

private:
    // The window's events between the steps of a long run.
    void elo()
    {
        if (m_pump)
            m_pump->pumpIfDue();
    }

    bool erkezett() const { return m_kor == Kor::Erkezettek; }
    // The whole folder is read in one pass of each of its tables, rather
    // than person by person: most of its persons are to be worked out.
    bool tomeges() const { return m_kor == Kor::Mind; }

    // Every case of the folder, in TAPPENZ's order.
    void esetekBeolvasasa()
    {
        QSqlQuery q = lum::data::exec(m_db, QStringLiteral("SELECT rowid, TAZON, TTAJSZAM, Gyertaj, Megszmod, Trl, "
                                                           "Kkallveg FROM main.TAPPENZ ORDER BY rowid"));
        while (q.next()) {
            elo();
            esetFelvetel(q, QString());
        }
    }

    // The cases that name a person (his own, or his child's, or his as a
    // child), in TAPPENZ's order: a run over a few persons reads theirs only.
    void szemelyEsetei(const QString &kulcs)
    {
        QSqlQuery &q = lum::data::prepared(
            m_db,
            QStringLiteral("SELECT rowid, TAZON, TTAJSZAM, Gyertaj, Megszmod, Trl, Kkallveg FROM main.TAPPENZ WHERE rowid IN "
                           "(SELECT rowid FROM main.TAPPENZ WHERE TTAJSZAM = ? UNION SELECT rowid FROM "
                           "main.TAPPENZ WHERE Gyertaj = ?) ORDER BY rowid"));
        q.addBindValue(m.peldany.value(kulcs));
        q.addBindValue(m.peldany.value(kulcs));
        lum::data::exec(q);
        while (q.next())
            esetFelvetel(q, kulcs);
        q.finish();
    }

    // A case row read as (rowid, TAZON, TTAJSZAM, Gyertaj, Megszmod, Trl, Kkallveg),
    // listed under the persons it names (under `csakKulcs` only, when given:
    // that person's cases are read in order now). Once.
    void esetFelvetel(const QSqlQuery &q, const QString &csakKulcs)
    {
        const qint64 rowid = q.value(0).toLongLong();
        const QString tajok[] = {tajKulcs(textOf(q.value(2))), tajKulcs(textOf(q.value(3)))};
        for (int j = 0; j < 2; ++j)
            if (!tajok[j].isEmpty() && !m.peldany.contains(tajok[j]))
                m.peldany.insert(tajok[j], textOf(q.value(2 + j)));
        const auto felsorol = [&](int i) {
            for (const QString &k : tajok)
                if (!k.isEmpty() && (csakKulcs.isEmpty() || k == csakKulcs))
                    m.esetKulcs[k].append(i);
        };
        if (const auto it = m.esetSor.constFind(rowid); it != m.esetSor.constEnd()) {
            if (*it >= 0)
                felsorol(*it);
            return;
        }
        Eset e;
        e.rowid = rowid;
        e.tazon = textOf(q.value(1));
        e.tajKulcs = tajok[0];
        e.gyerekKulcs = tajok[1];
        e.lezart = !textOf(q.value(4)).trimmed().isEmpty();
        e.ervenyes = textOf(q.value(5)) == QStringLiteral("0");
        e.veg = textOf(q.value(6));
        if (erkezett() && e.rowid <= m_erkezett.utolsoEset) {
            // A case stored here before is none of the arriving sheets' (a
            // closed one was closed here); an open one may be one they
            // closed on their own workstation.
            m.esetSor.insert(rowid, -1);
            if (e.ervenyes && !e.lezart)
                for (const QString &k : tajok)
                    if (!k.isEmpty())
                        m.korabbiNyitott.insert(k);
            return;
        }
        const int i = int(m.esetek.size());
        if (!e.tazon.trimmed().isEmpty())
            m.esetTazon.insert(azonKulcs(e.tazon), i);
        m.esetek.push_back(std::move(e));
        m.esetSor.insert(rowid, i);
        felsorol(i);
    }

    // The closing-coded sheets without a link that this run works out (the
    // noted ones, or the arriving ones).
    void celokBeolvasasa()
    {
        // Each found through its index: a few sheets of a large folder.
        QString melyek = QStringLiteral("b.Azonosito IN (SELECT Azonosito FROM main.\"%1\")").arg(kFuggo);
        QVariantList values;
        if (erkezett()) {
            melyek = QStringLiteral("b.rowid > ?");
            values << m_erkezett.utolsoLap;
        }
        QSqlQuery q = lum::data::exec(
            m_db,
            QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szem_szam, b.K_kep, b.F_datum FROM main.BETEG b WHERE %1 AND "
                           "%2 AND "
                           "NOT EXISTS (SELECT 1 FROM main.TappenzZaras z WHERE z.ZaroAzon = TRIM(b.Azonosito))")
                .arg(melyek, zaroKod(QStringLiteral("b.K_kep"))),
            values);
        while (q.next()) {
            elo();
            celFelvetel(lapFelvetel(q, false, QString()), textOf(q.value(2)));
        }
    }

    // A closing-coded sheet without a link, to be worked out.
    void celFelvetel(int i, const QString &taj)
    {
        Lap &l = m.lapok[size_t(i)];
        if (l.idegen)
            return; // it closed a case that is not here: no link
        l.cel = true;
        if (l.tajKulcs.isEmpty())
            ++m_eredmeny.eldonthetetlen; // a sheet without a TAJ names nobody's case
        else
            szemelyFelvetel(l.tajKulcs, taj);
    }

    // Every link that names a case, by the case (the whole folder).
    void zarasokBeolvasasa()
    {
        QSqlQuery q = lum::data::exec(
            m_db, QStringLiteral("SELECT ZaroAzon, TAZON FROM main.TappenzZaras WHERE TAZON IS NOT NULL"));
        while (q.next()) {
            elo();
            m.esetZarok[lum::lookup::identifierKey(textOf(q.value(1)))] << azonKulcs(textOf(q.value(0)));
        }
    }

    // Every sheet the replay may need (the whole folder): those that bear a
    // closing code (the ones without a link are worked out), those that a
    // link names, and those that opened a case. Each is read once, through
    // the index that finds it: the sheets are passed once, and only those
    // that bear a closing code are looked up further.
    void mindenLapBeolvasasa()
    {
        const QString oszlopok =
            QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szem_szam, b.K_kep, b.F_datum, z.ZaroAzon IS NOT NULL, "
                           "z.TAZON ");
        const QString kapcsolata = QStringLiteral("LEFT JOIN main.TappenzZaras z ON z.ZaroAzon = TRIM(b.Azonosito) ");
        const QString lekerdezesek[] = {
            oszlopok + QStringLiteral("FROM main.BETEG b ") + kapcsolata
                + QStringLiteral("WHERE %1").arg(zaroKod(QStringLiteral("b.K_kep"))),
            oszlopok + QStringLiteral("FROM main.TappenzZaras z CROSS JOIN main.BETEG b ON b.Azonosito = z.ZaroAzon"),
            oszlopok + QStringLiteral(", t.TAZON FROM main.TAPPENZ t CROSS JOIN main.BETEG b ON b.Azonosito = t.TAZON ")
                + kapcsolata};
        for (int melyik = 0; melyik < 3; ++melyik) {
            QSqlQuery q = lum::data::exec(m_db, lekerdezesek[melyik]);
            while (q.next()) {
                elo();
                const int i = lapFelvetel(q, q.value(5).toBool(), textOf(q.value(6)));
                const Lap &l = m.lapok[size_t(i)];
                if (melyik == 0 && l.zaro && !l.kapcsolt)
                    celFelvetel(i, textOf(q.value(2)));
                if (melyik == 2) {
                    const QString eset = lum::lookup::identifierKey(textOf(q.value(7)));
                    if (!m.nyitoLapja.contains(eset))
                        m.nyitoLapja.insert(eset, i);
                }
            }
        }
    }

    // A sheet row read as (rowid, Azonosito, Szem_szam, K_kep, F_datum); once.
    int lapFelvetel(const QSqlQuery &q, bool kapcsolt, const QString &kapcsoltEset)
    {
        const qint64 rowid = q.value(0).toLongLong();
        if (const auto it = m.lapSor.constFind(rowid); it != m.lapSor.constEnd())
            return *it;
        Lap l;
        l.rowid = rowid;
        l.azon = textOf(q.value(1));
        l.tajKulcs = tajKulcs(textOf(q.value(2)));
        const int k = keresokepessegKod(textOf(q.value(3)));
        l.zaro = k >= 3 && k <= 5;
        l.nap = textOf(q.value(4));
        l.kapcsolt = kapcsolt;
        l.kapcsoltEset = kapcsoltEset;
        l.idegen = !m.idegen.isEmpty() && m.idegen.contains(azonKulcs(l.azon));
        const int i = int(m.lapok.size());
        m.lapok.push_back(std::move(l));
        m.lapSor.insert(rowid, i);
        return i;
    }

    void szemelyFelvetel(const QString &kulcs, const QString &taj)
    {
        if (kulcs.isEmpty())
            return;
        if (!m.peldany.contains(kulcs))
            m.peldany.insert(kulcs, taj);
        m.csoportok.gyoker(kulcs);
        if (!m.beolvasott.contains(kulcs))
            m.sor.append(kulcs);
    }

    // Every person the sheets to work out are tied to, through the cases
    // and their opening sheets: their sheets that closed a case or bear a
    // closing code, and their cases with the links that name them.
    void szemelyekBeolvasasa()
    {
        const QString lapOszlopok =
            QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szem_szam, b.K_kep, b.F_datum, z.ZaroAzon IS NOT NULL, "
                           "z.TAZON FROM main.BETEG b LEFT JOIN main.TappenzZaras z ON z.ZaroAzon = TRIM(b.Azonosito) ");
        // The arriving sheets tell their own history: only theirs are replayed.
        const QString csakErkezett = erkezett() ? QStringLiteral(" AND b.rowid > ?") : QString();
        QSqlQuery &lapjai =
            lum::data::prepared(m_db, lapOszlopok
                                          + QStringLiteral("WHERE b.Szem_szam = ? AND (%1 OR z.ZaroAzon IS NOT NULL)%2")
                                                .arg(zaroKod(QStringLiteral("b.K_kep")), csakErkezett));
        QSqlQuery &nyitoLap =
            lum::data::prepared(m_db, lapOszlopok + QStringLiteral("WHERE b.Azonosito = ? ORDER BY b.rowid LIMIT 1"));
        QSqlQuery &zarok =
            lum::data::prepared(m_db, QStringLiteral("SELECT ZaroAzon FROM main.TappenzZaras WHERE TAZON = ?"));
        QSet<int> latottEsetek;
        while (!m.sor.isEmpty()) {
            elo();
            const QString kulcs = m.sor.takeFirst();
            if (m.beolvasott.contains(kulcs))
                continue;
            m.beolvasott.insert(kulcs);
            if (!tomeges()) {
                szemelyEsetei(kulcs);
                lapjai.addBindValue(m.peldany.value(kulcs));
                if (erkezett())
                    lapjai.addBindValue(m_erkezett.utolsoLap);
                lum::data::exec(lapjai);
                while (lapjai.next())
                    lapFelvetel(lapjai, lapjai.value(5).toBool(), textOf(lapjai.value(6)));
                lapjai.finish();
            }
            for (const int e : m.esetKulcs.value(kulcs)) {
                if (latottEsetek.contains(e))
                    continue;
                latottEsetek.insert(e);
                Eset &eset = m.esetek[size_t(e)];
                for (const QString &k : {eset.tajKulcs, eset.gyerekKulcs}) {
                    m.csoportok.egyesit(kulcs, k);
                    szemelyFelvetel(k, m.peldany.value(k));
                }
                if (tomeges()) {
                    const QString tazon = lum::lookup::identifierKey(eset.tazon);
                    eset.nyitoLap = m.nyitoLapja.value(tazon, -1);
                    eset.zarok = m.esetZarok.value(tazon);
                    if (eset.nyitoLap >= 0) {
                        const QString lapKulcs = m.lapok[size_t(eset.nyitoLap)].tajKulcs;
                        m.csoportok.egyesit(kulcs, lapKulcs);
                        szemelyFelvetel(lapKulcs, QString());
                    }
                    continue;
                }
                nyitoLap.addBindValue(eset.tazon);
                lum::data::exec(nyitoLap);
                if (nyitoLap.next()) {
                    const int l = lapFelvetel(nyitoLap, nyitoLap.value(5).toBool(), textOf(nyitoLap.value(6)));
                    eset.nyitoLap = l;
                    const QString lapTaj = textOf(nyitoLap.value(2));
                    m.csoportok.egyesit(kulcs, m.lapok[size_t(l)].tajKulcs);
                    szemelyFelvetel(m.lapok[size_t(l)].tajKulcs, lapTaj);
                }
                nyitoLap.finish();
                zarok.addBindValue(eset.tazon);
                lum::data::exec(zarok);
                while (zarok.next())
                    eset.zarok << azonKulcs(textOf(zarok.value(0)));
                zarok.finish();
            }
        }
    }

    // The group of a case: that of the persons it names.
    QString esetCsoport(const Eset &e) { return m.csoportok.gyoker(e.tajKulcs.isEmpty() ? e.gyerekKulcs : e.tajKulcs); }

    struct Csoport {
        std::vector<int> esetek, lapok;
        bool celja = false;
    };

    void visszajatszas()
    {
        QHash<QString, Csoport> &csoportok = m.csoportLista;
        for (int i = 0; i < int(m.lapok.size()); ++i) {
            elo();
            const Lap &l = m.lapok[size_t(i)];
            if (l.tajKulcs.isEmpty()) {
                // an opening sheet without a TAJ: its case's group takes it
                continue;
            }
            Csoport &c = csoportok[m.csoportok.gyoker(l.tajKulcs)];
            c.lapok.push_back(i);
            c.celja = c.celja || l.cel;
        }
        for (int i = 0; i < int(m.esetek.size()); ++i) {
            elo();
            const Eset &e = m.esetek[size_t(i)];
            if (e.tajKulcs.isEmpty() && e.gyerekKulcs.isEmpty())
                continue;
            const QString g = esetCsoport(e);
            if (const auto it = csoportok.find(g); it != csoportok.end())
                it->esetek.push_back(i);
        }
        for (auto it = csoportok.begin(); it != csoportok.end(); ++it) {
            elo();
            if (!it->celja)
                continue;
            std::vector<std::pair<int, std::optional<QString>>> eredmeny;
            const bool eldontheto = csoportJatszasa(*it, eredmeny);
            for (const auto &[lap, eset] : eredmeny) {
                const Lap &l = m.lapok[size_t(lap)];
                if (!l.cel)
                    continue;
                // An arriving sheet that closed none of the cases that came
                // with it may have closed, on its own workstation, a case
                // that is open here: which one cannot be told.
                const bool talanItteni = eset && eset->isNull() && m.korabbiNyitott.contains(l.tajKulcs);
                if (eldontheto && eset && !talanItteni) {
                    m.irando.emplace_back(l.azon.trimmed(), *eset);
                    ++m_eredmeny.kapcsolt;
                } else {
                    ++m_eredmeny.eldonthetetlen;
                }
            }
        }
    }

    // The links worked out, in one statement: beside the window where it
    // keeps one alive (a whole folder's links wait for the disk).
    void kapcsolatokIrasa()
    {
        if (m.irando.empty())
            return;
        QString lista;
        lista.reserve(int(m.irando.size()) * 30);
        lista += QLatin1Char('[');
        for (size_t i = 0; i < m.irando.size(); ++i) {
            if (i % 1024 == 0)
                elo();
            const auto &[lap, eset] = m.irando[i];
            if (i > 0)
                lista += QLatin1Char(',');
            lista += QLatin1Char('[');
            jsonSzoveg(lista, lap);
            lista += QLatin1Char(',');
            if (eset.isNull())
                lista += QStringLiteral("null");
            else
                jsonSzoveg(lista, eset);
            lista += QLatin1Char(']');
        }
        lista += QLatin1Char(']');
        lum::data::execBeside(m_db,
                              QStringLiteral("INSERT OR IGNORE INTO main.\"TappenzZaras\" (\"ZaroAzon\", \"TAZON\") "
                                             "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]') "
                                             "FROM json_each(?) ORDER BY key"),
                              {lista});
    }

    // The saves of one group replayed in the order their sheets were stored.
    // `eredmeny` gets what each sheet without a link closed (a case, a null
    // text: nothing, none: the records cannot tell about that sheet); false
    // when they cannot tell about the group.
    bool csoportJatszasa(const Csoport &cs, std::vector<std::pair<int, std::optional<QString>>> &eredmeny)
    {
        enum Fajta { Nyitas, Zaras };
        struct Lepes {
            qint64 sor;
            Fajta fajta;
            int index; // a case for an opening, a sheet for a closing
        };
        std::vector<Lepes> lepesek;
        QSet<int> nyitoLapok;
        QSet<QString> lapKulcsok; // the sheets replayed
        for (const int l : cs.lapok)
            lapKulcsok.insert(azonKulcs(m.lapok[size_t(l)].azon));
        for (const int e : cs.esetek) {
            const Eset &eset = m.esetek[size_t(e)];
            if (!eset.szamit())
                continue;
            if (eset.nyitoLap < 0)
                return false; // when it was opened is unknown
            const Lap &nyito = m.lapok[size_t(eset.nyitoLap)];
            if (nyito.tajKulcs.isEmpty())
                return false;
            lepesek.push_back({nyito.rowid, Nyitas, e});
            nyitoLapok.insert(eset.nyitoLap);
        }
        for (const int l : cs.lapok) {
            const Lap &lap = m.lapok[size_t(l)];
            // A sheet closed a case when it bears a closing code, or when its
            // link says so whatever its code is now (a closing stays when the
            // code is taken off).
            if (!lap.zaro && !lap.kapcsolt)
                continue;
            // A sheet that opened a case and closed one too was corrected at
            // a time no record keeps.
            if (nyitoLapok.contains(l))
                return false;
            lepesek.push_back({lap.rowid, Zaras, l});
        }
        std::sort(lepesek.begin(), lepesek.end(), [](const Lepes &a, const Lepes &b) { return a.sor < b.sor; });

        // The identifiers of one workstation rise in the order it stored them.
        QHash<QString, qint64> utolsoSzam;
        for (const Lepes &s : lepesek) {
            const Lap &l = m.lapok[size_t(s.fajta == Nyitas ? m.esetek[size_t(s.index)].nyitoLap : s.index)];
            const QString azon = azonKulcs(l.azon);
            bool szam = false;
            const qint64 n = azon.mid(3).toLongLong(&szam);
            if (!szam)
                continue;
            const QString gep = azon.left(3);
            if (const auto it = utolsoSzam.constFind(gep); it != utolsoSzam.constEnd() && *it >= n)
                return false;
            utolsoSzam.insert(gep, n);
        }

        // Elvitt: closed by a sheet that is not replayed here (a deleted
        // sheet's kept link, or a closed case no sheet among them closed:
        // its closing sheet was deleted or lost its code where no link was
        // kept), at a time no record keeps: it is no other sheet's, and
        // stands in no opening's way.
        enum Allapot { Meg, Nyitott, Lezart, Elvitt };
        const QSet<int> esetei(cs.esetek.cbegin(), cs.esetek.cend());
        QHash<int, Allapot> allapot;
        for (const int e : cs.esetek)
            if (m.esetek[size_t(e)].szamit())
                allapot.insert(e, Meg);
        const auto elvitt = [&](const Eset &e) {
            return std::any_of(e.zarok.cbegin(), e.zarok.cend(),
                               [&](const QString &zaro) { return !lapKulcsok.contains(zaro); });
        };
        // The open case of a TAJ as the save finds it: the first in TAPPENZ's order.
        const auto nyitottja = [&](const QString &kulcs) {
            for (const int e : m.esetKulcs.value(kulcs))
                if (allapot.value(e, Meg) == Nyitott)
                    return e;
            return -1;
        };
        for (const Lepes &s : lepesek) {
            if (s.fajta == Nyitas) {
                const Eset &eset = m.esetek[size_t(s.index)];
                const Lap &nyito = m.lapok[size_t(eset.nyitoLap)];
                // The save opens no case while one is open: a case still open
                // here that TAPPENZ holds closed, and that no kept link gives
                // to a sheet, was closed before this opening by a sheet no
                // longer among them.
                for (int nyitott = nyitottja(nyito.tajKulcs); nyitott >= 0; nyitott = nyitottja(nyito.tajKulcs)) {
                    const Eset &e = m.esetek[size_t(nyitott)];
                    if (!e.lezart || !e.zarok.isEmpty())
                        return false;
                    allapot[nyitott] = Elvitt;
                }
                allapot[s.index] = elvitt(eset) ? Elvitt : Nyitott;
                continue;
            }
            const Lap &lap = m.lapok[size_t(s.index)];
            if (lap.idegen)
                continue; // it closed a case that is not here
            if (lap.kapcsolt) {
                if (lap.kapcsoltEset.isNull())
                    continue;
                const auto it = m.esetTazon.constFind(azonKulcs(lap.kapcsoltEset));
                if (it == m.esetTazon.constEnd() || !esetei.contains(*it))
                    continue; // the case is gone with its opening sheet, or is another person's
                if (allapot.value(*it, Lezart) != Nyitott)
                    return false;
                allapot[*it] = Lezart;
                continue;
            }
            // A case TAPPENZ still holds open was closed by none of them: a
            // sheet without a link that finds it closed nothing (an earlier
            // version's correction gave it its code while no case of its
            // date was open).
            const int e = nyitottja(lap.tajKulcs);
            if (e >= 0 && m.esetek[size_t(e)].lezart) {
                allapot[e] = Lezart;
                if (zarasNapjaIllik(m.esetek[size_t(e)].veg, lap.nap)) {
                    eredmeny.emplace_back(s.index, m.esetek[size_t(e)].tazon);
                    continue;
                }
                // Stored days after the case's end (or before it): this
                // sheet closed it, typed late, or a sheet no longer among
                // them (deleted, or its code taken off, where no link was
                // kept) closed it first, and this one closed nothing. No
                // record tells which: the case is closed either way, and
                // this sheet gets no link. Where it would have found another
                // closed case instead, the rest cannot be told either.
                const int masik = nyitottja(lap.tajKulcs);
                if (masik >= 0 && m.esetek[size_t(masik)].lezart)
                    return false;
                eredmeny.emplace_back(s.index, std::nullopt);
            } else {
                eredmeny.emplace_back(s.index, QString());
            }
        }
        // A case left open that TAPPENZ holds closed, and that no kept link
        // gives to a sheet, was closed by a sheet no longer among them.
        for (auto it = allapot.begin(); it != allapot.end(); ++it) {
            const Eset &e = m.esetek[size_t(it.key())];
            if (it.value() == Nyitott && e.lezart && e.zarok.isEmpty())
                it.value() = Elvitt;
        }
        // What the replay leaves must be what TAPPENZ holds.
        for (auto it = allapot.constBegin(); it != allapot.constEnd(); ++it) {
            const bool lezarva = it.value() == Lezart || it.value() == Elvitt;
            if (lezarva != m.esetek[size_t(it.key())].lezart)
                return false;
        }
        return true;
    }

    // What this run worked out is no longer to be worked out, whatever it
    // found (a sheet the records cannot tell about is not tried again); a
    // noted sheet that is gone, or no longer bears a closing code, neither.
    void fuggokTorlese()
    {
        if (erkezett())
            lum::data::exec(m_db,
                            QStringLiteral("DELETE FROM main.\"%1\" WHERE ZaroAzon IN (SELECT TRIM(Azonosito) FROM "
                                           "main.BETEG WHERE rowid > ?)")
                                .arg(kFuggo),
                            {m_erkezett.utolsoLap});
        else
            lum::data::exec(m_db, QStringLiteral("DELETE FROM main.\"%1\"").arg(kFuggo));
    }

    // What a run reads and works out: the run's own values only (freed
    // beside the window).
    struct Allomany {
        QSet<QString> idegen;         // arriving sheets that closed a case not here
        QSet<QString> korabbiNyitott; // TAJs with a case open here before the import
        std::vector<Eset> esetek;
        QHash<QString, int> esetTazon;         // case by its TAZON
        QHash<QString, QList<int>> esetKulcs;  // cases naming a TAJ, in TAPPENZ's order
        QHash<QString, QString> peldany;       // a TAJ as stored, by its key
        QHash<QString, int> nyitoLapja;        // the sheet that opened a case, by its TAZON (whole folder)
        QHash<QString, QStringList> esetZarok; // the sheets a link says closed a case, by its TAZON (whole folder)
        std::vector<Lap> lapok;
        QHash<qint64, int> lapSor;
        QHash<qint64, int> esetSor; // case by its row (-1: stored before the import)
        Csoportok csoportok;
        QHash<QString, Csoport> csoportLista;
        QStringList sor;
        QSet<QString> beolvasott;
        std::vector<std::pair<QString, QString>> irando; // sheet, case (null: closed nothing)
    };

    QSqlDatabase m_db;
    Kor m_kor;
    ErkezettLapok m_erkezett;
    lum::data::ProgressPump *m_pump;
    std::unique_ptr<Allomany> m_p = std::make_unique<Allomany>();
    Allomany &m = *m_p;
    ZarasLevezetes m_eredmeny;
};

// One unit: a savepoint inside the caller's transaction, or a transaction
// of its own.
template <typename F>
auto egysegben(QSqlDatabase db, F &&munka)
{
    lum::data::Transaction egyseg(db);
    auto out = munka();
    egyseg.commit();
    return out;
}

ZarasLevezetes levezetes(QSqlDatabase db, Kor kor, const ErkezettLapok &erkezett = {},
                         lum::data::ProgressPump *pump = nullptr)
{
    for (const QString &utasitas : zarasTablaUtasitasai())
        lum::data::exec(db, utasitas);
    if (kor == Kor::Mind) {
        // The whole folder worked out: from now on the file notes what is to
        // be, by the program's own table and triggers, whatever stood under
        // their names before (another program's, or one changed by hand),
        // and keeps by which rules it was worked out.
        const JelzokAllapota allapot = jelzokAllapota(db);
        if (!allapot.mindRendben())
            jelzokEldobasa(db, allapot, false);
        for (const Jelzo &j : jelzok())
            lum::data::exec(db, j.letrehoz());
        lum::data::exec(db, verzioTabla().letrehoz());
        lum::data::exec(db, QStringLiteral("DELETE FROM main.\"%1\"").arg(kVerzio));
        lum::data::exec(db, QStringLiteral("INSERT INTO main.\"%1\" (\"Verzio\") VALUES (?)").arg(kVerzio),
                        {kSzabalyok});
    } else {
        lum::data::exec(db, jelzok().first().letrehoz());
    }
    return Levezetes(db, kor, erkezett, pump).futtat();
}

// What is still to be worked out in lumdata.mdb: the whole folder when it
// was never worked out, or when its bookkeeping is not as the program makes
// it (its link table, the table of sheets noted since or a trigger that
// notes them missing, or made otherwise: what it noted meanwhile cannot be
// trusted), or when its mark does not say that these rules (or a later
// version's) worked it out: every closing sheet left without a link is
// worked out again, what is linked stays. Else the sheets noted since, or
// nothing.
std::optional<Kor> teendo(QSqlDatabase db)
{
    {
        QSqlQuery q = lum::data::exec(
            db, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"), {kTabla});
        if (!q.next())
            return Kor::Mind;
    }
    if (!jelzokAllapota(db).mindRendben())
        return Kor::Mind;
    QSqlQuery q = lum::data::exec(
        db,
        QStringLiteral("SELECT COUNT(*) = 1 AND typeof(MIN(\"Verzio\")) = 'integer' AND MIN(\"Verzio\") >= ?, "
                       "EXISTS (SELECT 1 FROM main.\"%1\") FROM main.\"%2\"")
            .arg(kFuggo, kVerzio),
        {kSzabalyok});
    if (!q.next() || !q.value(0).toBool())
        return Kor::Mind;
    if (q.value(1).toBool())
        return Kor::Fuggok;
    return std::nullopt;
}

// A run on the window's thread (at the start, a load, an export, before an
// import) over a folder of any size: the window's events go on meanwhile,
// from inside its statements and between them.
void elokeszites(QSqlDatabase db, Kor kor)
{
    lum::data::ProgressPump pump(db);
    // A unit of its own (a savepoint inside the caller's transaction), whose
    // commit (a whole folder's links written to the disk) runs beside the
    // window.
    lum::data::Transaction t(db);
    levezetes(db, kor, {}, &pump);
    t.commitBeside();
}

} // namespace

QString zarasTablaDdl(const QString &schema)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.\"TappenzZaras\" (\"ZaroAzon\" TEXT(10) COLLATE HU "
                          "PRIMARY KEY, \"TAZON\" TEXT(10) COLLATE HU)")
        .arg(schema);
}

ZarasLevezetes zarasKapcsolatokLevezetese(QSqlDatabase db, lum::data::ProgressPump *pump)
{
    return egysegben(db, [&] { return levezetes(db, Kor::Mind, {}, pump); });
}

ZarasLevezetes zarasKapcsolatokLevezetese()
{
    return zarasKapcsolatokLevezetese(lum::data::db(DbFile::Lumdata));
}

ZarasLevezetes erkezettLapokKapcsolatai(QSqlDatabase db, const ErkezettLapok &lapok)
{
    return egysegben(db, [&] { return levezetes(db, Kor::Erkezettek, lapok); });
}

void zarasJelzokIrasElott(QSqlDatabase db)
{
    const JelzokAllapota allapot = jelzokAllapota(db);
    if (!allapot.jelzokRendben)
        jelzokEldobasa(db, allapot, true);
}

void zarasKapcsolatokElokeszitese()
{
    const QSqlDatabase db = lum::data::db(DbFile::Lumdata);
    if (const std::optional<Kor> kor = teendo(db))
        elokeszites(db, *kor);
}

void zarasTorlesElott(qint64 lapSor)
{
    const QSqlDatabase db = lum::data::db(DbFile::Lumdata);
    QString nincsKapcsolata;
    if (lum::data::hasTable(DbFile::Lumdata, kTabla))
        nincsKapcsolata = QStringLiteral(
            " AND NOT EXISTS (SELECT 1 FROM main.TappenzZaras z WHERE z.ZaroAzon = TRIM(b.Azonosito))");
    if (!lum::data::hasRow(DbFile::Lumdata,
                           QStringLiteral("SELECT 1 FROM main.BETEG b WHERE b.rowid = ? AND %1%2")
                               .arg(zaroKod(QStringLiteral("b.K_kep")), nincsKapcsolata),
                           {lapSor}))
        return;
    if (const std::optional<Kor> kor = teendo(db))
        egysegben(db, [&] { return levezetes(db, *kor); });
}

bool zarasKapcsolatokElokesziteseProba(lum::data::DbError *hiba)
{
    try {
        const QSqlDatabase db = lum::data::db(DbFile::Lumdata);
        // Never a wait for another program here, not even for the look at
        // the schema: what is to be done is done the next time the file is
        // free. The connection's own wait (shortened by a run around this
        // step) is left as it was.
        const lum::data::NoLockWaits nemVar;
        if (const std::optional<Kor> kor = teendo(db))
            elokeszites(db, *kor);
        return true;
    } catch (const lum::data::DbError &e) {
        if (hiba)
            *hiba = e;
        return false;
    }
}

} // namespace lum::sheet
