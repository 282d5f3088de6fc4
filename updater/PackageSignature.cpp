#include "updater/PackageSignature.h"

#include "platform/text/Gbk.h"

#include <fstream>
#include <iterator>
#include <sodium.h>

namespace {

bool ReadWholeFile(const std::string& nativePath, std::string& bytes)
{
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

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
    return length == expected && end == text.data() + text.size();
}

} // namespace

std::string SignatureNameFor(const std::string& packageName)
{
    return packageName + ".sig";
}

bool VerifyPackageSignature(const std::string& packagePath, const std::string& signaturePath,
                            const std::string& publicKeyText, std::string& error)
{
    error.clear();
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
    if (!ReadWholeFile(text::NativePath(signaturePath), signatureText)) {
        error = "升级文件包没有签名";
        return false;
    }
    unsigned char signature[crypto_sign_BYTES];
    if (!DecodeBase64(signatureText, signature, sizeof signature)) {
        error = "升级文件包的签名格式不正确";
        return false;
    }
    std::string package;
    if (!ReadWholeFile(text::NativePath(packagePath), package)) {
        error = "无法读取升级文件包";
        return false;
    }
    if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(package.data()),
                                    package.size(), key) != 0) {
        error = "升级文件包的签名无效";
        return false;
    }
    return true;
}
