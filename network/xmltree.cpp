#include "network/xmltree.h"

#include <QXmlStreamReader>

#include <vector>

namespace lum::network {

namespace {

// Far deeper than any service description or reply; a bound keeps a hostile
// document from exhausting the stack.
constexpr int kMaxDepth = 64;

} // namespace

QString XmlNode::attribute(const QString &localName, const QString &ns) const
{
    return attributes.value({ns, localName});
}

bool XmlNode::hasAttribute(const QString &localName, const QString &ns) const
{
    return attributes.contains({ns, localName});
}

const XmlNode *XmlNode::child(const QString &ns, const QString &localName) const
{
    for (const XmlNode &c : children)
        if (c.name == localName && c.ns == ns)
            return &c;
    return nullptr;
}

const XmlNode *XmlNode::childByName(const QString &localName) const
{
    for (const XmlNode &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

QList<const XmlNode *> XmlNode::childrenNamed(const QString &ns, const QString &localName) const
{
    QList<const XmlNode *> found;
    for (const XmlNode &c : children)
        if (c.name == localName && c.ns == ns)
            found << &c;
    return found;
}

QString XmlScope::uri(const QString &prefix) const
{
    // The chain is no longer than the element depth, which is bounded.
    for (const XmlScope *s = this; s; s = s->parent.get()) {
        const auto found = s->declared.constFind(prefix);
        if (found != s->declared.constEnd())
            return *found;
    }
    return QString();
}

QPair<QString, QString> XmlNode::resolve(const QString &qualifiedName) const
{
    const QString trimmed = qualifiedName.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : trimmed.left(colon);
    return {scope ? scope->uri(prefix) : QString(), trimmed.mid(colon + 1)};
}

bool isXmlLocalName(const QString &text)
{
    if (text.isEmpty() || text.contains(QLatin1Char(':')))
        return false;
    // The reader knows XML's name characters exactly: the name as an empty
    // element must read back as itself.
    QXmlStreamReader reader(QLatin1Char('<') + text + QStringLiteral("/>"));
    return reader.readNextStartElement() && reader.name() == text && !reader.hasError();
}

std::optional<XmlNode> parseXml(const QByteArray &document, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<XmlNode> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QXmlStreamReader reader(document);
    reader.setNamespaceProcessing(true);
    // The elements not yet closed, innermost last; never reallocated, so no
    // open element (and none of its children) is ever moved or copied.
    std::vector<XmlNode> open;
    open.reserve(kMaxDepth);
    std::optional<XmlNode> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: return fail(QStringLiteral("dokumentumtípus-deklarációt (DTD) tartalmaz"));
        case QXmlStreamReader::EntityReference: return fail(QStringLiteral("entitáshivatkozást tartalmaz"));
        case QXmlStreamReader::StartElement: {
            if (root)
                return fail(QStringLiteral("a gyökérelem után is van tartalom"));
            if (open.size() >= kMaxDepth)
                return fail(QStringLiteral("túl mélyen egymásba ágyazott elemek"));
            XmlNode node;
            node.ns = reader.namespaceUri().toString();
            node.name = reader.name().toString();
            if (!open.empty())
                node.scope = open.back().scope;
            const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
            if (!declarations.isEmpty()) {
                auto scope = std::make_shared<XmlScope>();
                scope->parent = node.scope;
                for (const QXmlStreamNamespaceDeclaration &d : declarations)
                    scope->declared.insert(d.prefix().toString(), d.namespaceUri().toString());
                node.scope = std::move(scope);
            }
            for (const QXmlStreamAttribute &a : reader.attributes())
                node.attributes.insert({a.namespaceUri().toString(), a.name().toString()}, a.value().toString());
            open.push_back(std::move(node));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            XmlNode done = std::move(open.back());
            open.pop_back();
            if (open.empty())
                root = std::move(done);
            else
                open.back().children.append(std::move(done));
            break;
        }
        default: break;
        }
    }
    // Our own words for the reader's errors: the user sees them.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return fail(QStringLiteral("hiányos, a dokumentum idő előtt véget ér"));
    if (reader.hasError())
        return fail(QStringLiteral("nem jól formált XML (%1. sor, %2. oszlop)")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    if (!root)
        return fail(QStringLiteral("nincs gyökérelem"));
    return root;
}

} // namespace lum::network
