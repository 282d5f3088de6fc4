/*
 * Checks package signatures against the real release script, and the ordering of version texts.
 * The script makes a key pair and signs a small package, which must verify first. Then the key,
 * the signature text or the package is spoiled, one per case, and each result must be refused with
 * a message and no version. The version tests need no files and compare pairs in both directions.
 */
#include "updater/PackageSignature.h"

#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterTestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using updatertest::Quote;
using updatertest::Run;
using updatertest::ScriptPath;

namespace {

// A key pair and a package signed by the release script, as a vendor would.
struct SignedPackage
{
    // Must stay the first member: the initialisers of package and signature below already call it.
    TempDir dir;
    std::string publicKey;
    std::string package = dir.File("package.zip");
    std::string signature = dir.File("package.zip.sig");

    SignedPackage()
    {
        std::string script = updatertest::PythonCommand() + " " + Quote(ScriptPath("sign-release.py"));
        std::string secret = dir.File("vendor.key");
        // The public key is what keygen prints, caught here by the shell; the secret key goes to
        // the file named.
        EXPECT_EQ(0, Run(script + " keygen " + Quote(secret) + " > " + Quote(dir.File("vendor.pub"))));
        publicKey = ReadFileBytes(dir.File("vendor.pub"));
        // The length is given because a C string would end at the inner zero. The 32 bytes are the
        // 31 written out and the literal's closing zero.
        WriteFileBytes(package, std::string("PK\x03\x04 package bytes\0 with a zero", 32));
        // No output name is passed: the script has to put the signature beside the package as
        // package.zip.sig.
        EXPECT_EQ(0, Run(script + " sign " + Quote(secret) + " " + Quote(package) + " 2.1"));
    }
};

} // namespace

TEST(PackageSignatureTest, ReleaseScriptSignatureVerifiesAndEveryFaultIsRefused)
{
    SignedPackage s;
    std::string error;
    std::string version;
    EXPECT_EQ("package.zip.sig", SignatureNameFor("package.zip"));
    // The untouched set has to pass, or the refusals below would prove nothing.
    ASSERT_TRUE(VerifyPackageSignature(s.package, s.signature, s.publicKey, version, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ("2.1", version);

    SignedPackage other; // a different vendor's key and signature
    const std::string signature = ReadFileBytes(s.signature);
    const std::string package = ReadFileBytes(s.package);
    // Works on a copy, so each case starts from the good signature. If from is missing, find gives
    // npos and replace throws, so a changed signature format cannot turn a case into an unnoticed
    // repeat of the good text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = signature;
        return text.replace(text.find(from), from.size(), to);
    };
    // The text also holds "signature 2", so the search runs from the end to reach the encoded
    // signature; 10 is the length of "signature " with its blank.
    const std::string bare = signature.substr(signature.rfind("signature ") + 10);
    struct Case
    {
        const char* label;
        std::string key;
        std::string signatureText; // "-": no signature file
        std::string packageBytes;
    };
    const Case cases[] = {
        {"no key", "", signature, package},
        {"blank key", "  \n", signature, package},
        {"key not base64", "not a key!", signature, package},
        {"key too short", "AAAA", signature, package},
        {"other vendor's key", other.publicKey, signature, package},
        {"no signature file", s.publicKey, "-", package},
        {"empty signature", s.publicKey, "", package},
        {"signature not base64", s.publicKey, replaced(bare.substr(0, 8), "@@@@@@@@"), package},
        {"signature with extra bytes", s.publicKey, replaced(bare, "AAAA" + bare), package},
        {"signature of another package", s.publicKey, ReadFileBytes(other.signature), package},
        {"package changed", s.publicKey, signature, package + " "},
        // The version is signed with the package: a newer number written in is refused.
        {"version changed", s.publicKey, replaced("version 2.1", "version 2.2"), package},
        {"version with a blank", s.publicKey, replaced("version 2.1", "version 2 1"), package},
        {"unknown format", s.publicKey, replaced("signature 2", "signature 3"), package},
        // The earlier form, a bare signature over the package alone, binds no version.
        {"bare signature", s.publicKey, bare, package},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the last case's file, so "-" really means a missing signature, while an empty
        // text still writes an empty file.
        std::remove(s.signature.c_str());
        if (c.signatureText != "-")
            WriteFileBytes(s.signature, c.signatureText);
        WriteFileBytes(s.package, c.packageBytes);
        EXPECT_FALSE(VerifyPackageSignature(s.package, s.signature, c.key, version, error));
        EXPECT_FALSE(error.empty());
        // The good run left 2.1 in version, so a refusal has to clear it rather than leave it as
        // it was.
        EXPECT_TRUE(version.empty());
    }
    // The refusal of this form is checked in the last case above; here the message must also say
    // that the format is the old one.
    WriteFileBytes(s.signature, bare);
    WriteFileBytes(s.package, package);
    VerifyPackageSignature(s.package, s.signature, s.publicKey, version, error);
    EXPECT_NE(std::string::npos, error.find("旧格式")) << error;
}

TEST(PackageSignatureTest, VersionsCompareByTheirNumbers)
{
    struct Case
    {
        const char* older;
        const char* newer;
    };
    // Text order would put 2.10 before 2.9, but the number 10 is above 9. A further part makes a
    // version newer even when it is zero, as in 2.0 and 2.0.0, and an empty text is older than
    // 0.1.
    const Case cases[] = {
        {"1.0", "2.0"}, {"2.9", "2.10"}, {"2.0", "2.0.1"}, {"2.0", "2.0.0"}, {"1.9.9", "2"},
        {"2.0b", "2.0c"}, {"2.0", "2.0b"}, {"", "0.1"}, {"2026.1", "2026.12"}, {"v9", "v10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
        EXPECT_LT(CompareVersions(c.older, c.newer), 0);
        EXPECT_GT(CompareVersions(c.newer, c.older), 0);
    }
    // Leading zeros do not count, since 01 and 1 are the same number.
    EXPECT_EQ(0, CompareVersions("2.01", "2.1"));
    EXPECT_EQ(0, CompareVersions("2.0", "2.0"));
    EXPECT_TRUE(IsValidVersionText("2.1-beta"));
    for (const char* bad : {"", "2 1", "2.1\n", "\xB0\xE6"})
        EXPECT_FALSE(IsValidVersionText(bad)) << bad;
    // Digits alone hold no forbidden character, so this one is refused for its length.
    EXPECT_FALSE(IsValidVersionText(std::string(65, '1')));
}
