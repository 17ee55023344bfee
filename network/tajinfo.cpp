#include "network/tajinfo.h"

#include "platform/dialogs.h"
#include "platform/setupini.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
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
constexpr int kGetTajInfoInputs = 15;

// The proxy of the system's settings (the environment's http_proxy,
// https_proxy and no_proxy on Unix; the user's settings elsewhere), except for
// an address on this machine, which no proxy can reach.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

bool usableAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

} // namespace

ServiceSettings readServiceSettings()
{
    ServiceSettings s;
    s.address = settings::readValue(kSettingsSection, QStringLiteral("CIM")).trimmed();
    QString timeout = settings::readValue(kSettingsSection, QStringLiteral("IDOKORLAT")).trimmed();
    timeout.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double seconds = timeout.toDouble(&ok);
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
    return QStringLiteral("HIBA!") + kLineBreak
           + (text.isEmpty() ? QStringLiteral("A felhasználónév / jelszó nem helyes!") : text);
}

clsws_TAJInfo::clsws_TAJInfo(const ServiceSettings &settings, const MyHeaders &headers, QObject *parent)
    : QObject(parent), m_settings(settings), m_headers(headers), m_network(new QNetworkAccessManager(this))
{
    m_network->setProxyFactory(new SystemProxyFactory);
    // Certificates are checked by the default TLS configuration; no error is
    // ever ignored.
    const QUrl url(wsdlAddress(settings.address));
    if (!usableAddress(url)) {
        QTimer::singleShot(0, this, [this] {
            m_state = Failed;
            reportNoConnection();
            const auto waiting = std::exchange(m_waiting, {});
            for (const auto &next : waiting)
                next();
        });
        return;
    }
    QNetworkRequest request(url);
    send(m_network->get(request), [this](QNetworkReply *reply, bool timedOut) {
        if (timedOut || reply->error() != QNetworkReply::NoError) {
            m_state = Failed;
            reportNoConnection();
        } else {
            descriptionArrived(reply);
        }
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &next : waiting)
            next();
    });
}

clsws_TAJInfo::~clsws_TAJInfo() = default;

void clsws_TAJInfo::descriptionArrived(QNetworkReply *reply)
{
    std::optional<WsdlService> service = readWsdl(reply->readAll(), kService, kPort);
    if (!service || !usableAddress(QUrl(service->address))) {
        // A description that cannot be used: shown nowhere; the calls fail.
        m_state = Failed;
        return;
    }
    m_service = std::move(*service);
    m_state = Ready;
}

void clsws_TAJInfo::whenConfigured(std::function<void()> next)
{
    if (m_state == Reading)
        m_waiting.append(std::move(next));
    else
        next();
}

void clsws_TAJInfo::reportNoConnection()
{
    // Once per client: the description and both calls fail for one cause.
    if (m_reportedNoConnection)
        return;
    m_reportedNoConnection = true;
    ui::msgBox(noConnectionMessage(), ui::OkOnly | ui::NoIcon);
}

void clsws_TAJInfo::send(QNetworkReply *reply, std::function<void(QNetworkReply *, bool)> finished)
{
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, timer, timedOut, finished = std::move(finished)] {
        timer->stop();
        reply->deleteLater();
        finished(reply, *timedOut);
    });
    timer->start(m_settings.timeoutMs);
}

void clsws_TAJInfo::call(const QString &operation, const QStringList &values, Continuation done)
{
    whenConfigured([this, operation, values, done = std::move(done)] {
        const auto op = m_service.operations.constFind(operation);
        if (m_state != Ready || op == m_service.operations.constEnd()
            || (!values.isEmpty() && op->requestChildren.size() != values.size())) {
            done({});
            return;
        }
        QNetworkRequest request{QUrl(m_service.address)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
        request.setRawHeader("SOAPAction", '"' + op->soapAction.toUtf8() + '"');
        const QByteArray envelope = requestEnvelope(*op, values, m_headers);
        send(m_network->post(request, envelope), [this, done](QNetworkReply *reply, bool timedOut) {
            if (timedOut) {
                reportNoConnection();
                done({});
                return;
            }
            // A fault is read whatever the HTTP status (a rejected login may
            // come with 401 or 500).
            const SoapReply answer = readReply(reply->readAll());
            if (answer.kind == SoapReply::Fault) {
                ui::msgBox(faultMessage(answer.faultText), ui::OkOnly | ui::Critical);
                done({});
                return;
            }
            if (reply->error() != QNetworkReply::NoError) {
                reportNoConnection();
                done({});
                return;
            }
            Outcome outcome;
            outcome.ok = answer.kind == SoapReply::Body;
            outcome.body = answer.body;
            done(outcome);
        });
    });
}

void clsws_TAJInfo::wsm_login(std::function<void()> done)
{
    call(QStringLiteral("Login"), {}, [done = std::move(done)](const Outcome &) { done(); });
}

void clsws_TAJInfo::wsm_getTajInfo(const QStringList &inputs,
                                   std::function<void(std::optional<struct_TAJInfoReturn>)> done)
{
    if (inputs.size() != kGetTajInfoInputs) {
        done(std::nullopt);
        return;
    }
    call(QStringLiteral("getTajInfo"), inputs, [this, done = std::move(done)](const Outcome &outcome) {
        if (!outcome.ok) {
            done(std::nullopt);
            return;
        }
        // The child of the reply element whose type is TAJInfoReturn.
        const WsdlOperation &op = m_service.operations[QStringLiteral("getTajInfo")];
        const XmlNode *result = nullptr;
        for (const QString &name : op.replyChildren)
            if (op.replyChildTypes.value(name) == kReturnType)
                result = outcome.body.childByName(name);
        if (!result) {
            done(std::nullopt);
            return;
        }
        const auto field = [result](const char *name) {
            const XmlNode *n = result->childByName(QString::fromLatin1(name));
            return n ? n->text : QString();
        };
        struct_TAJInfoReturn r;
        r.user = field("user");
        r.tranKod = field("tranKod");
        r.hibaSzoveg = field("hibaSzoveg");
        r.vizitdijKot = field("vizitdijKot");
        r.hibakod = field("hibakod");
        r.jogviszony = field("jogviszony");
        done(r);
    });
}

} // namespace lum::network
