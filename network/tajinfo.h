#pragma once

#include "network/soapmessage.h"
#include "network/wsdl.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkReply;

// The client of the fund's insurance-status service ZUDAK: service TAJInfo,
// port TAJInfoSoapHttpPort, operations Login and getTajInfo, SOAP 1.1 over
// HTTP or HTTPS with a WS-Security UsernameToken header.
//
// Everything runs on the event loop: creating a client starts reading the
// service description (and the documents it imports); each operation posts
// its request and calls back when the reply, a fault, a transport failure or
// the time-out has come, so the windows go on working meanwhile. Nothing of a
// request or a reply (the envelope, the password, the TAJ) is written to any
// log.
//
// Every document read (the description, each document it imports, each
// answer) is bounded: kMaxDocumentBytes at most, the time-out for the whole
// description with its imports and for each answer, kMaxDescriptionDocuments
// documents. Only http and https are read, and a description read over https
// never leads to an http document or endpoint: the password and the TAJ never
// travel in clear when the configured address is https.
namespace lum::network {

class HttpClient;

// The result record of getTajInfo: six text fields in the service's order,
// each filled from the child of the same name of the reply's TAJInfoReturn.
struct struct_TAJInfoReturn {
    QString user;
    QString tranKod;
    QString hibaSzoveg;
    QString vizitdijKot;
    QString hibakod;
    QString jogviszony;
};

// Where and how the service is reached: setup.ini section ZUDAK_SZERVER
// (its own section: the institution window rewrites the section ZUDAK, which
// holds the login, with its own keys only).
//   CIM        the service's address, scheme, host and port
//              ("https://zudak.example.hu"); the description is read from
//              CIM + kWsdlPath. Empty: the service cannot be reached.
//   IDOKORLAT  seconds a request may take before it counts as unanswered
//              (default 30; a decimal fraction is allowed)
// The proxy is the system's (http_proxy, https_proxy, no_proxy), never for an
// address on this machine.
struct ServiceSettings {
    QString address;
    int timeoutMs = 30000;
};
inline const QString kSettingsSection = QStringLiteral("ZUDAK_SZERVER");
inline const QString kWsdlPath = QStringLiteral("/zudak/TAJInfoSoapHttpPort?WSDL");
inline constexpr int kDefaultTimeoutMs = 30000;
// No real description document or answer comes near these.
inline constexpr qint64 kMaxDocumentBytes = 1024 * 1024;
inline constexpr int kMaxDescriptionDocuments = 16;
ServiceSettings readServiceSettings();

// The service description's address for a configured service address.
QString wsdlAddress(const QString &serviceAddress);

// The messages the client shows (OK button, the program's title).
// Transport failures, the time-out included: no icon.
QString noConnectionMessage();
// A SOAP fault: the fault's own text (critical icon); the empty fault text
// reads as a rejected login.
QString faultMessage(const QString &faultText);
// A description that cannot be used, and an answer that cannot be read, with
// the reason (critical icon).
QString descriptionMessage(const QString &reason);
QString unreadableAnswerMessage(const QString &reason);

class clsws_TAJInfo : public QObject {
    Q_OBJECT
public:
    // Starts reading the service description at once.
    clsws_TAJInfo(const ServiceSettings &settings, const MyHeaders &headers, QObject *parent = nullptr);
    ~clsws_TAJInfo() override;

    // Login with no arguments (the login travels in the header); the result
    // is ignored. done runs in every case.
    void wsm_login(std::function<void()> done);
    // getTajInfo with its fifteen text inputs in the service's order; done
    // receives the record, or no value when the call failed.
    void wsm_getTajInfo(const QStringList &inputs, std::function<void(std::optional<struct_TAJInfoReturn>)> done);

private:
    enum State { Reading, Ready, Failed };
    struct Outcome {
        bool ok = false;
        XmlNode body; // soap:Body
    };
    using Continuation = std::function<void(const Outcome &)>;
    // What one transfer brought: the body (never more than
    // kMaxDocumentBytes), or why it stopped.
    struct Transfer {
        QByteArray body;
        bool timedOut = false;
        bool tooLarge = false;
    };

    void fetchNextDocument();
    void documentArrived(const QString &address, QNetworkReply *reply, const Transfer &transfer);
    void configure();
    void configurationEnded(const QString &failure);
    void whenConfigured(std::function<void()> next);
    void call(const QString &operation, const QStringList &values, Continuation done);
    // Starts a request bounded in time and size; finished runs once.
    void send(QNetworkReply *reply, int timeoutMs, std::function<void(QNetworkReply *, const Transfer &)> finished);
    // One message per client (a check): the first problem is the one shown.
    void report(const QString &message, int style);
    void reportNoConnection();

    ServiceSettings m_settings;
    MyHeaders m_headers;
    HttpClient *m_network = nullptr;
    State m_state = Reading;
    WsdlService m_service;
    QList<std::function<void()>> m_waiting;
    bool m_reported = false;
    // The description's documents: read, to read, and every address met.
    QList<WsdlDocument> m_documents;
    QStringList m_toRead;
    QStringList m_known;
    QDeadlineTimer m_descriptionDeadline;
};

} // namespace lum::network
