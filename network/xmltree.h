#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A small namespace-aware element tree read with QXmlStreamReader, for the
// service descriptions and SOAP replies the network parts read. A document
// with a document type declaration is refused, so no entity of any kind (and
// nothing outside the document) is ever expanded or fetched.
//
// Memory and time are proportional to the document: the namespace
// declarations an element makes are kept once, in a scope its descendants
// share and that points to its parent's, never copied into each element; an
// element's attributes are a short list, not a table of its own; names and
// namespace URIs that repeat share one string. Past a bound of attributes on
// one element, or of namespace declarations in scope, the document is
// refused: the reader's own work grows with their square.
namespace lum::network {

// Far beyond any service description or reply.
inline constexpr int kMaxXmlAttributes = 512;
inline constexpr int kMaxXmlNamespacesInScope = 512;

// The namespace declarations of one element, and the scope around it.
struct XmlScope {
    QList<QPair<QString, QString>> declared; // prefix -> URI ("" is the default namespace)
    std::shared_ptr<const XmlScope> parent;
    qsizetype inScope = 0; // declarations in scope here, this one's and its ancestors'

    // The URI a prefix stands for here (empty when it is not declared).
    QString uri(const QString &prefix) const;
};

struct XmlAttribute {
    QString ns; // empty: unqualified
    QString name;
    QString value;
};

struct XmlNode {
    QString ns;   // namespace URI of the element
    QString name; // local name
    QString text; // the element's own character data, joined
    // Attributes in the document's order (their names are unique).
    QList<XmlAttribute> attributes;
    // The namespace declarations in scope at the element (shared with its
    // parent when it declares none); null when none are in scope.
    std::shared_ptr<const XmlScope> scope;
    QList<XmlNode> children;

    QString attribute(const QString &localName, const QString &ns = QString()) const;
    bool hasAttribute(const QString &localName, const QString &ns = QString()) const;
    // The first child element with that namespace and local name (nullptr when none).
    const XmlNode *child(const QString &ns, const QString &localName) const;
    // The first child element with that local name, whatever its namespace.
    const XmlNode *childByName(const QString &localName) const;
    QList<const XmlNode *> childrenNamed(const QString &ns, const QString &localName) const;
    // A qualified name written in an attribute value ("tns:TAJInfo"),
    // resolved against the declarations in scope: namespace URI and local name.
    QPair<QString, QString> resolve(const QString &qualifiedName) const;
};

// The root element, or no value with the reason in *error (not well-formed,
// a document type declaration, deeper than the limit).
std::optional<XmlNode> parseXml(const QByteArray &document, QString *error = nullptr);

} // namespace lum::network

// Moved as plain memory when a list of elements grows.
Q_DECLARE_TYPEINFO(lum::network::XmlAttribute, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(lum::network::XmlNode, Q_RELOCATABLE_TYPE);

namespace lum::network {

// Whether text is a name XML allows for an element without a prefix (an
// NCName: no colon).
bool isXmlLocalName(const QString &text);

} // namespace lum::network
