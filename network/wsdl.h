#pragma once

#include "network/xmltree.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a SOAP 1.1 client needs of a WSDL 1.1 service description for the
// operations it calls: the address of one port of one service, and for each
// of those operations the SOAPAction, the request as it goes on the wire and
// where the result stands in the reply.
//
// Read as WSDL 1.1, XML Schema and the WS-I Basic Profile allow: document
// style (wrapped or bare parts) and rpc style (literal or encoded); the
// namespace of every element by XML Schema's rules (elementFormDefault,
// form=, ref= to a global element, declarations of other schemas); schemas
// and descriptions that a document imports or includes (the caller fetches
// them, see importLocations). Operations not asked for, and soap:header
// parts, are not read at all.
namespace lum::network {

// SOAP 1.1 encoding: its schema's simple types (soapenc:string ...) stand
// for the XML Schema types of the same name and are never fetched.
inline const QString kSoapEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

// One element of a request: of a simple type it takes one value, of a complex
// type it holds its children.
struct WireElement {
    QString ns; // empty: unqualified
    QString name;
    bool value = true;
    // rpc/encoded: the declared simple type, written as xsi:type (namespace, name).
    QString typeNamespace, typeName;
    QList<WireElement> children;
};

struct WsdlOperation {
    QString name;
    QString soapAction;
    bool rpc = false;     // rpc style: the parts inside an element named after the operation
    bool encoded = false; // use="encoded": SOAP encoding, xsi:type on every value
    QString rpcNamespace; // rpc: the namespace of that element (soap:body namespace)
    // The content of soap:Body (document), or of the operation's element (rpc).
    QList<WireElement> request;
    // Where the result record stands in a reply: the local names of the
    // elements from the body's first element down to the record (an empty
    // name stands for any element). Empty when the result is not asked for.
    QStringList resultPath;

    // How many values the request takes (its leaves, in order).
    qsizetype inputCount() const;
};

struct WsdlService {
    QString targetNamespace; // of the description
    QString address;         // soap:address location of the port
    QHash<QString, WsdlOperation> operations;
};

// What the reader is asked: the service and port, the operations to read and,
// for one of them, the name of the result record's type.
struct WsdlRequest {
    QString service;
    QString port;
    QStringList operations;
    QString resultOperation; // its reply is searched for the record
    QString resultType;      // the record's type (or element) name
    // The most values the request of any of the operations can take: the
    // types are followed no further than that (a description whose types
    // fan out into more is refused with the reason).
    qsizetype maxInputs = 64;
};

// One document of a description, by the address it was asked for.
struct WsdlDocument {
    QString address;
    XmlNode root;
    // Where it was read from in the end, after redirects: the locations
    // written in it are relative to that (empty: the address).
    QString base = QString();

    QString baseAddress() const { return base.isEmpty() ? address : base; }
};

// A location written in a document, resolved against the document's address.
QString resolveLocation(const QString &base, const QString &location);

// The locations of the documents that this document imports or includes
// (wsdl:import, xsd:import and xsd:include with a schemaLocation), as written;
// an import of the SOAP encoding schema is not among them.
QStringList importLocations(const XmlNode &root);

// Reads the description: the first document is the one asked for, the others
// those it imports, directly or not. No value, with the reason (Hungarian, for
// the user) in *error, when the service, port, SOAP 1.1 binding or one of the
// operations asked for cannot be read.
std::optional<WsdlService> readWsdl(const QList<WsdlDocument> &documents, const WsdlRequest &request,
                                    QString *error = nullptr);
// The same for a description of one document.
std::optional<WsdlService> readWsdl(const QByteArray &document, const WsdlRequest &request, QString *error = nullptr);

} // namespace lum::network
