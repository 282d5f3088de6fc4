#pragma once
// A window to put catalogue views and dialogs on, over a fresh database, and helpers to
// find tree items, select grid rows and drive the record dialogs the way a user does.

#include "platform/win/Dialog.h"
#include "platform/win/GridCtrl.h"
#include "shared/lists/ClassTreeCtrl.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QTest>

#include <map>
#include <string>

class CatalogueTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 560), nullptr, 0));
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        // Windows are deleted later; without an event loop that is now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }

    static HTREEITEM FindItem(CClassTreeCtrl& tree, const std::string& text)
    {
        std::vector<HTREEITEM> todo { tree.GetRootItem() };
        while (!todo.empty()) {
            HTREEITEM item = todo.back();
            todo.pop_back();
            if (item && tree.GetItemText(item) == text)
                return item;
            for (HTREEITEM child = item ? tree.GetChildItem(item) : nullptr; child;
                 child = tree.GetNextSiblingItem(child))
                todo.push_back(child);
        }
        return nullptr;
    }
    // Column 0 of every record row, joined by ";".
    static std::string Keys(CGridCtrl& grid, int column = 0)
    {
        std::string out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, column);
        return out;
    }
    static void SelectRows(CGridCtrl& grid, int first, int last)
    {
        grid.SetSelectedRange(first, 1, last, grid.GetColumnCount() - 1);
    }
    static void Click(CDialog& dlg, UINT id)
    {
        QTest::mouseClick(dlg.GetDlgItem(id)->GetSafeHwnd(), Qt::LeftButton);
    }
    // A dialog hook that types the texts into their edits and presses OK.
    static std::function<int(CDialog&)> TypeAndOk(std::map<UINT, std::string> texts)
    {
        return [texts](CDialog& dlg) {
            for (const auto& [id, text] : texts)
                dlg.SetDlgItemText(id, text);
            Click(dlg, IDOK);
            return IDCANCEL;
        };
    }

    CWnd m_frame;
};
