#pragma once

#include <QString>

#include <optional>

// Passwords kept in setup.ini (the online-check login, the practice system's
// database) are stored in a protected, reversible form, never in clear text:
//
//   "{lumaren-secret-2}" + base64(nonce[24] | libsodium secretbox of the UTF-8 text)
//
// The secretbox (XSalsa20 with a Poly1305 tag) is made with a random nonce per
// value and the 32-byte key kept in the key file "lumaren.key" beside setup.ini,
// created with owner-only permissions at the first protection. No cipher or
// MAC of our own: every primitive is libsodium's.
//
// Copying setup.ini to another workstation without its key file, or losing or
// damaging the key file, loses the protected passwords: they cannot be opened,
// read as empty (never as garbage) and must be typed again.
namespace lum::secret {

// The prefix that marks a protected value.
inline constexpr char16_t kMarker[] = u"{lumaren-secret-2}";

// The key file: "lumaren.key" in the folder of setup.ini (settings::iniPath()).
QString keyFilePath();

enum class KeyState {
    Usable,     // the file holds a key
    Missing,    // no key file
    Damaged,    // the file holds no key (wrong length): no value can be opened with it
    Unreadable, // the file is there but cannot be read (permissions, disk): never replaced
};
KeyState keyState();

// The protected form of the text, made with the key of the key file. A
// missing key file is created, and a damaged one replaced by a new key: such
// a file opens nothing, so no stored value depends on it any more (whoever
// reads a value it made is told, see cannotOpenMessage). A usable key is never
// replaced, nor a key file that cannot be read. The empty text stays empty:
// there is nothing to hide. No value when the key file cannot be read or
// written: the caller must then store nothing rather than the clear text.
std::optional<QString> protectSecret(const QString &plain);

// Whether the stored value is in the protected form.
bool isProtected(const QString &stored);

struct Revealed {
    QString text;            // the password; empty when it cannot be opened
    bool cannotOpen = false; // protected, but no key, another key, or a damaged value
};

// The text behind a stored value. A value without a marker is taken as the
// plain text (files of earlier versions).
Revealed reveal(const QString &stored);
// The same, the text alone.
QString revealSecret(const QString &stored);

// What the user is told when a protected value cannot be opened: names the
// key file, says that the protected passwords must be typed again and, when
// the key file is missing or damaged, that the next store makes a new key.
QString cannotOpenMessage();

} // namespace lum::secret
