/*
 * Encrypts secrets with libsodium's secretbox under a per-user key file and stores them as
 * prefixed base64 text, and turns such text back. ProtectSecret and UnprotectSecret both get the
 * key through LoadKey, which resolves the path, checks the folder and then the file. Only
 * ProtectSecret asks for a missing key to be made, so reading a stored value never creates one.
 * Each calls sodium_init before touching the cipher and wipes its key buffer once the cipher call
 * is done.
 */
#include "platform/sys/SecretProtect.h"

#include "platform/sys/FileIo.h"
#include "platform/sys/UserFolders.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

std::string& KeyPathOverride()
{
    static std::string path;
    return path;
}

bool SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// The folder holding the key must be the user's own and closed to others: whoever may
// write it can swap the key file for one they know, or make the next key for us.
bool CheckKeyFolder(const std::string& folder, std::string* error)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return SetError(error, folder + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return SetError(error, folder + ": the secret key folder is not a folder");
    if (st.st_uid != ::geteuid())
        return SetError(error, folder + ": the secret key folder belongs to another user; no key is kept there");
    // Only write bits count here: a folder of mode 0755 passes, 0775 is refused.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return SetError(error, folder + ": other users may write to the secret key folder; no key is kept there "
                                        "(make it writable by its owner only)");
    return true;
}

// Reads the key, making it on first use. The file must be a regular file of the user's
// own that nobody else can read: a key others can read protects nothing.
bool LoadKey(unsigned char* key, bool create, std::string* error)
{
    const std::string path = SecretKeyPath();
    if (path.empty())
        return SetError(error, "no folder for the secret key: HOME is not set and the account has no home folder");
    // "/a/secret.key" gives "/a", "/secret.key" gives "/" instead of an empty text, and a bare
    // name gives the current folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                ? std::string("/")
                                                           : path.substr(0, slash);
    if (create && !MakePrivateDirs(folder))
        return SetError(error, path + ": " + std::strerror(errno));
    // Needed after MakePrivateDirs as well, which leaves a folder already there with the owner and
    // mode it has.
    if (!CheckKeyFolder(folder, error))
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        // Tested on the open descriptor, so the file tested is the file read. One that fails is
        // refused, not replaced: a new key could not decrypt values protected under the old one.
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                  (st.st_mode & 077) == 0 && st.st_size == crypto_secretbox_KEYBYTES &&
                  ::read(fd, key, crypto_secretbox_KEYBYTES) == crypto_secretbox_KEYBYTES;
        ::close(fd);
        if (!ok && error)
            *error = path + ": not a private key file of this user";
        return ok;
    }
    if (!create)
        return SetError(error, path + ": " + std::strerror(errno));
    crypto_secretbox_keygen(key);
    std::string bytes(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    bool written = WriteFileAtomically(path, bytes, NewFileMode::Secret, error);
    sodium_memzero(bytes.data(), bytes.size());
    return written;
}

} // namespace

std::string SecretKeyPath()
{
    if (!KeyPathOverride().empty())
        return KeyPathOverride();
    const std::string folder = UserConfigFolder();
    return folder.empty() ? std::string() : folder + "/secret.key";
}

void SetSecretKeyPathForTesting(const std::string& nativePath)
{
    KeyPathOverride() = nativePath;
}

bool IsProtectedSecret(std::string_view stored)
{
    return stored.substr(0, kProtectedPrefix.size()) == kProtectedPrefix;
}

bool ProtectSecret(std::string_view secret, std::string& out, std::string* error)
{
    if (sodium_init() < 0) {
        if (error)
            *error = "sodium_init failed";
        return false;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, true, error))
        return false;
    // Nonce, then MAC, then ciphertext as long as the secret: 24 + 16 + 10 = 50 bytes for a
    // 10-byte secret. The nonce is new for each call and is stored because decryption needs the
    // same one.
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nonce, key);
    sodium_memzero(key, sizeof key);

    const size_t b64Len = sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string b64(b64Len, '\0');
    sodium_bin2base64(b64.data(), b64Len, reinterpret_cast<const unsigned char*>(box.data()), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a terminating zero (for 50 bytes: 69, of which 68 are text), which
    // must not end up in out.
    b64.resize(std::strlen(b64.c_str()));
    out = std::string(kProtectedPrefix) + b64;
    return true;
}

bool UnprotectSecret(std::string_view stored, std::string& out)
{
    if (!IsProtectedSecret(stored)) {
        out.assign(stored);
        return true;
    }
    if (sodium_init() < 0)
        return false;
    std::string_view b64 = stored.substr(kProtectedPrefix.size());
    std::string box(b64.size(), '\0');
    size_t boxLen = 0;
    // The decoded bytes are fewer than the base64 characters, so box is large enough. The length
    // test keeps the subtractions below from wrapping; exactly 40 bytes is an empty secret.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), b64.data(), b64.size(),
                          nullptr, &boxLen, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        boxLen < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, false, nullptr))
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
    const size_t cipherLen = boxLen - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherLen - crypto_secretbox_MACBYTES, '\0');
    // Fails when the key differs or a byte of the nonce, MAC or ciphertext was altered; out then
    // keeps its former value.
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                               nonce + crypto_secretbox_NONCEBYTES, cipherLen, nonce, key) == 0;
    sodium_memzero(key, sizeof key);
    if (!ok)
        return false;
    out = std::move(plain);
    return true;
}

} // namespace sys
