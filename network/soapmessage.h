#pragma once

#include "network/wsdl.h"
#include "network/xmltree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// SOAP 1.1 messages: the request envelope with its WS-Security header, and
// the reading of a reply (a body element or a fault).
namespace lum::network {

inline const QString kSoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// OASIS WS-Security 1.0 (January 2004): the security-extension namespace and
// the PasswordText type of the UsernameToken Profile 1.0.
inline const QString kWsseNs =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString kPasswordTextType =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText");

// The user's login, written into the header of every request as a
// UsernameToken with the password as plain text (the form the service asks).
struct MyHeaders {
    QString ClientUserId;
    QString ClientPassword;
};

// The request envelope of one operation: the header, then the operation's
// wrapper element with one child per value, in the order of the description.
// The values must be as many as the operation's children.
QByteArray requestEnvelope(const WsdlOperation &operation, const QStringList &values, const MyHeaders &headers);

struct SoapReply {
    enum Kind { Body, Fault, NotSoap } kind = NotSoap;
    XmlNode body;      // Body: the first element inside soap:Body
    QString faultCode; // Fault: faultcode (or Code/Value)
    QString faultText; // Fault: faultstring (or Reason/Text), trimmed
    QString error;     // NotSoap: why
};

// Reads a reply document, whatever the HTTP status it came with.
SoapReply readReply(const QByteArray &document);

} // namespace lum::network
