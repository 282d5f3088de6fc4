#pragma once
// A window to put wage views on, over a fresh database with user-defined wage columns,
// and the steps a user takes in them.

#include "platform/win/GridCtrl.h"
#include "platform/win/GridDefs.h"
#include "shared/db/TimeText.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>

#include <memory>
#include <string>

class WageTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 560), nullptr, 0));
        m_month = timetext::Now().substr(0, 7);
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    // A user-defined column of WageData: its column and its definition.
    void Define(const std::string& field, const std::string& caption, const std::string& description,
        const char* type = "DOUBLE")
    {
        Exec("alter table WageData add column " + field + " " + type);
        Exec("insert into CustomizeField (TableName, FieldName, Caption, Description) values ('WageData', '"
            + field + "', '" + caption + "', '" + description + "')");
    }
    template <class View> std::unique_ptr<View> Open(const std::string& user = "")
    {
        auto view = std::make_unique<View>();
        view->m_pConnection = &m_db;
        view->m_strUserName = user;
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 560), &m_frame, 100));
        return view;
    }
    // What the grid sends after the user commits an in-cell edit.
    static void Edit(CWnd& view, CGridCtrl& grid, int row, int col, const std::string& text)
    {
        grid.SetItemText(row, col, text);
        NM_GRIDVIEW nm {};
        nm.hdr.hwndFrom = grid.GetSafeHwnd();
        nm.hdr.idFrom = UINT_PTR(grid.GetDlgCtrlID());
        nm.hdr.code = UINT(GVN_ENDLABELEDIT);
        nm.iRow = row;
        nm.iColumn = col;
        view.SendMessage(WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
    }
    // Column c of every data row, joined by ";".
    static std::string ColumnText(CGridCtrl& grid, int col)
    {
        std::string out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, col);
        return out;
    }
    static std::string Headings(CGridCtrl& grid)
    {
        std::string out;
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            out += (col ? "|" : "") + grid.GetItemText(0, col);
        return out;
    }

    CWnd m_frame;
    std::string m_month;
};
