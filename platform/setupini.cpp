/*
 * Keeps the setup.ini path for the program and reads and saves its values through the profile-file
 * functions. Values marked secret pass through secret.h, so they are stored protected and read
 * back as text.
 */
#include "platform/setupini.h"
#include "platform/profilefile.h"
#include "platform/secret.h"

#include <QDir>

namespace lum::settings {
namespace {
QString &storedPath()
{
    // Function-local static: it starts empty, which iniPath takes to mean not yet set.
    static QString path;
    return path;
}
} // namespace

QString iniPath()
{
    QString &path = storedPath();
    if (path.isEmpty())
        path = QDir::current().absoluteFilePath(QStringLiteral("setup.ini"));
    return path;
}

void setIniPath(const QString &path)
{
    storedPath() = path;
}

QString readValue(const QString &section, const QString &key)
{
    return profile::readString(iniPath(), section, key, QString());
}

QString readSecretValue(const QString &section, const QString &key)
{
    return readSecret(section, key).text;
}

SecretValue readSecret(const QString &section, const QString &key)
{
    const secret::Revealed r = secret::reveal(readValue(section, key));
    return {r.text, r.cannotOpen};
}

std::optional<Value> keptSecret(const QString &section, const QString &key)
{
    const QString stored = readValue(section, key);
    if (stored.isEmpty())
        return std::nullopt;
    // A value of the current form stays byte for byte; so does one that cannot
    // be opened (it may open again once its key file is back).
    const secret::Revealed r = secret::reveal(stored);
    // These come back unmarked, so saveSection writes the stored form as it stands and does not
    // protect it a second time. A clear-text value comes back marked secret, so the next save
    // protects it.
    if (r.cannotOpen || secret::isProtected(stored))
        return Value{key, stored, false};
    return Value{key, r.text, true};
}

bool saveSection(const QString &section, const QList<Value> &values)
{
    // Every secret is protected before anything is written, so a secret that cannot be protected
    // leaves the file untouched.
    QList<profile::Entry> entries;
    entries.reserve(values.size());
    for (const Value &v : values) {
        if (!v.secret) {
            entries.append({v.key, v.value});
            continue;
        }
        const std::optional<QString> stored = secret::protectSecret(v.value);
        if (!stored)
            return false;
        entries.append({v.key, *stored});
    }
    const QString path = iniPath();
    // With no values, the first-key write is skipped and writeSection gets an empty list.
    if (!entries.isEmpty()
        && !profile::writeString(path, section, entries.first().key, entries.first().value))
        return false;
    return profile::writeSection(path, section, entries);
}

} // namespace lum::settings
