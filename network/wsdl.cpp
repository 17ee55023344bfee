/*
 * Reads a WSDL 1.1 description, with the WSDL and XML Schema documents it imports, and builds what
 * a SOAP 1.1 call of the named port needs: the endpoint address, each operation's soapAction,
 * style and use, its tree of request elements and, for the result operation, the path of names
 * down to the result record. Reader's constructor first indexes every document reachable from the
 * first one into hashes of node pointers keyed by qualified name. read() then walks port, binding,
 * portType and operations, expanding element types only as a request or result needs them. Every
 * problem throws Failure with a Hungarian reason, which readWsdl turns into nullopt and error
 * text. importLocations lets a caller collect the addresses it must fetch before passing all
 * documents in.
 */
#include "network/wsdl.h"

#include <QSet>
#include <QUrl>

namespace lum::network {

namespace {

// The namespaces of WSDL 1.1, its SOAP 1.1 binding and XML Schema; a node is recognised only by
// namespace and local name together, never by its prefix.
const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kSoapBindingNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kQualified = QStringLiteral("qualified");
// How deep the reader follows element types into each other: far more than a
// request of text values or its result record needs, and a bound for a
// description whose types contain themselves.
constexpr int kMaxTypeDepth = 8;
// How deep under the reply's first element the result record is searched for.
constexpr int kMaxResultDepth = 3;
// How many declarations the reader may visit while it follows the types of
// one description: a few hundred make any real request and result, and the
// bound keeps types that fan out into each other from costing more than a
// moment (eight levels of seven children would be millions of elements).
constexpr qsizetype kMaxTypeSteps = 20000;

using QName = QPair<QString, QString>;

// The schema document a declaration stands in: its target namespace (the
// includer's for a schema without one) and its elementFormDefault.
struct SchemaContext {
    QString targetNamespace;
    // True only when elementFormDefault is exactly "qualified"; an absent attribute leaves local
    // elements unqualified, with no namespace on the wire.
    bool qualified = false;
};

struct Declaration {
    // Points into a caller's WsdlDocument, so the documents must outlive every Declaration;
    // readWsdl keeps them alive for the whole read.
    const XmlNode *node = nullptr;
    SchemaContext schema;
};

// An element as XML Schema makes it: its name on the wire, its type and,
// for a complex type, the declaration that holds its content.
struct Element {
    // An empty ns means the element goes on the wire unqualified.
    QString ns, name;
    // Empty for an inline complex type or an element without a type attribute; wire() then writes
    // the latter as xsd:string.
    QName type;
    bool complex = false;
    Declaration content; // complex: the complexType
};

// Thrown for every reason the description cannot be used and caught only in readWsdl; why is the
// Hungarian text handed to the caller.
class Failure {
public:
    explicit Failure(QString why) : why(std::move(why)) {}
    QString why;
};

// xsd:import of the SOAP encoding schema: its types are known here, the
// schema is never fetched (a schemaLocation for it is often written anyway).
bool importsSoapEncoding(const XmlNode &c)
{
    return c.name == QStringLiteral("import") && c.attribute(QStringLiteral("namespace")).trimmed() == kSoapEncodingNs;
}

QStringList spaceSeparated(const QString &text)
{
    // Only the space character separates, so runs of spaces give no empty names, while a tab or
    // line break stays inside a name.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

class Reader {
public:
    // Every document is indexed by its address, a later duplicate address replacing an earlier
    // one. Only the first document is read directly; the others are read only as imports reach
    // them.
    explicit Reader(const QList<WsdlDocument> &documents, qsizetype maxInputs) : m_maxInputs(maxInputs)
    {
        for (const WsdlDocument &d : documents)
            m_byAddress.insert(d.address, &d);
        readDocument(documents.first());
    }

    WsdlService read(const WsdlRequest &request, const QString &targetNamespace);

private:
    const WsdlDocument &document(const QString &base, const QString &location) const
    {
        // Lookup by the resolved address, so the documents' addresses must be in the same form
        // that resolveLocation gives.
        const WsdlDocument *d = m_byAddress.value(resolveLocation(base, location));
        if (!d)
            throw Failure(QStringLiteral("a(z) %1 importált dokumentum nincs meg").arg(location));
        return *d;
    }

    void readDocument(const WsdlDocument &doc)
    {
        // A bare schema as a document, either the first one or reached through wsdl:import, is
        // read as a schema with no includer namespace.
        if (doc.root.ns == kXsdNs && doc.root.name == QStringLiteral("schema")) {
            readSchema(doc.root, doc.baseAddress(), QString());
            return;
        }
        if (doc.root.ns != kWsdlNs || doc.root.name != QStringLiteral("definitions"))
            throw Failure(QStringLiteral("a(z) %1 dokumentum nem WSDL 1.1 leírás").arg(doc.address));
        // Checked after the root checks, so a WSDL imported twice, or importing itself in a
        // circle, is read once.
        if (m_visited.contains(doc.address))
            return;
        m_visited.insert(doc.address);
        const QString base = doc.baseAddress();
        const QString tns = doc.root.attribute(QStringLiteral("targetNamespace"));
        for (const XmlNode &c : doc.root.children) {
            if (c.ns != kWsdlNs)
                continue;
            // message, portType and binding are keyed by the definitions' targetNamespace and
            // their name; a later one with the same key replaces an earlier one.
            const QName key{tns, c.attribute(QStringLiteral("name"))};
            if (c.name == QStringLiteral("import")) {
                // A wsdl:import that gives only a namespace and no location brings in nothing.
                if (c.hasAttribute(QStringLiteral("location")))
                    readDocument(document(base, c.attribute(QStringLiteral("location"))));
            } else if (c.name == QStringLiteral("types")) {
                for (const XmlNode *schema : c.childrenNamed(kXsdNs, QStringLiteral("schema")))
                    readSchema(*schema, base, QString());
            } else if (c.name == QStringLiteral("message")) {
                m_messages.insert(key, &c);
            } else if (c.name == QStringLiteral("portType")) {
                m_portTypes.insert(key, &c);
            } else if (c.name == QStringLiteral("binding")) {
                m_bindings.insert(key, &c);
            } else if (c.name == QStringLiteral("service")) {
                // Kept in document order; read() searches all of them for the requested service
                // and port.
                m_services.append(&c);
            }
        }
    }

    // A schema's global declarations; an included schema without a target
    // namespace takes the includer's (a "chameleon" include).
    void readSchema(const XmlNode &schema, const QString &base, const QString &includerNamespace)
    {
        if (schema.ns != kXsdNs || schema.name != QStringLiteral("schema"))
            throw Failure(QStringLiteral("a(z) %1 dokumentum nem XML séma").arg(base));
        SchemaContext ctx;
        ctx.targetNamespace = schema.attribute(QStringLiteral("targetNamespace"));
        if (ctx.targetNamespace.isEmpty())
            ctx.targetNamespace = includerNamespace;
        ctx.qualified = schema.attribute(QStringLiteral("elementFormDefault")) == kQualified;
        // The key takes the node's address and the namespace it is read under, so the same
        // document included into two namespaces is read once for each, while a second include into
        // the same namespace, or a cycle, stops here.
        const QString key =
            base + QLatin1Char('#') + QString::number(quintptr(&schema)) + QLatin1Char('#') + ctx.targetNamespace;
        if (m_visited.contains(key))
            return;
        m_visited.insert(key);
        for (const XmlNode &c : schema.children) {
            if (c.ns != kXsdNs)
                continue;
            const QName name{ctx.targetNamespace, c.attribute(QStringLiteral("name"))};
            const Declaration decl{&c, ctx};
            if (c.name == QStringLiteral("element"))
                m_elements.insert(name, decl);
            else if (c.name == QStringLiteral("complexType"))
                m_complexTypes.insert(name, decl);
            else if (c.name == QStringLiteral("simpleType"))
                m_simpleTypes.insert(name, decl);
            else if (c.hasAttribute(QStringLiteral("schemaLocation")) && !importsSoapEncoding(c)) {
                const WsdlDocument &d = document(base, c.attribute(QStringLiteral("schemaLocation")));
                if (c.name == QStringLiteral("include") || c.name == QStringLiteral("redefine"))
                    readSchema(d.root, d.baseAddress(), ctx.targetNamespace);
                else if (c.name == QStringLiteral("import"))
                    readSchema(d.root, d.baseAddress(), QString());
            }
        }
    }

    // A declaration by its qualified name; an unprefixed name in a schema
    // without a default namespace means the schema's own namespace there (a
    // chameleon include).
    static const Declaration *find(const QHash<QName, Declaration> &table, const QName &name, const SchemaContext &ctx)
    {
        auto found = table.constFind(name);
        // The retry happens only for a name with no namespace: for example the QName ("", "Item")
        // in a schema of target "urn:a" is found as ("urn:a", "Item").
        if (found == table.constEnd() && name.first.isEmpty())
            found = table.constFind({ctx.targetNamespace, name.second});
        // The pointer into the hash stays valid because every insert happens in the constructor,
        // before any lookup.
        return found == table.constEnd() ? nullptr : &*found;
    }

    // One more declaration visited while following the types.
    void step() const
    {
        // m_steps is never reset, so the bound covers every operation and result search of one
        // read together.
        if (++m_steps > kMaxTypeSteps)
            throw Failure(
                QStringLiteral("a típusok túl sok elemre ágaznak szét (legfeljebb %1 lépés)").arg(kMaxTypeSteps));
    }

    Element element(const Declaration &decl, bool global, int depth) const
    {
        // Depth grows with each ref and each nested local element, so a type that contains itself
        // stops here instead of recursing without end.
        if (depth > kMaxTypeDepth)
            throw Failure(QStringLiteral("a típusok túl mélyen ágyazódnak egymásba"));
        step();
        const XmlNode &node = *decl.node;
        // A ref stands for the global declaration it names, and is read as global, so it always
        // carries that schema's namespace whatever form says.
        if (node.hasAttribute(QStringLiteral("ref"))) {
            const QName ref = node.resolve(node.attribute(QStringLiteral("ref")));
            const Declaration *target = find(m_elements, ref, decl.schema);
            if (!target)
                throw Failure(QStringLiteral("a(z) %1 elem nincs leírva").arg(ref.second));
            return element(*target, true, depth + 1);
        }
        Element e;
        e.name = elementName(node.attribute(QStringLiteral("name")));
        // Example: a local element in a schema with elementFormDefault="qualified" takes the
        // target namespace, but with form="unqualified" its ns stays empty; a global element is
        // qualified either way.
        const bool qualified = node.hasAttribute(QStringLiteral("form"))
                                   ? node.attribute(QStringLiteral("form")) == kQualified
                                   : decl.schema.qualified;
        if (global || qualified)
            e.ns = decl.schema.targetNamespace;
        // An inline complexType wins over a type attribute. An inline simple type, or no type at
        // all, leaves the element simple with an empty type.
        if (const XmlNode *inlineType = node.child(kXsdNs, QStringLiteral("complexType"))) {
            e.complex = true;
            e.content = {inlineType, decl.schema};
        } else if (node.hasAttribute(QStringLiteral("type"))) {
            e.type = node.resolve(node.attribute(QStringLiteral("type")));
            typeOf(e, decl.schema);
        }
        return e;
    }

    // An element's name as it goes on the wire: a name XML allows, or the
    // description cannot be used (no request of a nameless element is sent).
    static QString elementName(const QString &name)
    {
        if (name.isEmpty())
            throw Failure(QStringLiteral("egy elemnek nincs neve"));
        if (!isXmlLocalName(name))
            throw Failure(QStringLiteral("a(z) „%1” nem érvényes XML elemnév").arg(name));
        return name;
    }

    // Sets whether a named type is complex and where its content stands.
    // The SOAP encoding schema's simple types are XML Schema's of that name
    // (its base64 is base64Binary); its arrays and structs are not simple.
    void typeOf(Element &e, const SchemaContext &ctx) const
    {
        // Example: soapenc:int becomes xsd:int and soapenc:base64 becomes xsd:base64Binary;
        // soapenc:Array and soapenc:Struct go on to the declared types.
        if (e.type.first == kSoapEncodingNs && e.type.second != QStringLiteral("Array")
            && e.type.second != QStringLiteral("Struct")) {
            e.type = {kXsdNs,
                      e.type.second == QStringLiteral("base64") ? QStringLiteral("base64Binary") : e.type.second};
            return;
        }
        // Every XML Schema type is taken as simple, with no declaration needed.
        if (e.type.first == kXsdNs)
            return;
        if (const Declaration *complex = find(m_complexTypes, e.type, ctx)) {
            e.complex = true;
            e.content = *complex;
        } else if (!find(m_simpleTypes, e.type, ctx)) {
            throw Failure(QStringLiteral("a(z) %1 típus nincs leírva").arg(e.type.second));
        }
    }

    Element globalElement(const XmlNode &at, const QString &qualifiedName) const
    {
        const QName name = at.resolve(qualifiedName);
        // An empty context, so an unprefixed name without a default namespace matches only an
        // element declared in no namespace.
        const Declaration *decl = find(m_elements, name, {});
        if (!decl)
            throw Failure(QStringLiteral("a(z) %1 elem nincs leírva").arg(name.second));
        return element(*decl, true, 0);
    }

    // The local element declarations of a complex type's content, in order:
    // sequences, choices and "all" groups, a base type's content before its
    // extension's. Attributes, wildcards and simple content carry no element.
    void contentOf(const Declaration &type, QList<Declaration> &out, int depth) const
    {
        // Each group level and each extension base adds one to the depth, bounding types that
        // derive from or nest into each other.
        if (depth > kMaxTypeDepth)
            throw Failure(QStringLiteral("a típusok túl mélyen ágyazódnak egymásba"));
        for (const XmlNode &c : type.node->children) {
            if (c.ns != kXsdNs)
                continue;
            step();
            if (c.name == QStringLiteral("element")) {
                // Kept as a declaration, ref included; element() resolves it when the caller
                // expands it.
                out.append({&c, type.schema});
            } else if (c.name == QStringLiteral("sequence") || c.name == QStringLiteral("all")
                       || c.name == QStringLiteral("choice")) {
                contentOf({&c, type.schema}, out, depth + 1);
            } else if (c.name == QStringLiteral("complexContent")) {
                for (const XmlNode &derivation : c.children) {
                    if (derivation.ns != kXsdNs)
                        continue;
                    if (derivation.name == QStringLiteral("extension")) {
                        // The base's elements come before the extension's own. A base not among
                        // the complex types adds nothing, and a restriction gives only its own
                        // content.
                        const QName base = derivation.resolve(derivation.attribute(QStringLiteral("base")));
                        if (const Declaration *b = find(m_complexTypes, base, type.schema))
                            contentOf(*b, out, depth + 1);
                    }
                    contentOf({&derivation, type.schema}, out, depth + 1);
                }
            }
        }
    }

    // The request's elements, each value counted against what the operation
    // can take: past that the expansion stops with the reason.
    WireElement wire(const Element &e, const QString &operation, qsizetype &values, int depth) const
    {
        WireElement w;
        w.ns = e.ns;
        w.name = e.name;
        // An element with no type goes out as xsd:string in the XML Schema namespace.
        w.typeNamespace = e.type.first.isEmpty() ? kXsdNs : e.type.first;
        w.typeName = e.type.second.isEmpty() ? QStringLiteral("string") : e.type.second;
        if (!e.complex) {
            // values is shared across all parts of one operation. Example: with maxInputs 2 and a
            // request of three text values, the third increment makes values 3 and the expansion
            // stops.
            if (++values > m_maxInputs)
                throw Failure(
                    QStringLiteral("a(z) %1 művelet több mint %2 bemenetet vár").arg(operation).arg(m_maxInputs));
            return w;
        }
        // A complex element carries no value of its own; leaves() counts only its simple
        // descendants.
        w.value = false;
        QList<Declaration> content;
        contentOf(e.content, content, depth);
        for (const Declaration &d : content)
            w.children.append(wire(element(d, false, depth + 1), operation, values, depth + 1));
        return w;
    }

    // The result record in a reply: the path of local names down to it.
    std::optional<QStringList> search(const Element &e, const QStringList &above, const QString &resultType,
                                      int depth) const
    {
        const QStringList path = above + QStringList{e.name};
        // Only the local name of the type is compared, not its namespace; an element with an
        // anonymous type matches when its own name equals resultType.
        if (e.complex && (e.type.second == resultType || (e.type.second.isEmpty() && e.name == resultType)))
            return path;
        // The match is tested before the depth bound, so a record three levels below the part
        // element can still be found, but nothing below it is searched.
        if (!e.complex || depth >= kMaxResultDepth)
            return std::nullopt;
        QList<Declaration> content;
        // The type depth restarts at each level here; the result depth and the step count bound
        // this search.
        contentOf(e.content, content, 0);
        for (const Declaration &d : content)
            if (auto found = search(element(d, false, 0), path, resultType, depth + 1))
                return found;
        return std::nullopt;
    }

    // The parts of a message that go into the body: those soap:body names,
    // else every part that no soap:header of the same message takes.
    QList<const XmlNode *> bodyParts(const XmlNode &message, const XmlNode *bindingIo) const
    {
        const XmlNode *body = bindingIo ? bindingIo->child(kSoapBindingNs, QStringLiteral("body")) : nullptr;
        // When soap:body lists parts, only those go into the body, even a part that a header also
        // takes.
        const bool named = body && body->hasAttribute(QStringLiteral("parts"));
        const QStringList listed = named ? spaceSeparated(body->attribute(QStringLiteral("parts"))) : QStringList();
        QStringList inHeader;
        if (bindingIo)
            for (const XmlNode *h : bindingIo->childrenNamed(kSoapBindingNs, QStringLiteral("header")))
                if (h->resolve(h->attribute(QStringLiteral("message"))).second
                    == message.attribute(QStringLiteral("name")))
                    inHeader << h->attribute(QStringLiteral("part"));
        QList<const XmlNode *> parts;
        for (const XmlNode *p : message.childrenNamed(kWsdlNs, QStringLiteral("part"))) {
            const QString name = p->attribute(QStringLiteral("name"));
            if (named ? listed.contains(name) : !inHeader.contains(name))
                parts << p;
        }
        return parts;
    }

    const XmlNode &message(const XmlNode &io, const QString &operation) const
    {
        const QName name = io.resolve(io.attribute(QStringLiteral("message")));
        const XmlNode *m = m_messages.value(name);
        if (!m)
            throw Failure(QStringLiteral("a(z) %1 művelet %2 üzenete nincs leírva").arg(operation, name.second));
        return *m;
    }

    WsdlOperation operation(const XmlNode &binding, const XmlNode &portType, const QString &bindingStyle,
                            const QString &name, const WsdlRequest &request) const;

    const qsizetype m_maxInputs;
    mutable qsizetype m_steps = 0;
    QHash<QString, const WsdlDocument *> m_byAddress;
    QSet<QString> m_visited;
    QHash<QName, Declaration> m_elements, m_complexTypes, m_simpleTypes;
    QHash<QName, const XmlNode *> m_messages, m_portTypes, m_bindings;
    QList<const XmlNode *> m_services;
};

WsdlOperation Reader::operation(const XmlNode &binding, const XmlNode &portType, const QString &bindingStyle,
                                const QString &name, const WsdlRequest &request) const
{
    // The first operation of that name is taken, so overloaded operations of one name all read as
    // the first.
    const auto named = [&name](const XmlNode &parent) -> const XmlNode * {
        for (const XmlNode *o : parent.childrenNamed(kWsdlNs, QStringLiteral("operation")))
            if (o->attribute(QStringLiteral("name")) == name)
                return o;
        return nullptr;
    };
    const XmlNode *bop = named(binding);
    const XmlNode *abstract = named(portType);
    if (!bop || !abstract)
        throw Failure(QStringLiteral("hiányzik a(z) %1 művelet").arg(name));
    WsdlOperation op;
    op.name = name;
    // The binding's style applies unless soap:operation gives its own; an empty style counts as
    // document.
    QString style = bindingStyle;
    if (const XmlNode *soapOp = bop->child(kSoapBindingNs, QStringLiteral("operation"))) {
        op.soapAction = soapOp->attribute(QStringLiteral("soapAction"));
        if (soapOp->hasAttribute(QStringLiteral("style")))
            style = soapOp->attribute(QStringLiteral("style"));
    }
    op.rpc = style == QStringLiteral("rpc");
    if (!op.rpc && !style.isEmpty() && style != QStringLiteral("document"))
        throw Failure(QStringLiteral("a(z) %1 művelet stílusa (%2) ismeretlen").arg(name, style));

    const XmlNode *input = abstract->child(kWsdlNs, QStringLiteral("input"));
    const XmlNode *inputBinding = bop->child(kWsdlNs, QStringLiteral("input"));
    // Without soap:body the input is literal and rpcNamespace stays empty.
    if (const XmlNode *body = inputBinding ? inputBinding->child(kSoapBindingNs, QStringLiteral("body")) : nullptr) {
        op.encoded = body->attribute(QStringLiteral("use")) == QStringLiteral("encoded");
        op.rpcNamespace = body->attribute(QStringLiteral("namespace"));
    }
    // A request without an input message has an empty body.
    if (input) {
        qsizetype values = 0;
        for (const XmlNode *part : bodyParts(message(*input, name), inputBinding)) {
            const QString partName = part->attribute(QStringLiteral("name"));
            // A part naming an element gives that global element. A part naming a type is accepted
            // only in rpc style; in document style it fails below.
            if (part->hasAttribute(QStringLiteral("element"))) {
                op.request.append(
                    wire(globalElement(*part, part->attribute(QStringLiteral("element"))), name, values, 0));
            } else if (op.rpc && part->hasAttribute(QStringLiteral("type"))) {
                // An rpc part: an unqualified accessor named after the part.
                Element e;
                e.name = elementName(partName);
                e.type = part->resolve(part->attribute(QStringLiteral("type")));
                typeOf(e, {});
                op.request.append(wire(e, name, values, 0));
            } else {
                throw Failure(QStringLiteral("a(z) %1 művelet %2 része nem elemet ad meg").arg(name, partName));
            }
        }
    }

    // Only the result operation gets a resultPath; every other operation is returned with an empty
    // one.
    if (name != request.resultOperation)
        return op;
    const XmlNode *output = abstract->child(kWsdlNs, QStringLiteral("output"));
    if (output) {
        for (const XmlNode *part : bodyParts(message(*output, name), bop->child(kWsdlNs, QStringLiteral("output")))) {
            std::optional<QStringList> path;
            if (part->hasAttribute(QStringLiteral("element"))) {
                const Element e = globalElement(*part, part->attribute(QStringLiteral("element")));
                // For rpc the path starts with one empty name, one level above the part's own
                // name.
                path = search(e, op.rpc ? QStringList{QString()} : QStringList(), request.resultType, 0);
            } else if (op.rpc && part->hasAttribute(QStringLiteral("type"))) {
                Element e;
                e.name = part->attribute(QStringLiteral("name"));
                e.type = part->resolve(part->attribute(QStringLiteral("type")));
                typeOf(e, {});
                // The rpc accessor name is taken as written here, without elementName's check.
                path = search(e, {QString()}, request.resultType, 0);
            }
            if (path) {
                op.resultPath = *path;
                return op;
            }
        }
    }
    // Reached also when the operation has no output, or no output part leads to a record of that
    // type.
    throw Failure(QStringLiteral("a(z) %1 művelet válaszában nincs %2 eredmény").arg(name, request.resultType));
}

WsdlService Reader::read(const WsdlRequest &request, const QString &targetNamespace)
{
    // No break: when several services or ports match, the last match is kept.
    const XmlNode *port = nullptr;
    for (const XmlNode *s : std::as_const(m_services))
        if (s->attribute(QStringLiteral("name")) == request.service)
            for (const XmlNode *p : s->childrenNamed(kWsdlNs, QStringLiteral("port")))
                if (p->attribute(QStringLiteral("name")) == request.port)
                    port = p;
    if (!port)
        throw Failure(QStringLiteral("nincs benne a(z) %1 szolgáltatás %2 portja").arg(request.service, request.port));
    const XmlNode *address = port->child(kSoapBindingNs, QStringLiteral("address"));
    if (!address || address->attribute(QStringLiteral("location")).isEmpty())
        throw Failure(QStringLiteral("a port nem ad meg SOAP 1.1 címet"));
    // The port's binding, and below it the binding's portType, are looked up by qualified name in
    // the tables built by the constructor.
    const XmlNode *binding = m_bindings.value(port->resolve(port->attribute(QStringLiteral("binding"))));
    if (!binding)
        throw Failure(QStringLiteral("a port kötése (binding) nincs leírva"));
    const XmlNode *soapBinding = binding->child(kSoapBindingNs, QStringLiteral("binding"));
    if (!soapBinding)
        throw Failure(QStringLiteral("a port kötése nem SOAP 1.1 kötés"));
    const XmlNode *portType = m_portTypes.value(binding->resolve(binding->attribute(QStringLiteral("type"))));
    if (!portType)
        throw Failure(QStringLiteral("a kötés művelettípusa (portType) nincs leírva"));

    WsdlService out;
    out.targetNamespace = targetNamespace;
    // The location is trimmed here, while its emptiness was tested untrimmed above, so a location
    // of only spaces gives an empty address.
    out.address = address->attribute(QStringLiteral("location")).trimmed();
    const QString style = soapBinding->attribute(QStringLiteral("style"));
    // One failing operation fails the whole read; a name listed twice is built twice, and the
    // second result replaces the first.
    for (const QString &name : request.operations)
        out.operations.insert(name, operation(*binding, *portType, style, name, request));
    return out;
}

qsizetype leaves(const QList<WireElement> &elements)
{
    qsizetype n = 0;
    for (const WireElement &e : elements)
        n += e.value ? 1 : leaves(e.children);
    return n;
}

} // namespace

qsizetype WsdlOperation::inputCount() const
{
    return leaves(request);
}

QString resolveLocation(const QString &base, const QString &location)
{
    // The location is trimmed before resolving, so it matches the address under which the caller
    // stored the fetched document; a relative location resolves against the base.
    return QUrl(base).resolved(QUrl(location.trimmed())).toString();
}

QStringList importLocations(const XmlNode &root)
{
    QStringList out;
    // The three schema children that can bring in another document; the SOAP encoding import is
    // left out because Reader never reads it either.
    const auto fromSchema = [&out](const XmlNode &schema) {
        for (const XmlNode &c : schema.children)
            if (c.ns == kXsdNs && c.hasAttribute(QStringLiteral("schemaLocation")) && !importsSoapEncoding(c)
                && (c.name == QStringLiteral("import") || c.name == QStringLiteral("include")
                    || c.name == QStringLiteral("redefine")))
                out << c.attribute(QStringLiteral("schemaLocation"));
    };
    if (root.ns == kXsdNs && root.name == QStringLiteral("schema")) {
        fromSchema(root);
    } else if (root.ns == kWsdlNs) {
        for (const XmlNode *i : root.childrenNamed(kWsdlNs, QStringLiteral("import")))
            if (i->hasAttribute(QStringLiteral("location")))
                out << i->attribute(QStringLiteral("location"));
        for (const XmlNode *types : root.childrenNamed(kWsdlNs, QStringLiteral("types")))
            for (const XmlNode *schema : types->childrenNamed(kXsdNs, QStringLiteral("schema")))
                fromSchema(*schema);
    }
    return out;
}

std::optional<WsdlService> readWsdl(const QList<WsdlDocument> &documents, const WsdlRequest &request, QString *error)
{
    try {
        // An empty list fails with a reason instead of reaching documents.first().
        if (documents.isEmpty())
            throw Failure(QStringLiteral("nincs leírás"));
        // The constructor already reads and indexes every reachable document, and may throw
        // Failure too, which the same catch takes.
        Reader reader(documents, request.maxInputs);
        // The result's targetNamespace is always the first document's, even when the port comes
        // from an imported one.
        return reader.read(request, documents.first().root.attribute(QStringLiteral("targetNamespace")));
    } catch (const Failure &f) {
        // error is left untouched on success, and null is allowed.
        if (error)
            *error = f.why;
        return std::nullopt;
    }
}

std::optional<WsdlService> readWsdl(const QByteArray &document, const WsdlRequest &request, QString *error)
{
    std::optional<XmlNode> root = parseXml(document, error);
    if (!root)
        return std::nullopt;
    // The single document has an empty address, so an import naming any other address is not found
    // and the read fails.
    return readWsdl(QList<WsdlDocument>{{QString(), std::move(*root)}}, request, error);
}

} // namespace lum::network
