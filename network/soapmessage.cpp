#include "network/soapmessage.h"

#include <QXmlStreamWriter>

namespace lum::network {

namespace {

const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// One element of the request, its values taken in order from values[next...];
// a value beyond the list is empty. Prefixes are the writer's (an unqualified
// element has none, and no default namespace is ever declared).
void writeElement(QXmlStreamWriter &w, const WireElement &e, const QStringList &values, qsizetype &next, bool encoded)
{
    w.writeStartElement(e.ns, e.name);
    if (e.value) {
        if (encoded) {
            // xsi:type names the declared type through a prefix of its
            // namespace: "xsd" is declared on the envelope, another is
            // declared here.
            QString prefix = QStringLiteral("xsd");
            if (e.typeNamespace != kXsdNs) {
                prefix = QStringLiteral("t");
                w.writeNamespace(e.typeNamespace, prefix);
            }
            w.writeAttribute(kXsiNs, QStringLiteral("type"), prefix + QLatin1Char(':') + e.typeName);
        }
        w.writeCharacters(next < values.size() ? values.at(next) : QString());
        ++next;
    } else {
        for (const WireElement &c : e.children)
            writeElement(w, c, values, next, encoded);
    }
    w.writeEndElement();
}

} // namespace

QByteArray requestEnvelope(const WsdlOperation &operation, const QStringList &values, const MyHeaders &headers)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kSoapEnvelopeNs, QStringLiteral("SOAP-ENV"));
    if (operation.encoded) {
        w.writeNamespace(kXsiNs, QStringLiteral("xsi"));
        w.writeNamespace(kXsdNs, QStringLiteral("xsd"));
    }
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
    qsizetype next = 0;
    if (operation.rpc) {
        // The operation's element, its parts inside as unqualified accessors.
        if (!operation.rpcNamespace.isEmpty())
            w.writeNamespace(operation.rpcNamespace, QStringLiteral("ns1"));
        w.writeStartElement(operation.rpcNamespace, operation.name);
        if (operation.encoded)
            w.writeAttribute(kSoapEnvelopeNs, QStringLiteral("encodingStyle"), kSoapEncodingNs);
    }
    for (const WireElement &e : operation.request)
        writeElement(w, e, values, next, operation.encoded);
    if (operation.rpc)
        w.writeEndElement();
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
        reply.error = QStringLiteral("nem SOAP 1.1 üzenet");
        return reply;
    }
    const XmlNode *body = root->child(kSoapEnvelopeNs, QStringLiteral("Body"));
    if (!body) {
        reply.error = QStringLiteral("a SOAP üzenetnek nincs törzse");
        return reply;
    }
    if (body->children.isEmpty() || body->children.first().ns != kSoapEnvelopeNs
        || body->children.first().name != QStringLiteral("Fault")) {
        reply.kind = SoapReply::Body;
        reply.body = *body;
        return reply;
    }
    const XmlNode &first = body->children.first();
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

namespace {

// SOAP encoding writes a value once and refers to it from elsewhere in the
// body: <result href="#id1"/> ... <multiRef id="id1">...</multiRef>. A
// reference may lead to another; references that go round in a circle, or
// on further than any encoder writes, are an error, not an empty value.
const XmlNode *referenced(const XmlNode &body, const XmlNode *node, QString *error)
{
    constexpr qsizetype kMaxReferences = 8;
    QList<const XmlNode *> followed;
    while (node && node->attribute(QStringLiteral("href")).startsWith(QLatin1Char('#'))) {
        if (followed.contains(node) || followed.size() >= kMaxReferences) {
            if (error && error->isEmpty())
                *error = followed.contains(node)
                             ? QStringLiteral("a válasz href hivatkozásai körbe mutatnak")
                             : QStringLiteral("a válasz href hivatkozásai túl hosszú láncot alkotnak");
            return nullptr;
        }
        followed << node;
        const QString id = node->attribute(QStringLiteral("href")).mid(1);
        const XmlNode *target = nullptr;
        for (const XmlNode &c : body.children)
            if (c.attribute(QStringLiteral("id")) == id) {
                target = &c;
                break;
            }
        node = target;
    }
    return node;
}

} // namespace

const XmlNode *elementAt(const XmlNode &body, const QStringList &path, QString *error)
{
    if (path.isEmpty() || body.children.isEmpty())
        return nullptr;
    // The operation's element: the first of the body that is not a value
    // referred to from elsewhere (those carry an id).
    const XmlNode *node = &body.children.first();
    if (!path.first().isEmpty()) {
        node = body.childByName(path.first());
    } else {
        for (const XmlNode &c : body.children)
            if (!c.hasAttribute(QStringLiteral("id"))) {
                node = &c;
                break;
            }
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        node = referenced(body, node, error);
        if (!node)
            return nullptr;
        node = node->childByName(path.at(i));
    }
    return referenced(body, node, error);
}

QString childText(const XmlNode &body, const XmlNode &parent, const QString &name, QString *error)
{
    const XmlNode *child = referenced(body, parent.childByName(name), error);
    return child ? child->text : QString();
}

} // namespace lum::network
