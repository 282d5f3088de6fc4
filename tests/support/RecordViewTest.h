#pragma once
// A database test with a top-level window for record views and dialogs, and the ways a
// user drives them: opening a view or a customer's pages, pressing OK, typing into the next
// dialog, selecting rows and tree items, and reading what a grid shows.

#include "platform/win/Dialog.h"
#include "platform/win/GridCtrl.h"
#include "platform/win/TreeCtrl.h"
#include "platform/win/Wnd.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordViewTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        std::filesystem::create_directories(m_dir.File("data"));
        ASSERT_TRUE(
            m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 600), nullptr, 0));
    }
    void TearDown() override
    {
        m_views.clear();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }

    // A view as the frame makes it: connection, user name and base condition written
    // before its window exists. It lives until the test ends.
    template <class View> View& OpenView(const std::string& user = "", const std::string& filter = "")
    {
        auto view = std::make_unique<View>();
        View& v = *view;
        v.m_pConnection = &m_db;
        v.m_strUserName = user;
        v.m_strFilter = filter;
        EXPECT_TRUE(v.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 560), &m_frame, 100));
        m_views.push_back(std::move(view));
        return v;
    }
    // A customer's tab pages (CCustomerTabView) on the customer. It lives until the test ends.
    template <class Tabs> Tabs& OpenTabs(int customer)
    {
        auto tabs = std::make_unique<Tabs>();
        Tabs& t = *tabs;
        t.m_pConnection = &m_db;
        EXPECT_TRUE(t.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), &m_frame, 0));
        t.SetCustomer(customer);
        m_views.push_back(std::move(tabs));
        return t;
    }

    static void Ok(CDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton); }
    // The next modal dialog gets the texts typed into its boxes, then OK.
    void AnswerWithOk(const std::vector<std::pair<UINT, std::string>>& boxes)
    {
        m_hooks->modalDialog = [boxes](CDialog& d) {
            for (const auto& [id, text] : boxes)
                d.SetDlgItemText(id, text);
            Ok(d);
            return IDCANCEL;
        };
    }
    // A column of the grid's record rows, joined by ";".
    static std::string GridColumn(CGridCtrl& grid, int col)
    {
        std::string out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, col);
        return out;
    }
    // The keys (column 0) of the grid's record rows.
    static std::string GridKeys(CGridCtrl& grid) { return GridColumn(grid, 0); }
    // The first item of the tree with the text, searched depth-first; null when none has it.
    static HTREEITEM FindTreeItem(CTreeCtrl& tree, const std::string& text)
    {
        std::vector<HTREEITEM> todo { tree.GetRootItem() };
        while (!todo.empty()) {
            HTREEITEM item = todo.back();
            todo.pop_back();
            if (tree.GetItemText(item) == text)
                return item;
            for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
                todo.push_back(child);
        }
        return nullptr;
    }
    static void SelectRows(CGridCtrl& grid, int first, int last)
    {
        grid.SetSelectedRange(first, 1, last, grid.GetColumnCount() - 1);
    }

    CWnd m_frame;
    std::vector<std::unique_ptr<CWnd>> m_views;
};
