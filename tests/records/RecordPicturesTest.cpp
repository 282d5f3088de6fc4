// Pictures of the stock chance, communication record and track plan lists and of every
// page of the customer tabs, for a person to look at (BRINDO_SHOTS).
#include "records/CustomerTabView.h"
#include "records/FollowUpSearchView.h"
#include "records/StockChanceListView.h"
#include "records/TrackPlanSearchView.h"

#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QWidget>

// Fills a database with sample rows for one customer and saves pictures of the list views and of
// each customer tab as PNG files. Without BRINDO_SHOTS the test is skipped. The pictures are not
// compared with anything: the checks cover creating the windows, finding the tab pages and an
// empty message log. The three lists are created, grabbed and destroyed in turn inside one frame,
// and the tab view then takes their place.
class RecordPicturesTest : public DatabaseTest
{
};

TEST_F(RecordPicturesTest, ListsAndCustomerPages)
{
    const char* dir = std::getenv("BRINDO_SHOTS");
    // GTEST_SKIP returns from the test, so nothing is inserted and dir is not null from here on.
    if (!dir)
        GTEST_SKIP() << "BRINDO_SHOTS names no folder";
    // The first ten characters of the formatted time are the date. Together with one day (86400
    // seconds) on either side, they give the lists a past, a present and a future plan whenever
    // the test runs.
    const std::string today = timetext::Format(m_now).substr(0, 10);
    const std::string yesterday = timetext::Format(m_now - 86400).substr(0, 10);
    const std::string tomorrow = timetext::Format(m_now + 86400).substr(0, 10);
    // The rows below all belong to customer 3, the one shown in the tabs, so the pages have
    // something to show.
    Exec("insert into CustomerData(KeyId, CustomerName, Handler, Contact, Category) values (3, '华东贸易', '张三', "
         "'王五', '供应商')");
    Exec("insert into StockClass values (1, 0, '钢材', '/钢材/'), (2, 1, '板材', '/钢材/板材/'), (3, 0, '电机', '/电机/')");
    Exec("insert into StockChance(KeyId, CustomerId, CustomerName, StockClass, ClassPath, Name, Price) values "
         "(1, 3, '华东贸易', 1, '/钢材/', '冷轧钢板', 4200), (2, 3, '华东贸易', 2, '/钢材/板材/', '镀锌板', 5100.5)");
    Exec("insert into TraceData(KeyId, CustomerId, CustomerName, Contact, Handler, Title, FDTime) values "
         "(1, 3, '华东贸易', '王五', '张三', '电话报价', '2023-10-02 09:00:00'), (2, 3, '华东贸易', '王五', '张三', "
         "'回访', '"
        + yesterday + " 15:30:00'), (3, 3, '华东贸易', '王五', '张三', '送样确认', '" + today + " 10:00:00')");
    Exec("insert into TrackPlan(KeyId, CustomerId, CustomerName, Contact, Handler, Title, PlanTime) values "
         "(1, 3, '华东贸易', '王五', '张三', '催款', '"
        + yesterday + " 09:00'), (2, 3, '华东贸易', '王五', '张三', '拜访', '" + today + " 14:00'), (3, 3, '华东贸易', "
        "'王五', '张三', '寄合同', '" + tomorrow + " 10:00')");
    Exec("insert into ContactData(KeyId, Name, CustomerId, Mobile) values (1, '王五', 3, '13900001111')");
    Exec("insert into OrderData(KeyId, CustomerId, CustomerName, ProductName, SerialCode, Price, Quantity, Carriage, "
         "FDTotal, Bank, FDTime, Comment) values (1, 3, '华东贸易', '短信通', 'hd01/pw', 0.1, 5000, 0, 500, '汇款', "
         "'2023-10-05 10:00:00', '首单'), (2, 3, '华东贸易', '彩信通', 'hd02/pw', 0.2, 1000, 10, 210, '现金', "
         "'2023-11-02 15:00:00', '')");
    Exec("insert into PurchaseData(KeyId, CustomerId, CustomerName, StockName, SerialCode, Price, Quantity, "
         "Carriage, FDTotal, FDTime, Comment) values (1, 3, '华东贸易', '冷轧钢板', 'P-01', 4200, 2, 300, 8700, "
         "'2023-10-08 09:00:00', '含运费')");

    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 820, 420), nullptr, 0));
    // A generic lambda, as the views have different types. A failed ASSERT inside it leaves just
    // the lambda, and the test goes on with the next picture.
    auto shoot = [&](auto& view, const char* name) {
        view.m_pConnection = &m_db;
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), &frame, 100));
        // Pending layout and paint events are handled before the grab, which would otherwise catch
        // an unfinished window.
        QCoreApplication::processEvents();
        view.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/" + name);
        // The window is destroyed here, while its view object still exists and before the next
        // view takes the same place and id.
        view.DestroyWindow();
    };
    {
        CStockChanceListView view;
        shoot(view, "stock-chances.png");
    }
    {
        CTraceSearchView view;
        shoot(view, "traces.png");
    }
    {
        CTrackPlanSearchView view;
        shoot(view, "track-plans.png");
    }
    CCustomerTabView tabs;
    tabs.m_pConnection = &m_db;
    ASSERT_TRUE(tabs.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), &frame, 0));
    tabs.SetCustomer(3);
    for (int tab = 0; tab < tabs.GetTabs().GetItemCount(); ++tab) {
        // As a click on the tab does it.
        TCITEM item {};
        // The mask asks GetItem for lParam alone, which holds the pointer to the tab's page.
        item.mask = TCIF_PARAM;
        ASSERT_TRUE(tabs.GetTabs().GetItem(tab, &item));
        // SetCurSel moves the selection without sending the change notification a click would, so
        // the page has to be shown by a separate call.
        tabs.GetTabs().SetCurSel(tab);
        tabs.GetTabs().ShowPage(reinterpret_cast<CWnd*>(item.lParam));
        QCoreApplication::processEvents();
        tabs.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/customer-tab-" + QString::number(tab) + ".png");
    }
    // The child goes before its parent frame.
    tabs.DestroyWindow();
    frame.DestroyWindow();
    EXPECT_TRUE(m_messages.empty());
}
