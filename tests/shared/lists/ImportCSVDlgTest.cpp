// The CSV column mapping dialog: presets from the heading line, the options offered, the
// choices handed back (one per source column), an unreadable file, and the stored widths.
#include "platform/text/Gbk.h"
#include "shared/db/FieldDefList.h"
#include "shared/lists/ImportCSVDlg.h"
#include "tests/support/DatabaseTest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {

// The drop-down the grid opened for the cell being edited.
QComboBox* VisibleDropDown(CGridCtrl& grid)
{
    // Stays null when no drop-down is visible, so callers test the pointer before they use it. If
    // several were visible, the last one found would be returned.
    QComboBox* box = nullptr;
    for (QComboBox* b : grid.GetSafeHwnd()->findChildren<QComboBox*>())
        if (b->isVisible())
            box = b;
    return box;
}

// Holds the fixture for the mapping dialog: SetUp builds the owner window, the target fields and a
// source file, and Run opens a dialog on them and lets the test act while it is modal. Tests that
// need another file or more targets change m_path or m_targets before they call Run.
class ImportCSVDlgTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600),
                                     nullptr, 0));
        // Names and captions differ, so a heading can match through either one. The order matters
        // as well, because the default value below is attached by position.
        m_targets.Add("CustomerName", "客户名称", 200);
        m_targets.Add("Phone", "电话", 200);
        m_targets.Add("Email", "电子邮件", 200);
        m_targets.Add("Category", "类别", 200);
        // Index 3 is Category, counted from zero. The default is what sets this target apart: a
        // heading can still be matched to it, but the drop-down leaves it out.
        m_targets.GetAt(3)->m_strDefault = "直接客户";
        m_path = m_dir.File("in.csv");
        // Four headings give grid rows 1 to 4 below the title row 0. The last heading matches no
        // target, which is why the tests edit cell (4, 1).
        testsupport::WriteFileBytes(m_path, "客户名称,PHONE,category,无关\r\nA,1,x,y\r\n");
    }

    // The body runs inside DoModal, called from the modal hook. A body that never gets through
    // OnOK ends the dialog with the hook's IDCANCEL; once OnOK has accepted the mapping, the
    // result is IDOK in spite of that return value.
    int Run(const std::function<void(CImportCSVDlg&)>& body, std::vector<std::string>* chosen = nullptr)
    {
        CImportCSVDlg dlg;
        dlg.SetTargetFields(&m_targets);
        dlg.m_strSourceFile = m_path;
        dlg.InitModalIndirect(&m_owner);
        m_hooks->modalDialog = [&](CDialog& d) {
            body(static_cast<CImportCSVDlg&>(d));
            return IDCANCEL;
        };
        int result = dlg.DoModal();
        // Read after DoModal has returned but while the dialog object still exists, the way a
        // caller would collect the result.
        if (chosen)
            dlg.GetChosenFields(*chosen);
        return result;
    }

    CWnd m_owner;
    CFieldDefList m_targets;
    std::string m_path;
};

} // namespace

TEST_F(ImportCSVDlgTest, PresetsAndOptionsFollowTheTargets)
{
    std::vector<std::string> rows;
    std::vector<std::string> options;
    std::vector<std::string> chosen;
    EXPECT_EQ(Run([&](CImportCSVDlg& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "导入数据");
        EXPECT_EQ(dlg.GetDlgItemText(CImportCSVDlg::IDC_SOURCE), m_path);
        EXPECT_FALSE(dlg.GetDlgItem(CImportCSVDlg::IDC_SOURCE)->IsWindowEnabled());
        CGridCtrl& grid = dlg.m_Grid;
        EXPECT_EQ(grid.GetItemText(0, 0) + "|" + grid.GetItemText(0, 1), "源字段|目标字段");
        // Row 0 holds the column titles, so the source columns start at row 1.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            rows.push_back(grid.GetItemText(row, 0) + "=" + grid.GetItemText(row, 1));
        EXPECT_FALSE(grid.IsCellEditable(1, 0));
        // Were the cell not a drop-down, options would stay empty and the comparison after the run
        // would fail.
        if (auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(4, 1)))
            options = combo->GetOptions();

        // The user picks a target for the unmatched column from the drop-down.
        ASSERT_TRUE(grid.EditCell(4, 1));
        QComboBox* box = VisibleDropDown(grid);
        // A failed ASSERT leaves just this lambda, not the test. The hook then returns IDCANCEL,
        // so the IDOK expected outside fails too.
        ASSERT_NE(box, nullptr);
        // findText gives -1 for a missing caption, which would select nothing and show up as a
        // wrong fourth choice.
        box->setCurrentIndex(box->findText(text::ToQString("电子邮件")));
        dlg.OnOK();
    }, &chosen), IDOK);
    // By caption, by name in other case, a default-valued target by name, and none.
    EXPECT_EQ(rows, (std::vector<std::string> { "客户名称=客户名称", "PHONE=电话", "category=类别", "无关=" }));
    // Category is absent although the third row was preset to it.
    EXPECT_EQ(options, (std::vector<std::string> { "客户名称", "电话", "电子邮件" }));
    // Choices come back as captions in source column order, whichever way the heading was matched:
    // PHONE yields 电话.
    EXPECT_EQ(chosen, (std::vector<std::string> { "客户名称", "电话", "类别", "电子邮件" }));

    // Cancel hands back nothing.
    EXPECT_EQ(Run([&](CImportCSVDlg&) {}, &chosen), IDCANCEL);
    // The vector still held four choices from the first run, so this shows that GetChosenFields
    // clears what it is given.
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ImportCSVDlgTest, OneTargetForTwoColumnsOrAnUnknownTargetIsRefusedAndTheDialogStaysOpen)
{
    // Both columns would be written to one field, the later one silently replacing the
    // other's values: OK names the field and both columns, and the user can fix it.
    std::vector<std::string> chosen;
    std::string firstMessage;
    EXPECT_EQ(Run([&](CImportCSVDlg& dlg) {
        // Row 2 (PHONE) is already preset to 电话, so giving row 4 the same target makes the clash.
        dlg.m_Grid.SetItemText(4, 1, "电话");
        dlg.OnOK();
        firstMessage = m_messages.empty() ? "" : m_messages[0];
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(dlg.IsWindowVisible());
        // A refused OK must store no part of the mapping.
        EXPECT_TRUE(dlg.m_arrChosen.empty());
        // A target named once by its field name and once by its caption is the same one.
        dlg.m_Grid.SetItemText(4, 1, "phone");
        dlg.OnOK();
        EXPECT_EQ(m_messages.size(), 2u);
        // A typed target that names no field is refused as well.
        dlg.m_Grid.SetItemText(4, 1, "客户名");
        dlg.OnOK();
        EXPECT_EQ(m_messages.size(), 3u);
        // 客户名 is the beginning of the caption 客户名称, so a partial match does not count as naming a
        // field.
        EXPECT_EQ(m_messages.back(), "源字段\"无关\"的目标字段\"客户名\"不存在");
        dlg.m_Grid.SetItemText(4, 1, "");
        dlg.OnOK();
    }, &chosen), IDOK);
    EXPECT_EQ(firstMessage, "目标字段\"电话\"不能同时接收源字段\"PHONE\"和\"无关\"");
    // The column without a target keeps its place as an empty entry, so an index into the choices
    // is still the source column's index.
    EXPECT_EQ(chosen, (std::vector<std::string> { "客户名称", "电话", "类别", "" }));
}

TEST_F(ImportCSVDlgTest, AUtf8HeadingLineWithItsByteOrderMarkMatchesTheTargets)
{
    // A u8 literal has char8_t elements, hence the copy into a std::string. The mark becomes the
    // three bytes EF BB BF in front of the first heading, which would match no target if they were
    // kept as part of its name.
    const std::u8string utf8 = u8"\uFEFF客户名称,电子邮件\r\nA,a@x.cn\r\n";
    testsupport::WriteFileBytes(m_path, std::string(utf8.begin(), utf8.end()));
    std::vector<std::string> rows;
    Run([&](CImportCSVDlg& dlg) {
        for (int row = 1; row < dlg.m_Grid.GetRowCount(); ++row)
            rows.push_back(dlg.m_Grid.GetItemText(row, 0) + "=" + dlg.m_Grid.GetItemText(row, 1));
    });
    EXPECT_EQ(rows, (std::vector<std::string> { "客户名称=客户名称", "电子邮件=电子邮件" }));
}

TEST_F(ImportCSVDlgTest, AnUnreadableFileLeavesAnEmptyMapping)
{
    m_path = m_dir.File("missing.csv");
    // Filled beforehand, so that an empty result proves the list was replaced and not just left
    // alone.
    std::vector<std::string> chosen { "x" };
    int rows = -1;
    EXPECT_EQ(Run([&](CImportCSVDlg& dlg) {
        rows = dlg.m_Grid.GetRowCount();
        dlg.OnOK();
    }, &chosen), IDOK);
    // Just the title row; the initial -1 would mean that the body never ran.
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(chosen.empty());
    // One message for the whole run: pressing OK on the empty mapping adds no second one.
    EXPECT_EQ(m_messages, std::vector<std::string> { "打开源文件失败!" });
}

TEST_F(ImportCSVDlgTest, ColumnWidthsComeBack)
{
    // This run ends with IDCANCEL, so the width has to be kept on cancel too. The next Run builds
    // a new dialog object, so the value must come from outside the dialog.
    Run([&](CImportCSVDlg& dlg) { dlg.m_Grid.SetColumnWidth(1, 177); });
    int width = 0;
    Run([&](CImportCSVDlg& dlg) {
        width = dlg.m_Grid.GetColumnWidth(1);
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/import_csv_mapping.png");
    });
    EXPECT_EQ(width, 177);
}

TEST_F(ImportCSVDlgTest, TheTargetListShowsEveryWholeNameOnItsOwnLine)
{
    // Eight more targets make twelve with those of SetUp. Category is not offered because of its
    // default, which leaves the eleven names expected below.
    for (const char* caption : { "客户简称", "手机号码", "联系人", "电子邮件地址", "传真", "省份", "城市", "详细通信地址" })
        m_targets.Add(caption, caption, 200);
    QStringList texts;
    QRect popup;
    QRect screen;
    bool scrolls = true;
    int cut = 0;
    int lowRows = 0;
    Run([&](CImportCSVDlg& dlg) {
        CGridCtrl& grid = dlg.m_Grid;
        ASSERT_TRUE(grid.EditCell(4, 1));
        QComboBox* box = VisibleDropDown(grid);
        ASSERT_NE(box, nullptr);
        box->showPopup();
        // Lets the popup be shown and laid out before its geometry is measured.
        QCoreApplication::processEvents();
        QAbstractItemView* view = box->view();
        popup = view->window()->geometry();
        screen = view->window()->screen()->availableGeometry();
        // A scroll bar whose maximum is 0 has nothing to scroll, so all rows are in view.
        scrolls = view->verticalScrollBar()->maximum() > 0;
        const int lineHeight = view->fontMetrics().height();
        for (int i = 0; i < box->count(); ++i) {
            QModelIndex index = view->model()->index(i, 0);
            texts << box->itemText(i);
            // A row's rectangle can be wider than the viewport; the smaller width is what the user
            // sees.
            const int shownWidth = std::min(view->visualRect(index).width(), view->viewport()->width());
            // Four pixels are kept as a margin: a name 90 pixels wide passes at 94 and counts as
            // cut at 93.
            if (view->fontMetrics().horizontalAdvance(box->itemText(i)) + 4 > shownWidth)
                ++cut;
            if (view->visualRect(index).height() < lineHeight + 4)
                ++lowRows;
        }
        if (const char* dir = std::getenv("BRINDO_SHOTS")) {
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/import-mapping.png");
            view->window()->grab().save(QString::fromLocal8Bit(dir) + "/import-target-list.png");
        }
        box->hidePopup();
    });
    // Also guards the two counters below, which would be 0 if the body had returned before
    // measuring anything.
    EXPECT_EQ(texts.size(), 11) << texts.join(u'|').toStdString();
    EXPECT_FALSE(scrolls) << "eleven names fit on the screen without scrolling";
    EXPECT_EQ(cut, 0) << "names cut";
    EXPECT_EQ(lowRows, 0) << "rows as high as their text";
    EXPECT_TRUE(screen.contains(popup));
}
