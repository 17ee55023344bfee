// The online insurance-status check against a real SOAP peer on loopback:
// the request as it reaches the service, the answer in the entry window, the
// check log and its link by the save, faults, a dead and a silent server,
// HTTPS, and the trial query. The reading of descriptions and replies is
// tested on its own first. Then the check against a strict service under
// the description forms web-service stacks publish, and hostile answers.
#include "data/database.h"
#include "network/httpclient.h"
#include "network/onlinecheck.h"
#include "network/register.h"
#include "network/soapmessage.h"
#include "network/tajinfo.h"
#include "network/wsdl.h"
#include "network/xmltree.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "tests/network/descriptionpeer.h"
#include "tests/network/soappeer.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/files.h"
#include "tests/support/peers.h"
#include "tests/support/userkeys.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using lum::data::DbFile;
using lum::network::XmlNode;
using lum::sheet::lumad;
using namespace lum::test::sheet;

namespace {

const QString kUser = QStringLiteral("dr.teszt");
const QString kPassword = QStringLiteral("Jel'szó<1>");
const QString kWsseNs = lum::network::kWsseNs;
const QString kTypesNs = QStringLiteral("http://zudak/TAJInfo.wsdl/types/");
const lum::network::WsdlRequest kDescriptionRequest{QStringLiteral("TAJInfo"), QStringLiteral("TAJInfoSoapHttpPort"),
                                                    QStringList{QStringLiteral("Login"), QStringLiteral("getTajInfo")},
                                                    QStringLiteral("getTajInfo"), QStringLiteral("TAJInfoReturn")};

const QColor kRed(245, 118, 131), kGreen(133, 190, 163), kGrey(212, 208, 200);

// TAJ numbers with a valid check digit, one per kind of answer.
const QString kTajValid = QStringLiteral("111111110");   // I, I
const QString kTajMissing = QStringLiteral("222222220"); // N, with an explanation
const QString kTajEmpty = QStringLiteral("333333330");   // empty codes
const QString kTajOther = QStringLiteral("444444440");   // codes other than I and N
const QString kTajPartial = QStringLiteral("555555550"); // a reply lacking elements
const QString kTajSilent = QStringLiteral("666666660");  // never answered
const QString kTajLate = QStringLiteral("777777770");    // N, answered after kLateMs
constexpr int kLateMs = 1500;
const QString kLateWhy = QStringLiteral("Nincs jogviszony (késő válasz)");
const QString kQuestion = QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?");
const QString kCheckPending = QStringLiteral(
    "A TAJ jogviszony online ellenőrzése még folyamatban van!\r\nAz adatlap a válasz megérkezése után tárolható; "
    "az ellenőrzés a TAJ melletti X gombbal megszakítható.");

QJsonObject answer(const QString &kod, const QString &jogviszony, const QString &vizitdij,
                   const QString &szoveg = QString(), const QString &hibakod = QStringLiteral("0"))
{
    return QJsonObject{{QStringLiteral("user"), QStringLiteral("kz")}, {QStringLiteral("tranKod"), kod},
                       {QStringLiteral("hibaSzoveg"), szoveg},         {QStringLiteral("vizitdijKot"), vizitdij},
                       {QStringLiteral("hibakod"), hibakod},           {QStringLiteral("jogviszony"), jogviszony}};
}

QJsonObject replies()
{
    return QJsonObject{
        {kTaj, answer(QStringLiteral("TR-100"), QStringLiteral("I"), QStringLiteral("N"))},
        {kTajValid, answer(QStringLiteral("TR-1"), QStringLiteral("I"), QStringLiteral("I"))},
        {kTajMissing, answer(QStringLiteral("TR-2"), QStringLiteral("N"), QStringLiteral("I"),
                             QStringLiteral("Nincs érvényes jogviszony, a 'B' lista szerint"), QStringLiteral("12"))},
        {kTajEmpty, answer(QString(), QString(), QString(), QString(), QString())},
        {kTajOther, answer(QStringLiteral("TR-4"), QStringLiteral("X"), QStringLiteral("?"))},
        {kTajPartial, QJsonObject{{QStringLiteral("tranKod"), QStringLiteral("TR-5")},
                                  {QStringLiteral("jogviszony"), QStringLiteral("I")}}},
        {kTajSilent, QJsonObject{{QStringLiteral("hang"), true}}},
        {kTajLate,
         [] {
             QJsonObject late = answer(QStringLiteral("TR-7"), QStringLiteral("N"), QStringLiteral("I"), kLateWhy);
             late.insert(QStringLiteral("delayMs"), kLateMs);
             return late;
         }()},
    };
}

using lum::test::readFile;

// The description the test server serves, at a given address.
QByteArray description(const QString &address = QStringLiteral("http://127.0.0.1:1"))
{
    QByteArray wsdl = readFile(lum::test::sourcePath(QStringLiteral("tests/network/soapserver/TAJInfo.wsdl")));
    wsdl.replace("location=\"ADDRESS", "location=\"" + address.toUtf8());
    return wsdl;
}

// A description of the plain wrapped form whose getTajInfo request element
// has the type named by requestType; types holds further schema text.
QByteArray descriptionWith(const QByteArray &requestType, const QByteArray &types)
{
    return "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"urn:t\" targetNamespace=\"urn:t\"><types>"
           "<xsd:schema targetNamespace=\"urn:t\">"
           + types + "<xsd:element name=\"get\" type=\"" + requestType
           + "\"/><xsd:element name=\"ret\"><xsd:complexType><xsd:sequence><xsd:element name=\"r\" "
             "type=\"tns:TAJInfoReturn\"/></xsd:sequence></xsd:complexType></xsd:element>"
             "<xsd:complexType name=\"TAJInfoReturn\"><xsd:sequence><xsd:element name=\"user\" type=\"xsd:string\"/>"
             "</xsd:sequence></xsd:complexType></xsd:schema></types>"
             "<message name=\"In\"><part name=\"p\" element=\"tns:get\"/></message>"
             "<message name=\"Out\"><part name=\"p\" element=\"tns:ret\"/></message>"
             "<portType name=\"PT\"><operation name=\"getTajInfo\"><input message=\"tns:In\"/>"
             "<output message=\"tns:Out\"/></operation></portType>"
             "<binding name=\"B\" type=\"tns:PT\"><soap:binding style=\"document\"/><operation name=\"getTajInfo\">"
             "<soap:operation soapAction=\"a\"/><input><soap:body use=\"literal\"/></input></operation></binding>"
             "<service name=\"TAJInfo\"><port name=\"TAJInfoSoapHttpPort\" binding=\"tns:B\">"
             "<soap:address location=\"http://127.0.0.1:1/svc\"/></port></service></definitions>";
}

// Types t0 ... t<levels-1>, each with `children` elements of the next type;
// the last type's children are of `leaf`.
QByteArray fanningTypes(int levels, int children, const QByteArray &leaf)
{
    QByteArray types;
    for (int level = 0; level < levels; ++level) {
        types += "<xsd:complexType name=\"t" + QByteArray::number(level) + "\"><xsd:sequence>";
        const QByteArray type = level + 1 < levels ? "tns:t" + QByteArray::number(level + 1) : leaf;
        for (int c = 0; c < children; ++c)
            types += "<xsd:element name=\"e" + QByteArray::number(c) + "\" type=\"" + type + "\"/>";
        types += "</xsd:sequence></xsd:complexType>";
    }
    return types;
}

lum::network::WsdlRequest getTajInfoOnly(qsizetype maxInputs = 15)
{
    lum::network::WsdlRequest request = kDescriptionRequest;
    request.operations = QStringList{QStringLiteral("getTajInfo")};
    request.maxInputs = maxInputs;
    return request;
}

// The fifteen wire names of getTajInfo, in the order of the description.
const QStringList kInputNames{QStringLiteral("ruser"),     QStringLiteral("mode"),      QStringLiteral("taj"),
                              QStringLiteral("szVezetek"), QStringLiteral("szUtonev1"), QStringLiteral("szUtonev2"),
                              QStringLiteral("szHely"),    QStringLiteral("szEv"),      QStringLiteral("szHo"),
                              QStringLiteral("szNap"),     QStringLiteral("neme"),      QStringLiteral("aVezetek"),
                              QStringLiteral("aUtonev1"),  QStringLiteral("aUtonev2"),  QStringLiteral("date")};

} // namespace

class TestOnlineCheck : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lum::ui::Script> m_script;
    lum::test::SoapPeer m_peer;
    QString m_peerProblem;
    lum::test::DescriptionPeer m_descriptions;
    QPointer<lumad> m_w;

    lumad &w() { return *m_w; }

    void writeSettings(const QString &address, const QString &password = kPassword, const QString &timeout = QString())
    {
        QFile ini(m_folder->file(QStringLiteral("setup.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QByteArray text = "[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[ZUDAK]\r\nLogin=" + kUser.toUtf8() + "\r\nPassword="
                          + password.toUtf8() + "\r\n[ZUDAK_SZERVER]\r\nCIM=" + address.toUtf8() + "\r\n";
        if (!timeout.isEmpty())
            text += "IDOKORLAT=" + timeout.toUtf8() + "\r\n";
        ini.write(text);
    }
    void requirePeer() { REQUIRE_PEER(m_peerProblem.isEmpty(), m_peerProblem); }
    void open()
    {
        m_w = lum::sheet::openNewSheet();
        QVERIFY(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QCoreApplication::processEvents();
    }
    // Runs the check from the entry window's button and waits for its end
    // while the event loop goes on.
    void check(const QString &taj, int waitMs = lum::test::kWaitLimitMs)
    {
        lumad::setText(w().Text15, taj);
        w().Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().onlineCheckRunning(), waitMs);
    }
    // Moves on with Down, as a user walks the fields, until the field has the
    // focus.
    void walkTo(const QString &field)
    {
        for (int i = 0; i < 40 && lum::test::focusedName() != field; ++i)
            QVERIFY(lum::test::pressKey(Qt::Key_Down));
        QCOMPARE(lum::test::focusedName(), field);
    }
    // A complete sheet of the TAJ in the window (with its intervention line).
    lum::sheet::SheetRecord sheetOf(const QString &taj)
    {
        lum::sheet::SheetRecord rec = teljesLap();
        rec.SSPanel54 = lumad::text(w().SSPanel54);
        rec.Text15 = taj;
        w().setRecord(rec);
        beavatkozas(rec.SSPanel54);
        w().refreshInterventions();
        return rec;
    }
    // Ctrl-W, the patient added, no next sheet: the window closes.
    void storeAsNewPatient()
    {
        m_script->clear();
        m_script->answer(lum::ui::Yes).answer(lum::ui::No);
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QTRY_VERIFY(!m_w);
        QVERIFY2(m_script->last().text.endsWith(QStringLiteral("Kíván új beteget rögzíteni?")),
                 qPrintable(m_script->texts().join(QStringLiteral(" | "))));
    }
    // The TAJ field reached, the TAJ typed into it (when one is given), the
    // field left with Enter and the question answered Yes: the check starts
    // as a user starts it.
    void checkFromTheTajField(const QString &taj = QString())
    {
        walkTo(QStringLiteral("Text15"));
        QVERIFY(lum::test::typeKeys(taj));
        m_script->answer(lum::ui::Yes);
        QVERIFY(lum::test::pressKey(Qt::Key_Return));
        QCOMPARE(m_script->texts(), QStringList{kQuestion});
    }
    // The operations posted to the strict service, each found to match the
    // description (its problems are the failure).
    QStringList postedOperations(const QString &variant)
    {
        QStringList operations;
        for (const QJsonObject &r : m_descriptions.requests()) {
            if (r.value(QStringLiteral("method")).toString() != QStringLiteral("POST"))
                continue;
            const QJsonArray problems = r.value(QStringLiteral("problems")).toArray();
            for (const QJsonValue &p : problems)
                qWarning("%s: %s", qPrintable(variant), qPrintable(p.toString()));
            operations << (problems.isEmpty() ? r.value(QStringLiteral("operation")).toString()
                                              : QStringLiteral("mismatch"));
        }
        return operations;
    }
    static QColor colour(const QWidget *panel) { return panel->palette().color(QPalette::Window); }
    QList<QVariantMap> logRows()
    {
        QList<QVariantMap> rows;
        QSqlQuery q = lum::data::exec(DbFile::Biztell, QStringLiteral("SELECT * FROM Tranzakciok ORDER BY rowid"));
        while (q.next()) {
            QVariantMap row;
            for (const char *c : {"Datum", "Kod", "TAJ", "Jogviszony", "Hiba", "Adatlap"})
                row.insert(QString::fromLatin1(c), q.value(QString::fromLatin1(c)).toString());
            rows << row;
        }
        return rows;
    }
    static QVariantMap logRow(const QString &kod, const QString &taj, const QString &jogviszony, const QString &hiba)
    {
        return {{QStringLiteral("Datum"), QStringLiteral("2026.12.14.")},
                {QStringLiteral("Kod"), kod},
                {QStringLiteral("TAJ"), taj},
                {QStringLiteral("Jogviszony"), jogviszony},
                {QStringLiteral("Hiba"), hiba},
                {QStringLiteral("Adatlap"), QString()}};
    }
    // The request envelope of one operation as the server received it.
    static XmlNode envelope(const lum::test::SoapRequest &request)
    {
        const std::optional<XmlNode> root = lum::network::parseXml(request.xml);
        return root ? *root : XmlNode();
    }
    static const XmlNode *bodyElement(const XmlNode &env)
    {
        const XmlNode *body = env.child(lum::network::kSoapEnvelopeNs, QStringLiteral("Body"));
        return body && !body->children.isEmpty() ? &body->children.first() : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        m_peerProblem = lum::test::SoapPeer::unavailableReason();
        if (m_peerProblem.isEmpty()) {
            QString error;
            if (!m_peer.start(kUser, kPassword, replies(), false, &error))
                QFAIL(qPrintable(error));
        }
        QString error;
        if (!m_descriptions.start(&error))
            QFAIL(qPrintable(error));
        lum::network::registerWindows();
    }
    void cleanupTestCase()
    {
        m_peer.stop();
        m_descriptions.stop();
        lum::settings::setIniPath(QString());
        m_folder.reset();
    }
    void init()
    {
        lum::test::emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos, DbFile::Biztell});
        alapadatok();
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 12)));
        m_script = std::make_unique<lum::ui::Script>();
        writeSettings(m_peer.address());
        m_peer.clearRequests();
    }
    void cleanup()
    {
        if (m_w) {
            m_w->close();
            delete m_w;
        }
        QCoreApplication::processEvents();
        m_script.reset();
        m_clock.reset();
    }

    // The description gives the address, the SOAPAction and the fifteen
    // inputs in order; the envelope carries the UsernameToken.
    void descriptionAndEnvelope()
    {
        const auto service =
            lum::network::readWsdl(description(QStringLiteral("https://zudak.example:8443")), kDescriptionRequest);
        QVERIFY(service);
        QCOMPARE(service->address, QStringLiteral("https://zudak.example:8443/zudak/TAJInfoSoapHttpPort"));
        const lum::network::WsdlOperation op = service->operations.value(QStringLiteral("getTajInfo"));
        QCOMPARE(op.soapAction, QStringLiteral("http://zudak/TAJInfo.wsdl/getTajInfo"));
        QVERIFY(!op.rpc);
        QCOMPARE(op.request.size(), 1);
        QCOMPARE(op.request.first().ns, kTypesNs);
        QCOMPARE(op.request.first().name, QStringLiteral("getTajInfoElement"));
        QStringList children;
        for (const lum::network::WireElement &c : op.request.first().children) {
            QCOMPARE(c.ns, kTypesNs);
            children << c.name;
        }
        QCOMPARE(children, kInputNames);
        QCOMPARE(op.inputCount(), 15);
        QCOMPARE(op.resultPath, (QStringList{QStringLiteral("getTajInfoResponseElement"), QStringLiteral("result")}));
        QCOMPARE(service->operations.value(QStringLiteral("Login")).inputCount(), 0);
        // Another service or port name is no description of this service.
        lum::network::WsdlRequest otherPort = kDescriptionRequest;
        otherPort.port = QStringLiteral("Other");
        QString why;
        QVERIFY(!lum::network::readWsdl(description(), otherPort, &why));
        QCOMPARE(why, QStringLiteral("nincs benne a(z) TAJInfo szolgáltatás Other portja"));

        // Empty login: the header is still written, with empty elements.
        const QByteArray env = lum::network::requestEnvelope(op, lum::network::getTajInfoInputs("kz", "01", kTaj), {});
        const XmlNode root = *lum::network::parseXml(env);
        const XmlNode *token = root.child(lum::network::kSoapEnvelopeNs, QStringLiteral("Header"))
                                   ->child(kWsseNs, QStringLiteral("Security"))
                                   ->child(kWsseNs, QStringLiteral("UsernameToken"));
        QVERIFY(token);
        QCOMPARE(token->child(kWsseNs, QStringLiteral("Username"))->text, QString());
        QCOMPARE(token->child(kWsseNs, QStringLiteral("Password"))->text, QString());
    }

    // A document near the size bound whose root declares hundreds of
    // prefixes and whose every element declares one more: each declaration
    // is kept once (the elements share their scopes), and qualified names
    // still resolve through the whole scope.
    void namespaceScopesAreShared_data()
    {
        QTest::addColumn<int>("rootPrefixes");
        QTest::addColumn<bool>("nested");
        QTest::newRow("300 at the root, one more on each element") << 300 << false;
        QTest::newRow("500 at the root, one more on each element") << 500 << false;
        QTest::newRow("each element a level deeper, one more each") << 300 << true;
    }
    void namespaceScopesAreShared()
    {
        QFETCH(int, rootPrefixes);
        QFETCH(bool, nested);
        QByteArray doc = "<root xmlns=\"urn:default\"";
        for (int i = 0; i < rootPrefixes; ++i)
            doc += " xmlns:r" + QByteArray::number(i) + "=\"urn:r" + QByteArray::number(i) + "\"";
        doc += ">";
        qsizetype declarations = rootPrefixes + 1, elements = 1;
        QByteArray closing = "</root>";
        while (doc.size() + closing.size() < lum::network::kMaxDocumentBytes - 200) {
            const QByteArray n = QByteArray::number(elements);
            if (nested && elements < 60) {
                doc += "<e xmlns:p" + n + "=\"urn:p" + n + "\" ref=\"p" + n + ":x\">";
                closing.prepend("</e>");
            } else {
                doc += "<e xmlns:p" + n + "=\"urn:p" + n + "\" ref=\"p" + n + ":x\"/>";
            }
            ++declarations;
            ++elements;
        }
        doc += closing;
        QVERIFY(doc.size() <= lum::network::kMaxDocumentBytes);
        QString why;
        const std::optional<XmlNode> root = lum::network::parseXml(doc, &why);
        QVERIFY2(root, qPrintable(why));
        // Every element, and every declaration stored once.
        QSet<const lum::network::XmlScope *> scopes;
        qsizetype stored = 0, seen = 0;
        QList<const XmlNode *> todo{&*root};
        while (!todo.isEmpty()) {
            const XmlNode *node = todo.takeLast();
            ++seen;
            if (node != &*root) {
                const QString n = node->attribute(QStringLiteral("ref")).section(QLatin1Char(':'), 0, 0).mid(1);
                QCOMPARE(node->resolve(node->attribute(QStringLiteral("ref"))),
                         (QPair<QString, QString>{QStringLiteral("urn:p") + n, QStringLiteral("x")}));
                QCOMPARE(node->resolve(QStringLiteral("r0:y")).first, QStringLiteral("urn:r0"));
                QCOMPARE(node->resolve(QStringLiteral("z")).first, QStringLiteral("urn:default"));
            }
            for (const lum::network::XmlScope *s = node->scope.get(); s && !scopes.contains(s); s = s->parent.get()) {
                scopes.insert(s);
                stored += s->declared.size();
            }
            for (const XmlNode &c : node->children)
                todo << &c;
        }
        QCOMPARE(seen, elements);
        QCOMPARE(stored, declarations);
    }

    // What would make the reader's own work grow with its square is refused
    // before it reads: hundreds of thousands of attributes on one element,
    // or thousands of namespaces in scope. An equals sign in a value, a
    // comment or a CDATA section is no attribute.
    void crowdedElementsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("reason");
        QByteArray attributes = "<r", nested = "<r", root300 = "<r";
        for (int i = 0; attributes.size() < lum::network::kMaxDocumentBytes - 10; ++i)
            attributes += " a" + QByteArray::number(i) + "=''";
        for (int i = 0; i < 300; ++i)
            root300 += " xmlns:r" + QByteArray::number(i) + "='urn:r'";
        nested = root300 + ">";
        for (int level = 0; level < 60; ++level) {
            nested += "<e";
            for (int i = 0; i < 4; ++i)
                nested += " xmlns:e" + QByteArray::number(level) + "x" + QByteArray::number(i) + "='urn:e'";
            nested += ">";
        }
        for (int level = 0; level < 60; ++level)
            nested += "</e>";
        QTest::newRow("100,000 attributes on one element")
            << attributes + "/>" << QStringLiteral("túl sok attribútum egy elemen (legfeljebb 512)");
        QTest::newRow("540 namespaces in scope")
            << nested + "</r>" << QStringLiteral("túl sok névtér-deklaráció (legfeljebb 512)");
        const QByteArray equals(100000, '=');
        QTest::newRow("equals signs in a value, a comment, CDATA and a processing instruction")
            << "<?x " + equals + "?><r a='" + equals + "' b=\"" + equals + "\"><!-- <a " + equals + " --><![CDATA[<a "
                   + equals + "]]></r>"
            << QString();
    }
    void crowdedElementsAreRefused()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, reason);
        QString why;
        QCOMPARE(bool(lum::network::parseXml(document, &why)), reason.isEmpty());
        QCOMPARE(why, reason);
    }

    // Types that fan out into each other: the request is expanded no further
    // than what the operation can take, and the description is refused with
    // the reason. Eight levels of seven text children would be 5,764,801
    // values; seven levels of seven empty records, 823,543 elements without one.
    void typesThatFanOutStop_data()
    {
        QTest::addColumn<QByteArray>("types");
        QTest::addColumn<QString>("reason");
        const QByteArray empty = "<xsd:complexType name=\"empty\"><xsd:sequence/></xsd:complexType>";
        QTest::newRow("eight levels of seven text values")
            << fanningTypes(8, 7, "xsd:string") << QStringLiteral("a(z) getTajInfo művelet több mint 15 bemenetet vár");
        QTest::newRow("eight levels of eight text values")
            << fanningTypes(8, 8, "xsd:string") << QStringLiteral("a(z) getTajInfo művelet több mint 15 bemenetet vár");
        QTest::newRow("seven levels of seven empty records")
            << fanningTypes(7, 7, "tns:empty") + empty
            << QStringLiteral("a típusok túl sok elemre ágaznak szét (legfeljebb 20000 lépés)");
    }
    void typesThatFanOutStop()
    {
        QFETCH(QByteArray, types);
        QFETCH(QString, reason);
        QString why;
        QVERIFY(!lum::network::readWsdl(descriptionWith("tns:t0", types), getTajInfoOnly(), &why));
        QCOMPARE(why, reason);
        // Within what the operation can take the same types are read.
        const auto service =
            lum::network::readWsdl(descriptionWith("tns:t0", fanningTypes(2, 3, "xsd:string")), getTajInfoOnly(), &why);
        QVERIFY2(service, qPrintable(why));
        QCOMPARE(service->operations.value(QStringLiteral("getTajInfo")).inputCount(), 9);
        QVERIFY(!lum::network::readWsdl(descriptionWith("tns:t0", fanningTypes(2, 3, "xsd:string")), getTajInfoOnly(8),
                                        &why));
        QCOMPARE(why, QStringLiteral("a(z) getTajInfo művelet több mint 8 bemenetet vár"));
    }

    // A request element must have a name XML allows: no request of "<>" or
    // of a name that is not one is sent. The SOAP encoding schema's types
    // are XML Schema's (written as such in an encoded request).
    void elementNamesAndEncodingTypes_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no name") << QByteArray("<xsd:element type=\"xsd:string\"/>")
                                 << QStringLiteral("egy elemnek nincs neve");
        QTest::newRow("empty name") << QByteArray("<xsd:element name=\"\" type=\"xsd:string\"/>")
                                    << QStringLiteral("egy elemnek nincs neve");
        QTest::newRow("starts with a digit") << QByteArray("<xsd:element name=\"1st\" type=\"xsd:string\"/>")
                                             << QStringLiteral("a(z) „1st” nem érvényes XML elemnév");
        QTest::newRow("with a blank") << QByteArray("<xsd:element name=\"a b\" type=\"xsd:string\"/>")
                                      << QStringLiteral("a(z) „a b” nem érvényes XML elemnév");
        QTest::newRow("with a colon") << QByteArray("<xsd:element name=\"a:b\" type=\"xsd:string\"/>")
                                      << QStringLiteral("a(z) „a:b” nem érvényes XML elemnév");
        QTest::newRow("markup") << QByteArray("<xsd:element name=\"a&gt;&lt;b\" type=\"xsd:string\"/>")
                                << QStringLiteral("a(z) „a><b” nem érvényes XML elemnév");
        QTest::newRow("accented letters")
            << QByteArray("<xsd:element name=\"szÜtőnév_1.a-b\" type=\"xsd:string\"/>") << QString();
        QTest::newRow("SOAP encoding string")
            << QByteArray("<xsd:element name=\"a\" type=\"soapenc:string\"/>") << QString();
        QTest::newRow("SOAP encoding base64")
            << QByteArray("<xsd:element name=\"a\" type=\"soapenc:base64\"/>") << QString();
        QTest::newRow("SOAP encoding array") << QByteArray("<xsd:element name=\"a\" type=\"soapenc:Array\"/>")
                                             << QStringLiteral("a(z) Array típus nincs leírva");
    }
    void elementNamesAndEncodingTypes()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, reason);
        QByteArray doc = descriptionWith("tns:req", "<xsd:complexType name=\"req\"><xsd:sequence>" + element
                                                        + "</xsd:sequence></xsd:complexType>");
        doc.replace("<definitions ", "<definitions xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" ");
        QString why;
        const auto service = lum::network::readWsdl(doc, getTajInfoOnly(), &why);
        QCOMPARE(why, reason);
        QCOMPARE(bool(service), reason.isEmpty());
        if (service && element.contains("soapenc:")) {
            const lum::network::WireElement value =
                service->operations.value(QStringLiteral("getTajInfo")).request.first().children.first();
            QCOMPARE(value.typeNamespace, QStringLiteral("http://www.w3.org/2001/XMLSchema"));
            QCOMPARE(value.typeName,
                     element.contains("base64") ? QStringLiteral("base64Binary") : QStringLiteral("string"));
        }
    }

    // SOAP encoding's references: followed through a chain, and a circle (or
    // a chain longer than any encoder writes) is said to be one.
    void encodedReferences_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("error");
        QTest::newRow("chain of two") << QByteArray("<v id=\"a\" href=\"#b\"/><v id=\"b\"><user>kz</user></v>")
                                      << QStringLiteral("kz") << QString();
        QTest::newRow("to itself") << QByteArray("<v id=\"a\" href=\"#a\"/>") << QString()
                                   << QStringLiteral("a válasz href hivatkozásai körbe mutatnak");
        QTest::newRow("circle of three") << QByteArray(
            "<v id=\"a\" href=\"#b\"/><v id=\"b\" href=\"#c\"/><v id=\"c\" href=\"#a\"/>")
                                         << QString() << QStringLiteral("a válasz href hivatkozásai körbe mutatnak");
        QByteArray chain;
        for (int i = 0; i < 12; ++i)
            chain += "<v id=\"" + QByteArray(1, char('a' + i)) + "\" href=\"#" + QByteArray(1, char('b' + i)) + "\"/>";
        QTest::newRow("chain of twelve") << chain + "<v id=\"m\"><user>kz</user></v>" << QString()
                                         << QStringLiteral("a válasz href hivatkozásai túl hosszú láncot alkotnak");
        QTest::newRow("to nothing") << QByteArray("<v id=\"a\" href=\"#zz\"/>") << QString() << QString();
    }
    void encodedReferences()
    {
        QFETCH(QByteArray, values);
        QFETCH(QString, user);
        QFETCH(QString, error);
        const lum::network::SoapReply reply = lum::network::readReply(
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r:resp xmlns:r=\"urn:r\">"
            "<ret href=\"#a\"/></r:resp>"
            + values + "</s:Body></s:Envelope>");
        QCOMPARE(int(reply.kind), int(lum::network::SoapReply::Body));
        QString why;
        const XmlNode *record = lum::network::elementAt(reply.body, {QString(), QStringLiteral("ret")}, &why);
        QCOMPARE(why, error);
        QCOMPARE(bool(record), !user.isEmpty());
        if (record)
            QCOMPARE(lum::network::childText(reply.body, *record, QStringLiteral("user"), &why), user);
    }

    // Replies are read whatever came with them; no document type
    // declaration is accepted, so no entity is ever expanded.
    void replyReading_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("faultText");
        const QByteArray env = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
        QTest::newRow("answer") << env + "<r:x xmlns:r=\"urn:r\"><r:result/></r:x></s:Body></s:Envelope>"
                                << int(lum::network::SoapReply::Body) << QString();
        QTest::newRow("SOAP 1.1 fault")
            << env
                   + "<s:Fault><faultcode>s:Client</faultcode><faultstring> Lejárt jelszó </faultstring></s:Fault>"
                     "</s:Body></s:Envelope>"
            << int(lum::network::SoapReply::Fault) << QStringLiteral("Lejárt jelszó");
        QTest::newRow("fault in the 1.2 form")
            << env
                   + "<s:Fault><s:Code><s:Value>s:Client</s:Value></s:Code><s:Reason><s:Text>Invalid</s:Text>"
                     "</s:Reason></s:Fault></s:Body></s:Envelope>"
            << int(lum::network::SoapReply::Fault) << QStringLiteral("Invalid");
        QTest::newRow("internal entity")
            << QByteArray("<!DOCTYPE s:Envelope [<!ENTITY a \"aaaa\">]>") + env
                   + "<s:Fault><faultstring>&a;</faultstring></s:Fault></s:Body></s:Envelope>"
            << int(lum::network::SoapReply::NotSoap) << QString();
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") + env
                   + "<s:Fault><faultstring>&x;</faultstring></s:Fault></s:Body></s:Envelope>"
            << int(lum::network::SoapReply::NotSoap) << QString();
        QTest::newRow("HTML error page") << QByteArray("<html><body>502</body></html>")
                                         << int(lum::network::SoapReply::NotSoap) << QString();
        // The answer of an operation whose output message has no parts.
        QTest::newRow("empty body") << env + "</s:Body></s:Envelope>" << int(lum::network::SoapReply::Body)
                                    << QString();
    }
    void replyReading()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, kind);
        QFETCH(QString, faultText);
        const lum::network::SoapReply reply = lum::network::readReply(document);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.faultText, faultText);
    }

    // The question on leaving the TAJ runs the check through the link: the
    // service gets Login, then getTajInfo with the exact header and the
    // fifteen inputs in order; the window keeps working meanwhile.
    void requestAsTheServiceSeesIt()
    {
        requirePeer();
        // Whatever the program writes to the log while it checks.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        open();
        QLineEdit *taj = w().Text15;
        taj->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        lumad::setText(w().Text15, kTajValid);
        m_script->answer(lum::ui::Yes); // "Akarja a TAJ jogviszonyt leellenőrizni most?"
        QTest::keyClick(taj, Qt::Key_Return);
        QTRY_VERIFY(w().onlineCheckRunning() || !m_script->shown().isEmpty());
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?")});
        // The check runs on the event loop: the handler has returned, the
        // button is the check's cancel until the answer is in.
        QVERIFY(w().onlineCheckRunning());
        auto *button = w().findChild<QPushButton *>(QStringLiteral("Command1"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("X"));
        QTRY_VERIFY_WITH_TIMEOUT(!w().onlineCheckRunning(), lum::test::kWaitLimitMs);
        QCOMPARE(button->text(), QStringLiteral("?"));
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-1"));
        for (const QString &message : std::as_const(logged)) {
            QVERIFY2(!message.contains(kPassword), "the password was logged");
            QVERIFY2(!message.contains(kTajValid), "the TAJ was logged");
            QVERIFY2(!message.contains(QStringLiteral("Envelope")), "the envelope was logged");
        }

        const QList<lum::test::SoapRequest> requests = m_peer.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).soapAction, QStringLiteral("\"http://zudak/TAJInfo.wsdl/Login\""));
        QCOMPARE(requests.at(1).soapAction, QStringLiteral("\"http://zudak/TAJInfo.wsdl/getTajInfo\""));
        for (const lum::test::SoapRequest &r : requests) {
            QVERIFY(r.contentType.startsWith(QStringLiteral("text/xml")));
            const XmlNode env = envelope(r);
            QCOMPARE(env.name, QStringLiteral("Envelope"));
            const XmlNode *header = env.child(lum::network::kSoapEnvelopeNs, QStringLiteral("Header"));
            QVERIFY(header);
            QCOMPARE(header->children.size(), 1);
            const XmlNode &security = header->children.first();
            QCOMPARE(security.ns, kWsseNs);
            QCOMPARE(security.name, QStringLiteral("Security"));
            QVERIFY(!security.hasAttribute(QStringLiteral("mustUnderstand"), lum::network::kSoapEnvelopeNs));
            QVERIFY(!security.hasAttribute(QStringLiteral("actor"), lum::network::kSoapEnvelopeNs));
            QCOMPARE(security.children.size(), 1);
            const XmlNode &token = security.children.first();
            QCOMPARE(token.ns, kWsseNs);
            QCOMPARE(token.name, QStringLiteral("UsernameToken"));
            QCOMPARE(token.children.size(), 2);
            QCOMPARE(token.children.at(0).ns, kWsseNs);
            QCOMPARE(token.children.at(0).name, QStringLiteral("Username"));
            QCOMPARE(token.children.at(0).text, kUser);
            const XmlNode &password = token.children.at(1);
            QCOMPARE(password.ns, kWsseNs);
            QCOMPARE(password.name, QStringLiteral("Password"));
            QCOMPARE(password.text, kPassword);
            QCOMPARE(password.attributes.size(), 1);
            QCOMPARE(password.attribute(QStringLiteral("Type"), kWsseNs), lum::network::kPasswordTextType);
            QVERIFY(password.attribute(QStringLiteral("Type"), kWsseNs).endsWith(QStringLiteral("#PasswordText")));
        }
        const XmlNode loginEnvelope = envelope(requests.at(0));
        const XmlNode getEnvelope = envelope(requests.at(1));
        const XmlNode *login = bodyElement(loginEnvelope);
        QVERIFY(login);
        QCOMPARE(login->name, QStringLiteral("LoginElement"));
        QVERIFY(login->children.isEmpty());
        const XmlNode *get = bodyElement(getEnvelope);
        QVERIFY(get);
        QCOMPARE(get->ns, kTypesNs);
        QCOMPARE(get->name, QStringLiteral("getTajInfoElement"));
        QStringList names, values;
        for (const XmlNode &c : get->children) {
            QCOMPARE(c.ns, kTypesNs);
            names << c.name;
            values << c.text;
        }
        QCOMPARE(names, kInputNames);
        QStringList expected{QStringLiteral("kz"), QStringLiteral("01"), kTajValid};
        for (int i = 0; i < 12; ++i)
            expected << QString();
        QCOMPARE(values, expected);
    }

    // Each kind of answer: the panels' captions and colours, the status
    // panel's tooltip, the transaction code and the log row (values with an
    // apostrophe logged unchanged).
    void answerInTheWindowAndTheLog_data()
    {
        QTest::addColumn<QString>("taj");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("statusColour");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QColor>("feeColour");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("I and I") << kTajValid << "TR-1"
                                 << "I" << kGreen << "I" << kGreen << ""
                                 << "";
        const QString why = QStringLiteral("Nincs érvényes jogviszony, a 'B' lista szerint");
        QTest::newRow("N with an explanation") << kTajMissing << "TR-2"
                                               << "N" << kRed << "I" << kGreen << why << why;
        QTest::newRow("empty codes") << kTajEmpty << ""
                                     << "" << kGrey << "" << kGrey << ""
                                     << "";
        QTest::newRow("other codes") << kTajOther << "TR-4"
                                     << "X" << kGrey << "?" << kGrey << ""
                                     << "";
        QTest::newRow("elements missing") << kTajPartial << "TR-5"
                                          << "I" << kGreen << "" << kGrey << ""
                                          << "";
    }
    void answerInTheWindowAndTheLog()
    {
        requirePeer();
        QFETCH(QString, taj);
        QFETCH(QString, kod);
        QFETCH(QString, status);
        QFETCH(QColor, statusColour);
        QFETCH(QString, fee);
        QFETCH(QColor, feeColour);
        QFETCH(QString, explanation);
        QFETCH(QString, tooltip);
        open();
        // A previous "N" leaves its tooltip; the next answer replaces it.
        w().setOnlineCheckResult(QStringLiteral("OLD"), QStringLiteral("N"), QStringLiteral("N"),
                                 QStringLiteral("régi"));
        check(taj);
        QVERIFY(m_script->shown().isEmpty());
        QCOMPARE(lumad::text(w().tranzkod), kod);
        QCOMPARE(lumad::text(w().jogviszony), status);
        QCOMPARE(colour(w().jogviszony), statusColour);
        QCOMPARE(w().jogviszony->toolTip(), tooltip);
        QCOMPARE(lumad::text(w().VizDijKot), fee);
        QCOMPARE(colour(w().VizDijKot), feeColour);
        QCOMPARE(logRows(), QList<QVariantMap>{logRow(kod, taj, status, explanation)});
    }

    // Two checks on one sheet give two log rows; the save links the sheet to
    // the row of the last transaction code only.
    void saveLinksTheLastCheck()
    {
        requirePeer();
        open();
        lum::sheet::SheetRecord rec = teljesLap();
        rec.SSPanel54 = lumad::text(w().SSPanel54);
        rec.Text15 = kTajValid;
        w().setRecord(rec);
        beavatkozas(rec.SSPanel54);
        w().refreshInterventions();
        check(kTajMissing);
        check(kTajValid);
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-1"));
        QCOMPARE(logRows().size(), 2);
        // The patient is added; no next sheet.
        m_script->answer(lum::ui::Yes).answer(lum::ui::No);
        w().SSPanel44_Click();
        QTRY_VERIFY(!m_w);
        QVERIFY2(m_script->last().text.endsWith(QStringLiteral("Kíván új beteget rögzíteni?")),
                 qPrintable(m_script->texts().join(QStringLiteral(" | "))));
        const QList<QVariantMap> rows = logRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("Kod")).toString(), QStringLiteral("TR-2"));
        QCOMPARE(rows.at(0).value(QStringLiteral("Adatlap")).toString(), QString());
        QCOMPARE(rows.at(1).value(QStringLiteral("Kod")).toString(), QStringLiteral("TR-1"));
        QCOMPARE(rows.at(1).value(QStringLiteral("Adatlap")).toString(), rec.SSPanel54);
    }

    // While a check waits for its answer the TAJ stays: typed over, it
    // keeps the TAJ that was sent, and leaving it asks nothing. The late
    // answer is that TAJ's, and so are the panels and the log row; then the
    // field takes typing again.
    void lateAnswerStaysWithItsTaj()
    {
        requirePeer();
        open();
        checkFromTheTajField(kTajLate);
        QVERIFY(w().onlineCheckRunning());
        auto *button = w().findChild<QPushButton *>(QStringLiteral("Command1"));
        QVERIFY(lum::test::pressKey(Qt::Key_Up));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text15"));
        QVERIFY(lum::test::typeKeys(kTajValid));
        QVERIFY(lum::test::pressKey(Qt::Key_Return));
        QCOMPARE(lumad::text(w().Text15), kTajLate);
        QCOMPARE(m_script->texts(), QStringList{kQuestion});
        QVERIFY(w().onlineCheckRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!w().onlineCheckRunning(), lum::test::kWaitLimitMs);
        QCOMPARE(lumad::text(w().Text15), kTajLate);
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-7"));
        QCOMPARE(lumad::text(w().jogviszony), QStringLiteral("N"));
        QCOMPARE(w().jogviszony->toolTip(), kLateWhy);
        QCOMPARE(logRows(),
                 QList<QVariantMap>{logRow(QStringLiteral("TR-7"), kTajLate, QStringLiteral("N"), kLateWhy)});
        QCOMPARE(button->text(), QStringLiteral("?"));
        QVERIFY(lum::test::pressKey(Qt::Key_Up));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text15"));
        QVERIFY(lum::test::typeKeys(kTajValid));
        QCOMPARE(lumad::text(w().Text15), kTajValid);
        QCOMPARE(lumad::text(w().jogviszony), QString());
    }

    // The sheet is not stored while its check runs: the save says why and
    // stores nothing; once the answer is in, the save stores the sheet and
    // links the check's row to it.
    void saveWaitsForTheCheck()
    {
        requirePeer();
        open();
        const lum::sheet::SheetRecord rec = sheetOf(kTajLate);
        checkFromTheTajField();
        QVERIFY(w().onlineCheckRunning());
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{kCheckPending});
        QCOMPARE(m_script->last().icon(), int(lum::ui::Exclamation));
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w().onlineCheckRunning(), lum::test::kWaitLimitMs);
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-7"));
        storeAsNewPatient();
        const QList<QVariantMap> rows = logRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).value(QStringLiteral("Kod")).toString(), QStringLiteral("TR-7"));
        QCOMPARE(rows.at(0).value(QStringLiteral("Adatlap")).toString(), rec.SSPanel54);
    }

    // A check's log row is linked only to a sheet of the TAJ it was made for:
    // a TAJ changed after the answer keeps the sheet from taking it.
    void aChangedTajTakesNoOtherPatientsCheck()
    {
        requirePeer();
        open();
        sheetOf(kTajMissing);
        checkFromTheTajField();
        QTRY_VERIFY_WITH_TIMEOUT(!w().onlineCheckRunning(), lum::test::kWaitLimitMs);
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-2"));
        QVERIFY(lum::test::pressKey(Qt::Key_Up));
        QVERIFY(lum::test::typeKeys(kTajValid));
        m_script->answer(lum::ui::No); // no check of the new TAJ
        QVERIFY(lum::test::pressKey(Qt::Key_Return));
        storeAsNewPatient();
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT Szem_szam FROM BETEG")).toString(),
                 kTajValid);
        QCOMPARE(logRows(),
                 QList<QVariantMap>{logRow(QStringLiteral("TR-2"), kTajMissing, QStringLiteral("N"),
                                           QStringLiteral("Nincs érvényes jogviszony, a 'B' lista szerint"))});
    }

    // The check button is the cancel while the check runs: pressed, the
    // check ends at once as one without an answer (grey panels, no code, the
    // log row of the TAJ), and the TAJ takes typing again.
    void cancelEndsTheCheck()
    {
        requirePeer();
        open();
        checkFromTheTajField(kTajSilent);
        QVERIFY(w().onlineCheckRunning());
        auto *button = w().findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(button->text(), QStringLiteral("X"));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!w().onlineCheckRunning());
        QCOMPARE(button->text(), QStringLiteral("?"));
        QCOMPARE(m_script->texts(), QStringList{kQuestion});
        QCOMPARE(lumad::text(w().tranzkod), QString());
        QCOMPARE(colour(w().jogviszony), kGrey);
        QCOMPARE(logRows(), QList<QVariantMap>{logRow(QString(), kTajSilent, QString(), QString())});
        // A click into the TAJ field, Ctrl-A and another TAJ typed over it.
        QTest::mouseClick(w().Text15, Qt::LeftButton);
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text15"));
        QVERIFY(lum::test::pressKey(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(lum::test::typeKeys(kTajValid));
        QCOMPARE(lumad::text(w().Text15), kTajValid);
    }

    // A rejected login: the fault's own text, once for each operation; the
    // sheet gets the empty answer and the log a row with the TAJ only.
    void faultShowsItsText()
    {
        requirePeer();
        writeSettings(m_peer.address(), QStringLiteral("rossz"));
        open();
        check(kTajValid);
        const QString message = QStringLiteral("HIBA!\r\nInvalid username or password");
        QCOMPARE(m_script->texts(), (QStringList{message, message}));
        QCOMPARE(m_script->last().icon(), int(lum::ui::Critical));
        QCOMPARE(lumad::text(w().tranzkod), QString());
        QCOMPARE(lumad::text(w().jogviszony), QString());
        QCOMPARE(colour(w().jogviszony), kGrey);
        QCOMPARE(colour(w().VizDijKot), kGrey);
        QCOMPARE(logRows(), QList<QVariantMap>{logRow(QString(), kTajValid, QString(), QString())});
        // The sheet can still be stored.
        QVERIFY(w().isEnabled());
    }

    // No service at the address, or one that never answers in time: "Nincs
    // kapcsolat!" once, the empty answer, the log row, the button back.
    void serviceNotReachable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nothing listening") << "dead";
        QTest::newRow("never answers") << "silent";
        QTest::newRow("no address configured") << "unset";
    }
    void serviceNotReachable()
    {
        requirePeer();
        QFETCH(QString, kind);
        QString taj = kTajValid;
        if (kind == QStringLiteral("dead")) {
            QTcpServer probe; // a port that was free a moment ago, closed again
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            writeSettings(QStringLiteral("http://127.0.0.1:%1").arg(port));
        } else if (kind == QStringLiteral("silent")) {
            writeSettings(m_peer.address(), kPassword, QStringLiteral("0.5"));
            taj = kTajSilent;
        } else {
            writeSettings(QString());
        }
        open();
        check(taj);
        QCOMPARE(m_script->texts(), QStringList{lum::network::noConnectionMessage()});
        QCOMPARE(m_script->texts().first(),
                 QStringLiteral("HIBA!\r\nNincs kapcsolat!\r\nKérem ellenőrizze az internetbeállításokat!"));
        QCOMPARE(m_script->last().icon(), int(lum::ui::NoIcon));
        QCOMPARE(lumad::text(w().tranzkod), QString());
        QCOMPARE(colour(w().jogviszony), kGrey);
        QCOMPARE(logRows(), QList<QVariantMap>{logRow(QString(), taj, QString(), QString())});
        QVERIFY(w().findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled());
    }

    // A TAJ that fails the test as typed (a blank included) starts nothing.
    void invalidTajStartsNothing_data()
    {
        QTest::addColumn<QString>("taj");
        QTest::newRow("leading blank") << QStringLiteral(" 11111111");
        QTest::newRow("trailing blank") << QStringLiteral("11111111 ");
        QTest::newRow("wrong check digit") << QStringLiteral("111111111");
    }
    void invalidTajStartsNothing()
    {
        QFETCH(QString, taj);
        open();
        w().setOnlineCheckResult(QStringLiteral("T9"), QStringLiteral("I"), QStringLiteral("I"));
        lumad::setText(w().Text15, taj);
        w().setOnlineCheckResult(QStringLiteral("T9"), QStringLiteral("I"), QStringLiteral("I"));
        w().Command1_Click();
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Nem megfelelő a TAJ szám!")});
        QCOMPARE(m_script->last().icon(), int(lum::ui::Critical));
        QVERIFY(!w().onlineCheckRunning());
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("T9"));
        QTRY_COMPARE(w().focusedField(), QStringLiteral("Text15"));
        QVERIFY(logRows().isEmpty());
        QVERIFY(m_peer.requests().isEmpty());
    }

    // HTTPS: the server's certificate is checked; an authority the system
    // does not trust is refused as no connection, a trusted one works.
    void httpsChecksTheCertificate()
    {
        requirePeer();
        lum::test::SoapPeer tlsPeer;
        QString error;
        QVERIFY2(tlsPeer.start(kUser, kPassword, replies(), true, &error), qPrintable(error));
        writeSettings(tlsPeer.address());
        open();
        check(kTajValid);
        QCOMPARE(m_script->texts(), QStringList{lum::network::noConnectionMessage()});
        QVERIFY(tlsPeer.requests().isEmpty());

        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificates(QSslCertificate::fromPath(lum::test::SoapPeer::caCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(trusting);
        m_script->clear();
        check(kTajValid);
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY(m_script->shown().isEmpty());
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-1"));
        QCOMPARE(tlsPeer.requests().size(), 2);
    }

    // The trial query: requester "aaaa", the answer in the check window only;
    // no log row, the window stays.
    void trialQuery()
    {
        requirePeer();
        open(); // reads the login
        w().setOnlineCheckResult(QStringLiteral("T9"), QStringLiteral("N"), QStringLiteral("N"));
        lum::network::UserForm1 form;
        form.TAJ->setText(kTajMissing);
        form.EllenorzesMod->setText(QStringLiteral("01"));
        QSignalSpy done(&form, &lum::network::UserForm1::trialFinished);
        form.CommandButton1->click();
        QVERIFY(!form.CommandButton1->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, lum::test::kWaitLimitMs);
        QCOMPARE(form.trkod->text(), QStringLiteral("TR-2"));
        QCOMPARE(form.jogviszony->text(), QStringLiteral("N"));
        QCOMPARE(form.hibakod->text(), QStringLiteral("12"));
        QCOMPARE(form.htext->text(), QStringLiteral("Nincs érvényes jogviszony, a 'B' lista szerint"));
        QCOMPARE(form.VizDijKot->text(), QStringLiteral("I"));
        QVERIFY(form.CommandButton1->isEnabled());
        QVERIFY(logRows().isEmpty());
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("T9"));
        const QList<lum::test::SoapRequest> requests = m_peer.requests();
        QCOMPARE(requests.size(), 2);
        const XmlNode getEnvelope = envelope(requests.at(1));
        const XmlNode *get = bodyElement(getEnvelope);
        QVERIFY(get && !get->children.isEmpty());
        QCOMPARE(get->children.first().text, QStringLiteral("aaaa"));
    }

    // The same service under the description forms that web-service stacks
    // publish (see wsdlserver/server.py): the strict service checks the
    // SOAPAction, the header and the name and namespace of every element of
    // both requests, and the answer reaches the panels and the log.
    void readsEveryDescriptionForm_data()
    {
        QTest::addColumn<QString>("variant");
        // session-cookie-nul ...: beside the session cookie, the login sets one
        // that no header line can carry; the session cookie is still sent.
        for (const char *variant : {"wrapped",
                                    "unqualified",
                                    "form-qualified",
                                    "form-unqualified",
                                    "ref-elements",
                                    "type-of-another-schema",
                                    "bare",
                                    "schema-import",
                                    "schema-include",
                                    "description-import",
                                    "extra-operation",
                                    "header-part",
                                    "rpc-literal",
                                    "rpc-encoded",
                                    "dotnet",
                                    "axis-encoded",
                                    "axis-encoded-location",
                                    "login-one-way",
                                    "login-no-parts",
                                    "redirect",
                                    "gzip",
                                    "deflate",
                                    "raw-deflate",
                                    "chunked",
                                    "session-cookie",
                                    "session-cookie-nul",
                                    "session-cookie-cr",
                                    "session-cookie-nul-name",
                                    "namespace-flood"})
            QTest::newRow(variant) << QString::fromLatin1(variant);
    }
    void readsEveryDescriptionForm()
    {
        QFETCH(QString, variant);
        writeSettings(m_descriptions.address(variant));
        m_descriptions.clearRequests();
        open();
        check(kTajMissing);
        QCOMPARE(m_script->texts(), QStringList());
        const QStringList posted = postedOperations(variant);
        QCOMPARE(posted, (QStringList{QStringLiteral("Login"), QStringLiteral("getTajInfo")}));
        const QString kod = QStringLiteral("TR-") + variant;
        const QString why = QStringLiteral("Nincs érvényes jogviszony");
        QCOMPARE(lumad::text(w().tranzkod), kod);
        QCOMPARE(lumad::text(w().jogviszony), QStringLiteral("N"));
        QCOMPARE(colour(w().jogviszony), kRed);
        QCOMPARE(w().jogviszony->toolTip(), why);
        QCOMPARE(lumad::text(w().VizDijKot), QStringLiteral("I"));
        QCOMPARE(colour(w().VizDijKot), kGreen);
        QCOMPARE(logRows(), QList<QVariantMap>{logRow(kod, kTajMissing, QStringLiteral("N"), why)});
    }

    // A description that cannot be used, an answer that cannot be read, and a
    // description read over https that would send the login in clear: one
    // message with the reason, the empty answer and the log row of the TAJ.
    void unusableDescriptionOrAnswerSaysWhy_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("posted");
        const QString description = lum::network::descriptionMessage(QString());
        const QString answer = lum::network::unreadableAnswerMessage(QString());
        const QStringList none, both{QStringLiteral("Login"), QStringLiteral("getTajInfo")};
        QTest::newRow("fourteen inputs") << "fourteen-inputs" << false << description
                                         << "a(z) getTajInfo művelet 14 bemenetet vár 15 helyett" << none;
        QTest::newRow("types that fan out")
            << "types-fan-out" << false << description << "a(z) getTajInfo művelet több mint 15 bemenetet vár" << none;
        QTest::newRow("no result record") << "no-record" << false << description
                                          << "a(z) getTajInfo művelet válaszában nincs TAJInfoReturn eredmény" << none;
        QTest::newRow("import not found") << "import-missing" << false << description
                                          << "TAJInfoSoapHttpPort?xsd=9 dokumentum nem tölthető le (HTTP 404)" << none;
        QTest::newRow("import of a file") << "import-file" << false << description
                                          << "a(z) file:///etc/passwd hivatkozás nem http vagy https cím" << none;
        QTest::newRow("description too large")
            << "description-huge" << false << description << "dokumentum nagyobb 1024 KiB-nál" << none;
        QTest::newRow("description with a DTD")
            << "description-dtd" << false << description << "dokumentumtípus-deklarációt (DTD) tartalmaz" << none;
        QTest::newRow("endless imports") << "import-chain" << false << description
                                         << "túl sok importált dokumentum (legfeljebb 16)" << none;
        QTest::newRow("https description, http endpoint")
            << "endpoint-in-clear" << true << description << "titkosítatlan (http) szolgáltatáscímet ad meg" << none;
        QTest::newRow("https description, http schema")
            << "import-in-clear" << true << description
            << "a titkosított (https) leírás titkosítatlan (http) dokumentumra hivatkozik" << none;
        QTest::newRow("huge answer") << "huge" << false << answer << "nagyobb 1024 KiB-nál" << both;
        QTest::newRow("malformed answer") << "malformed" << false << answer << "nem jól formált XML" << both;
        QTest::newRow("answer with a DTD") << "dtd" << false << answer << "(DTD)" << both;
        QTest::newRow("answer cut short in the XML") << "truncated" << false << answer << "hiányos" << both;
        QTest::newRow("answer shorter than announced")
            << "cut-short" << false << answer
            << "A szolgáltatás válasza nem olvasható:\r\na kiszolgáló a válasz közben bontotta a kapcsolatot" << both;
        QTest::newRow("error page") << "html" << false << answer << "nem SOAP 1.1 üzenet (HTTP 502)" << both;
        // Sent without a pause and without end, well within the time limit
        // (30 s): cut off at the size limit, not at the time limit.
        QTest::newRow("answer streamed without end") << "stream" << false << answer << "nagyobb 1024 KiB-nál" << both;
        QTest::newRow("description streamed without end")
            << "description-stream" << false << description << "dokumentum nagyobb 1024 KiB-nál" << none;
        QTest::newRow("compressed answer expanding past the limit")
            << "gzip-bomb" << false << answer << "nagyobb 1024 KiB-nál" << both;
        QTest::newRow("bare deflate answer expanding past the limit")
            << "raw-deflate-bomb" << false << answer << "nagyobb 1024 KiB-nál" << both;
        QTest::newRow("encoded answer whose references go round")
            << "href-cycle" << false << answer << "a válasz href hivatkozásai körbe mutatnak" << both;
        // The server answered, though not in HTTP: no "Nincs kapcsolat!".
        QTest::newRow("answer with no status line")
            << "garbage-status" << false << answer
            << "A szolgáltatás válasza nem olvasható:\r\naz első sora nem HTTP státuszsor" << both;
        QTest::newRow("answer with a header line without a colon")
            << "header-without-colon" << false << answer << ":\r\nhibás a fejléce (egy sora nem „név: érték” alakú)"
            << both;
        QTest::newRow("description with no status line")
            << "description-garbage-status" << false << description
            << "TAJInfoSoapHttpPort?WSDL címről kapott válasz nem olvasható: az első sora nem HTTP státuszsor" << none;
        QTest::newRow("description with a header line without a colon")
            << "description-header-without-colon" << false << description
            << "TAJInfoSoapHttpPort?WSDL címről kapott válasz nem olvasható: hibás a fejléce" << none;
        // Cut within the first line, or within the line after an interim
        // answer: the peer did answer, so no "Nincs kapcsolat!". A malformed
        // framing after a good status line: the HTTP reason, not the XML
        // reader's on the part of the body that came.
        const QString closed = QStringLiteral("a kiszolgáló a válasz közben bontotta a kapcsolatot");
        const QString chunk = QStringLiteral("hibás a darabolása (chunked)");
        const QString length = QStringLiteral("hibás a hossza (Content-Length)");
        const QString answerSays = QStringLiteral("A szolgáltatás válasza nem olvasható:\r\n");
        const QString descriptionSays = QStringLiteral("TAJInfoSoapHttpPort?WSDL címről kapott válasz nem olvasható: ");
        const QList<std::pair<const char *, QString>> broken{{"status-cut", closed},
                                                             {"interim-status-cut", closed},
                                                             {"chunk-size-malformed", chunk},
                                                             {"length-malformed", length}};
        for (const auto &[kind, why] : broken) {
            const QString variant = QString::fromLatin1(kind);
            QTest::newRow(kind) << variant << false << answer << answerSays + why << both;
            QTest::newRow(qPrintable(QStringLiteral("description-") + variant))
                << QStringLiteral("description-") + variant << false << description << descriptionSays + why << none;
        }
        QTest::newRow("SOAP action with a line break")
            << "soap-action-line-break" << false << description
            << "a(z) Login művelet SOAPAction értéke sortörést tartalmaz, ezért a kérés nem küldhető el" << none;
    }
    // A service that sets cookies without end, in interim answers and in
    // redirects and answers: the check reads its answer as usual (a check
    // that went on reading would end at the request's time-out, told as no
    // connection), and no request carries more than the bound of cookies,
    // the login's session cookie among them.
    void cookiesWithoutEndAreBounded()
    {
        writeSettings(m_descriptions.address(QStringLiteral("cookie-flood")), kPassword, QStringLiteral("60"));
        m_descriptions.clearRequests();
        open();
        checkFromTheTajField(kTajMissing);
        QTRY_VERIFY_WITH_TIMEOUT(!w().onlineCheckRunning(), lum::test::kWaitLimitMs);
        QCOMPARE(m_script->texts(), QStringList{kQuestion});
        QCOMPARE(postedOperations(QStringLiteral("cookie-flood")),
                 (QStringList{QStringLiteral("Login"), QStringLiteral("getTajInfo")}));
        QCOMPARE(lumad::text(w().tranzkod), QStringLiteral("TR-cookie-flood"));
        int largest = 0;
        QStringList paths;
        for (const QJsonObject &r : m_descriptions.requests()) {
            largest = std::max(largest, r.value(QStringLiteral("cookie")).toInt());
            paths << r.value(QStringLiteral("path")).toString();
        }
        QCOMPARE(paths,
                 (QStringList{QStringLiteral("/zudak/TAJInfoSoapHttpPort?WSDL"), QStringLiteral("/moved/TAJInfo.wsdl"),
                              QStringLiteral("/svc"), QStringLiteral("/svc")}));
        QVERIFY2(largest > 0 && largest <= lum::network::kMaxCookieHeaderBytes, qPrintable(QString::number(largest)));
    }

    // The jar's bounds: a cookie too long is not kept, past the number of a
    // domain or of all the oldest goes, and a request carries the newest that
    // fit its bound.
    void cookieJarKeepsItsBounds()
    {
        using namespace lum::network;
        CookieJar jar;
        const QUrl a(QStringLiteral("http://a.example.hu/x"));
        const auto set = [&jar](const QUrl &url, const QByteArray &name, qsizetype valueBytes) {
            jar.keep({name + '=' + QByteArray(valueBytes, 'v') + "; Path=/"}, url);
        };
        const auto names = [&jar](const QUrl &url) {
            QStringList kept;
            for (const QByteArray &pair : jar.header(url).split(';'))
                kept << QString::fromLatin1(pair.trimmed().split('=').first());
            return kept;
        };
        set(a, "long", kMaxCookieBytes - 4 + 1);
        QVERIFY(jar.header(a).isEmpty());
        set(a, "fits", kMaxCookieBytes - 4);
        QCOMPARE(names(a), QStringList{QStringLiteral("fits")});
        for (int i = 0; i < kMaxCookiesPerDomain + 10; ++i)
            set(a, "c" + QByteArray::number(i), 10);
        QStringList newest;
        for (int i = 10; i < kMaxCookiesPerDomain + 10; ++i)
            newest << QStringLiteral("c%1").arg(i);
        QCOMPARE(names(a), newest);
        // Long ones: only the newest that fit the header's bound are sent.
        for (int i = 0; i < kMaxCookiesPerDomain; ++i)
            set(a, "w" + QByteArray::number(i), 500);
        const QByteArray header = jar.header(a);
        QVERIFY(header.size() <= kMaxCookieHeaderBytes);
        QVERIFY(header.size() > kMaxCookieHeaderBytes - 600);
        QVERIFY(header.contains("w49=") && !header.contains("w30="));
        // In all: the domain set longest ago loses its cookies first.
        for (int d = 0; d < kMaxCookies / kMaxCookiesPerDomain; ++d)
            for (int i = 0; i < kMaxCookiesPerDomain; ++i)
                set(QUrl(QStringLiteral("http://d%1.example.hu/").arg(d)), "c" + QByteArray::number(i), 10);
        QVERIFY(jar.header(a).isEmpty());
        QCOMPARE(names(QUrl(QStringLiteral("http://d0.example.hu/"))).size(), kMaxCookiesPerDomain);
    }

    void unusableDescriptionOrAnswerSaysWhy()
    {
        QFETCH(QString, variant);
        QFETCH(bool, https);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(QStringList, posted);
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([before] { QSslConfiguration::setDefaultConfiguration(before); });
        QSslConfiguration trusting = before;
        trusting.addCaCertificates(QSslCertificate::fromPath(lum::test::SoapPeer::caCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(trusting);
        writeSettings(m_descriptions.address(variant, https));
        m_descriptions.clearRequests();
        open();
        check(kTajMissing);
        QCOMPARE(m_script->texts().size(), 1);
        const QString shown = m_script->texts().first();
        QVERIFY2(shown.startsWith(message) && shown.contains(reason), qPrintable(shown));
        QCOMPARE(m_script->last().icon(), int(lum::ui::Critical));
        QCOMPARE(postedOperations(variant), posted);
        qsizetype documents = 0;
        for (const QJsonObject &r : m_descriptions.requests()) {
            if (https) // nothing at all went out in clear
                QVERIFY2(r.value(QStringLiteral("secure")).toBool(),
                         qPrintable(r.value(QStringLiteral("path")).toString()));
            documents += r.value(QStringLiteral("method")).toString() == QStringLiteral("GET");
        }
        QVERIFY(documents <= lum::network::kMaxDescriptionDocuments);
        QCOMPARE(lumad::text(w().tranzkod), QString());
        QCOMPARE(lumad::text(w().jogviszony), QString());
        QCOMPARE(colour(w().jogviszony), kGrey);
        QCOMPARE(colour(w().VizDijKot), kGrey);
        QCOMPARE(logRows(), QList<QVariantMap>{logRow(QString(), kTajMissing, QString(), QString())});
    }
};

QTEST_MAIN(TestOnlineCheck)
#include "tst_onlinecheck.moc"
