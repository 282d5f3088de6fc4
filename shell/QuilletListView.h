#pragma once
// An empty work-list view: a toolbar row and three stacked text panes with no data behind
// them. Its toolbar commands do nothing; the edits accept typing that is never stored.

#include "platform/win/Edit.h"
#include "platform/win/Wnd.h"
#include "shared/ui/Layout.h"
#include "shared/ui/LayoutCtrl.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/SplitterCtrl.h"

#include <string>

class CDbConnection;

class CQuilletListView : public CWnd
{
public:
    CQuilletListView();
    ~CQuilletListView() override;

    CLayoutCtrl m_wndToolbar;
    CLabelCtrl m_wndLabel;
    CLayout m_layout;
    CDbConnection* m_pConnection = nullptr;
    CSplitterCtrl m_wndSplitter;
    CEdit m_wndEdit[3];
    std::string m_strText1;
    std::string m_strText2;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
