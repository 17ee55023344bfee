#include "network/soapmessage.h"

#include <QXmlStreamWriter>

namespace lum::network {

QByteArray requestEnvelope(const WsdlOperation &operation, const QStringList &values, const MyHeaders &headers)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kSoapEnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeStartElement(kSoapEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kSoapEnvelopeNs, QStringLiteral("Header"));
    // Not marked as mandatory to understand: no mustUnderstand, no actor.
    w.writeNamespace(kWsseNs, QStringLiteral("wsse"));
    w.writeStartElement(kWsseNs, QStringLiteral("Security"));
    w.writeStartElement(kWsseNs, QStringLiteral("UsernameToken"));
    w.writeTextElement(kWsseNs, QStringLiteral("Username"), headers.ClientUserId);
    w.writeStartElement(kWsseNs, QStringLiteral("Password"));
    w.writeAttribute(kWsseNs, QStringLiteral("Type"), kPasswordTextType);
    w.writeCharacters(headers.ClientPassword);
    w.writeEndElement(); // Password
    w.writeEndElement(); // UsernameToken
    w.writeEndElement(); // Security
    w.writeEndElement(); // Header
    w.writeStartElement(kSoapEnvelopeNs, QStringLiteral("Body"));
    if (operation.requestNamespace.isEmpty()) {
        w.writeStartElement(operation.requestElement);
    } else {
        w.writeNamespace(operation.requestNamespace, QStringLiteral("ns1"));
        w.writeStartElement(operation.requestNamespace, operation.requestElement);
    }
    for (qsizetype i = 0; i < operation.requestChildren.size(); ++i) {
        const QString value = i < values.size() ? values.at(i) : QString();
        if (operation.childNamespace.isEmpty())
            w.writeTextElement(operation.requestChildren.at(i), value);
        else
            w.writeTextElement(operation.childNamespace, operation.requestChildren.at(i), value);
    }
    w.writeEndElement(); // wrapper
    w.writeEndElement(); // Body
    w.writeEndElement(); // Envelope
    w.writeEndDocument();
    return out;
}

SoapReply readReply(const QByteArray &document)
{
    SoapReply reply;
    const std::optional<XmlNode> root = parseXml(document, &reply.error);
    if (!root)
        return reply;
    if (root->ns != kSoapEnvelopeNs || root->name != QStringLiteral("Envelope")) {
        reply.error = QStringLiteral("not a SOAP 1.1 envelope");
        return reply;
    }
    const XmlNode *body = root->child(kSoapEnvelopeNs, QStringLiteral("Body"));
    if (!body || body->children.isEmpty()) {
        reply.error = QStringLiteral("the envelope has no body element");
        return reply;
    }
    const XmlNode &first = body->children.first();
    if (first.ns != kSoapEnvelopeNs || first.name != QStringLiteral("Fault")) {
        reply.kind = SoapReply::Body;
        reply.body = first;
        return reply;
    }
    reply.kind = SoapReply::Fault;
    // SOAP 1.1 faultcode / faultstring (unqualified); some services answer
    // with the SOAP 1.2 structure Code/Value, Reason/Text inside a 1.1 envelope.
    if (const XmlNode *code = first.childByName(QStringLiteral("faultcode")))
        reply.faultCode = code->text.trimmed();
    else if (const XmlNode *code12 = first.childByName(QStringLiteral("Code")))
        if (const XmlNode *value = code12->childByName(QStringLiteral("Value")))
            reply.faultCode = value->text.trimmed();
    if (const XmlNode *text = first.childByName(QStringLiteral("faultstring")))
        reply.faultText = text->text.trimmed();
    else if (const XmlNode *reason = first.childByName(QStringLiteral("Reason")))
        if (const XmlNode *value = reason->childByName(QStringLiteral("Text")))
            reply.faultText = value->text.trimmed();
    return reply;
}

} // namespace lum::network
