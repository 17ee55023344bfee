// The live update against real peers on loopback: Python's http.server
// serving a folder the test fills, tinyproxy as the named proxy (its log
// shows which requests went through it), and small servers of the test's
// own that break a download off in the middle, send without end or send a
// byte now and then.
#include "data/database.h"
#include "network/frissitform.h"
#include "network/liveupdate.h"
#include "network/register.h"
#include "network/updatetransfer.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/setupini.h"
#include "shell/childwindows.h"
#include "tests/support/files.h"
#include "tests/support/peers.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>

using namespace lum::network;

namespace {

constexpr int kPeerTimeoutMs = lum::test::kWaitLimitMs;

// The environment variables through which a proxy may be named to Qt.
const char *const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

using lum::test::readFile;

// A port on loopback that nothing listens on (free when asked).
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(200);
}

// Python's own web server on a free loopback port, serving a temporary folder:
// http.server as it stands, or the same handler behind TLS with a given
// certificate.
class WebServer {
public:
    WebServer()
    {
        startPython({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"), QStringLiteral("--bind"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), m_dir.path()});
    }
    WebServer(const QString &certificate, const QString &key) : m_scheme(QStringLiteral("https"))
    {
        static const QString script =
            QStringLiteral("import functools, http.server, ssl, sys\n"
                           "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
                           "server = http.server.HTTPServer(('127.0.0.1', 0), handler)\n"
                           "tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                           "tls.load_cert_chain(sys.argv[2], sys.argv[3])\n"
                           "server.socket = tls.wrap_socket(server.socket, server_side=True)\n"
                           "print('Serving HTTPS on port', server.server_address[1])\n"
                           "server.serve_forever()\n");
        startPython({QStringLiteral("-c"), script, m_dir.path(), certificate, key});
    }
    ~WebServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Waits until the server says which port it took.
    bool waitReady()
    {
        static const QRegularExpression portText(QStringLiteral(" port (\\d+)"));
        QElapsedTimer t;
        t.start();
        while (m_port == 0 && t.elapsed() < kPeerTimeoutMs && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput();
            const auto m = portText.match(QString::fromLatin1(m_output));
            if (m.hasMatch())
                m_port = quint16(m.captured(1).toUInt());
        }
        return m_port != 0;
    }
    QString url() const { return QStringLiteral("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port); }
    void put(const QString &name, const QByteArray &bytes) const { writeFile(m_dir.filePath(name), bytes); }

private:
    void startPython(QStringList arguments)
    {
        // Debian's python starts quickest; any python3 on the path serves as well.
        QString python = QStringLiteral("/usr/bin/python3");
        if (!QFileInfo(python).isExecutable())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        arguments.prepend(QStringLiteral("-u"));
        m_process.start(python, arguments);
    }

    QTemporaryDir m_dir;
    QString m_scheme = QStringLiteral("http");
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};

// tinyproxy in the foreground with its own configuration, port and log.
class Proxy {
public:
    static QString binary()
    {
        QString found = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"),
                                                   {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
        return found;
    }
    Proxy() : m_port(freePort())
    {
        const QByteArray conf = "Port " + QByteArray::number(m_port)
                                + "\nListen 127.0.0.1\nTimeout 10\n"
                                  "LogFile \""
                                + logPath().toLocal8Bit()
                                + "\"\nLogLevel Info\nMaxClients 10\n"
                                  "Allow 127.0.0.1\n";
        writeFile(m_dir.filePath(QStringLiteral("tinyproxy.conf")), conf);
        m_process.start(binary(),
                        {QStringLiteral("-d"), QStringLiteral("-c"), m_dir.filePath(QStringLiteral("tinyproxy.conf"))});
    }
    ~Proxy()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool waitReady()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kPeerTimeoutMs && m_process.state() != QProcess::NotRunning)
            if (accepts(m_port))
                return true;
        return false;
    }
    quint16 port() const { return m_port; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("tinyproxy.log")); }
    QByteArray log() const { return readFile(logPath()); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port;
};

// Answers every request with 200, announces kAnnounced bytes and sends
// fewer (or sends the answer given); then closes the connection, or holds it
// open without sending more.
class BreakingServer : public QTcpServer {
public:
    static constexpr int kAnnounced = 100000;
    static constexpr int kSent = 5000;
    enum Ending { Close, Hold };
    explicit BreakingServer(Ending ending = Close, const QByteArray &answer = shortAnswer())
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, ending, answer] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s, ending, answer] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write(answer);
                    if (ending == Close)
                        s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    static QByteArray shortAnswer()
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
               + QByteArray::number(kAnnounced) + "\r\nConnection: close\r\n\r\n" + QByteArray(kSent, 'x');
    }
};

// Answers every request with 200 and the given header lines, then sends its
// body a piece at a time, every intervalMs, until the client goes away: a
// flood when the pieces are large and the interval 0, a trickle otherwise.
class SendingServer : public QTcpServer {
public:
    SendingServer(const QByteArray &headerLines, int pieceBytes, int intervalMs)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [=, this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                auto *timer = new QTimer(s);
                connect(s, &QTcpSocket::readyRead, s, [=, this] {
                    if (!s->readAll().contains("\r\n\r\n") || timer->isActive())
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + headerLines
                             + "Connection: close\r\n\r\n");
                    timer->start(intervalMs);
                });
                connect(timer, &QTimer::timeout, s, [=, this] {
                    constexpr qint64 kMaxQueued = 1 << 20; // what the client has not taken yet
                    if (s->bytesToWrite() < kMaxQueued) {
                        s->write(QByteArray(pieceBytes, '7'));
                        m_sent += pieceBytes;
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    qint64 sent() const { return m_sent; }

private:
    qint64 m_sent = 0;
};

// A file-size limit for this process while it lives (a full disk as a
// writer meets it); the signal it raises is ignored so that the write fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

// Transfer limits for one test; the program's own ones come back afterwards.
class Limits {
public:
    explicit Limits(const TransferLimits &limits) : m_before(transferLimits()) { setTransferLimits(limits); }
    ~Limits() { setTransferLimits(m_before); }

private:
    TransferLimits m_before;
};

// A certificate for 127.0.0.1 made by openssl, and its key.
struct Certificate {
    QTemporaryDir dir;
    QString certificate = dir.filePath(QStringLiteral("cert.pem"));
    QString key = dir.filePath(QStringLiteral("key.pem"));
    bool make()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        return openssl.waitForFinished(kPeerTimeoutMs) && openssl.exitCode() == 0;
    }
};

void writeSettings(const QString &url, const QString &proxyEng, const QString &proxyHost, const QString &proxyPort)
{
    QVERIFY(lum::settings::saveSection(QStringLiteral("FRISSITES"), {{QStringLiteral("URL"), url},
                                                                     {QStringLiteral("PROXY_NEV"), proxyHost},
                                                                     {QStringLiteral("PROXY_PORT"), proxyPort},
                                                                     {QStringLiteral("PROXY_ENG"), proxyEng}}));
}

void setInstalled(const QString &beav, const QString &diagnos, const QString &gyogysz)
{
    lum::data::exec(lum::data::DbFile::Lumdata,
                    QStringLiteral("INSERT INTO Verziok (beav, diagnos, gyogysz) VALUES (?, ?, ?)"),
                    {beav, diagnos, gyogysz});
}

// Every file of the folder (temporary ones included), sorted.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestLiveUpdate : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;

    void runSearch(FrissitForm &w)
    {
        QSignalSpy ended(&w, &FrissitForm::searchEnded);
        w.Command2->click();
        QCOMPARE(w.Command2->text(), FrissitForm::kSearching);
        QVERIFY(!w.Command2->isEnabled() && !w.Command3->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kPeerTimeoutMs);
    }

    // The folder Upgrade with an earlier file of the name in it; its path.
    // Downloads address into target: the error it ended with (none: it did
    // not end in time).
    static TransferError downloadError(const QString &address, const QString &target)
    {
        UrlDownload d;
        QSignalSpy done(&d, &UrlDownload::finished);
        d.start(address, target);
        if (!QTest::qWaitFor([&done] { return !done.isEmpty(); }, kPeerTimeoutMs))
            return {};
        return done.at(0).at(0).value<TransferError>();
    }

    QString earlierFileInUpgrade(const QString &name, const QByteArray &bytes)
    {
        const QString upgrade = m_folder->file(QStringLiteral("Upgrade"));
        if (!QDir().mkpath(upgrade))
            return QString();
        writeFile(upgrade + u'/' + name, bytes);
        return upgrade + u'/' + name;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<lum::network::TransferError>();
        for (const char *name : kProxyVariables)
            qunsetenv(name);
    }

    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
    }

    void cleanup()
    {
        for (const char *name : kProxyVariables)
            qunsetenv(name);
        lum::settings::setIniPath(QString());
        m_folder.reset();
    }

    void theWindowIsRegisteredUnderItsName()
    {
        registerWindows();
        QVERIFY(lum::shell::isRegistered(QStringLiteral("FrissitForm")));
    }

    void programVersionIsTheProjectsVersion()
    {
        QCOMPARE(programVersion(), QStringLiteral("v" LUMAREN_PROJECT_VERSION));
    }

    void versionsAreComparedAsText_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("newer");
        // The program compares the last four characters with "2.25".
        QTest::newRow("program 2.25") << true << "2.25"
                                      << "" << true << false;
        QTest::newRow("program 2.26") << true << "2.26"
                                      << "" << true << true;
        QTest::newRow("program 10.00 compares 0.00") << true << "10.00"
                                                     << "" << true << false;
        QTest::newRow("program empty") << true << ""
                                       << "" << false << false;
        QTest::newRow("program with a line end") << true << "2.26\n"
                                                 << "" << false << false;
        QTest::newRow("program error page") << true << "<html>404</html>"
                                            << "" << false << false;
        // Code tables: at least two characters, greater than the installed text.
        QTest::newRow("table one character") << false << "9"
                                             << "0" << false << false;
        QTest::newRow("table newer") << false << "2009.12"
                                     << "2009.11" << true << true;
        QTest::newRow("table same") << false << "2009.11"
                                    << "2009.11" << true << false;
        QTest::newRow("table shorter prefix") << false << "2009.1"
                                              << "2009.11" << true << false;
        QTest::newRow("table over no row") << false << "10"
                                           << "0" << true << true;
        QTest::newRow("table not a version") << false << "abc"
                                             << "0" << false << false;
    }
    void versionsAreComparedAsText()
    {
        QFETCH(bool, program);
        QFETCH(QString, text);
        QFETCH(QString, installed);
        QFETCH(bool, accepted);
        QFETCH(bool, newer);
        const VersionVerdict v = program ? judgeProgramVersion(text) : judgeTableVersion(text, installed);
        QCOMPARE(v.accepted, accepted);
        QCOMPARE(v.newer, newer);
        if (accepted)
            QCOMPARE(v.shown, program ? QLatin1Char('v') + text : text);
    }

    void settingsAreReadWhole()
    {
        const QString longUrl = QStringLiteral("http://frissites.example.hu/lumaren/letoltes/v2");
        QVERIFY(longUrl.size() > 39);
        writeSettings(longUrl, QStringLiteral(" "), QStringLiteral("proxy.example.hu"), QString());
        UpdateSettings s = readUpdateSettings();
        QCOMPARE(s.FrissUrl, longUrl);
        QCOMPARE(s.ProxyHasznal, 0); // blank: direct
        QCOMPARE(s.ProxyPort, 0);
        QCOMPARE(versionReadProxy(s).type(), QNetworkProxy::NoProxy);
        writeSettings(longUrl, QStringLiteral(" 1 "), QStringLiteral("proxy.example.hu"), QStringLiteral("3128"));
        s = readUpdateSettings();
        const QNetworkProxy p = versionReadProxy(s);
        QCOMPARE(p.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(p.hostName(), QStringLiteral("proxy.example.hu"));
        QCOMPARE(p.port(), quint16(3128));
    }

    void loadingShowsTheInstalledVersions()
    {
        {
            FrissitForm w;
            QCOMPARE(w.windowTitle(), QStringLiteral("Frissítés"));
            QCOMPARE(w.jprog->text(), QStringLiteral("v2.25"));
            QCOMPARE(w.jbeav->text(), QStringLiteral("0")); // no row
            QCOMPARE(w.jdiagnos->text(), QStringLiteral("0"));
            QCOMPARE(w.jgyogysz->text(), QStringLiteral("0"));
        }
        setInstalled(QStringLiteral("2009.11"), QStringLiteral("2009.10"), QStringLiteral("2009.12"));
        FrissitForm w;
        QCOMPARE(w.jbeav->text(), QStringLiteral("2009.11"));
        QCOMPARE(w.jdiagnos->text(), QStringLiteral("2009.10"));
        QCOMPARE(w.jgyogysz->text(), QStringLiteral("2009.12"));
        for (QLabel *server : {w.wprog, w.wbeav, w.wdiagnos, w.wgyogysz})
            QVERIFY(server->text().isEmpty());
        QCOMPARE(w.SSPanel5->text(), QStringLiteral("Beavatkozás törzs:"));
    }

    // Proxy off in the settings, a dead proxy named by the environment: the
    // version reads go direct, while a download (which follows the system's
    // configuration) does meet the dead proxy.
    void searchGoesDirectPastADeadEnvironmentProxy()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("verzio.txt"), "2.26");
        web.put(QStringLiteral("verzio_gyogysz.txt"), "2009.12");
        web.put(QStringLiteral("verzio_diagnos.txt"), "7");
        web.put(QStringLiteral("verzio_beav.txt"), "2009.12");
        web.put(QStringLiteral("lumaren.exe"), "new program");
        const QByteArray deadProxy = "http://127.0.0.1:" + QByteArray::number(freePort());
        qputenv("http_proxy", deadProxy);
        qputenv("HTTP_PROXY", deadProxy);
        writeSettings(web.url(), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("1"));
        setInstalled(QStringLiteral("2009.11"), QStringLiteral("2009.10"), QStringLiteral("2009.12"));

        lum::ui::Script script;
        FrissitForm w;
        w.sdiag->setChecked(true);
        runSearch(w);
        QCOMPARE(w.wprog->text(), QStringLiteral("v2.26"));
        QVERIFY(w.sprog->isChecked());
        QCOMPARE(w.wgyogysz->text(), QStringLiteral("2009.12"));
        QVERIFY(!w.sgyogysz->isChecked()); // the same as installed
        QCOMPARE(w.wbeav->text(), QStringLiteral("2009.12"));
        QVERIFY(w.sbeav->isChecked());
        // The one-character file: the message, and the item as it was.
        QCOMPARE(script.texts(), QStringList{kVersionCheckError});
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        QVERIFY(w.wdiagnos->text().isEmpty());
        QVERIFY(w.sdiag->isChecked());
        QCOMPARE(w.Command2->text(), FrissitForm::kSearchCaption);
        QVERIFY(w.Command2->isEnabled() && w.Command3->isEnabled());

        // The environment's proxy is live for the system's configuration.
        UrlDownload d;
        QSignalSpy done(&d, &UrlDownload::finished);
        d.start(web.url() + QStringLiteral("/lumaren.exe"), m_folder->file(QStringLiteral("lumaren.exe")));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kPeerTimeoutMs);
        QCOMPARE(done.at(0).at(0).value<TransferError>().number, kInternetError);
        QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("lumaren.exe"))));
    }

    void searchGoesThroughTheNamedProxy()
    {
        REQUIRE_PEER(!Proxy::binary().isEmpty(),
                     "tinyproxy is not installed (Debian package tinyproxy); the proxy path is not tested");
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("verzio.txt"), "2.25");
        web.put(QStringLiteral("verzio_gyogysz.txt"), "2010.01");
        web.put(QStringLiteral("verzio_diagnos.txt"), "2010.01");
        web.put(QStringLiteral("verzio_beav.txt"), "2010.01");
        Proxy proxy;
        QVERIFY(proxy.waitReady());
        writeSettings(web.url(), QStringLiteral("1"), QStringLiteral("127.0.0.1"), QString::number(proxy.port()));

        lum::ui::Script script;
        FrissitForm w;
        runSearch(w);
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(w.wprog->text(), QStringLiteral("v2.25"));
        QVERIFY(!w.sprog->isChecked());
        for (QCheckBox *tick : {w.sbeav, w.sdiag, w.sgyogysz})
            QVERIFY(tick->isChecked()); // over "0", no row installed
        for (const char *file : {"verzio.txt", "verzio_gyogysz.txt", "verzio_diagnos.txt", "verzio_beav.txt"}) {
            const QByteArray request = "GET " + web.url().toLatin1() + "/" + file;
            QTRY_VERIFY2_WITH_TIMEOUT(proxy.log().contains(request), request + "\n" + proxy.log(), kPeerTimeoutMs);
        }
    }

    // A download follows the system's proxy configuration, not the program's:
    // an http address asked of the proxy whole, an https one through a
    // tunnel the proxy opens (the certificate still checked end to end).
    void downloadGoesThroughTheSystemProxy_data()
    {
        QTest::addColumn<bool>("https");
        QTest::newRow("http") << false;
        QTest::newRow("https, tunnelled") << true;
    }
    void downloadGoesThroughTheSystemProxy()
    {
        REQUIRE_PEER(!Proxy::binary().isEmpty(),
                     "tinyproxy is not installed (Debian package tinyproxy); the proxy path is not tested");
        QFETCH(bool, https);
        Certificate cert;
        QVERIFY2(!https || cert.make(), "openssl could not make a certificate");
        const auto web =
            https ? std::make_unique<WebServer>(cert.certificate, cert.key) : std::make_unique<WebServer>();
        QVERIFY(web->waitReady());
        web->put(QStringLiteral("beav.mdb"), "code table");
        Proxy proxy;
        QVERIFY(proxy.waitReady());
        qputenv(https ? "https_proxy" : "http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        if (https) {
            QSslConfiguration trusting = before;
            trusting.addCaCertificates(QSslCertificate::fromPath(cert.certificate));
            QSslConfiguration::setDefaultConfiguration(trusting);
        }
        UrlDownload d;
        QSignalSpy done(&d, &UrlDownload::finished);
        d.start(web->url() + QStringLiteral("/beav.mdb"), m_folder->file(QStringLiteral("beav.copy")));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kPeerTimeoutMs);
        QVERIFY2(done.at(0).at(0).value<TransferError>().ok(),
                 qPrintable(done.at(0).at(0).value<TransferError>().message));
        QCOMPARE(readFile(m_folder->file(QStringLiteral("beav.copy"))), QByteArray("code table"));
        const QByteArray request =
            https ? "CONNECT " + web->url().mid(8).toLatin1() : "GET " + web->url().toLatin1() + "/beav.mdb";
        QTRY_VERIFY2_WITH_TIMEOUT(proxy.log().contains(request), request + "\n" + proxy.log(), kPeerTimeoutMs);
    }

    // An over-long version file is no version (the message, and on to the
    // next); a version file that is not there ends the search without a
    // message, and the buttons stay as the search left them.
    void aMissingVersionFileEndsTheSearch()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("verzio.txt"), QByteArray(64 * 1024, '2'));
        web.put(QStringLiteral("verzio_beav.txt"), "2010.01");
        writeSettings(web.url(), QStringLiteral("0"), QString(), QString());
        lum::ui::Script script;
        FrissitForm w;
        runSearch(w);
        QCOMPARE(script.texts(), QStringList{kVersionCheckError});
        QVERIFY(w.wprog->text().isEmpty());
        QVERIFY(w.wgyogysz->text().isEmpty());
        QVERIFY(w.wbeav->text().isEmpty()); // never read
        QCOMPARE(w.Command2->text(), FrissitForm::kSearching);
        QVERIFY(!w.Command2->isEnabled() && !w.Command3->isEnabled());
    }

    // The download run: the ticked items in order into Upgrade, an existing
    // file replaced, an empty file arriving empty; a missing file stops the
    // run with its message and keeps its tick.
    void downloadRunFillsUpgrade()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        const QByteArray program(3 * int(kBlockBytes) + 17, 'p');
        web.put(QStringLiteral("lumaren.exe"), program);
        web.put(QStringLiteral("beav.mdb"), QByteArray());
        web.put(QStringLiteral("gyogysz2.mdb"), "drugs");
        writeSettings(web.url(), QStringLiteral("0"), QString(), QString());
        const QString upgrade = m_folder->file(QStringLiteral("Upgrade"));
        QVERIFY(QDir().mkpath(upgrade));
        writeFile(upgrade + QStringLiteral("/lumaren.exe"), "old program");

        lum::ui::Script script;
        FrissitForm w;
        for (QCheckBox *tick : {w.sprog, w.sbeav, w.sdiag, w.sgyogysz})
            tick->setChecked(true);
        QSignalSpy ended(&w, &FrissitForm::downloadsEnded);
        w.Command3->click();
        QCOMPARE(w.SSPanel7->text(), QStringLiteral("Program: 0 bájt")); // before the first block
        QVERIFY(!w.Command2->isEnabled() && !w.Command3->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kPeerTimeoutMs);

        QCOMPARE(readFile(upgrade + QStringLiteral("/lumaren.exe")), program);
        QCOMPARE(readFile(upgrade + QStringLiteral("/beav.mdb")), QByteArray());
        QVERIFY(!w.sprog->isChecked() && !w.sbeav->isChecked());
        QCOMPARE(w.SSPanel7->text(), QStringLiteral("Program:"));
        QCOMPARE(w.SSPanel5->text(), QStringLiteral("Beavatkozás törzs:"));
        // diagnos.mdb is not on the server: the run stops there, and the
        // message says so in Hungarian, with the address and the status.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("A fájl nem tölthető le: %1/diagnos.mdb "
                                                            "(HTTP 404: a fájl nincs a kiszolgálón)")
                                                 .arg(web.url())});
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        QVERIFY(w.sdiag->isChecked());
        QCOMPARE(w.SSPanel1->text(), QStringLiteral("Diagnózis törzs:"));
        QVERIFY(w.sgyogysz->isChecked()); // not reached
        QCOMPARE(filesIn(upgrade), (QStringList{QStringLiteral("beav.mdb"), QStringLiteral("lumaren.exe")}));
        QVERIFY(w.Command2->isEnabled() && w.Command3->isEnabled());
    }

    // The row keeps its caption while it downloads, beside the bytes written
    // of the size the server announced, or the count alone without one.
    void downloadShowsTheCaptionAndTheBytesWritten()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("gyogysz2.mdb"), QByteArray(5 * int(kBlockBytes), 'g'));
        writeSettings(web.url(), QStringLiteral("0"), QString(), QString());
        FrissitForm w;
        QLabel shown(QStringLiteral("Gyógyszer törzs:"));
        bool finished = false;
        TransferError error;
        QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("Upgrade"))));
        w.CopyURLToFile(web.url() + QStringLiteral("/gyogysz2.mdb"),
                        m_folder->file(QStringLiteral("Upgrade/gyogysz2.mdb")), &shown, [&](const TransferError &e) {
                            error = e;
                            finished = true;
                        });
        QCOMPARE(shown.text(), QStringLiteral("Gyógyszer törzs: 0 bájt"));
        QTRY_VERIFY_WITH_TIMEOUT(finished, kPeerTimeoutMs);
        QVERIFY(error.ok());
        QCOMPARE(shown.text(), QStringLiteral("Gyógyszer törzs: 20 480 / 20 480 bájt"));

        // No length announced: the count alone, as the pieces arrive.
        SendingServer trickle(QByteArray(), 1000, 20);
        QLabel unsized(QStringLiteral("Program:"));
        w.CopyURLToFile(trickle.url() + QStringLiteral("/lumaren.exe"),
                        m_folder->file(QStringLiteral("Upgrade/lumaren.exe")), &unsized, [](const TransferError &) {});
        static const QRegularExpression countAlone(QStringLiteral("^Program: [1-9][0-9 ]* bájt$"));
        QTRY_VERIFY_WITH_TIMEOUT(countAlone.match(unsized.text()).hasMatch(), kPeerTimeoutMs);
        QCOMPARE(downloadCaption(QStringLiteral("Program:"), 1234567, 20000000),
                 QStringLiteral("Program: 1 234 567 / 20 000 000 bájt"));
    }

    void failedDownloadsKeepTheOldFile_data()
    {
        QTest::addColumn<bool>("breakOff");
        QTest::addColumn<QString>("description");
        QTest::newRow("404") << false << kOpenUrlFailed;
        QTest::newRow("broken off in the body") << true << kReadFailed;
    }
    void failedDownloadsKeepTheOldFile()
    {
        QFETCH(bool, breakOff);
        QFETCH(QString, description);
        WebServer web;
        BreakingServer breaking;
        QVERIFY(breaking.isListening());
        QVERIFY(web.waitReady());
        const QString target = earlierFileInUpgrade(QStringLiteral("lumaren.exe"), "old program");
        const QString upgrade = QFileInfo(target).path();
        QVERIFY(!target.isEmpty());

        UrlDownload d;
        QSignalSpy written(&d, &UrlDownload::progress);
        QSignalSpy done(&d, &UrlDownload::finished);
        d.start((breakOff ? breaking.url() : web.url()) + QStringLiteral("/lumaren.exe"), target);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kPeerTimeoutMs);
        const TransferError e = done.at(0).at(0).value<TransferError>();
        QCOMPARE(e.number, kInternetError);
        QCOMPARE(e.description, description);
        if (breakOff)
            QVERIFY(!written.isEmpty()); // part of the body had been written
        QCOMPARE(readFile(target), QByteArray("old program"));
        QCOMPARE(filesIn(upgrade), QStringList{QStringLiteral("lumaren.exe")});
    }

    // An answer that is no readable HTTP: the message names what was wrong
    // with it, as the client found it.
    void unreadableAnswersAreNamed_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut in its status line")
            << QByteArray("HTTP/1.1 200 OK\r") << QStringLiteral("a kiszolgáló a válasz közben bontotta a kapcsolatot");
        QTest::newRow("malformed length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nabcde")
                                          << QStringLiteral("hibás a hossza (Content-Length)");
        QTest::newRow("malformed chunk size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nz2\r\nde\r\n0\r\n\r\n")
            << QStringLiteral("hibás a darabolása (chunked)");
    }
    void unreadableAnswersAreNamed()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        BreakingServer broken(BreakingServer::Close, answer);
        QVERIFY(broken.isListening());
        const QString target = earlierFileInUpgrade(QStringLiteral("lumaren.exe"), "old program");
        QVERIFY(!target.isEmpty());
        const TransferError e = downloadError(broken.url() + QStringLiteral("/lumaren.exe"), target);
        QCOMPARE(e.number, kInternetError);
        QVERIFY2(e.message.endsWith(QStringLiteral("/lumaren.exe (%1)").arg(reason)), qPrintable(e.message));
        QCOMPARE(readFile(target), QByteArray("old program"));
    }

    void downloadRefusesEmptyArgumentsAndAMissingFolder()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("beav.mdb"), "x");
        UrlDownload d;
        QSignalSpy done(&d, &UrlDownload::finished);
        d.start(QString(), m_folder->file(QStringLiteral("x")));
        QCOMPARE(done.size(), 0); // never from within start()
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).value<TransferError>().number, kInvalidArgument);
        // The program never creates Upgrade.
        d.start(web.url() + QStringLiteral("/beav.mdb"), m_folder->file(QStringLiteral("Upgrade/beav.mdb")));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, kPeerTimeoutMs);
        QCOMPARE(done.at(1).at(0).value<TransferError>().number, int(lum::err::PathNotFound));
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Upgrade"))));
    }
    // Closing the window in the middle of a download leaves the old file and
    // nothing else.
    void closingDuringADownloadKeepsTheOldFile()
    {
        BreakingServer holding(BreakingServer::Hold);
        QVERIFY(holding.isListening());
        writeSettings(holding.url(), QStringLiteral("0"), QString(), QString());
        const QString upgrade = m_folder->file(QStringLiteral("Upgrade"));
        QVERIFY(QDir().mkpath(upgrade));
        writeFile(upgrade + QStringLiteral("/lumaren.exe"), "old program");
        auto *w = new FrissitForm;
        w->sprog->setChecked(true);
        w->Command3->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->SSPanel7->text(), QStringLiteral("Program: 5 000 / 100 000 bájt"), kPeerTimeoutMs);
        delete w;
        QCoreApplication::processEvents();
        QCOMPARE(readFile(upgrade + QStringLiteral("/lumaren.exe")), QByteArray("old program"));
        QCOMPARE(filesIn(upgrade), QStringList{QStringLiteral("lumaren.exe")});
    }

    // https: the server's certificate is checked; the same server is read
    // once its certificate is trusted.
    void httpsChecksTheCertificate()
    {
        Certificate cert;
        QVERIFY2(cert.make(), "openssl could not make a certificate");
        WebServer web(cert.certificate, cert.key);
        QVERIFY(web.waitReady());
        QVERIFY(web.url().startsWith(QStringLiteral("https://")));
        web.put(QStringLiteral("verzio.txt"), "2.26");
        web.put(QStringLiteral("verzio_gyogysz.txt"), "2010.01");
        web.put(QStringLiteral("verzio_diagnos.txt"), "2010.01");
        web.put(QStringLiteral("verzio_beav.txt"), "2010.01");
        web.put(QStringLiteral("lumaren.exe"), "new program");
        writeSettings(web.url(), QStringLiteral("0"), QString(), QString());
        const QString target = m_folder->file(QStringLiteral("lumaren.exe"));

        auto download = [&] {
            UrlDownload d;
            QSignalSpy done(&d, &UrlDownload::finished);
            d.start(web.url() + QStringLiteral("/lumaren.exe"), target);
            if (!done.wait(kPeerTimeoutMs))
                return TransferError{-1, QStringLiteral("no answer"), {}, {}};
            return done.at(0).at(0).value<TransferError>();
        };
        {
            lum::ui::Script script;
            FrissitForm w;
            runSearch(w);
            QVERIFY(w.wprog->text().isEmpty()); // the untrusted server was not read
            QCOMPARE(download().description, kOpenUrlFailed);
            QVERIFY(!QFile::exists(target));
        }

        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificates(QSslCertificate::fromPath(cert.certificate));
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        FrissitForm w;
        runSearch(w);
        QCOMPARE(w.wprog->text(), QStringLiteral("v2.26"));
        QVERIFY(download().ok());
        QCOMPARE(readFile(target), QByteArray("new program"));
    }

    // A version file without end is read no further than its limit: the
    // item is no version (the message), and the search goes on.
    void anEndlessVersionFileIsCutOff()
    {
        SendingServer flood("", 64 * 1024, 0);
        QVERIFY(flood.isListening());
        writeSettings(flood.url(), QStringLiteral("0"), QString(), QString());
        lum::ui::Script script;
        FrissitForm w;
        QSignalSpy ended(&w, &FrissitForm::searchEnded);
        w.Command2->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kPeerTimeoutMs);
        // Every one of the four files is endless: four messages, no version.
        QCOMPARE(script.texts(), QStringList(4, kVersionCheckError));
        for (QLabel *server : {w.wprog, w.wbeav, w.wdiagnos, w.wgyogysz})
            QVERIFY(server->text().isEmpty());
        QVERIFY(w.Command2->isEnabled());
    }

    // A server that sends a byte now and then: the version read ends at its
    // whole-transfer limit, and so does the search (silently, as any failed
    // read); a download ends at its inactivity limit with a message, keeping
    // nothing.
    void aTricklingServerIsCutOff()
    {
        TransferLimits quick;
        quick.versionFileMs = 500;
        quick.idleMs = 300;
        quick.idleBytes = 1024;
        const Limits limits(quick);
        SendingServer trickle("", 1, 50);
        QVERIFY(trickle.isListening());
        writeSettings(trickle.url(), QStringLiteral("0"), QString(), QString());
        {
            lum::ui::Script script;
            FrissitForm w;
            QElapsedTimer t;
            t.start();
            runSearch(w);
            // Ended by its own limit, not by the one a read has without it.
            QVERIFY2(t.elapsed() < TransferLimits().versionFileMs, qPrintable(QString::number(t.elapsed())));
            QVERIFY(script.shown().isEmpty());
            QVERIFY(w.wprog->text().isEmpty());
        }

        const QString upgrade = m_folder->file(QStringLiteral("Upgrade"));
        QVERIFY(QDir().mkpath(upgrade));
        lum::ui::Script script;
        FrissitForm w;
        w.sbeav->setChecked(true);
        QSignalSpy ended(&w, &FrissitForm::downloadsEnded);
        w.Command3->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kPeerTimeoutMs);
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("A letöltés megszakadt: a kiszolgáló nem küld adatot, vagy csak nagyon "
                                            "lassan: %1/beav.mdb")
                                 .arg(trickle.url())});
        QVERIFY(w.sbeav->isChecked());
        QVERIFY(filesIn(upgrade).isEmpty());
    }

    // Over the download limit, announced or not, the transfer stops with a
    // message and nothing is kept; the file of that name stays as it was.
    void anOversizedDownloadKeepsNothing_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("announced") << QByteArray("Content-Length: 999999999999\r\n");
        QTest::newRow("endless, unannounced") << QByteArray();
    }
    void anOversizedDownloadKeepsNothing()
    {
        QFETCH(QByteArray, header);
        TransferLimits small;
        small.downloadBytes = 256 * 1024;
        const Limits limits(small);
        SendingServer flood(header, 16 * 1024, 0);
        QVERIFY(flood.isListening());
        const QString target = earlierFileInUpgrade(QStringLiteral("gyogysz2.mdb"), "old drugs");
        const QString upgrade = QFileInfo(target).path();
        QVERIFY(!target.isEmpty());
        const TransferError e = downloadError(flood.url() + QStringLiteral("/gyogysz2.mdb"), target);
        QCOMPARE(e.number, kInternetError);
        QCOMPARE(e.message, QStringLiteral("A letöltés megszakadt: a fájl nagyobb, mint 262144 bájt, ez nem a "
                                           "frissítés fájlja: %1/gyogysz2.mdb")
                                .arg(flood.url()));
        QCOMPARE(readFile(target), QByteArray("old drugs"));
        QCOMPARE(filesIn(upgrade), QStringList{QStringLiteral("gyogysz2.mdb")});
        QVERIFY(flood.sent() < 64 * small.downloadBytes);
    }

    // Only http and https are read: a file: base address reads no version
    // file and downloads nothing, although the files are there.
    void fileAddressesAreNotRead()
    {
        QTemporaryDir served;
        writeFile(served.filePath(QStringLiteral("verzio.txt")), "2.26");
        writeFile(served.filePath(QStringLiteral("beav.mdb")), "local file");
        const QString base = QUrl::fromLocalFile(served.path()).toString();
        writeSettings(base, QStringLiteral("0"), QString(), QString());
        QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("Upgrade"))));
        lum::ui::Script script;
        {
            FrissitForm w;
            runSearch(w); // ends as a failed read does: silently
            QVERIFY(w.wprog->text().isEmpty());
            QVERIFY(!w.sprog->isChecked());
            QVERIFY(script.shown().isEmpty());
        }

        FrissitForm w;
        w.sbeav->setChecked(true);
        QSignalSpy ended(&w, &FrissitForm::downloadsEnded);
        w.Command3->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kPeerTimeoutMs);
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Csak http vagy https címről lehet letölteni: %1/beav.mdb").arg(base)});
        QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("Upgrade/beav.mdb"))));
    }

    // A download that meets a full disk (here a file-size limit) is error 61,
    // and nothing of it is kept.
    void aFullDiskIsErrorSixtyOne()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("lumaren.exe"), QByteArray(200 * 1024, 'p'));
        const QString upgrade = m_folder->file(QStringLiteral("Upgrade"));
        QVERIFY(QDir().mkpath(upgrade));
        UrlDownload d;
        QSignalSpy done(&d, &UrlDownload::finished);
        {
            const FileSizeLimit full(32 * 1024);
            d.start(web.url() + QStringLiteral("/lumaren.exe"), upgrade + QStringLiteral("/lumaren.exe"));
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kPeerTimeoutMs);
        }
        const TransferError e = done.at(0).at(0).value<TransferError>();
        QCOMPARE(e.number, kDiskFull);
        QCOMPARE(e.message,
                 QStringLiteral("Megtelt a lemez, a letöltött fájl nem írható ki: %1/lumaren.exe").arg(upgrade));
        QVERIFY(filesIn(upgrade).isEmpty());
    }

    // Without the folder Upgrade the run does not start and says, in
    // Hungarian, which folder to make; once it is made the run goes, and its
    // end is said.
    void aMissingUpgradeFolderIsNamed()
    {
        WebServer web;
        QVERIFY(web.waitReady());
        web.put(QStringLiteral("beav.mdb"), "code table");
        writeSettings(web.url(), QStringLiteral("0"), QString(), QString());
        const QString upgrade = m_folder->file(QStringLiteral("Upgrade"));
        lum::ui::Script script;
        FrissitForm w;
        w.sbeav->setChecked(true);
        w.Command3->click();
        QCOMPARE(script.texts(), QStringList{FrissitForm::kNoUpgradeFolder.arg(QDir::toNativeSeparators(upgrade))});
        QVERIFY(script.last().text.contains(QStringLiteral("Upgrade mappája")));
        QVERIFY(w.Command2->isEnabled() && w.Command3->isEnabled());
        QVERIFY(!QFileInfo::exists(upgrade));

        script.clear();
        QVERIFY(QDir().mkpath(upgrade));
        QSignalSpy ended(&w, &FrissitForm::downloadsEnded);
        w.Command3->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kPeerTimeoutMs);
        QCOMPARE(script.texts(), QStringList{FrissitForm::kDownloadsFinished.arg(QDir::toNativeSeparators(upgrade))});
        QCOMPARE(script.last().icon(), int(lum::ui::Information));
        QCOMPARE(readFile(upgrade + QStringLiteral("/beav.mdb")), QByteArray("code table"));
    }
};

QTEST_MAIN(TestLiveUpdate)
#include "tst_liveupdate.moc"
