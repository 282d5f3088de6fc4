#include "updater/UpdateEngine.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/net/HttpClient.h"
#include "shared/settings/TextHelpers.h"
#include "shared/update/InstallJournal.h"
#include "updater/PackageInstall.h"
#include "updater/PackageSignature.h"
#include "updater/ProcessControl.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kSection[] = "Application";
// The description is a few lines of XML; a signature file a few more.
const long long kMaxDescriptionBytes = 1024 * 1024;
const long long kMaxSignatureBytes = 4096;
const int kDefaultMaxPackageMiB = 256;
const char kDescriptionFile[] = "update.xml";

std::string Text(const char* p)
{
    return p ? std::string(p) : std::string();
}

void RemoveFile(const std::string& path)
{
    unlink(text::NativePath(path).c_str());
}

} // namespace

CUpdateEngine::CUpdateEngine(const std::string& folder)
    : m_strFolder(folder)
{
    if (m_strFolder.empty() || (m_strFolder.back() != '/' && m_strFolder.back() != '\\'))
        m_strFolder += '/';
}

CUpdateEngine::~CUpdateEngine() = default;

void CUpdateEngine::Load()
{
    // An installation killed half-way is undone before anything else looks at the folder.
    update::RecoverInterruptedInstallation(m_strFolder);
    // A folder that cannot be made shows up later, when the package cannot be saved.
    mkdir(text::NativePath(m_strFolder + "temp").c_str(), 0755);
    ReloadSettings();
}

void CUpdateEngine::ReloadSettings()
{
    m_settings.Clear();
    m_settings.Load(m_strFolder + "settings.ini");
}

long long CUpdateEngine::MaxPackageBytes()
{
    long long mib = 0;
    if (!text::ParseLong(GetSetting("MaxPackageMiB"), mib) || mib < 1 || mib > 2047)
        mib = kDefaultMaxPackageMiB;
    return mib * 1024 * 1024;
}

std::string CUpdateEngine::GetSetting(const char* key)
{
    return Text(m_settings.GetString(kSection, key));
}

int CUpdateEngine::Fail(const std::string& message)
{
    m_strMessage = message;
    return Failed;
}

bool CUpdateEngine::IsPlainFileName(const std::string& name)
{
    std::string native;
    if (name.empty() || !text::GbkToUtf8(name, native))
        return false;
    if (native == "." || native == "..")
        return false;
    for (unsigned char c : native)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool CUpdateEngine::IsPackageFileName(const std::string& name)
{
    // The package is saved in "temp" beside the updater's own files; it must not take
    // their place.
    const std::string journal = update::kInstallJournalName;
    return IsPlainFileName(name) && name != kDescriptionFile &&
           name != journal.substr(journal.rfind('/') + 1);
}

std::string CUpdateEngine::PackageFile(const std::string& name) const
{
    return m_strFolder + "temp\\" + name;
}

int CUpdateEngine::FetchDescription(bool quiet)
{
    std::string url = GetSetting("updateurl");
    if (url.empty())
        return quiet ? 0 : Fail("未定义升级服务器地址");
    CHttpClient client(CHttpClient::Mode::Updater);
    client.m_llMaxBody = kMaxDescriptionBytes;
    client.m_strTempDir = text::NativePath(m_strFolder + "temp/");
    // Only the description itself counts: an error page is not read as one, nor the part
    // of one a server stopped sending.
    const int result = client.Request("GET", url.c_str());
    if (result > 0 && client.GetStatusCode() == 200 && client.IsBodyTruncated())
        return quiet ? 0 : Fail("下载升级配置文件失败: 升级配置文件超过 1 MiB");
    if (result <= 0 || client.GetStatusCode() != 200 || client.IsBodyBroken()) {
        const std::string& why = client.GetSettingsError();
        return quiet ? 0 : Fail("下载升级配置文件失败" + (why.empty() ? why : ": " + why));
    }
    std::string saved = m_strFolder + "temp\\" + kDescriptionFile;
    client.SaveToFile(saved.c_str());
    std::string body = client.m_strResponseText;
    // A description served with a type that is neither text nor XML went to the file.
    if (client.m_bBodyToFile && ReadTextFile(saved, body) < 0)
        body.clear();
    m_reader.SetText(body);
    const char* version = m_reader.GetElementText("version");
    // Without a version element this is not a description (a proxy's page served in its
    // place) and says nothing about whether the installed version is the latest.
    if (!version)
        return quiet ? 0 : Fail("升级配置文件解析失败!");
    m_strNewVersion = version;
    m_strFeature = Text(m_reader.GetElementText("feature"));
    m_strPublishDate = Text(m_reader.GetElementText("publishdate"));
    return 1;
}

int CUpdateEngine::CheckVersion()
{
    m_strMessage.clear();
    int fetched = FetchDescription(false);
    if (fetched != 1)
        return fetched;
    // A description without a version offers nothing to install.
    if (m_strNewVersion.empty() || m_strNewVersion == GetSetting("Version")) {
        m_strMessage = "当前版本已经是最新的版本";
        return 0;
    }
    return 1;
}

int CUpdateEngine::CheckVersionQuietly()
{
    m_strMessage.clear();
    if (FetchDescription(true) != 1)
        return 0;
    return !m_strNewVersion.empty() && m_strNewVersion != GetSetting("Version") ? 1 : 0;
}

int CUpdateEngine::DownloadPackage()
{
    m_strMessage.clear();
    m_strPackage.clear();
    std::string location = Text(m_reader.GetElementText("location"));
    const char* file = m_reader.FindElement("file");
    std::string name = file ? Text(m_reader.GetAttribute(file, "name")) : std::string();
    if (location.empty() || !file || !IsPackageFileName(name))
        return Fail("升级配置文件解析失败!");

    std::string target = PackageFile(name);
    std::string url = location + name;
    {
        CHttpClient client(CHttpClient::Mode::Updater);
        long long cap = MaxPackageBytes();
        client.m_llMaxBody = cap;
        // Beside its target, so the finished download is renamed into place.
        client.m_strTempDir = text::NativePath(m_strFolder + "temp/");
        int result = client.Request("GET", url.c_str());
        if (client.IsBodyTruncated())
            return Fail("下载升级文件包失败: 文件包超过 " + std::to_string(cap / (1024 * 1024)) +
                        " MiB (settings.ini 的 MaxPackageMiB)");
        if (result <= 0 || !client.m_bBodyToFile || client.m_nBodyRecv != client.m_nContentLength ||
            !client.SaveToFile(target.c_str()))
            return Fail("下载升级文件包失败");
    }
    std::string signatureFile = SignatureNameFor(target);
    {
        std::string signatureUrl = SignatureNameFor(url);
        CHttpClient client(CHttpClient::Mode::Updater);
        client.m_llMaxBody = kMaxSignatureBytes;
        if (client.Request("GET", signatureUrl.c_str()) <= 0 || client.GetStatusCode() != 200 ||
            client.IsBodyTruncated() || client.IsBodyBroken() ||
            !client.SaveToFile(signatureFile.c_str())) {
            RemoveFile(target);
            RemoveFile(signatureFile);
            return Fail("无法下载升级文件包的签名, 没有安装任何文件");
        }
    }
    if (!CheckSignedPackage(target, signatureFile)) {
        RemoveFile(target);
        RemoveFile(signatureFile);
        return Failed;
    }
    m_strPackage = name;
    return Done;
}

bool CUpdateEngine::CheckSignedPackage(const std::string& package, const std::string& signatureFile)
{
    std::string reason;
    std::string signedVersion;
    if (!VerifyPackageSignature(package, signatureFile, GetSetting("UpdateKey"), signedVersion, reason)) {
        Fail(reason + ", 没有安装任何文件");
        return false;
    }
    // The description is not signed; the version the vendor signed is what counts.
    if (signedVersion != m_strNewVersion) {
        Fail("升级文件包签名中的版本 " + signedVersion + " 与升级配置文件中的版本 " + m_strNewVersion +
             " 不一致, 没有安装任何文件");
        return false;
    }
    std::string installed = GetSetting("Version");
    if (CompareVersions(signedVersion, installed) <= 0) {
        Fail("升级文件包的版本 " + signedVersion + " 不比已安装的版本 " + installed + " 新, 没有安装任何文件");
        return false;
    }
    return true;
}

std::string CUpdateEngine::MainProgramFile()
{
    std::string module = GetSetting("module");
    if (module.empty())
        return std::string();
    if (!IsPlainFileName(module)) {
        m_strMessage = "settings.ini 中的主程序名称 (module) 无效: " + module;
        return std::string();
    }
    return m_strFolder + module;
}

int CUpdateEngine::CloseMainProgram()
{
    m_strMessage.clear();
    std::string file = MainProgramFile();
    if (file.empty())
        return m_strMessage.empty() ? 0 : Failed;
    CloseProcessesByName(file, false);
    return 1;
}

bool CUpdateEngine::IsMainProgramRunning()
{
    std::string file = MainProgramFile();
    return !file.empty() && IsProcessRunning(file);
}

int CUpdateEngine::InstallPackage(const std::function<void(int, int)>& progress)
{
    m_strMessage.clear();
    m_reader.Reset();
    const char* file = m_reader.FindElement("file");
    if (!file)
        return Fail(std::string());
    std::string name = Text(m_reader.GetAttribute(file, "name"));
    if (!IsPackageFileName(name))
        return Fail("升级配置文件解析失败!");
    std::string package = PackageFile(name);
    std::string signatureFile = SignatureNameFor(package);

    // Checked again here: this is the copy that gets installed.
    if (!CheckSignedPackage(package, signatureFile))
        return Failed;
    // It may have been started again since it closed; it would go on running its old code
    // beside the new files.
    if (IsMainProgramRunning())
        return Fail("主程序仍在运行, 没有安装任何文件; 请关闭主程序后重新升级");

    std::string error;
    switch (::InstallPackage(package, m_strFolder, progress, error)) {
    case PackageInstallResult::Installed:
        break;
    case PackageInstallResult::OpenFailed:
        return Fail("打开升级文件包失败!");
    case PackageInstallResult::Empty:
        return Fail(std::string());
    case PackageInstallResult::ExtractFailed:
        return Fail("解压缩失败!\r\n" + error);
    }
    RemoveFile(package);
    RemoveFile(signatureFile);
    // The package may have brought its own settings.ini: it is the one to keep.
    ReloadSettings();
    return Done;
}

int CUpdateEngine::Finish()
{
    m_strMessage.clear();
    // Only these two keys are ours to write; everything else stays as installed.
    ReloadSettings();
    m_settings.SetString(kSection, "version", Text(m_reader.GetElementText("version")));
    m_settings.SetString(kSection, "publishdate", Text(m_reader.GetElementText("publishdate")));
    std::string problems;
    if (!m_settings.Save(m_strFolder + "settings.ini"))
        problems = "无法保存 settings.ini";
    std::string file = MainProgramFile();
    std::string error;
    if (!file.empty() && !StartProgramDetached(file, {}, &error))
        problems += (problems.empty() ? "" : "\r\n") + error;
    if (!m_strMessage.empty())
        problems += (problems.empty() ? "" : "\r\n") + m_strMessage;
    return problems.empty() ? Done : Fail(problems);
}
