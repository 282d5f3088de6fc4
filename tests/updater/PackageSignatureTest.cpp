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
    TempDir dir;
    std::string publicKey;
    std::string package = dir.File("package.zip");
    std::string signature = dir.File("package.zip.sig");

    SignedPackage()
    {
        std::string script = updatertest::PythonCommand() + " " + Quote(ScriptPath("sign-release.py"));
        std::string secret = dir.File("vendor.key");
        EXPECT_EQ(0, Run(script + " keygen " + Quote(secret) + " > " + Quote(dir.File("vendor.pub"))));
        publicKey = ReadFileBytes(dir.File("vendor.pub"));
        WriteFileBytes(package, std::string("PK\x03\x04 package bytes\0 with a zero", 32));
        EXPECT_EQ(0, Run(script + " sign " + Quote(secret) + " " + Quote(package)));
    }
};

} // namespace

TEST(PackageSignatureTest, ReleaseScriptSignatureVerifiesAndEveryFaultIsRefused)
{
    SignedPackage s;
    std::string error;
    EXPECT_EQ("package.zip.sig", SignatureNameFor("package.zip"));
    ASSERT_TRUE(VerifyPackageSignature(s.package, s.signature, s.publicKey, error)) << error;
    EXPECT_TRUE(error.empty());

    SignedPackage other; // a different vendor's key and signature
    const std::string signature = ReadFileBytes(s.signature);
    const std::string package = ReadFileBytes(s.package);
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
        {"signature not base64", s.publicKey, "@@@@", package},
        {"signature with trailing junk", s.publicKey, signature + "AAAA", package},
        {"signature of another package", s.publicKey, ReadFileBytes(other.signature), package},
        {"package changed", s.publicKey, signature, package + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(s.signature.c_str());
        if (c.signatureText != "-")
            WriteFileBytes(s.signature, c.signatureText);
        WriteFileBytes(s.package, c.packageBytes);
        EXPECT_FALSE(VerifyPackageSignature(s.package, s.signature, c.key, error));
        EXPECT_FALSE(error.empty());
    }
}
