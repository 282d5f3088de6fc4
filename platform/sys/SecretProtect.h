#pragma once
// Protection of secrets kept in settings files (remembered login password, mail and SMS
// passwords): authenticated encryption with a random key of the user's own, so a copied
// settings file alone does not give the secret away. A protected value is "prot1:" +
// base64(nonce + ciphertext); a value without that prefix is a legacy clear value and is
// read as it stands.

#include <string>
#include <string_view>

namespace sys {

inline constexpr std::string_view kProtectedPrefix = "prot1:";

// The protected form of the secret; false (out untouched) when the key cannot be made or
// read, or *error says why.
bool ProtectSecret(std::string_view secret, std::string& out, std::string* error = nullptr);
// The secret from a stored value: a protected value is decrypted, any other value is
// returned unchanged. False when a protected value does not decrypt with this user's key.
bool UnprotectSecret(std::string_view stored, std::string& out);
bool IsProtectedSecret(std::string_view stored);

// The per-user key file: $XDG_CONFIG_HOME, else the account's home (HOME, else the
// password database) + "/.config", then "/Quorvel/Brindo/secret.key"; empty when the
// account has no home. Its folder must be the user's own and writable by nobody else.
// Tests point it at a temporary folder (empty text restores it).
std::string SecretKeyPath();
void SetSecretKeyPathForTesting(const std::string& nativePath);

} // namespace sys
