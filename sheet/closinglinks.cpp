#include "sheet/closinglinks.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/progress.h"
#include "sheet/sickpay.h"

#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace lum::sheet {
namespace {

using lum::data::DbFile;

const QString kTabla = QStringLiteral("TappenzZaras");

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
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

struct Eset {
    qint64 rowid = 0;
    QString tazon;
    QString tajKulcs, gyerekKulcs;
    bool lezart = false;
    bool ervenyes = false; // Trl "0"
    int nyitoLap = -1;     // the sheet that opened it, once read
    // A case deleted while open never was the open case of a closing
    // sheet that counts (a closing is never undone, so it was deleted
    // before any sheet could close it): it plays no part.
    bool szamit() const { return lezart || ervenyes; }
};

struct Lap {
    qint64 rowid = 0;
    QString azon;
    QString tajKulcs;
    bool zaro = false;     // code 3 to 5 as stored
    bool kapcsolt = false; // a link is kept
    QString kapcsoltEset;  // its case (TAZON), null: closed nothing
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

class Levezetes {
public:
    Levezetes(QSqlDatabase db, std::optional<qint64> utanaSor) : m_db(db), m_utanaSor(utanaSor) {}

    ZarasLevezetes futtat()
    {
        esetekBeolvasasa();
        celokBeolvasasa();
        szemelyekBeolvasasa();
        return visszajatszas();
    }

private:
    void esetekBeolvasasa()
    {
        QSqlQuery q = lum::data::exec(m_db, QStringLiteral("SELECT rowid, TAZON, TTAJSZAM, Gyertaj, Megszmod, Trl "
                                                           "FROM main.TAPPENZ ORDER BY rowid"));
        while (q.next()) {
            Eset e;
            e.rowid = q.value(0).toLongLong();
            e.tazon = textOf(q.value(1));
            e.tajKulcs = tajKulcs(textOf(q.value(2)));
            e.gyerekKulcs = tajKulcs(textOf(q.value(3)));
            e.lezart = !textOf(q.value(4)).trimmed().isEmpty();
            e.ervenyes = textOf(q.value(5)) == QStringLiteral("0");
            const int i = int(m_esetek.size());
            if (!e.tazon.trimmed().isEmpty())
                m_esetTazon.insert(azonKulcs(e.tazon), i);
            for (const QString &k : {e.tajKulcs, e.gyerekKulcs})
                if (!k.isEmpty()) {
                    m_esetKulcs[k].append(i);
                    m_peldany.insert(k, textOf(k == e.tajKulcs ? q.value(2) : q.value(3)));
                }
            m_esetek.push_back(std::move(e));
        }
    }

    // The closing-coded sheets without a link (those appended after the row
    // `utanaSor`, when given).
    void celokBeolvasasa()
    {
        QString sql =
            QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szem_szam, b.K_kep FROM main.BETEG b "
                           "WHERE TRIM(b.K_kep) IN ('3', '4', '5') "
                           "AND NOT EXISTS (SELECT 1 FROM main.TappenzZaras z WHERE z.ZaroAzon = TRIM(b.Azonosito))");
        QVariantList values;
        if (m_utanaSor) {
            sql += QStringLiteral(" AND b.rowid > ?");
            values << *m_utanaSor;
        }
        QSqlQuery q = lum::data::exec(m_db, sql, values);
        while (q.next()) {
            const int i = lapFelvetel(q, false, QString());
            m_lapok[size_t(i)].cel = true;
            const QString taj = textOf(q.value(2));
            if (m_lapok[size_t(i)].tajKulcs.isEmpty())
                ++m_eredmeny.eldonthetetlen; // a sheet without a TAJ names nobody's case
            else
                szemelyFelvetel(m_lapok[size_t(i)].tajKulcs, taj);
        }
    }

    // A sheet row read as (rowid, Azonosito, Szem_szam, K_kep); once.
    int lapFelvetel(const QSqlQuery &q, bool kapcsolt, const QString &kapcsoltEset)
    {
        const qint64 rowid = q.value(0).toLongLong();
        if (const auto it = m_lapSor.constFind(rowid); it != m_lapSor.constEnd())
            return *it;
        Lap l;
        l.rowid = rowid;
        l.azon = textOf(q.value(1));
        l.tajKulcs = tajKulcs(textOf(q.value(2)));
        const int k = keresokepessegKod(textOf(q.value(3)));
        l.zaro = k >= 3 && k <= 5;
        l.kapcsolt = kapcsolt;
        l.kapcsoltEset = kapcsoltEset;
        const int i = int(m_lapok.size());
        m_lapok.push_back(std::move(l));
        m_lapSor.insert(rowid, i);
        return i;
    }

    void szemelyFelvetel(const QString &kulcs, const QString &taj)
    {
        if (kulcs.isEmpty())
            return;
        if (!m_peldany.contains(kulcs))
            m_peldany.insert(kulcs, taj);
        m_csoportok.gyoker(kulcs);
        if (!m_beolvasott.contains(kulcs))
            m_sor.append(kulcs);
    }

    // Every person the sheets to work out are tied to, through the cases
    // and their opening sheets: their closing-coded sheets and their cases.
    void szemelyekBeolvasasa()
    {
        QSqlQuery &lapjai = lum::data::prepared(
            m_db, QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szem_szam, b.K_kep, z.ZaroAzon IS NOT NULL, z.TAZON "
                                 "FROM main.BETEG b LEFT JOIN main.TappenzZaras z ON z.ZaroAzon = TRIM(b.Azonosito) "
                                 "WHERE b.Szem_szam = ? AND TRIM(b.K_kep) IN ('3', '4', '5')"));
        QSqlQuery &nyitoLap = lum::data::prepared(
            m_db, QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szem_szam, b.K_kep, z.ZaroAzon IS NOT NULL, z.TAZON "
                                 "FROM main.BETEG b LEFT JOIN main.TappenzZaras z ON z.ZaroAzon = TRIM(b.Azonosito) "
                                 "WHERE b.Azonosito = ? ORDER BY b.rowid LIMIT 1"));
        QSet<int> latottEsetek;
        while (!m_sor.isEmpty()) {
            const QString kulcs = m_sor.takeFirst();
            if (m_beolvasott.contains(kulcs))
                continue;
            m_beolvasott.insert(kulcs);
            lapjai.addBindValue(m_peldany.value(kulcs));
            lum::data::exec(lapjai);
            while (lapjai.next())
                lapFelvetel(lapjai, lapjai.value(4).toBool(), textOf(lapjai.value(5)));
            lapjai.finish();
            for (const int e : m_esetKulcs.value(kulcs)) {
                if (latottEsetek.contains(e))
                    continue;
                latottEsetek.insert(e);
                Eset &eset = m_esetek[size_t(e)];
                for (const QString &k : {eset.tajKulcs, eset.gyerekKulcs}) {
                    m_csoportok.egyesit(kulcs, k);
                    szemelyFelvetel(k, m_peldany.value(k));
                }
                nyitoLap.addBindValue(eset.tazon);
                lum::data::exec(nyitoLap);
                if (nyitoLap.next()) {
                    const int l = lapFelvetel(nyitoLap, nyitoLap.value(4).toBool(), textOf(nyitoLap.value(5)));
                    eset.nyitoLap = l;
                    const QString lapTaj = textOf(nyitoLap.value(2));
                    m_csoportok.egyesit(kulcs, m_lapok[size_t(l)].tajKulcs);
                    szemelyFelvetel(m_lapok[size_t(l)].tajKulcs, lapTaj);
                }
                nyitoLap.finish();
            }
        }
    }

    // The group of a case: that of the persons it names.
    QString esetCsoport(const Eset &e) { return m_csoportok.gyoker(e.tajKulcs.isEmpty() ? e.gyerekKulcs : e.tajKulcs); }

    struct Csoport {
        std::vector<int> esetek, lapok;
        bool celja = false;
    };

    ZarasLevezetes visszajatszas()
    {
        QHash<QString, Csoport> csoportok;
        for (int i = 0; i < int(m_lapok.size()); ++i) {
            const Lap &l = m_lapok[size_t(i)];
            if (l.tajKulcs.isEmpty()) {
                // an opening sheet without a TAJ: its case's group takes it
                continue;
            }
            Csoport &c = csoportok[m_csoportok.gyoker(l.tajKulcs)];
            c.lapok.push_back(i);
            c.celja = c.celja || l.cel;
        }
        for (int i = 0; i < int(m_esetek.size()); ++i) {
            const Eset &e = m_esetek[size_t(i)];
            if (e.tajKulcs.isEmpty() && e.gyerekKulcs.isEmpty())
                continue;
            const QString g = esetCsoport(e);
            if (const auto it = csoportok.find(g); it != csoportok.end())
                it->esetek.push_back(i);
        }
        std::vector<std::pair<QString, QString>> irando; // sheet, case (null: closed nothing)
        for (auto it = csoportok.begin(); it != csoportok.end(); ++it) {
            if (!it->celja)
                continue;
            std::vector<std::pair<int, QString>> eredmeny;
            const bool eldontheto = csoportJatszasa(*it, eredmeny);
            for (const auto &[lap, eset] : eredmeny) {
                if (!m_lapok[size_t(lap)].cel)
                    continue;
                if (eldontheto) {
                    irando.emplace_back(m_lapok[size_t(lap)].azon.trimmed(), eset);
                    ++m_eredmeny.kapcsolt;
                } else {
                    ++m_eredmeny.eldonthetetlen;
                }
            }
        }
        QSqlQuery &ir = lum::data::prepared(
            m_db,
            QStringLiteral("INSERT OR IGNORE INTO main.\"TappenzZaras\" (\"ZaroAzon\", \"TAZON\") VALUES (?, ?)"));
        for (const auto &[lap, eset] : irando) {
            ir.addBindValue(lap);
            ir.addBindValue(eset.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(eset));
            lum::data::exec(ir);
            ir.finish();
        }
        return m_eredmeny;
    }

    // The saves of one group replayed in the order their sheets were stored.
    // `eredmeny` gets what each sheet without a link closed; false when the
    // records cannot tell.
    bool csoportJatszasa(const Csoport &cs, std::vector<std::pair<int, QString>> &eredmeny)
    {
        enum Fajta { Nyitas, Zaras };
        struct Lepes {
            qint64 sor;
            Fajta fajta;
            int index; // a case for an opening, a sheet for a closing
        };
        std::vector<Lepes> lepesek;
        QSet<int> nyitoLapok;
        for (const int e : cs.esetek) {
            const Eset &eset = m_esetek[size_t(e)];
            if (!eset.szamit())
                continue;
            if (eset.nyitoLap < 0)
                return false; // when it was opened is unknown
            const Lap &nyito = m_lapok[size_t(eset.nyitoLap)];
            if (nyito.tajKulcs.isEmpty())
                return false;
            lepesek.push_back({nyito.rowid, Nyitas, e});
            nyitoLapok.insert(eset.nyitoLap);
        }
        for (const int l : cs.lapok) {
            if (!m_lapok[size_t(l)].zaro)
                continue;
            // A sheet that opened a case and bears a closing code now was
            // corrected at a time no record keeps.
            if (nyitoLapok.contains(l))
                return false;
            lepesek.push_back({m_lapok[size_t(l)].rowid, Zaras, l});
        }
        std::sort(lepesek.begin(), lepesek.end(), [](const Lepes &a, const Lepes &b) { return a.sor < b.sor; });

        // The identifiers of one workstation rise in the order it stored them.
        QHash<QString, qint64> utolsoSzam;
        for (const Lepes &s : lepesek) {
            const Lap &l = m_lapok[size_t(s.fajta == Nyitas ? m_esetek[size_t(s.index)].nyitoLap : s.index)];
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

        enum Allapot { Meg, Nyitott, Lezart };
        QHash<int, Allapot> allapot;
        for (const int e : cs.esetek)
            if (m_esetek[size_t(e)].szamit())
                allapot.insert(e, Meg);
        // The open case of a TAJ as the save finds it: the first in TAPPENZ's order.
        const auto nyitottja = [&](const QString &kulcs) {
            for (const int e : m_esetKulcs.value(kulcs))
                if (allapot.value(e, Meg) == Nyitott)
                    return e;
            return -1;
        };
        for (const Lepes &s : lepesek) {
            if (s.fajta == Nyitas) {
                const Lap &nyito = m_lapok[size_t(m_esetek[size_t(s.index)].nyitoLap)];
                if (nyitottja(nyito.tajKulcs) >= 0)
                    return false; // the save opens no case while one is open
                allapot[s.index] = Nyitott;
                continue;
            }
            const Lap &lap = m_lapok[size_t(s.index)];
            if (lap.kapcsolt) {
                if (lap.kapcsoltEset.isNull())
                    continue;
                const auto it = m_esetTazon.constFind(azonKulcs(lap.kapcsoltEset));
                if (it == m_esetTazon.constEnd())
                    continue; // the case is gone with its opening sheet
                if (allapot.value(*it, Lezart) != Nyitott)
                    return false;
                allapot[*it] = Lezart;
                continue;
            }
            const int e = nyitottja(lap.tajKulcs);
            if (e >= 0) {
                allapot[e] = Lezart;
                eredmeny.emplace_back(s.index, m_esetek[size_t(e)].tazon);
            } else {
                eredmeny.emplace_back(s.index, QString());
            }
        }
        // What the replay leaves must be what TAPPENZ holds.
        for (auto it = allapot.constBegin(); it != allapot.constEnd(); ++it)
            if ((it.value() == Lezart) != m_esetek[size_t(it.key())].lezart)
                return false;
        return true;
    }

    QSqlDatabase m_db;
    std::optional<qint64> m_utanaSor;
    std::vector<Eset> m_esetek;
    QHash<QString, int> m_esetTazon;        // case by its TAZON
    QHash<QString, QList<int>> m_esetKulcs; // cases naming a TAJ, in TAPPENZ's order
    QHash<QString, QString> m_peldany;      // a TAJ as stored, by its key
    std::vector<Lap> m_lapok;
    QHash<qint64, int> m_lapSor;
    Csoportok m_csoportok;
    QStringList m_sor;
    QSet<QString> m_beolvasott;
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

ZarasLevezetes levezetes(QSqlDatabase db, std::optional<qint64> utanaSor)
{
    for (const QString &utasitas : zarasTablaUtasitasai())
        lum::data::exec(db, utasitas);
    return Levezetes(db, utanaSor).futtat();
}

} // namespace

QString zarasTablaDdl(const QString &schema)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.\"TappenzZaras\" (\"ZaroAzon\" TEXT(10) COLLATE HU "
                          "PRIMARY KEY, \"TAZON\" TEXT(10) COLLATE HU)")
        .arg(schema);
}

ZarasLevezetes zarasKapcsolatokLevezetese(QSqlDatabase db, std::optional<qint64> utanaSor)
{
    return egysegben(db, [&] { return levezetes(db, utanaSor); });
}

ZarasLevezetes zarasKapcsolatokLevezetese(std::optional<qint64> utanaSor)
{
    return zarasKapcsolatokLevezetese(lum::data::db(DbFile::Lumdata), utanaSor);
}

void zarasKapcsolatokElokeszitese()
{
    if (lum::data::hasTable(DbFile::Lumdata, kTabla))
        return;
    const QSqlDatabase db = lum::data::db(DbFile::Lumdata);
    egysegben(db, [&] { return levezetes(db, std::nullopt); });
}

bool zarasKapcsolatokElokesziteseProba()
{
    try {
        if (lum::data::hasTable(DbFile::Lumdata, kTabla))
            return true;
        const QSqlDatabase db = lum::data::db(DbFile::Lumdata);
        // Never a wait for another program here: the table is made the next
        // time the file is free.
        sqlite3 *handle = lum::data::handleOf(db);
        lum::data::waitForLocks(handle, 0);
        const auto vissza = qScopeGuard([handle] { lum::data::waitForLocks(handle, lum::data::kBusyTimeoutMs); });
        egysegben(db, [&] { return levezetes(db, std::nullopt); });
        return true;
    } catch (const lum::data::DbError &) {
        return false;
    }
}

} // namespace lum::sheet
