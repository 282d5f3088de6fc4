/*
 * Checks a package against its signature file and orders version texts. Verification goes from
 * cheap to costly: the key, the signature file, then the package hashed in pieces, and the first
 * failure ends it with a message. Helpers cut the signature text into trimmed lines, named values
 * and byte arrays of a fixed size. Nothing is kept between calls, and the version reaches the
 * caller only after the signature has matched.
 */
#include "updater/PackageSignature.h"

#include "platform/text/Gbk.h"

#include <fstream>
#include <iterator>
#include <sodium.h>
#include <vector>

namespace {

const char kSignatureHeader[] = "brindo-release-signature 2";
// Hashed ahead of the package and not stored in the signature file; changing a byte here makes
// every existing signature fail.
const char kSignedPrefix[] = "brindo-release 2\nversion ";
const size_t kMaxSignatureFile = 4096;

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Decodes standard base64 into exactly the expected number of bytes.
bool DecodeBase64(const std::string& textIn, unsigned char* out, size_t expected)
{
    std::string text = Trim(textIn);
    size_t length = 0;
    const char* end = nullptr;
    if (text.empty() ||
        sodium_base642bin(out, expected, text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    // Given an end pointer, libsodium accepts trailing text it could not decode, so the end is
    // compared here. Too many bytes already fail in the call; too few are caught by the length.
    return length == expected && end == text.data() + text.size();
}

bool ReadSmallFile(const std::string& nativePath, std::string& bytes)
{
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && bytes.size() <= kMaxSignatureFile;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // After a final newline start equals the size and yields one empty piece, which is dropped:
    // "a\r\n\nb\n" gives "a" and "b".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// "name value" with the value after the first blank.
bool Field(const std::string& line, const char* name, std::string& value)
{
    std::string prefix = std::string(name) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = Trim(line.substr(prefix.size()));
    return true;
}

} // namespace

std::string SignatureNameFor(const std::string& packageName)
{
    return packageName + ".sig";
}

bool IsValidVersionText(const std::string& version)
{
    if (version.empty() || version.size() > 64)
        return false;
    // Leaving out blank and newline keeps the version on its one line, both in the signature file
    // and in the signed prefix.
    for (unsigned char c : version)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

int CompareVersions(const std::string& a, const std::string& b)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Leading zeros say nothing; then the longer number is the larger.
            while (i + 1 < ei && a[i] == '0')
                ++i;
            while (j + 1 < ej && b[j] == '0')
                ++j;
            // Comparing lengths, then digits as text, needs no conversion to a number, so a long
            // run cannot overflow. For "2.10" and "2.9" the runs "10" and "9" have lengths 2 and
            // 1, giving 1.
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            int c = a.compare(i, ei - i, b, j, ej - j);
            if (c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // "1.2" is older than "1.2.1"; "1.01" and "1.1" get here with both used up and give 0 though
    // the texts differ.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

bool VerifyPackageSignature(const std::string& packagePath, const std::string& signaturePath,
                            const std::string& publicKeyText, std::string& signedVersion, std::string& error)
{
    error.clear();
    signedVersion.clear();
    if (sodium_init() < 0) {
        error = "无法初始化签名校验";
        return false;
    }
    if (Trim(publicKeyText).empty()) {
        error = "没有设置升级签名公钥 (settings.ini 的 Application 节 UpdateKey), 不能安装升级文件包";
        return false;
    }
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    if (!DecodeBase64(publicKeyText, key, sizeof key)) {
        error = "升级签名公钥格式不正确";
        return false;
    }
    std::string signatureText;
    if (!ReadSmallFile(text::NativePath(signaturePath), signatureText)) {
        error = "升级文件包没有签名";
        return false;
    }
    std::vector<std::string> lines = Lines(signatureText);
    std::string version;
    std::string signatureBase64;
    // Tested ahead of the format check only to give this case its own message; it is refused
    // either way.
    if (lines.size() == 1 && lines[0].find(' ') == std::string::npos) {
        error = "升级文件包的签名是旧格式, 没有签入版本号; 请用新的 sign-release.py 重新签名";
        return false;
    }
    unsigned char signature[crypto_sign_BYTES];
    if (lines.size() != 3 || lines[0] != kSignatureHeader || !Field(lines[1], "version", version) ||
        !Field(lines[2], "signature", signatureBase64) || !IsValidVersionText(version) ||
        !DecodeBase64(signatureBase64, signature, sizeof signature)) {
        error = "升级文件包的签名格式不正确";
        return false;
    }

    std::ifstream package(text::NativePath(packagePath), std::ios::binary);
    if (!package) {
        error = "无法读取升级文件包";
        return false;
    }
    // Read in pieces: a package may be large, and only its hash is needed.
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::string prefix = kSignedPrefix + version + "\n";
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
    std::vector<char> buffer(65536);
    while (package) {
        package.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually falls short and sets the fail state, yet its bytes still count:
        // 100000 bytes come as 65536 and 34464.
        std::streamsize n = package.gcount();
        if (n > 0)
            crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                               static_cast<unsigned long long>(n));
    }
    // A read error ends the loop just as the end of the file does; without this test it would show
    // up as an invalid signature.
    if (package.bad()) {
        error = "无法读取升级文件包";
        return false;
    }
    if (crypto_sign_final_verify(&state, signature, key) != 0) {
        error = "升级文件包的签名无效";
        return false;
    }
    signedVersion = version;
    return true;
}
