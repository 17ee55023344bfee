#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What a SOAP 1.1 client needs of a WSDL 1.1 service description: the
// address of one port of one service, and for each operation of its binding
// the SOAPAction and the request and reply elements (document/literal,
// "wrapped": one part, an element whose type is a sequence of elements).
// Imports of other documents are not followed.
namespace lum::network {

struct WsdlOperation {
    QString name;
    QString soapAction;
    // The request: the wrapper element and, in order, the names of its child
    // elements; childNamespace is empty when the schema leaves local
    // elements unqualified.
    QString requestNamespace, requestElement;
    QString childNamespace;
    QStringList requestChildren;
    // The reply's wrapper element and its child elements with the local
    // names of their types (child name -> type name).
    QString replyNamespace, replyElement;
    QStringList replyChildren;
    QHash<QString, QString> replyChildTypes;
};

struct WsdlService {
    QString targetNamespace; // of the description
    QString address;         // soap:address location of the port
    QHash<QString, WsdlOperation> operations;
};

// Reads the description for the service and port named; no value, with the
// reason in *error, when the document is not a WSDL 1.1 description with that
// service, port, a SOAP 1.1 binding in document style and operations whose
// messages it can describe.
std::optional<WsdlService> readWsdl(const QByteArray &document, const QString &service, const QString &port,
                                    QString *error = nullptr);

} // namespace lum::network
