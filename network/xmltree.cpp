/*
 * Turns a document into an XmlNode tree with QXmlStreamReader. tooManyAttributes first scans the
 * raw bytes, so a start tag with too many attributes is refused before the reader sees it.
 * parseXml then keeps the open elements on a stack, appends each closed element to its parent and
 * keeps the outermost one as the root. Namespace declarations go into XmlScope records chained to
 * the enclosing scope and shared by descendants that declare none, and Strings makes repeated
 * names and URIs share one string. The XmlNode lookups scan their lists in order and return the
 * first match, and resolve maps a prefixed name through the scope chain.
 */
#include "network/xmltree.h"

#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace lum::network {

namespace {

// Far deeper than any service description or reply; a bound keeps a hostile
// document from exhausting the stack.
constexpr int kMaxDepth = 64;

// One string for each name or URI that repeats in a document.
class Strings {
public:
    // Returns the stored copy when an equal string was seen before, so every later occurrence
    // shares that one's data; otherwise it stores the new string and returns it.
    QString operator()(QStringView text)
    {
        const QString s = text.toString();
        const auto found = m_seen.constFind(s);
        if (found != m_seen.constEnd())
            return *found;
        m_seen.insert(s);
        return s;
    }

private:
    QSet<QString> m_seen;
};

// Whether a start tag of the document has more than `limit` attributes
// (namespace declarations included), counted on its bytes before the reader
// sees them: the reader's check for repeated attributes takes time with the
// square of their number. Comments, CDATA sections and processing
// instructions are passed over; an attribute value may hold any character.
bool tooManyAttributes(const QByteArray &document, int limit)
{
    // Leaves i on the last character of the next `end` at or after `from`, so the loop's ++i steps
    // past it; for example "-->" found at 10 leaves i at 12. It is false when the terminator never
    // comes, and the scan then ends reporting no excess.
    const auto skipTo = [&document](qsizetype &i, const char *end, qsizetype from) {
        i = document.indexOf(end, from);
        if (i < 0)
            return false;
        i += qsizetype(qstrlen(end)) - 1;
        return true;
    };
    bool inTag = false;
    // The open quote character, so that '=' or '>' inside an attribute value is neither counted
    // nor taken as the tag's end.
    char quote = 0;
    int count = 0;
    for (qsizetype i = 0; i < document.size(); ++i) {
        const char c = document.at(i);
        if (!inTag) {
            if (c != '<')
                continue;
            const QByteArrayView rest = QByteArrayView(document).sliced(i);
            if (rest.startsWith("<!--")) {
                if (!skipTo(i, "-->", i + 4))
                    return false;
            } else if (rest.startsWith("<![CDATA[")) {
                if (!skipTo(i, "]]>", i + 9))
                    return false;
            } else if (rest.startsWith("<?")) {
                if (!skipTo(i, "?>", i + 2))
                    return false;
            } else {
                // Any other '<' opens a tag whose count starts afresh: a start tag, an end tag or
                // a declaration.
                inTag = true;
                count = 0;
            }
        } else if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            // Each unquoted '=' in a tag counts as one attribute; with a limit of 512, the 513th
            // returns true at once.
            if (++count > limit)
                return true;
        } else if (c == '>') {
            inTag = false;
        }
    }
    return false;
}

} // namespace

// The namespace is compared exactly, so the default empty ns matches only unqualified attributes.
// An absent attribute gives an empty string, which only hasAttribute tells apart from an empty
// value.
QString XmlNode::attribute(const QString &localName, const QString &ns) const
{
    for (const XmlAttribute &a : attributes)
        if (a.name == localName && a.ns == ns)
            return a.value;
    return QString();
}

bool XmlNode::hasAttribute(const QString &localName, const QString &ns) const
{
    for (const XmlAttribute &a : attributes)
        if (a.name == localName && a.ns == ns)
            return true;
    return false;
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
    // The innermost declaration wins; the declarations in scope are bounded.
    for (const XmlScope *s = this; s; s = s->parent.get())
        for (const auto &[declaredPrefix, uri] : s->declared)
            if (declaredPrefix == prefix)
                return uri;
    return QString();
}

QPair<QString, QString> XmlNode::resolve(const QString &qualifiedName) const
{
    // With no colon, colon is -1, so mid(0) keeps the whole name and the empty prefix is looked up
    // as the default namespace. For example, "tns:TAJInfo" gives tns's URI and "TAJInfo". Without
    // any scope, the namespace is empty.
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
    // The byte scan runs before the reader is built, so an oversized tag costs no quadratic work.
    // The check on the reader's attributes enforces the same bound on what the reader actually
    // reports.
    if (tooManyAttributes(document, kMaxXmlAttributes))
        return fail(QStringLiteral("túl sok attribútum egy elemen (legfeljebb %1)").arg(kMaxXmlAttributes));
    QXmlStreamReader reader(document);
    Strings strings;
    // Needed for namespaceUri() and namespaceDeclarations() to report resolved URIs.
    reader.setNamespaceProcessing(true);
    // The elements not yet closed, innermost last; never reallocated, so no
    // open element (and none of its children) is ever moved or copied.
    std::vector<XmlNode> open;
    // Reserving kMaxDepth and refusing at that depth means push_back never reallocates.
    open.reserve(kMaxDepth);
    std::optional<XmlNode> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: return fail(QStringLiteral("dokumentumtípus-deklarációt (DTD) tartalmaz"));
        case QXmlStreamReader::EntityReference: return fail(QStringLiteral("entitáshivatkozást tartalmaz"));
        case QXmlStreamReader::StartElement: {
            // A second top-level element after the root has closed is refused.
            if (root)
                return fail(QStringLiteral("a gyökérelem után is van tartalom"));
            if (open.size() >= kMaxDepth)
                return fail(QStringLiteral("túl mélyen egymásba ágyazott elemek"));
            XmlNode node;
            node.ns = strings(reader.namespaceUri());
            node.name = strings(reader.name());
            // The child points at its parent's scope and shares it; a new scope is made only when
            // it declares namespaces itself.
            if (!open.empty())
                node.scope = open.back().scope;
            const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
            if (!declarations.isEmpty()) {
                auto scope = std::make_shared<XmlScope>();
                scope->parent = node.scope;
                // Counts this element's declarations plus every ancestor's, redeclared prefixes
                // included. For example, 500 in scope plus 13 here gives 513, which is refused.
                scope->inScope = (node.scope ? node.scope->inScope : 0) + declarations.size();
                if (scope->inScope > kMaxXmlNamespacesInScope)
                    return fail(
                        QStringLiteral("túl sok névtér-deklaráció (legfeljebb %1)").arg(kMaxXmlNamespacesInScope));
                scope->declared.reserve(declarations.size());
                for (const QXmlStreamNamespaceDeclaration &d : declarations)
                    scope->declared.append({strings(d.prefix()), strings(d.namespaceUri())});
                node.scope = std::move(scope);
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.size() > kMaxXmlAttributes)
                return fail(QStringLiteral("túl sok attribútum egy elemen (legfeljebb %1)").arg(kMaxXmlAttributes));
            node.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &a : attributes)
                node.attributes.append({strings(a.namespaceUri()), strings(a.name()), a.value().toString()});
            open.push_back(std::move(node));
            break;
        }
        case QXmlStreamReader::Characters:
            // Text between child elements is joined into one string, losing its place among them;
            // text outside the root is dropped.
            if (!open.empty())
                open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            // The reader reports an end tag only for an open element, so the stack is not empty
            // here. The closed node moves into its parent, or becomes the root when nothing is
            // left open.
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
    // Reached when reading ends without an error but no element ever closed.
    if (!root)
        return fail(QStringLiteral("nincs gyökérelem"));
    return root;
}

} // namespace lum::network
