#pragma once

#include <QList>
#include <QString>

#include <optional>

// The workstation's settings file setup.ini: where it is, and how the windows
// read and save its values (through the profile-file rules of profilefile.h).
namespace lum::settings {

// The path of setup.ini, program-wide. Until it is set, the first use takes
// "setup.ini" in the current folder and keeps that path, so later changes of
// the current folder do not move it.
QString iniPath();
// Sets the path (the working folder followed by "/setup.ini"). An empty path
// forgets it, so the next use takes the current folder again.
void setIniPath(const QString &path);

// One value of setup.ini, whole; the empty text when the file, the section or
// the key is missing.
QString readValue(const QString &section, const QString &key);
// A value stored by saveSection as a secret, turned back into its text: a value
// in clear text (an earlier version's file) is taken as it stands, a protected
// one that cannot be opened reads as empty (see secret.h).
QString readSecretValue(const QString &section, const QString &key);

struct SecretValue {
    QString text;            // the password; empty when it cannot be opened
    bool cannotOpen = false; // then secret::cannotOpenMessage() tells the user
};
// The same, telling apart an empty password from one that cannot be opened.
SecretValue readSecret(const QString &section, const QString &key);

struct Value {
    QString key;
    QString value;
    bool secret = false; // stored in protected form (secret.h)
};

// A protected value that a section's store keeps without showing it (the
// practice system's password in AKVO). A value in clear text comes back as
// its text, to be protected anew; a protected value, and one that cannot be
// opened (it may open again once its key file is back), comes back as it
// stands.
// No value when the key is not in the file or empty.
std::optional<Value> keptSecret(const QString &section, const QString &key);

// Saves one section: first the section's first key alone, then the whole
// section replaced by all the values in the given order, so that afterwards
// the section holds exactly these keys; other sections are left as they are.
// False when a step could not be written (or a secret could not be protected);
// nothing is written after a failed step, and a failed step leaves the file as
// it was.
bool saveSection(const QString &section, const QList<Value> &values);

} // namespace lum::settings
