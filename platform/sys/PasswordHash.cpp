#include "platform/sys/PasswordHash.h"

#include <sodium.h>

#include <mutex>

namespace sys {

namespace {

bool InitSodium()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

} // namespace

bool IsPasswordHash(std::string_view stored)
{
    return stored.substr(0, 7) == "$argon2";
}

bool HashPassword(std::string_view password, std::string& hash)
{
    hash.clear();
    if (!InitSodium())
        return false;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false;
    hash = out;
    sodium_memzero(out, sizeof out);
    return true;
}

bool VerifyPassword(std::string_view stored, std::string_view password)
{
    if (!InitSodium())
        return false;
    if (IsPasswordHash(stored)) {
        std::string s(stored); // the verifier wants a zero-terminated text
        return crypto_pwhash_str_verify(s.c_str(), password.data(), password.size()) == 0;
    }
    // Legacy clear value: compare digests so that neither the content nor the length of
    // the stored password shows in the time taken.
    unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(password.data()), password.size(), nullptr, 0);
    return sodium_memcmp(a, b, sizeof a) == 0;
}

} // namespace sys
