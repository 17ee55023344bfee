#include "network/xmltree.h"

#include <QXmlStreamReader>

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

QPair<QString, QString> XmlNode::resolve(const QString &qualifiedName) const
{
    const QString trimmed = qualifiedName.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {scope.value(QString()), trimmed};
    return {scope.value(trimmed.left(colon)), trimmed.mid(colon + 1)};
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
    QList<XmlNode> open; // the elements not yet closed, innermost last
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
            node.scope = open.isEmpty() ? QHash<QString, QString>() : open.last().scope;
            for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations())
                node.scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            for (const QXmlStreamAttribute &a : reader.attributes())
                node.attributes.insert({a.namespaceUri().toString(), a.name().toString()}, a.value().toString());
            open.append(std::move(node));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                open.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            XmlNode done = open.takeLast();
            if (open.isEmpty())
                root = std::move(done);
            else
                open.last().children.append(std::move(done));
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
