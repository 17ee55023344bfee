// The memory a network transfer takes when its peer sends without end:
// every transfer of the program (the check's description and answer, the live
// update's version files and downloads) against the strict service of
// wsdlserver/, whose answers there never end, plain (no length, not chunked)
// or chunked (no last chunk). Each transfer runs in a child process of its
// own (this program again, with --probe), once on a core of its own and once
// pinned to one core together with a process that computes without pause,
// while the server runs free on the others. The child's peak (VmHWM) beyond
// what it held before the transfer stays within a few MB of what the transfer
// may keep: 1 MiB for a description document or an answer, 64 bytes for a
// version file, a block for a download (which goes to disk).
#include "network/onlinecheck.h"
#include "network/tajinfo.h"
#include "network/updatetransfer.h"
#include "platform/dialogs.h"
#include "tests/network/descriptionpeer.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lum::network;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// What a transfer may take beyond what it keeps: the socket's, the
// decoder's and the reader's buffers, and the growth of the kept bytes.
constexpr qint64 kAllowance = 4 * kMiB;
// The download limit of the probe: far more than the allowance, small
// enough to be written within seconds.
constexpr qint64 kProbeDownloadBytes = 8 * kMiB;
constexpr int kProbeTimeoutMs = 60000;

// A figure of /proc/self/status in bytes (VmHWM, VmRSS).
qint64 statusBytes(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Pins this process to one core and starts a process on that core that
// computes without pause until this one ends; its id.
pid_t shareCoreWithABusyProcess()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int core = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed))
            core = c; // the last one allowed
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
    const pid_t busy = fork();
    if (busy == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;)
            asm volatile("" ::: "memory");
    }
    return busy;
}

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kProbeTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// One check (Login, then getTajInfo) against a service address; the
// messages it showed.
QStringList check(const QString &address)
{
    lum::ui::Script script;
    bool ended = false;
    auto *client = new clsws_TAJInfo({address, kProbeTimeoutMs / 2}, {QStringLiteral("dr.teszt"), QStringLiteral("x")});
    client->wsm_login([&] {
        client->wsm_getTajInfo(getTajInfoInputs(kRequester, kModeByTaj, QStringLiteral("222222220")),
                               [&](std::optional<struct_TAJInfoReturn>) { ended = true; });
    });
    waitFor([&] { return ended; });
    delete client;
    return script.texts();
}

// The version search against a base address; the length of every version
// file read and the failure, if any.
QStringList versionSearch(const QString &base)
{
    UpdateSettings settings;
    settings.FrissUrl = base;
    VersionSearch search(settings);
    QStringList result;
    bool ended = false;
    QObject::connect(&search, &VersionSearch::versionRead,
                     [&](UpdateItem, const QString &text) { result << QString::number(text.size()); });
    QObject::connect(&search, &VersionSearch::finished, [&] { ended = true; });
    QObject::connect(&search, &VersionSearch::failed, [&](const QString &reason) {
        result << reason;
        ended = true;
    });
    search.start();
    waitFor([&] { return ended; });
    return result;
}

// One download into a temporary folder; its message.
QStringList download(const QString &address)
{
    QTemporaryDir folder;
    UrlDownload d;
    QString message = QStringLiteral("no end");
    QObject::connect(&d, &UrlDownload::finished,
                     [&](const TransferError &error) { message = error.ok() ? QStringLiteral("ok") : error.message; });
    d.start(address, folder.filePath(QStringLiteral("lumaren.exe")));
    waitFor([&] { return !d.isRunning(); });
    return {message};
}

// The child: warms the transfer up on an answer that ends, then runs it on
// the endless one; prints the peak and the resident size before.
int probe(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    const QString kind = QString::fromLatin1(argv[2]);
    const QString warmUp = QString::fromLatin1(argv[3]);
    const QString address = QString::fromLatin1(argv[4]);
    const bool busy = QByteArray(argv[5]) == "busy";
    const pid_t busyProcess = busy ? shareCoreWithABusyProcess() : 0;
    QCoreApplication app(argc, argv);
    // The authority of the test server's certificate, trusted.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificates(
        QSslCertificate::fromPath(lum::test::sourcePath(QStringLiteral("tests/network/soapserver/tls/ca.pem"))));
    QSslConfiguration::setDefaultConfiguration(trusting);
    TransferLimits limits;
    limits.downloadBytes = kProbeDownloadBytes;
    setTransferLimits(limits);
    const auto run = [&](const QString &at) {
        if (kind == QStringLiteral("check"))
            return check(at);
        if (kind == QStringLiteral("version"))
            return versionSearch(at);
        return download(at + QStringLiteral("/lumaren.exe"));
    };
    run(warmUp);
    const qint64 before = statusBytes("VmHWM:");
    const QStringList result = run(address);
    const qint64 peak = statusBytes("VmHWM:");
    if (busyProcess > 0) {
        kill(busyProcess, SIGKILL);
        waitpid(busyProcess, nullptr, 0);
    }
    const QJsonObject line{{QStringLiteral("before"), before},
                           {QStringLiteral("peak"), peak},
                           {QStringLiteral("result"), result.join(QStringLiteral(" | "))}};
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

} // namespace

class TestTransferMemory : public QObject {
    Q_OBJECT

private:
    lum::test::DescriptionPeer m_peer;
    QString m_peerProblem;

private slots:
    void initTestCase()
    {
        if (!m_peer.start(&m_peerProblem) && m_peerProblem.isEmpty())
            m_peerProblem = QStringLiteral("the loopback service did not start");
    }
    void cleanupTestCase() { m_peer.stop(); }

    void endlessAnswersStayWithinTheirBound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("warmUp");
        QTest::addColumn<QString>("address");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<QString>("result");
        const QString tooLarge = QStringLiteral("nagyobb 1024 KiB-nál");
        const QString tooLargeDownload = QStringLiteral("a fájl nagyobb, mint %1 MiB").arg(kProbeDownloadBytes / kMiB);
        struct Case {
            const char *name, *kind, *variant;
            bool tls;
            qint64 kept;
            QString result;
        };
        const Case cases[] = {
            {"answer", "check", "stream", false, kMiB, tooLarge},
            {"answer, chunked", "check", "chunked-stream", false, kMiB, tooLarge},
            {"answer, chunked, https", "check", "chunked-stream", true, kMiB, tooLarge},
            // Some 64 KiB that expand to 64 MiB.
            {"answer, compressed", "check", "gzip-bomb", false, kMiB, tooLarge},
            {"answer, bare deflate", "check", "raw-deflate-bomb", false, kMiB, tooLarge},
            {"description", "check", "description-stream", false, kMiB, tooLarge},
            {"description, chunked", "check", "description-chunked-stream", false, kMiB, tooLarge},
            // Each of the four version files is read up to its limit and
            // one byte more, which is then no version.
            {"version files", "version", "endless", false, 64, QStringLiteral("65 | 65 | 65 | 65")},
            {"version files, chunked", "version", "endless-chunked", false, 64, QStringLiteral("65 | 65 | 65 | 65")},
            {"download", "download", "endless", false, 0, tooLargeDownload},
            {"download, chunked", "download", "endless-chunked", false, 0, tooLargeDownload},
            {"download, chunked, https", "download", "endless-chunked", true, 0, tooLargeDownload},
        };
        // The warm-up reads a description that ends (and a version file and
        // a download that are not there) the same way, over https too.
        for (const Case &c : cases)
            for (const char *core : {"idle", "busy"})
                QTest::addRow("%s, %s core", c.name, core)
                    << QString::fromLatin1(c.kind) << m_peer.address(QStringLiteral("wrapped"), c.tls)
                    << m_peer.address(QString::fromLatin1(c.variant), c.tls) << c.kept << c.result;
    }
    void endlessAnswersStayWithinTheirBound()
    {
        REQUIRE_PEER(m_peerProblem.isEmpty(), m_peerProblem);
        QFETCH(QString, kind);
        QFETCH(QString, warmUp);
        QFETCH(QString, address);
        QFETCH(qint64, kept);
        QFETCH(QString, result);
        const bool busy = QString::fromLatin1(QTest::currentDataTag()).endsWith(QStringLiteral("busy core"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), kind, warmUp, address,
                                                              busy ? QStringLiteral("busy") : QStringLiteral("idle")});
        QVERIFY(child.waitForFinished(kProbeTimeoutMs + 10000));
        QCOMPARE(child.exitCode(), 0);
        const QJsonObject line = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
        const qint64 before = line.value(QStringLiteral("before")).toInteger();
        const qint64 peak = line.value(QStringLiteral("peak")).toInteger();
        QVERIFY(before > 0 && peak >= before);
        qInfo("peak %.1f MiB, %.1f MiB before the transfer", double(peak) / kMiB, double(before) / kMiB);
        QVERIFY2(peak - before <= kept + kAllowance,
                 qPrintable(QStringLiteral("peak %1 MiB, %2 MiB before the transfer")
                                .arg(double(peak) / kMiB, 0, 'f', 1)
                                .arg(double(before) / kMiB, 0, 'f', 1)));
        QVERIFY2(line.value(QStringLiteral("result")).toString().contains(result),
                 qPrintable(line.value(QStringLiteral("result")).toString()));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--probe")
        return probe(argc, argv);
    QCoreApplication app(argc, argv);
    TestTransferMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_transfermemory.moc"
