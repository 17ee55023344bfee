/*
 * Drives the TAJInfo SOAP service: it reads the service address and time limit from setup.ini,
 * loads the WSDL and every document it imports, then sends Login and getTajInfo requests.
 * clsws_TAJInfo starts reading the description in its constructor. fetchNextDocument and
 * documentArrived work through the m_toRead queue, configure checks the parsed service, and
 * configurationEnded sets Ready or Failed and releases the calls queued by whenConfigured. Every
 * transfer goes through send, which bounds its size and time; call turns the reply into an
 * Outcome, which wsm_getTajInfo reads fields from. Most errors go through report, which shows one
 * message per client.
 */
#include "network/tajinfo.h"

#include "network/httpclient.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace lum::network {

namespace {

const QString kService = QStringLiteral("TAJInfo");
const QString kPort = QStringLiteral("TAJInfoSoapHttpPort");
const QString kLineBreak = QStringLiteral("\r\n");
const QString kReturnType = QStringLiteral("TAJInfoReturn");
const QString kLogin = QStringLiteral("Login");
const QString kGetTajInfo = QStringLiteral("getTajInfo");
// Must match the count built by getTajInfoInputs (three request values and twelve empty fields).
constexpr int kGetTajInfoInputs = 15;
constexpr int kHttpOk = 200;

// The proxy of the system's settings (the environment's http_proxy,
// https_proxy and no_proxy), except for an address on this machine, which no
// proxy can reach.
QNetworkProxy serviceProxyFor(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return systemProxyFor(url);
}

} // namespace

ServiceSettings readServiceSettings()
{
    ServiceSettings s;
    s.address = settings::readValue(kSettingsSection, QStringLiteral("CIM")).trimmed();
    QString timeout = settings::readValue(kSettingsSection, QStringLiteral("IDOKORLAT")).trimmed();
    // A decimal comma is accepted: "2,5" reads as 2.5 seconds, which is 2500 ms.
    timeout.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double seconds = timeout.toDouble(&ok);
    // The limit is capped at 3600 s (3,600,000 ms); zero, a negative value, a blank field or
    // non-numeric text gives kDefaultTimeoutMs.
    s.timeoutMs = ok && seconds > 0 ? int(std::min(seconds, 3600.0) * 1000) : kDefaultTimeoutMs;
    return s;
}

QString wsdlAddress(const QString &serviceAddress)
{
    QString base = serviceAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? QString() : base + kWsdlPath;
}

QString noConnectionMessage()
{
    return QStringLiteral("HIBA!") + kLineBreak + QStringLiteral("Nincs kapcsolat!") + kLineBreak
           + QStringLiteral("Kérem ellenőrizze az internetbeállításokat!");
}

QString faultMessage(const QString &faultText)
{
    const QString text = faultText.trimmed();
    // An empty fault text is replaced by the fixed login-failure wording.
    return QStringLiteral("HIBA!") + kLineBreak
           + (text.isEmpty() ? QStringLiteral("A felhasználónév / jelszó nem helyes!") : text);
}

QString descriptionMessage(const QString &reason)
{
    return QStringLiteral("HIBA!") + kLineBreak + QStringLiteral("A szolgáltatás leírása (WSDL) nem használható:")
           + kLineBreak + reason;
}

QString unreadableAnswerMessage(const QString &reason)
{
    return QStringLiteral("HIBA!") + kLineBreak + QStringLiteral("A szolgáltatás válasza nem olvasható:") + kLineBreak
           + reason;
}

clsws_TAJInfo::clsws_TAJInfo(const ServiceSettings &settings, const MyHeaders &headers, QObject *parent)
    : QObject(parent), m_settings(settings), m_headers(headers), m_network(new HttpClient(this)),
      m_descriptionDeadline(settings.timeoutMs)
{
    // The proxy is chosen per URL by serviceProxyFor, so the description and the endpoint can each
    // go a different way.
    m_network->setProxyFor(serviceProxyFor);
    // Certificates are checked by the default TLS configuration; no error is
    // ever ignored.
    const QUrl url(wsdlAddress(settings.address));
    if (!isWebAddress(url)) {
        // The failure is deferred to the event loop, so it arrives after the constructor returns
        // and the caller has queued its calls, just as a network failure would.
        QTimer::singleShot(0, this, [this] {
            reportNoConnection();
            configurationEnded(QString());
        });
        return;
    }
    // m_known holds every address ever queued, including this one, so each document is fetched at
    // most once.
    m_known << url.toString();
    m_toRead << url.toString();
    fetchNextDocument();
}

clsws_TAJInfo::~clsws_TAJInfo() = default;

void clsws_TAJInfo::fetchNextDocument()
{
    // An empty queue means every document is in, and the description can be read.
    if (m_toRead.isEmpty()) {
        configure();
        return;
    }
    const QString address = m_toRead.takeFirst();
    // At least 1 ms, so a spent deadline still starts the timer and the transfer times out almost
    // at once.
    const int remainingMs = int(std::max<qint64>(1, m_descriptionDeadline.remainingTime()));
    send(
        m_network->get(QNetworkRequest(QUrl(address))), remainingMs,
        [this, address](QNetworkReply *reply, const Transfer &transfer) { documentArrived(address, reply, transfer); });
}

void clsws_TAJInfo::documentArrived(const QString &address, QNetworkReply *reply, const Transfer &transfer)
{
    // No document read yet means this is the WSDL itself, whose network errors count as having no
    // connection.
    const bool first = m_documents.isEmpty();
    const QString unreadable = unreadableAnswer(reply);
    if (!transfer.timedOut && !unreadable.isEmpty()) {
        // The server answered, but not in HTTP that can be read.
        configurationEnded(QStringLiteral("a(z) %1 címről kapott válasz nem olvasható: %2").arg(address, unreadable));
        return;
    }
    // A timeout on any document, or a network error on the first, shows the no-connection message;
    // the empty failure then adds no second message.
    if (transfer.timedOut || (first && reply->error() != QNetworkReply::NoError && !transfer.tooLarge)) {
        // The service cannot be reached (or not in time).
        reportNoConnection();
        configurationEnded(QString());
        return;
    }
    if (transfer.tooLarge) {
        configurationEnded(
            QStringLiteral("a(z) %1 dokumentum nagyobb %2 KiB-nál").arg(address).arg(kMaxDocumentBytes / 1024));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Example: a 404 on an imported document gives the message ending "(HTTP 404)"; without a
        // status, the message has no code.
        configurationEnded(status
                               ? QStringLiteral("a(z) %1 dokumentum nem tölthető le (HTTP %2)").arg(address).arg(status)
                               : QStringLiteral("a(z) %1 dokumentum nem tölthető le").arg(address));
        return;
    }
    QString why;
    std::optional<XmlNode> root = parseXml(transfer.body, &why);
    if (!root) {
        configurationEnded(QStringLiteral("a(z) %1 dokumentum nem olvasható: %2").arg(address, why));
        return;
    }
    // Whether the document was asked for over https; every import it names must then be https as
    // well.
    const bool secure = QUrl(address).scheme() == QStringLiteral("https");
    // Where the document came from in the end: a redirect moves the base of
    // its relative locations with it.
    const QString base = reply->url().toString();
    for (const QString &location : importLocations(*root)) {
        const QString imported = resolveLocation(base, location);
        const QUrl url(imported);
        if (!isWebAddress(url)) {
            configurationEnded(QStringLiteral("a(z) %1 hivatkozás nem http vagy https cím").arg(location));
            return;
        }
        if (secure && url.scheme() != QStringLiteral("https")) {
            configurationEnded(
                QStringLiteral("a titkosított (https) leírás titkosítatlan (http) dokumentumra hivatkozik: %1")
                    .arg(imported));
            return;
        }
        if (m_known.contains(imported))
            continue;
        // m_known includes the root, so at most kMaxDescriptionDocuments documents are ever
        // fetched.
        if (m_known.size() >= kMaxDescriptionDocuments) {
            configurationEnded(
                QStringLiteral("túl sok importált dokumentum (legfeljebb %1)").arg(kMaxDescriptionDocuments));
            return;
        }
        m_known << imported;
        m_toRead << imported;
    }
    // Addresses come off the front of m_toRead and imports go on the back, so documents are read
    // breadth first, in the order they are appended here.
    m_documents.append({address, std::move(*root), base});
    fetchNextDocument();
}

void clsws_TAJInfo::configure()
{
    WsdlRequest request;
    request.service = kService;
    request.port = kPort;
    request.operations = QStringList{kLogin, kGetTajInfo};
    request.resultOperation = kGetTajInfo;
    request.resultType = kReturnType;
    request.maxInputs = kGetTajInfoInputs;
    QString why;
    std::optional<WsdlService> service = readWsdl(m_documents, request, &why);
    // Cleared whether the read succeeded or not.
    m_documents.clear(); // the description is read; its documents are no longer needed
    if (!service) {
        configurationEnded(why);
        return;
    }
    const QUrl endpoint(service->address);
    if (!isWebAddress(endpoint)) {
        configurationEnded(QStringLiteral("a szolgáltatás címe (%1) nem http vagy https cím").arg(service->address));
        return;
    }
    // The scheme is taken from the configured address: a description fetched over https may not
    // name a plain-http endpoint.
    if (QUrl(wsdlAddress(m_settings.address)).scheme() == QStringLiteral("https")
        && endpoint.scheme() != QStringLiteral("https")) {
        configurationEnded(QStringLiteral("a titkosított (https) címről olvasott leírás titkosítatlan (http) "
                                          "szolgáltatáscímet ad meg (%1); a jelszó és a TAJ szám titkosítatlanul "
                                          "nem küldhető el")
                               .arg(service->address));
        return;
    }
    for (const QString &name : {kLogin, kGetTajInfo}) {
        // The action travels in a header line of the request, which a line
        // break would end early.
        const QString action = service->operations.value(name).soapAction;
        // A NUL character is refused along with CR and LF.
        if (action.contains(QLatin1Char('\r')) || action.contains(QLatin1Char('\n')) || action.contains(QChar())) {
            configurationEnded(QStringLiteral("a(z) %1 művelet SOAPAction értéke sortörést tartalmaz, "
                                              "ezért a kérés nem küldhető el")
                                   .arg(name));
            return;
        }
    }
    const qsizetype inputs = service->operations.value(kGetTajInfo).inputCount();
    // Example: an operation that declares 14 inputs is refused with the counts 14 and 15 in the
    // message.
    if (inputs != kGetTajInfoInputs) {
        configurationEnded(
            QStringLiteral("a(z) getTajInfo művelet %1 bemenetet vár %2 helyett").arg(inputs).arg(kGetTajInfoInputs));
        return;
    }
    m_service = std::move(*service);
    // Ready is set before configurationEnded, which therefore leaves the state alone and shows
    // nothing.
    m_state = Ready;
    configurationEnded(QString());
}

// Ends the reading of the description: a failure (its reason shown once) or
// success; the calls that waited for it go on.
void clsws_TAJInfo::configurationEnded(const QString &failure)
{
    // Any state other than Ready becomes Failed, and only a non-empty reason is shown.
    if (m_state != Ready) {
        m_state = Failed;
        if (!failure.isEmpty())
            report(descriptionMessage(failure), ui::OkOnly | ui::Critical);
    }
    // The list is swapped out first, so each waiting call runs exactly once and m_waiting is empty
    // while they run.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &next : waiting)
        next();
}

void clsws_TAJInfo::whenConfigured(std::function<void()> next)
{
    // Only while Reading are calls queued; after Ready or Failed they run at once, and call then
    // checks the state itself.
    if (m_state == Reading)
        m_waiting.append(std::move(next));
    else
        next();
}

void clsws_TAJInfo::report(const QString &message, int style)
{
    // Once per client: the description and both calls mostly fail for one
    // cause.
    if (m_reported)
        return;
    // The flag is set before the dialog opens.
    m_reported = true;
    ui::msgBox(message, style);
}

void clsws_TAJInfo::reportNoConnection()
{
    report(noConnectionMessage(), ui::OkOnly | ui::NoIcon);
}

void clsws_TAJInfo::send(QNetworkReply *reply, int timeoutMs,
                         std::function<void(QNetworkReply *, const Transfer &)> finished)
{
    // The Transfer is shared by the timer, take and finished handlers, and lives as long as the
    // last of them.
    auto transfer = std::make_shared<Transfer>();
    // The timer is parented to the reply, so it goes with the reply's deleteLater.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, transfer] {
        // timedOut is set before abort, so the finished handler can tell a timeout from other
        // errors.
        transfer->timedOut = true;
        reply->abort();
    });
    // The body is taken as it comes, never more than the bound: over it the
    // transfer stops and nothing of it is kept. The client reads no further
    // ahead than what it holds for us, a compressed answer expanded as it is
    // read, so the bound holds however fast the bytes come.
    const auto tooLarge = [reply, transfer] {
        transfer->tooLarge = true;
        transfer->body.clear();
        reply->abort();
    };
    const auto take = [reply, transfer, tooLarge] {
        if (transfer->tooLarge || !reply->isOpen())
            return;
        // A Content-Length that is too large stops the transfer before any body is read; a missing
        // header reads as 0.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > kMaxDocumentBytes) {
            tooLarge();
            return;
        }
        // Never more than one byte past the bound: a compressed answer is
        // expanded as it is read.
        transfer->body += reply->read(kMaxDocumentBytes + 1 - transfer->body.size());
        if (transfer->body.size() > kMaxDocumentBytes)
            tooLarge();
    };
    // metaDataChanged also calls take, so the announced length is checked as soon as the headers
    // arrive.
    connect(reply, &QNetworkReply::metaDataChanged, this, take);
    connect(reply, &QIODevice::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this, [reply, timer, transfer, take, finished = std::move(finished)] {
        // The timer is stopped first, so no abort can follow a finished transfer.
        timer->stop();
        // A last take collects whatever arrived after the final readyRead.
        take();
        // deleteLater keeps the reply valid while finished reads its error and attributes.
        reply->deleteLater();
        finished(reply, *transfer);
    });
    // The timer starts only after every handler is connected.
    timer->start(timeoutMs);
}

void clsws_TAJInfo::call(const QString &operation, const QStringList &values, Continuation done)
{
    whenConfigured([this, operation, values, done = std::move(done)] {
        const auto op = m_service.operations.constFind(operation);
        // A failed description, or an operation the service did not define, ends the call with an
        // empty Outcome and sends nothing.
        if (m_state != Ready || op == m_service.operations.constEnd()) {
            done({});
            return;
        }
        QNetworkRequest request{QUrl(m_service.address)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
        // The action is sent in quotes: urn:x travels as "urn:x".
        request.setRawHeader("SOAPAction", '"' + op->soapAction.toUtf8() + '"');
        const QByteArray envelope = requestEnvelope(*op, values, m_headers);
        send(m_network->post(request, envelope), m_settings.timeoutMs,
             [this, done](QNetworkReply *reply, const Transfer &transfer) {
                 if (transfer.timedOut) {
                     reportNoConnection();
                     done({});
                     return;
                 }
                 if (transfer.tooLarge) {
                     report(unreadableAnswerMessage(QStringLiteral("nagyobb %1 KiB-nál").arg(kMaxDocumentBytes / 1024)),
                            ui::OkOnly | ui::Critical);
                     done({});
                     return;
                 }
                 const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                 // An operation without an answer (one-way, HTTP 202 and no
                 // body) has simply succeeded.
                 if (reply->error() == QNetworkReply::NoError && status.toInt() / 100 == 2
                     && transfer.body.trimmed().isEmpty()) {
                     done({true, XmlNode()});
                     return;
                 }
                 // A fault is read whatever the HTTP status (a rejected login
                 // may come with 401 or 500).
                 const SoapReply answer = readReply(transfer.body);
                 if (answer.kind == SoapReply::Fault) {
                     // Faults use msgBox directly rather than report, so one is shown even after
                     // an earlier message.
                     ui::msgBox(faultMessage(answer.faultText), ui::OkOnly | ui::Critical);
                     done({});
                     return;
                 }
                 // No answer at all.
                 const QString unreadable = unreadableAnswer(reply);
                 // A network error with no HTTP status and readable HTTP, such as a refused
                 // connection, counts as having no connection.
                 if (reply->error() != QNetworkReply::NoError && !status.isValid() && unreadable.isEmpty()) {
                     reportNoConnection();
                     done({});
                     return;
                 }
                 // The service answered, but not with a reply we can read:
                 // where its HTTP could not be read (a broken head or
                 // framing), that is the reason, not what the XML reader
                 // makes of the body's part that came.
                 if (!unreadable.isEmpty() || answer.kind != SoapReply::Body
                     || reply->error() != QNetworkReply::NoError) {
                     // The reason is chosen in order: unreadable HTTP, then readReply's error,
                     // then the fixed text; a status other than 200 is appended, as in " (HTTP
                     // 500)".
                     QString why = !unreadable.isEmpty()            ? unreadable
                                   : answer.kind != SoapReply::Body ? answer.error
                                                                    : QStringLiteral("hibás válasz");
                     if (status.isValid() && status.toInt() != kHttpOk)
                         why += QStringLiteral(" (HTTP %1)").arg(status.toInt());
                     report(unreadableAnswerMessage(why), ui::OkOnly | ui::Critical);
                     done({});
                     return;
                 }
                 Outcome outcome;
                 outcome.ok = true;
                 outcome.body = answer.body;
                 done(outcome);
             });
    });
}

void clsws_TAJInfo::wsm_login(std::function<void()> done)
{
    // Login sends no values, and its outcome is ignored: done runs on success and on failure
    // alike.
    call(kLogin, {}, [done = std::move(done)](const Outcome &) { done(); });
}

void clsws_TAJInfo::wsm_getTajInfo(const QStringList &inputs,
                                   std::function<void(std::optional<struct_TAJInfoReturn>)> done)
{
    // A wrong input count answers nullopt at once, with no request and no message.
    if (inputs.size() != kGetTajInfoInputs) {
        done(std::nullopt);
        return;
    }
    call(kGetTajInfo, inputs, [this, done = std::move(done)](const Outcome &outcome) {
        if (!outcome.ok) {
            done(std::nullopt);
            return;
        }
        // The record where the description puts it.
        const XmlNode &body = outcome.body;
        QString why;
        // The record is looked up along the result path that the description gave for getTajInfo.
        const XmlNode *result = elementAt(body, m_service.operations.value(kGetTajInfo).resultPath, &why);
        const auto unreadable = [this, &done](const QString &reason) {
            report(unreadableAnswerMessage(reason), ui::OkOnly | ui::Critical);
            done(std::nullopt);
        };
        if (!result) {
            unreadable(why.isEmpty() ? QStringLiteral("a válaszban nincs %1 eredmény").arg(kReturnType) : why);
            return;
        }
        // Every field shares why; a missing child gives empty text with no error, while a broken
        // reference records its reason once.
        const auto field = [&body, result, &why](const char *name) {
            return childText(body, *result, QString::fromLatin1(name), &why);
        };
        struct_TAJInfoReturn r;
        r.user = field("user");
        r.tranKod = field("tranKod");
        r.hibaSzoveg = field("hibaSzoveg");
        r.vizitdijKot = field("vizitdijKot");
        r.hibakod = field("hibakod");
        r.jogviszony = field("jogviszony");
        // One broken reference in any field rejects the whole record.
        if (!why.isEmpty()) {
            unreadable(why);
            return;
        }
        done(r);
    });
}

} // namespace lum::network
