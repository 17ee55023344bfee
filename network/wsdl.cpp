#include "network/wsdl.h"

#include "network/xmltree.h"

namespace lum::network {

namespace {

const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kSoapBindingNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

using QName = QPair<QString, QString>;

struct Schema {
    QString targetNamespace;
    bool qualified = false; // elementFormDefault="qualified"
};

struct Definitions {
    QHash<QName, QPair<const XmlNode *, Schema>> elements;
    QHash<QName, QPair<const XmlNode *, Schema>> complexTypes;
    QHash<QName, const XmlNode *> messages, portTypes, bindings;
};

class Failure {
public:
    explicit Failure(QString why) : why(std::move(why)) {}
    QString why;
};

// The elements of the sequence of a complex type: (name, type local name).
QList<QPair<QString, QString>> sequenceOf(const XmlNode &complexType)
{
    QList<QPair<QString, QString>> out;
    const XmlNode *sequence = complexType.child(kXsdNs, QStringLiteral("sequence"));
    if (!sequence)
        sequence = complexType.child(kXsdNs, QStringLiteral("all"));
    if (!sequence)
        return out;
    for (const XmlNode *e : sequence->childrenNamed(kXsdNs, QStringLiteral("element"))) {
        QString name = e->attribute(QStringLiteral("name"));
        QString type = e->resolve(e->attribute(QStringLiteral("type"))).second;
        if (name.isEmpty() && e->hasAttribute(QStringLiteral("ref")))
            name = e->resolve(e->attribute(QStringLiteral("ref"))).second;
        out.append({name, type});
    }
    return out;
}

// The wrapper element of a message: its namespace, name, the schema it
// stands in and its children.
struct Wrapper {
    QName element;
    Schema schema;
    QList<QPair<QString, QString>> children;
};

Wrapper wrapperOf(const Definitions &d, const XmlNode &messageRef, const QString &operation)
{
    const QName messageName = messageRef.resolve(messageRef.attribute(QStringLiteral("message")));
    const XmlNode *message = d.messages.value(messageName);
    if (!message)
        throw Failure(QStringLiteral("operation %1: message %2 not described").arg(operation, messageName.second));
    const QList<const XmlNode *> parts = message->childrenNamed(kWsdlNs, QStringLiteral("part"));
    if (parts.size() != 1 || !parts.first()->hasAttribute(QStringLiteral("element")))
        throw Failure(QStringLiteral("operation %1: not one element part").arg(operation));
    Wrapper w;
    w.element = parts.first()->resolve(parts.first()->attribute(QStringLiteral("element")));
    const auto found = d.elements.constFind(w.element);
    if (found == d.elements.constEnd())
        throw Failure(QStringLiteral("operation %1: element %2 not described").arg(operation, w.element.second));
    const XmlNode *element = found->first;
    w.schema = found->second;
    if (const XmlNode *inline_ = element->child(kXsdNs, QStringLiteral("complexType"))) {
        w.children = sequenceOf(*inline_);
    } else if (element->hasAttribute(QStringLiteral("type"))) {
        const QName typeName = element->resolve(element->attribute(QStringLiteral("type")));
        const auto type = d.complexTypes.constFind(typeName);
        if (type == d.complexTypes.constEnd())
            throw Failure(QStringLiteral("operation %1: type %2 not described").arg(operation, typeName.second));
        w.children = sequenceOf(*type->first);
    }
    return w;
}

WsdlService read(const XmlNode &root, const QString &serviceName, const QString &portName)
{
    if (root.ns != kWsdlNs || root.name != QStringLiteral("definitions"))
        throw Failure(QStringLiteral("not a WSDL 1.1 description"));
    Definitions d;
    const QString tns = root.attribute(QStringLiteral("targetNamespace"));
    if (const XmlNode *types = root.child(kWsdlNs, QStringLiteral("types"))) {
        for (const XmlNode *schema : types->childrenNamed(kXsdNs, QStringLiteral("schema"))) {
            Schema s;
            s.targetNamespace = schema->attribute(QStringLiteral("targetNamespace"));
            s.qualified = schema->attribute(QStringLiteral("elementFormDefault")) == QStringLiteral("qualified");
            for (const XmlNode &c : schema->children) {
                if (c.ns != kXsdNs)
                    continue;
                const QName key{s.targetNamespace, c.attribute(QStringLiteral("name"))};
                if (c.name == QStringLiteral("element"))
                    d.elements.insert(key, {&c, s});
                else if (c.name == QStringLiteral("complexType"))
                    d.complexTypes.insert(key, {&c, s});
            }
        }
    }
    for (const XmlNode &c : root.children) {
        if (c.ns != kWsdlNs)
            continue;
        const QName key{tns, c.attribute(QStringLiteral("name"))};
        if (c.name == QStringLiteral("message"))
            d.messages.insert(key, &c);
        else if (c.name == QStringLiteral("portType"))
            d.portTypes.insert(key, &c);
        else if (c.name == QStringLiteral("binding"))
            d.bindings.insert(key, &c);
    }

    const XmlNode *port = nullptr;
    for (const XmlNode *s : root.childrenNamed(kWsdlNs, QStringLiteral("service")))
        if (s->attribute(QStringLiteral("name")) == serviceName)
            for (const XmlNode *p : s->childrenNamed(kWsdlNs, QStringLiteral("port")))
                if (p->attribute(QStringLiteral("name")) == portName)
                    port = p;
    if (!port)
        throw Failure(QStringLiteral("no port %1 of service %2").arg(portName, serviceName));
    const XmlNode *address = port->child(kSoapBindingNs, QStringLiteral("address"));
    if (!address || address->attribute(QStringLiteral("location")).isEmpty())
        throw Failure(QStringLiteral("the port has no SOAP 1.1 address"));

    const XmlNode *binding = d.bindings.value(port->resolve(port->attribute(QStringLiteral("binding"))));
    if (!binding)
        throw Failure(QStringLiteral("the port's binding is not described"));
    const XmlNode *soapBinding = binding->child(kSoapBindingNs, QStringLiteral("binding"));
    if (!soapBinding)
        throw Failure(QStringLiteral("the binding is not a SOAP 1.1 binding"));
    const QString bindingStyle = soapBinding->attribute(QStringLiteral("style"));
    const XmlNode *portType = d.portTypes.value(binding->resolve(binding->attribute(QStringLiteral("type"))));
    if (!portType)
        throw Failure(QStringLiteral("the binding's port type is not described"));

    WsdlService out;
    out.targetNamespace = tns;
    out.address = address->attribute(QStringLiteral("location"));
    for (const XmlNode *bop : binding->childrenNamed(kWsdlNs, QStringLiteral("operation"))) {
        WsdlOperation op;
        op.name = bop->attribute(QStringLiteral("name"));
        QString style = bindingStyle;
        if (const XmlNode *soapOp = bop->child(kSoapBindingNs, QStringLiteral("operation"))) {
            op.soapAction = soapOp->attribute(QStringLiteral("soapAction"));
            if (soapOp->hasAttribute(QStringLiteral("style")))
                style = soapOp->attribute(QStringLiteral("style"));
        }
        if (!style.isEmpty() && style != QStringLiteral("document"))
            throw Failure(QStringLiteral("operation %1: only the document style is spoken").arg(op.name));
        const XmlNode *abstract = nullptr;
        for (const XmlNode *o : portType->childrenNamed(kWsdlNs, QStringLiteral("operation")))
            if (o->attribute(QStringLiteral("name")) == op.name)
                abstract = o;
        if (!abstract)
            throw Failure(QStringLiteral("operation %1 is not in the port type").arg(op.name));
        const XmlNode *input = abstract->child(kWsdlNs, QStringLiteral("input"));
        if (!input)
            throw Failure(QStringLiteral("operation %1 has no input").arg(op.name));
        const Wrapper request = wrapperOf(d, *input, op.name);
        op.requestNamespace = request.element.first;
        op.requestElement = request.element.second;
        op.childNamespace = request.schema.qualified ? request.schema.targetNamespace : QString();
        for (const auto &[name, type] : request.children)
            op.requestChildren << name;
        if (const XmlNode *output = abstract->child(kWsdlNs, QStringLiteral("output"))) {
            const Wrapper reply = wrapperOf(d, *output, op.name);
            op.replyNamespace = reply.element.first;
            op.replyElement = reply.element.second;
            for (const auto &[name, type] : reply.children) {
                op.replyChildren << name;
                op.replyChildTypes.insert(name, type);
            }
        }
        out.operations.insert(op.name, op);
    }
    return out;
}

} // namespace

std::optional<WsdlService> readWsdl(const QByteArray &document, const QString &service, const QString &port,
                                    QString *error)
{
    const std::optional<XmlNode> root = parseXml(document, error);
    if (!root)
        return std::nullopt;
    try {
        return read(*root, service, port);
    } catch (const Failure &f) {
        if (error)
            *error = f.why;
        return std::nullopt;
    }
}

} // namespace lum::network
