// Pictures of the two wage views for a person to look at: written to the folder named by
// BRINDO_SHOTS, skipped without it. Formula cells must show their shade.
#include "plugins/payrill/PayrillView.h"
#include "plugins/payrill/WageSearchView.h"
#include "tests/plugins/payrill/WageTest.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace {

// Fills a database with three staff rows and two entry columns feeding one formula, opens the
// sheet and then the search for two users, and saves a picture of each. Fill must run before a
// view is opened, since it copies the images and adds the columns.
class WageScreenshotTest : public WageTest
{
protected:
    void Fill()
    {
        const std::string images = std::string(std::getenv("BRINDO_SOURCE_DIR")) + "/resources/app/images";
        std::filesystem::copy(images, m_dir.File("images"));
        Define("d1", "津贴", "");
        Define("d2", "扣款", "");
        Define("d3", "应付工资", ":=[基本工资]+[津贴]-[扣款]");
        // Two rows carry the current month, which the views open on; the third lies in 2007.
        Exec("insert into WageData (WageTerm, StaffName, Department, JobTitle, BaseWage) values "
             "('"
            + m_month + "', '张三', '销售部', '经理', 3000), ('" + m_month
            + "', '李四', '财务部', '会计', 2500), "
              "('2007-03', '王五', '仓库', '保管', 1800)");
    }
};

} // namespace

TEST_F(WageScreenshotTest, SheetAndSearch)
{
    const char* dir = std::getenv("BRINDO_SHOTS");
    if (!dir)
        GTEST_SKIP() << "BRINDO_SHOTS not set";
    Fill();
    auto sheet = Open<CPayrillView>();
    // Columns 6 and 7 are d1 and d2, behind the six fixed columns. Edit also sends the end-of-edit
    // notice, as typing would.
    Edit(*sheet, sheet->GetGrid(), 1, 6, "300");
    Edit(*sheet, sheet->GetGrid(), 2, 6, "200");
    Edit(*sheet, sheet->GetGrid(), 2, 7, "50");
    QImage img = sheet->GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2).isValid(), true);
    img.save(QString::fromStdString(std::string(dir) + "/wage-sheet.png"));
    // The next view takes the same child id on the same frame, so this one is closed first.
    sheet.reset();

    auto search = Open<CWageSearchView>("roded");
    search->GetToolbar().GetDlgItem(CWageSearchView::IDC_MONTH_EDIT)->SetWindowText(m_month.c_str());
    search->SendMessage(WM_COMMAND, CWageSearchView::ID_WAGE_SEARCH, 0);
    search->GetSafeHwnd()->grab().save(QString::fromStdString(std::string(dir) + "/wage-search.png"));
    search.reset();
    auto own = Open<CWageSearchView>("张三");
    own->GetSafeHwnd()->grab().save(QString::fromStdString(std::string(dir) + "/wage-search-own.png"));
    EXPECT_TRUE(m_messages.empty());
}
