// The memo dialog on a wage row: loading, saving, a vanished row, read-only use and keys.
#include "plugins/payrill/MemoEditDlg.h"
#include "tests/plugins/payrill/WageTest.h"
#include "tests/support/TwoDesks.h"

#include <QTest>

#include <functional>

namespace {

// Opens the memo dialog on real WageData rows and plays the user's part in code. Run installs a
// modalDialog hook, aims a dialog at one field of one row and calls DoModal; the hook hands the
// open dialog to the test's drive callback, which reads or changes it. Results are then judged
// outside the dialog, from the table and from the texts collected in m_messages. The two-desk test
// does not use Run, since there TwoDesks works two dialogs on separate connections.
class MemoEditDlgTest : public WageTest
{
protected:
    // Runs the dialog on row key; drive acts in it while it is open.
    void Run(int key, bool readOnly, const std::function<void(CMemoEditDlg&)>& drive,
        const std::string& field = "WageComment")
    {
        // Set before DoModal, which is what leads to it. The lambda holds drive by reference, so
        // it serves this one call and each Run installs its own. The cast to a reference throws if
        // some other dialog opens.
        m_hooks->modalDialog = [&](CDialog& dlg) {
            drive(dynamic_cast<CMemoEditDlg&>(dlg));
            return IDCANCEL;
        };
        CMemoEditDlg dlg;
        dlg.SetTarget(&m_db, "WageData", field, key);
        dlg.m_strTitle = "张三 - 工资备注";
        dlg.m_bReadOnly = readOnly;
        dlg.InitModalIndirect(&m_frame);
        dlg.DoModal();
    }
    static std::string Memo(CMemoEditDlg& dlg) { return dlg.GetDlgItemText(CMemoEditDlg::IDC_MEMO); }
};

} // namespace

TEST_F(MemoEditDlgTest, LoadsTheFieldOrTellsThatTheRowIsMissing)
{
    // Three outcomes from two rows: key 1 must keep its CR LF line break, NULL in key 2 shows as
    // empty text, and key 9 is not inserted, so the memo itself carries the notice.
    Exec("insert into WageData (KeyId, WageComment) values (1, '第一行\r\n第二行'), (2, NULL)");
    const std::pair<int, const char*> cases[]
        = { { 1, "第一行\r\n第二行" }, { 2, "" }, { 9, "无效的记录!" } };
    for (const auto& [key, text] : cases) {
        std::string shown, title;
        Run(key, false, [&](CMemoEditDlg& dlg) {
            shown = Memo(dlg);
            title = dlg.GetWindowText();
        });
        EXPECT_EQ(shown, text) << key;
        EXPECT_EQ(title, "张三 - 工资备注");
    }
    // A target that is not a plain name is not read.
    std::string shown = "-";
    Run(
        1, false, [&](CMemoEditDlg& dlg) { shown = Memo(dlg); }, "WageComment from WageData;--");
    // Row 1 does hold a text, so an empty memo means it was not fetched; the starting "-" shows
    // that drive really ran.
    EXPECT_EQ(shown, "");
}

TEST_F(MemoEditDlgTest, SavesAndKeepsTheTextWhenTheRowVanished)
{
    Exec("insert into WageData (KeyId, WageComment) values (1, 'old')");
    bool closed = false;
    Run(1, false, [&](CMemoEditDlg& dlg) {
        dlg.SetDlgItemText(CMemoEditDlg::IDC_MEMO, "new");
        dlg.OnOK();
        closed = !dlg.IsWindowVisible() || dlg.GetSafeHwnd() == nullptr;
    });
    EXPECT_EQ(Column("select WageComment from WageData"), "new");
    EXPECT_TRUE(m_messages.empty());

    std::string kept;
    Run(1, false, [&](CMemoEditDlg& dlg) {
        // The row goes after the dialog has loaded it, so the save finds nothing to update.
        Exec("delete from WageData");
        dlg.SetDlgItemText(CMemoEditDlg::IDC_MEMO, "lost?");
        dlg.OnOK();
        kept = Memo(dlg);
    });
    EXPECT_EQ(m_messages, std::vector<std::string> { "记录不存在!" });
    // The typed text stays in the memo after the failed save, so the user can still copy it
    // elsewhere.
    EXPECT_EQ(kept, "lost?");
}

TEST_F(MemoEditDlgTest, ATextSavedOnAnotherDeskIsOfferedForReloadNeverOverwritten)
{
    Exec("insert into WageData (KeyId, WageComment) values (1, 'old')");
    TwoDesks desks(*this);
    desks.Open();
    // Builds the dialog on whichever connection it is handed and stops before DoModal, so both
    // desks can have the same row open at once.
    auto make = [this](CDbConnection* pDb) -> std::unique_ptr<CDialog> {
        auto dlg = std::make_unique<CMemoEditDlg>();
        dlg->SetTarget(pDb, "WageData", "WageComment", 1);
        dlg->InitModalIndirect(&m_frame);
        return dlg;
    };
    TwoDesks::Outcome out = desks.EditOnBoth(
        make, { CMemoEditDlg::IDC_MEMO, "乙的备注" }, { CMemoEditDlg::IDC_MEMO, "甲的备注" });
    EXPECT_EQ(out.resultB, IDOK);
    // The question comes twice: one answer leaves the desk's own 甲的备注 in the memo, the other
    // brings in 乙的备注.
    EXPECT_EQ(
        m_messages, (std::vector<std::string> { TwoDesks::kChangedQuestion, TwoDesks::kChangedQuestion }));
    EXPECT_EQ(out.ownAfterNo, "甲的备注");
    EXPECT_EQ(out.otherAfterReload, "乙的备注");
    // Saved knowingly over the other desk's text, after reading it.
    EXPECT_EQ(out.resultA, IDOK);
    EXPECT_EQ(Column("select WageComment from WageData"), "甲的备注");
}

TEST_F(MemoEditDlgTest, EscapeNeverClosesAndReadOnlyShowsOnlyClose)
{
    Exec("insert into WageData (KeyId, WageComment) values (1, 'text')");
    for (bool readOnly : { false, true }) {
        bool hasSave = false, openAfterEscape = false;
        Run(1, readOnly, [&](CMemoEditDlg& dlg) {
            hasSave = dlg.GetDlgItem(IDOK) != nullptr;
            EXPECT_NE(dlg.GetDlgItem(IDCANCEL), nullptr);
            CWnd* pEdit = dlg.GetDlgItem(CMemoEditDlg::IDC_MEMO);
            // The key goes to the edit control, where the focus is while a person types, not to
            // the dialog.
            QTest::keyClick(pEdit->GetSafeHwnd(), Qt::Key_Escape);
            openAfterEscape = dlg.GetSafeHwnd() && dlg.IsWindowVisible();
            if (readOnly) {
                // Setting the text from code gets past the read-only edit. Without a changed text,
                // a save through Return would write the same 'text' and pass unnoticed.
                dlg.SetDlgItemText(CMemoEditDlg::IDC_MEMO, "changed");
                QTest::keyClick(pEdit->GetSafeHwnd(), Qt::Key_Return);
            }
        });
        EXPECT_EQ(hasSave, !readOnly);
        EXPECT_TRUE(openAfterEscape) << readOnly;
    }
    EXPECT_EQ(Column("select WageComment from WageData"), "text");
}
