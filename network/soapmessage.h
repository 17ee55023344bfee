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

// The request envelope of one operation: the header, then the body as the
// operation's binding makes it (document or rpc, literal or encoded), the
// values in the order of the description; a value missing is empty.
QByteArray requestEnvelope(const WsdlOperation &operation, const QStringList &values, const MyHeaders &headers);

struct SoapReply {
    enum Kind { Body, Fault, NotSoap } kind = NotSoap;
    XmlNode body;      // Body: soap:Body (its first element is the answer)
    QString faultCode; // Fault: faultcode (or Code/Value)
    QString faultText; // Fault: faultstring (or Reason/Text), trimmed
    QString error;     // NotSoap: why (for the user)
};

// Reads a reply document, whatever the HTTP status it came with. An empty
// soap:Body is an answer (of an operation whose output has no parts).
SoapReply readReply(const QByteArray &document);

// The element at a path of local names under soap:Body (an empty name is the
// body's first element), a reference by href="#id" (SOAP encoding) followed;
// nullptr when it is not there, and then, when references go round in a
// circle (or on too long), the reason in *error.
const XmlNode *elementAt(const XmlNode &body, const QStringList &path, QString *error = nullptr);
// The text of parent's child of that local name (a reference followed);
// empty when there is none, with the reason in *error as above.
QString childText(const XmlNode &body, const XmlNode &parent, const QString &name, QString *error = nullptr);

} // namespace lum::network
