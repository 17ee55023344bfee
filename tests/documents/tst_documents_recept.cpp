// The prescription header: the blank drawn at its places plus the offsets
// (recorded exactly, and rendered to PDF), refused whole when a place lies
// off the page, and the prescription window filled from the entry window.
#include "documents/recept.h"
#include "documents/receptform.h"
#include "documents/register.h"

#include "../sheet/sheetfixture.h"
#include "pdftext.h"
#include "tests/support/workfolder.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "platform/setupini.h"
#include "print/printer.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::test::sheet;
namespace pdf = lum::test::pdf;
namespace doc = lum::documents;

namespace {

// Truncate replaces any earlier content, so each row's text is the whole file.
void writeIni(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The birth date is already spread, and the ENY and EU values carry their mask hyphens. The
// doctor's angle brackets check that the text is printed as it stands.
doc::ReceptFields sampleFields()
{
    doc::ReceptFields f;
    f.RNev = QStringLiteral("Kovács János");
    f.RSzuletesiIdo = QStringLiteral("1  9  8  0  1  1  0  3");
    f.RCime = QStringLiteral("1111 - Budapest, Fő utca 2.");
    f.ENy_1 = QStringLiteral("XY-876543");
    f.EU_1 = QStringLiteral("HUN-ABCDEFGKLMNPQ-RST");
    f.RTajSzam = kTaj;
    f.BNO_1 = QStringLiteral("J0190");
    f.RDatum = QStringLiteral("2026.12.14.");
    f.RGyOrvos = QStringLiteral("Dr. <Nagy> Péter"); // plain text, no mark-up
    return f;
}

// The places of the nine lines with both offsets 0, twips.
const QList<QPoint> kPlaces{{500, 2200}, {3300, 2000}, {200, 2600},  {3150, 2600}, {600, 3100},
                            {150, 3700}, {2200, 3700}, {3400, 3700}, {3500, 8900}};

} // namespace

// The offsets and the ini path are shared between tests, so cleanup() resets both after every
// test.
class TestDocumentsRecept : public QObject {
    Q_OBJECT

    lum::clock::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

private slots:
    // prescriptionOffsets() returns something assignable, so this clears the offsets themselves.
    void cleanup()
    {
        doc::prescriptionOffsets() = {};
        lum::settings::setIniPath(QString());
    }

    // spreadText trims the text, then puts two blanks between its characters.
    void spreadTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spread");
        // "J0190" has five characters and four gaps, so 5 + 4 × 2 = 13 characters.
        QTest::newRow("diagnosis") << "J0190"
                                   << "J  0  1  9  0";
        QTest::newRow("trailing blanks go") << "AB  "
                                            << "A  B";
        QTest::newRow("leading blanks go") << " AB"
                                           << "A  B";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a mask's hyphen spreads") << "12-34"
                                                 << "1  2  -  3  4";
        // The empty ENY mask trims down to its hyphen alone.
        QTest::newRow("empty ENY box: its hyphen only") << "  -      "
                                                        << "-";
    }
    void spreadTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, spread);
        QCOMPARE(doc::spreadText(text), spread);
        if (text == QStringLiteral("J0190"))
            QCOMPARE(doc::spreadText(text).size(), 13);
    }

    // Each activation of the window reads TOP and LEFT; a key without a
    // usable whole number leaves its offset as it was.
    void offsetsFromSetupIni_data()
    {
        // Offsets are set to 5 and 7 before each activation, so unchanged rows expect 5 and 7.
        QTest::addColumn<QByteArray>("veny");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        // the offsets were 5 and 7 before
        QTest::newRow("top only") << QByteArray("[VENY]\r\nTOP=12\r\n") << 12 << 7;
        QTest::newRow("both") << QByteArray("[VENY]\r\nTOP=-30\r\nLEFT=250\r\n") << -30 << 250;
        QTest::newRow("not a number") << QByteArray("[VENY]\r\nTOP=abc\r\nLEFT=\r\n") << 5 << 7;
        // 40000 is above 32767 and -32769 is below -32768, the limits of qint16, so both keep
        // their old values.
        QTest::newRow("out of range") << QByteArray("[VENY]\r\nTOP=40000\r\nLEFT=-32769\r\n") << 5 << 7;
        // 12.6 rounds to 13. " 32767 " is read despite its blanks and sits exactly at the upper
        // limit.
        QTest::newRow("decimal rounded") << QByteArray("[VENY]\r\nTOP=12.6\r\nLEFT= 32767 \r\n") << 13 << 32767;
        QTest::newRow("no section") << QByteArray("[ADATLAP_DEF]\r\nTOP=1\r\n") << 5 << 7;
    }
    void offsetsFromSetupIni()
    {
        QFETCH(QByteArray, veny);
        QFETCH(int, top);
        QFETCH(int, left);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("setup.ini"));
        writeIni(ini, veny);
        lum::settings::setIniPath(ini);
        doc::prescriptionOffsets() = {5, 7};
        doc::ReceptForm w;
        // Form_Activate is called directly, so no window has to be shown.
        w.Form_Activate();
        QCOMPARE(int(doc::prescriptionOffsets().VenyFelsoMargo), top);
        QCOMPARE(int(doc::prescriptionOffsets().VenyBalMargo), left);
    }

    // Every line at its place plus the offsets, bold Times at its size, the
    // spread fields spread; one job, one page, ended.
    void linesAtTheirPlaces_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::newRow("no offsets") << 0 << 0;
        QTest::newRow("left only") << 0 << 100;
        QTest::newRow("top only") << 100 << 0;
        QTest::newRow("both, negative left") << 250 << -100;
    }
    void linesAtTheirPlaces()
    {
        QFETCH(int, top);
        QFETCH(int, left);
        // The recording backend keeps each text run with its place and font, for the exact checks
        // below.
        lum::print::RecordingPrinterBackend backend;
        lum::print::PrinterBackendOverride o(&backend);
        // Offsets are in twips and stored as qint16.
        doc::prescriptionOffsets() = {qint16(top), qint16(left)};
        lum::ui::Script script;
        QVERIFY(doc::Recept_Nyom(sampleFields()));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(backend.jobs().size(), 1);
        const auto &job = backend.jobs().first();
        QVERIFY(job.finished);
        // Each run lies at its place plus the offsets. In the "both, negative left" row the name
        // lands at 500 − 100 = 400 across and 2200 + 250 = 2450 down.
        QCOMPARE(job.orientation, 1);
        QCOMPARE(job.surface->pagesEnded(), 1);
        const auto runs = job.surface->runs(0);
        const QStringList texts{QStringLiteral("Kovács János"),
                                QStringLiteral("1  9  8  0  1  1  0  3"),
                                QStringLiteral("1111 - Budapest, Fő utca 2."),
                                QStringLiteral("X  Y  -  8  7  6  5  4  3"),
                                QStringLiteral("H  U  N  -  A  B  C  D  E  F  G  K  L  M  N  P  Q  -  R  S  T"),
                                kTaj,
                                QStringLiteral("J  0  1  9  0"),
                                QStringLiteral("2026.12.14."),
                                QStringLiteral("Dr. <Nagy> Péter")};
        // Font sizes in the order of kPlaces. The birth date alone is 12.
        const QList<double> sizes{10, 12, 10, 11, 11, 11, 11, 11, 10};
        QCOMPARE(runs.size(), 9);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(runs.at(i).text, texts.at(i));
            QCOMPARE(runs.at(i).x, double(kPlaces.at(i).x() + left));
            QCOMPARE(runs.at(i).y, double(kPlaces.at(i).y() + top));
            QCOMPARE(runs.at(i).font.size, sizes.at(i));
            QVERIFY(runs.at(i).font.bold);
            QCOMPARE(runs.at(i).font.name, QStringLiteral("Times New Roman CE"));
        }
    }

    // An empty field and a blank-only field each print no run.
    void emptyFieldPrintsNothing()
    {
        lum::print::RecordingPrinterBackend backend;
        lum::print::PrinterBackendOverride o(&backend);
        doc::ReceptFields f = sampleFields();
        f.RGyOrvos.clear();
        f.BNO_1 = QStringLiteral("   ");
        QVERIFY(doc::Recept_Nyom(f));
        const auto runs = backend.jobs().first().surface->runs(0);
        // The doctor and diagnosis runs are gone, so 9 − 2 = 7. The date moves up to the last
        // index but keeps its place, 3400 across.
        QCOMPARE(runs.size(), 7);
        QCOMPARE(runs.last().text, QStringLiteral("2026.12.14."));
        QCOMPARE(runs.last().x, 3400.0);
        // The TAJ stays at index 5 because every run before it is still printed.
        QCOMPARE(runs.at(5).text, kTaj);
    }

    // A place off the printable page refuses the whole blank before anything
    // is drawn: no job is started, the user is told.
    void offThePageRefusedWhole_data()
    {
        // The recording page is 12000 × 16000 twips.
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString page = QStringLiteral("A recept nem fér el a nyomtatható területen");
        // the recording page is 12000 x 16000 twips
        QTest::newRow("doctor field below the page") << 7000 << 0 << QStringLiteral("Kovács János") << page;
        // The address sits at 200 across, so a left offset of -201 puts it at -1.
        QTest::newRow("address left of the page") << 0 << -201 << QStringLiteral("Kovács János") << page;
        QTest::newRow("name past the right edge") << 0 << 0 << QString(200, QLatin1Char('W')) << page;
        // 23868 + 8900 = 32768, one past the qint16 maximum. This gives a different message,
        // without the margins.
        QTest::newRow("16-bit overflow") << 23868 << 0 << QStringLiteral("Kovács János")
                                         << QStringLiteral("Hiba lépett fel a nyomtatás során!6");
    }
    void offThePageRefusedWhole()
    {
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(QString, name);
        QFETCH(QString, message);
        lum::print::RecordingPrinterBackend backend;
        lum::print::PrinterBackendOverride o(&backend);
        doc::prescriptionOffsets() = {qint16(top), qint16(left)};
        doc::ReceptFields f = sampleFields();
        f.RNev = name;
        lum::ui::Script script;
        // The whole blank is refused before a job starts, with a single exclamation dialog.
        QVERIFY(!doc::Recept_Nyom(f));
        QVERIFY(backend.jobs().isEmpty());
        QCOMPARE(script.shown().size(), 1);
        QVERIFY2(script.last().text.startsWith(message), qPrintable(script.last().text));
        QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
        if (message != QStringLiteral("Hiba lépett fel a nyomtatás során!6"))
            QVERIFY(script.last().text.contains(QStringLiteral("(felső margó: %1, bal margó: %2)").arg(top).arg(left)));
        // just inside: the last line still fits
        if (top == 7000) {
            // 16000 − 8900 − 200 = 6900: the doctor line ends exactly at the page bottom and
            // prints.
            doc::prescriptionOffsets() = {qint16(16000 - 8900 - 200), 0};
            QVERIFY(doc::Recept_Nyom(f));
            QCOMPARE(backend.jobs().size(), 1);
        }
    }

    void printerFailuresShown()
    {
        lum::ui::Script script;
        {
            // An empty printer list gives the prescription's own no-printer message.
            lum::print::RecordingPrinterBackend none(QList<lum::print::PrinterEntry>{});
            lum::print::PrinterBackendOverride o(&none);
            QVERIFY(!doc::Recept_Nyom(sampleFields()));
        }
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs telepítve nyomtató, a recept nem nyomtatható ki!")});
        // Clears the recorded dialogs so the next block's count starts at zero.
        script.clear();
        {
            lum::print::RecordingPrinterBackend failing;
            // After failing on its first page, the job is aborted, never finished, and one
            // exclamation message is shown.
            failing.failAfterPages(1);
            lum::print::PrinterBackendOverride o(&failing);
            QVERIFY(!doc::Recept_Nyom(sampleFields()));
            QCOMPARE(failing.jobs().size(), 1);
            QVERIFY(failing.jobs().first().aborted);
            QVERIFY(!failing.jobs().first().finished);
        }
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
    }

    // The blank rendered to PDF: its texts as the blank shows them, each at
    // its place, and an offset moves every one of them by the same amount.
    void renderedToPdf()
    {
        QTemporaryDir dir;
        // Returns the file path only when printing succeeded with no dialog; otherwise an empty
        // string.
        const auto render = [&](const QString &name, qint16 top, qint16 left) {
            const QString file = dir.filePath(name);
            lum::print::PdfPrinterBackend backend(file);
            lum::print::PrinterBackendOverride o(&backend);
            doc::prescriptionOffsets() = {top, left};
            lum::ui::Script script;
            const bool printed = doc::Recept_Nyom(sampleFields());
            return printed && script.shown().isEmpty() ? file : QString();
        };
        const QString plain = render(QStringLiteral("plain.pdf"), 0, 0);
        const QString moved = render(QStringLiteral("moved.pdf"), 1134, 567); // 2 cm down, 1 cm right
        QVERIFY(!plain.isEmpty() && !moved.isEmpty());
        QCOMPARE(pdf::pages(plain), 1);
        // "Times New Roman CE" is drawn with the Times face's metric twin, bold
        QVERIFY(
            pdf::run(QStringLiteral("/usr/bin/pdffonts"), {plain}).contains(QStringLiteral("LiberationSerif-Bold")));
        // The patterns use " +" because the layout text shows the spread characters one or more
        // blanks apart.
        const QString text = pdf::text(plain);
        // the layout text shows the spread characters one blank apart (the
        // recording checks the two blanks exactly)
        for (const QString &line : {QStringLiteral("Kovács János"), QStringLiteral("1111 - Budapest, Fő utca 2."),
                                    QStringLiteral("J +0 +1 +9 +0"), QStringLiteral("X +Y +- +8 +7 +6 +5 +4 +3"),
                                    QStringLiteral("1 +9 +8 +0 +1 +1 +0 +3"), kTaj, QStringLiteral("2026\\.12\\.14\\."),
                                    QStringLiteral("Dr\\. <Nagy> Péter")})
            QVERIFY2(text.contains(QRegularExpression(line)), qPrintable(line + QStringLiteral("\n") + text));
        // the first word of each line, in the order of the places
        const QStringList first{QStringLiteral("Kovács"), QStringLiteral("9"),           QStringLiteral("1111"),
                                QStringLiteral("X"),      QStringLiteral("H"),           kTaj,
                                QStringLiteral("J"),      QStringLiteral("2026.12.14."), QStringLiteral("Dr.")};
        // "9" is the birth date's second digit: one spread step right of its start
        const auto plainWords = pdf::words(plain);
        const auto movedWords = pdf::words(moved);
        // PDF coordinates are points, and 20 twips make a point, so each place divided by 20 gives
        // the expected position.
        for (int i = 0; i < first.size(); ++i) {
            const pdf::Word a = pdf::word(plainWords, first.at(i));
            const pdf::Word b = pdf::word(movedWords, first.at(i));
            QVERIFY2(!a.text.isEmpty() && !b.text.isEmpty(), qPrintable(first.at(i)));
            // The x check skips the birth date, whose first word is its second digit.
            if (i != 1)
                QVERIFY2(qAbs(a.xMin - kPlaces.at(i).x() / 20.0) < 1.5,
                         qPrintable(QStringLiteral("%1 x %2").arg(first.at(i)).arg(a.xMin)));
            // the top of the glyph box lies a little below the line's top
            QVERIFY2(a.yMin >= kPlaces.at(i).y() / 20.0 - 0.5 && a.yMin < kPlaces.at(i).y() / 20.0 + 4,
                     qPrintable(QStringLiteral("%1 y %2").arg(first.at(i)).arg(a.yMin)));
            // The shift must be 567 / 20 = 28.35 pt right and 1134 / 20 = 56.7 pt down, within 0.2
            // pt for every word.
            QVERIFY(qAbs(b.xMin - a.xMin - 567 / 20.0) < 0.2);
            QVERIFY(qAbs(b.yMin - a.yMin - 1134 / 20.0) < 0.2);
        }
    }

    // "Recept (fejelés)..." opens the window filled from the sheet, the entry
    // window disabled; "Nyomtat (fejel)" asks, prints and closes; "Kilép",
    // the close box and a No print nothing.
    void openedFromTheEntryWindow()
    {
        lum::test::WorkFolder folder;
        const QString ini = folder.file(QStringLiteral("setup.ini"));
        // TOP=12 lets the activation check below show that the ini file was read.
        writeIni(ini, "[VENY]\r\nTOP=12\r\n");
        lum::settings::setIniPath(ini);
        alapadatok();
        // Clears the links, then registers the documents, so the entry window's button is wired to
        // the prescription window.
        lum::sheet::companionLinks() = {};
        lum::documents::registerDocuments();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.pdf"));
        lum::print::PdfPrinterBackend backend(file);
        lum::print::PrinterBackendOverride o(&backend);

        // The entry window is created with new and deleted at the end of the test.
        auto *entry = new lum::sheet::lumad;
        auto rec = teljesLap();
        rec.Text14 = QStringLiteral("123");
        entry->setRecord(rec);
        entry->show();
        // Clicks the entry window's button, then returns the visible prescription window among the
        // top-level widgets, or nullptr.
        const auto open = [&]() -> doc::ReceptForm * {
            entry->findChild<QPushButton *>(QStringLiteral("SSCommand1"))->click();
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<doc::ReceptForm *>(t); f && f->isVisible())
                    return f;
            return nullptr;
        };
        // QPointer turns null when the window is deleted, which the check after printing relies
        // on.
        QPointer<doc::ReceptForm> w = open();
        QVERIFY(w);
        QVERIFY(!entry->isEnabled());
        QCOMPARE(w->windowTitle(), QStringLiteral("Recept(fejelés) kiállítása"));
        QCOMPARE(w->RNev->text(), QStringLiteral("Kovács János"));
        QCOMPARE(w->RCime->text(), QStringLiteral("1111 - Budapest, Fő utca 2."));
        QCOMPARE(w->RSzuletesiIdo->text(), QStringLiteral("1  9  8  0  1  1  0  3"));
        QCOMPARE(w->RTajSzam->text(), kTaj);
        QCOMPARE(w->BNO_1->text(), QStringLiteral("J0190"));
        QCOMPARE(w->RDatum->text(), QStringLiteral("2026.12.14."));
        // The journal number 123 is padded to eight digits and kept hidden on the form.
        QCOMPARE(w->Naploszam->text(), QStringLiteral("00000123"));
        QCOMPARE(w->Rmenny2->text(), QStringLiteral("1"));
        QVERIFY(w->Naploszam->isHidden() && w->Rmenny2->isHidden());
        // An empty mask shows only its fixed hyphens.
        QCOMPARE(w->ENy_1->maskText(), QStringLiteral("  -      "));
        QCOMPARE(w->EU_1->maskText(), QStringLiteral("   -             -   "));
        QCOMPARE(w->RKesz->objectName(), QStringLiteral("RKesz"));
        QCOMPARE(w->RKesz->text(), QStringLiteral("Nyomtat (fejel)"));
        QCOMPARE(w->RMegsem->text(), QStringLiteral("Kilép"));
        QCOMPARE(w->BNO_1->maxLength(), 5);

        // activation reads the offsets; Enter in the identifier goes on to the TAJ
        w->activateWindow();
        // Waiting for activation makes the form read the offsets, so TOP becomes 12.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(int(doc::prescriptionOffsets().VenyFelsoMargo), 12);
        w->VenyAzonosito->setFocus();
        QTest::keyClick(w->VenyAzonosito, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RTajSzam));
        // the focus colours: white behind dark red while typed in, silver after
        QCOMPARE(w->RTajSzam->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(w->RTajSzam->palette().color(QPalette::Text), QColor(192, 0, 0));
        QCOMPARE(w->VenyAzonosito->palette().color(QPalette::Base), QColor(192, 192, 192));
        QCOMPARE(w->VenyAzonosito->palette().color(QPalette::Text), QColor(128, 0, 0));
        QWidget *next = w->RTajSzam;
        // Each step follows the focus chain, skipping widgets without tab focus, and must reach
        // the next expected field in this order.
        for (QWidget *expected : std::initializer_list<QWidget *>{w->RDatum, w->RGyOrvos, w->BNO_1, w->EU_1, w->ENy_1,
                                                                  w->RMegsem, w->RKesz}) {
            next = next->nextInFocusChain();
            while (!(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            QCOMPARE(next, expected);
        }

        // No: nothing printed, the typed values stay
        QTest::keyClicks(w->RGyOrvos, QStringLiteral("Nagy Peter"));
        // the ENY box takes any character, its hyphen kept in place
        w->ENy_1->setFocus();
        // The ENY box accepts letters too, and the hyphen stays after the second character.
        QTest::keyClicks(w->ENy_1, QStringLiteral("AB123456"));
        QCOMPARE(w->ENy_1->maskText(), QStringLiteral("AB-123456"));
        QVERIFY(!w->ENy_1->isEmptyMask());
        {
            lum::ui::Script script;
            script.answer(lum::ui::No);
            // Answering No prints nothing, leaves the window open, and keeps the typed doctor
            // name.
            w->RKesz->click();
            QCOMPARE(script.texts(),
                     QStringList{QStringLiteral("Valóban kinyomtassam a(z) Kovács János nevű betegnek a receptet ?")});
            QCOMPARE(script.last().buttons(), int(lum::ui::YesNo));
            QCOMPARE(script.last().icon(), int(lum::ui::Question));
        }
        QCOMPARE(backend.jobs(), 0);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->RGyOrvos->text(), QStringLiteral("Nagy Peter"));
        // Yes: printed, closed, the entry window enabled again
        {
            lum::ui::Script script;
            script.answer(lum::ui::Yes);
            // Answering Yes prints one job, closes the window and enables the entry window again.
            w->RKesz->click();
            QCOMPARE(script.shown().size(), 1);
        }
        QCOMPARE(backend.jobs(), 1);
        QVERIFY(pdf::text(file).contains(QStringLiteral("Nagy Peter")));
        // The typed ENY value reads back spread.
        QVERIFY(pdf::text(file).contains(QRegularExpression(QStringLiteral("A +B +- +1 +2 +3 +4 +5 +6"))));
        QVERIFY(entry->isEnabled());
        // QTRY_VERIFY waits until the window is deleted.
        QTRY_VERIFY(!w);

        // the close box and "Kilép": nothing printed, a fresh window next time
        w = open();
        QVERIFY(w);
        // A fresh window does not keep the doctor name typed earlier.
        QVERIFY(w->RGyOrvos->text().isEmpty());
        // Neither the close box nor "Kilép" prints, and both enable the entry window again.
        w->close();
        QVERIFY(entry->isEnabled());
        w = open();
        QVERIFY(w);
        w->RMegsem->click();
        QVERIFY(entry->isEnabled());
        QCOMPARE(backend.jobs(), 1);

        // Deleting the entry window and clearing the links keeps this test's wiring away from the
        // tests that follow.
        entry->close();
        delete entry;
        lum::sheet::companionLinks() = {};
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDocumentsRecept t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_recept.moc"
