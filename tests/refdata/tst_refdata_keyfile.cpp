// The institution window when the key of the protected passwords is lost: it
// names the key file and asks for the password again, and the store that
// follows makes a new key.
#include "platform/dialogs.h"
#include "platform/secret.h"
#include "platform/setupini.h"
#include "refdata/institution.h"
#include "refdata/intad.h"
#include "tests/support/workfolder.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace lum::refdata;

// Drives the institution window after its stored password's key file is deleted, overwritten with
// a few bytes, or replaced by a 32-byte key of its own, then checks the message, the store and the
// next activation.
class TestKeyFile : public QObject {
    Q_OBJECT
private slots:
    // Each row names the loss, a word the message must contain for it, and whether the store must
    // leave a different key file; a replaced 32-byte key is expected to survive unchanged, the
    // other two not.
    void lostKeyIsNamedAndRenewedByTheStore_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("newKey");
        QTest::newRow("key file missing") << QStringLiteral("missing") << QStringLiteral("hiányzik") << true;
        QTest::newRow("key file damaged") << QStringLiteral("damaged") << QStringLiteral("sérült") << true;
        QTest::newRow("another key") << QStringLiteral("another") << QStringLiteral("más kulccsal") << false;
    }
    void lostKeyIsNamedAndRenewedByTheStore()
    {
        QFETCH(QString, loss);
        QFETCH(QString, said);
        QFETCH(bool, newKey);
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // The settings point into the fresh work folder before the password is saved, so every row
        // starts from its own files.
        lum::settings::setIniPath(folder.file(QStringLiteral("setup.ini")));
        QVERIFY(saveZudak(QStringLiteral("orvos"), QStringLiteral("régi jelszó")));
        const QString key = lum::secret::keyFilePath();
        {
            QFile f(key);
            if (loss == QStringLiteral("missing")) {
                QVERIFY(f.remove());
            } else {
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(loss == QStringLiteral("damaged") ? QByteArray("sérült") : QByteArray(32, 'k'));
            }
        }
        // The key file as the window will find it: empty when removed, since the open then fails.
        const QByteArray keyBefore = [&] {
            QFile f(key);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        intad w;
        w.show();
        // Activation keeps the stored name in Text6 but leaves the password empty and shows
        // exactly one message naming the key file.
        w.Form_Activate();
        QCOMPARE(w.Text6->text(), QStringLiteral("orvos"));
        QCOMPARE(w.Text7->text(), QString());
        QCOMPARE(script.shown().size(), 1);
        const QString message = script.last().text;
        QVERIFY2(message.contains(key), qPrintable(message));
        QVERIFY2(message.contains(said), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("újra meg kell adni")), qPrintable(message));

        // The password typed again is stored; a lost key is replaced by a new
        // one, a usable key never.
        w.Text1->setText(QStringLiteral("Név"));
        w.Text2->setText(QStringLiteral("1234"));
        w.Text3->setText(QStringLiteral("12345"));
        w.Text4->setText(QStringLiteral("123456789"));
        w.Text5->setText(QStringLiteral("Pécs"));
        w.Text8->setText(QStringLiteral("0201"));
        w.Text7->setText(QStringLiteral("új jelszó"));
        w.SSCommand1_Click();
        QCOMPARE(w.SSPanel9->text(), QStringLiteral(" Adatok tárolása megtörtént!"));
        QCOMPARE(zudakPassword(), QStringLiteral("új jelszó"));
        QCOMPARE(lum::secret::keyState(), lum::secret::KeyState::Usable);
        QFile f(key);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // For a missing key keyBefore is empty and any written key differs, giving true; for the
        // row with another key the same 32 'k' bytes are read back, giving false.
        QCOMPARE(f.readAll() != keyBefore, newKey);

        // The next activation reads it without a word.
        script.clear();
        // A second activation with the renewed key must fill Text7 and show no message at all.
        w.Form_Activate();
        QCOMPARE(w.Text7->text(), QStringLiteral("új jelszó"));
        QVERIFY(script.shown().isEmpty());
    }
};

QTEST_MAIN(TestKeyFile)
#include "tst_refdata_keyfile.moc"
