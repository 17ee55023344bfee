#pragma once

#include <QString>

#include <optional>

// Passwords kept in setup.ini (the online-check login, the practice system's
// database) are stored in a protected, reversible form, never in clear text:
//
//   "{lumaren-secret-1}" + base64(nonce[16] | ciphertext | tag[32])
//
// The text is encrypted (UTF-8) with a keystream of SHA-256(encryption key |
// nonce | 64-bit block counter) blocks and authenticated with HMAC-SHA256 over
// the marker, the nonce and the ciphertext. Both keys are derived from a random
// 32-byte key kept in the key file "lumaren.key" beside setup.ini, created with
// owner-only permissions at the first protection. Copying setup.ini to another
// workstation without its key file therefore loses the protected passwords
// (they read as empty and must be typed again), but never shows them.
namespace lum::secret {

// The prefix that marks a protected value.
inline constexpr char16_t kMarker[] = u"{lumaren-secret-1}";

// The key file: "lumaren.key" in the folder of setup.ini (settings::iniPath()).
QString keyFilePath();

// The protected form of the text, made with the key of the key file (created
// when missing). The empty text stays empty: there is nothing to hide. No value
// when the key file cannot be read or created, or holds no valid key; the
// caller must then store nothing rather than the clear text.
std::optional<QString> protectSecret(const QString &plain);

// Whether the stored value is in protected form (carries the marker).
bool isProtected(const QString &stored);

// The text behind a stored value. A value without the marker is taken as the
// plain text (files of earlier versions). A protected value that cannot be
// opened (no key file, another key, damaged value) gives the empty text.
QString revealSecret(const QString &stored);

} // namespace lum::secret
