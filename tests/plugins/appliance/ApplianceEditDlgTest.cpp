// The office-supply record dialog: one insert of every field with the key read back,
// loading and saving by key, the refusals, and a picture of the form.
#include "plugins/appliance/ApplianceEditDlg.h"

#include "tests/plugins/appliance/CatalogueTest.h"
#include "tests/support/TwoDesks.h"

#include <QImage>

#include <cstdlib>

namespace {
using D = CApplianceEditDlg;
}

// Drives the record dialog modally through a hook that stands in for the user: the hook reads and
// types control texts and clicks OK, and the test then compares the dialog's result, the recorded
// messages, the dialog's m_Params and the table row. A KeyId placed in m_Params before Run selects
// editing; without it the dialog adds, taking its category from m_nClassId and m_strClassPath. A
// result that the dialog sets itself outranks the value the hook returns, so hooks can end with
// IDCANCEL and a successful save still yields IDOK. The fixture supplies the connection, the
// parent window and one full set of field texts.
class ApplianceEditDlgTest : public CatalogueTest
{
protected:
    // The caller fills in the key or category and installs the modal hook first, because the
    // connection and template are set here and DoModal runs the hook before it returns.
    INT_PTR Run(D& dlg)
    {
        dlg.m_pConnection = &m_db;
        dlg.InitModalIndirect(&m_frame);
        return dlg.DoModal();
    }
    const std::map<UINT, std::string> m_item = {
        { D::IDC_NAME, "O'Brien 打印机" },
        { D::IDC_PROVIDER, "惠明" },
        { D::IDC_MODEL, "LJ-100" },
        { D::IDC_SERIAL, "SN-1" },
        { D::IDC_CLAIMER, "张三" },
        { D::IDC_COMMENT, "三楼" },
    };
};

TEST_F(ApplianceEditDlgTest, AddStoresEveryFieldInOneInsertAndReturnsTheKey)
{
    // Key 41 is the largest in the table, so the new row is expected at 41 + 1 = 42.
    Exec("insert into Appliance(KeyId, Name) values (41, 'old')");
    // The category has to exist, since an add under a missing one is refused.
    Exec("insert into ApplianceClass values (3, 1, 'B', '/A/B')");
    D dlg;
    dlg.m_nClassId = 3;
    dlg.m_strClassPath = "/A/B/";
    std::string shownPath;
    m_hooks->modalDialog = [&](CDialog& d) {
        shownPath = d.GetDlgItemText(D::IDC_CLASSPATH);
        EXPECT_FALSE(d.GetDlgItem(D::IDC_KEYID)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(D::IDC_CLASSPATH)->IsWindowEnabled());
        // TypeAndOk builds a hook, which is called at once on this dialog. That leaves room to
        // read the path and the disabled controls before anything is typed.
        return TypeAndOk(m_item)(d);
    };
    ASSERT_EQ(Run(dlg), IDOK);
    EXPECT_EQ(shownPath, "/A/B/");
    EXPECT_TRUE(m_messages.empty());
    // In SQL a null operand makes the whole || chain null, so this match also proves that none of
    // the nine columns was left null.
    EXPECT_EQ(
        Column(
            "select KeyId||'|'||Name||'|'||Provider||'|'||Model||'|'||SerialCode||'|'||Claimer||'|'||Comment"
            "||'|'||ApplianceClass||'|'||ClassPath from Appliance where KeyId=42"),
        "42|O'Brien 打印机|惠明|LJ-100|SN-1|张三|三楼|3|/A/B/");
    struct
    {
        const char* key;
        const char* value;
    } const expected[] = {
        { "KeyId", "42" },
        { "Name", "O'Brien 打印机" },
        { "Provider", "惠明" },
        { "Model", "LJ-100" },
        { "SerialCode", "SN-1" },
        { "Claimer", "张三" },
        { "Comment", "三楼" },
        { "ApplianceClass", "3" },
        { "ClassPath", "/A/B/" },
    };
    // The caller's m_Params must describe the new row as well, including the generated key,
    // because the list fills its row without asking for a reload.
    for (const auto& e : expected) {
        const char* value = dlg.m_Params.GetString(".", e.key);
        EXPECT_STREQ(value ? value : "(none)", e.value) << e.key;
    }
}

TEST_F(ApplianceEditDlgTest, ANewItemNeedsANameAndAFailedInsertKeepsNothing)
{
    // Makes the database itself reject an insert of this one name, so the third case fails after
    // the dialog's own checks have passed.
    RefuseWrites("refuse", "insert", "Appliance", "new.Name='坏'", "refused");
    Exec("insert into ApplianceClass values (1, 0, 'A', '/A')");
    struct Case
    {
        const char* name;
        std::string message;
        // Category 1 exists and is the default. The last case overrides it with 2, which has no
        // row, so a valid name still fails. A name of nothing but apostrophes counts as empty,
        // although O'Brien keeps its apostrophe in the test above.
        int classId = 1;
    } cases[] = { { "", "用品名称不能为空!" }, { "''", "用品名称不能为空!" }, { "坏", "refused" },
                  { "纸", "指定的数据不存在!", 2 } }; // a category another desk removed
    for (const Case& c : cases) {
        D dlg;
        dlg.m_nClassId = c.classId;
        dlg.m_strClassPath = "/A/";
        bool stillOpen = false;
        m_messages.clear();
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(D::IDC_NAME, c.name);
            Click(d, IDOK);
            // A modal result of -1 means that nothing has ended the dialog yet. With the visible
            // window it shows that the refusal left the user's typing on screen.
            stillOpen = d.GetModalResult() == -1 && d.IsWindowVisible();
            // The refused OK set no result, so this cancel is what ends the dialog and what Run
            // returns.
            return IDCANCEL;
        };
        EXPECT_EQ(Run(dlg), IDCANCEL) << c.name;
        EXPECT_TRUE(stillOpen) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        // The engine's words stay in the trace.
        if (c.message == "refused")
            EXPECT_TRUE(OnlyInTrace(m_messages[0], c.message));
        else
            EXPECT_NE(m_messages[0].find(c.message), std::string::npos) << m_messages[0];
    }
    // One count after the loop covers the four cases together: a row left by any of them would
    // show here.
    EXPECT_EQ(Column("select count(*) from Appliance"), "0");
}

TEST_F(ApplianceEditDlgTest, EditLoadsAndSavesByKeyKeepingTheCategory)
{
    Exec("insert into Appliance(KeyId, Name, Provider, Model, SerialCode, Claimer, Comment, ApplianceClass, "
         "ClassPath) "
         "values (5, '白板', '得力', 'W1', 'S5', '李四', '会议室', 2, '/A/B/')");
    D dlg;
    // A key in m_Params is what turns the dialog from adding to editing. No category is set, so
    // the one shown and kept has to come from the row.
    dlg.m_Params.SetInt(".", "KeyId", 5);
    std::map<UINT, std::string> shown;
    m_hooks->modalDialog = [&](CDialog& d) {
        // The texts are read before anything is typed, so they are what the load put there.
        for (UINT id : { D::IDC_KEYID, D::IDC_NAME, D::IDC_PROVIDER, D::IDC_MODEL, D::IDC_SERIAL,
                 D::IDC_CLASSPATH, D::IDC_CLAIMER, D::IDC_COMMENT })
            shown[id] = d.GetDlgItemText(id);
        // An edit may clear the name: only a new item must have one.
        d.SetDlgItemText(D::IDC_NAME, "");
        d.SetDlgItemText(D::IDC_CLAIMER, "王'五");
        Click(d, IDOK);
        return IDCANCEL;
    };
    ASSERT_EQ(Run(dlg), IDOK);
    // The ids are written as numbers here, so renumbering a control in the dialog breaks the test
    // even if its name stays the same.
    EXPECT_EQ(shown,
        (std::map<UINT, std::string> { { 6001, "5" }, { 6002, "白板" }, { 6003, "得力" }, { 6004, "W1" },
            { 6005, "S5" }, { 6006, "/A/B/" }, { 6007, "李四" }, { 6008, "会议室" } }));
    // The leading "|" is the cleared name. It has to be stored as an empty text, because a null
    // would turn the whole joined result into null.
    EXPECT_EQ(
        Column("select Name||'|'||Claimer||'|'||ApplianceClass||'|'||ClassPath from Appliance where KeyId=5"),
        "|王'五|2|/A/B/");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "ApplianceClass"), "2");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "ClassPath"), "/A/B/");
}

TEST_F(ApplianceEditDlgTest, AVanishedItemIsNeitherShownBlankNorReportedSaved)
{
    // Gone before the dialog opens: it says so and ends, so OK cannot write blanks.
    {
        D dlg;
        dlg.m_Params.SetInt(".", "KeyId", 9);
        // The hook answers IDOK, yet Run must give IDCANCEL: the failed load has already ended the
        // dialog, and that result wins.
        m_hooks->modalDialog = [](CDialog&) { return IDOK; };
        EXPECT_EQ(Run(dlg), IDCANCEL);
        EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    }
    // Gone while the dialog is open: the save says so and the dialog stays.
    Exec("insert into Appliance(KeyId, Name) values (9, 'x')");
    // Drops the message of the first half, so the comparison below sees just the one from the
    // failed save.
    m_messages.clear();
    D dlg;
    dlg.m_Params.SetInt(".", "KeyId", 9);
    m_hooks->modalDialog = [&](CDialog& d) {
        // The row goes after the dialog has loaded it and before OK, so the update finds no row
        // with key 9.
        Exec("delete from Appliance");
        Click(d, IDOK);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(dlg), IDCANCEL);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    // The failed save must not bring the deleted row back as a new one.
    EXPECT_EQ(Column("select count(*) from Appliance"), "0");
}

TEST_F(ApplianceEditDlgTest, AnItemChangedOnAnotherDeskIsOfferedForReloadNeverOverwritten)
{
    Exec("insert into Appliance(KeyId, Name, ApplianceClass, ClassPath) values (5, '白板', 2, '/A/')");
    TwoDesks desks(*this);
    desks.Open();
    // Builds the same dialog on whichever connection it is given, so two of them can hold item 5
    // at once. The caller owns the dialog.
    auto make = [this](CDbConnection* pDb) -> std::unique_ptr<CDialog> {
        auto dlg = std::make_unique<D>();
        dlg->m_pConnection = pDb;
        dlg->m_Params.SetInt(".", "KeyId", 5);
        dlg->InitModalIndirect(&m_frame);
        return dlg;
    };
    // The two desks change different fields, claimer and comment, so a save that wrote a stale
    // copy of the whole record would visibly lose one of them.
    TwoDesks::Outcome out = desks.EditOnBoth(make, { D::IDC_CLAIMER, "李四" }, { D::IDC_COMMENT, "会议室" });
    EXPECT_EQ(out.resultB, IDOK);
    // The question comes twice because the first answer declines the reload and the second accepts
    // it.
    EXPECT_EQ(
        m_messages, (std::vector<std::string> { TwoDesks::kChangedQuestion, TwoDesks::kChangedQuestion }));
    // Declining leaves the typed comment in its box; accepting brings in the other desk's claimer.
    EXPECT_EQ(out.ownAfterNo, "会议室");
    EXPECT_EQ(out.otherAfterReload, "李四");
    EXPECT_EQ(out.resultA, IDOK);
    EXPECT_EQ(Column("select Claimer||'|'||Comment from Appliance where KeyId=5"), "李四|会议室");
}

TEST_F(ApplianceEditDlgTest, Picture)
{
    Exec("insert into Appliance(KeyId, Name, Provider, Model, SerialCode, Claimer, Comment, ApplianceClass, "
         "ClassPath) "
         "values (5, '白板', '得力', 'W-120', 'SN20240105', '李四', '三楼会议室', 2, '/办公设备/展示/')");
    D dlg;
    dlg.m_Params.SetInt(".", "KeyId", 5);
    QImage shot;
    m_hooks->modalDialog = [&](CDialog& d) {
        // Lets pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        shot = d.GetSafeHwnd()->grab().toImage();
        return IDCANCEL;
    };
    Run(dlg);
    EXPECT_FALSE(shot.isNull());
    // The picture is written to disk just when the variable names a folder; otherwise the test
    // checks no more than that the grab worked.
    if (const char* out = std::getenv("BRINDO_SHOTS"))
        shot.save(QString::fromLocal8Bit(out) + "/appliance_record.png");
}
