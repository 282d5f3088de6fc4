#pragma once
// The product picker other programs get from selectProduct: a search form over
// ProductData and a grid of the found products; 选定 (or a double click) chooses the
// product whose key stands in 产品编号. After IDOK m_nKeyId and m_Params (KeyId, Name,
// Provider, Model, ClassPath) describe it. Lives on its caller's stack.

#include "platform/win/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "shared/lists/GridQuery.h"
#include "shared/settings/IniDocument.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"

class CDbConnection;

class CProductSelectDlg : public CTemplateDlg
{
public:
    enum : UINT {
        IDC_GRID = 6002,
        IDC_KEYID = 6003,
        IDC_NAME = 6004,
        IDC_PROVIDER = 6005,
        IDC_MODEL = 6006,
        IDC_CLASSPATH = 6007,
        IDC_SEARCH = 6008,
    };

    CProductSelectDlg();
    ~CProductSelectDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;

    CDbConnection* m_pConnection = nullptr;
    CGridCtrl m_wndGrid;
    CGridQuery m_query;
    CLayout m_Layout;
    CImageList m_imgList;
    int m_nKeyId = -1;
    CIniDocument m_Params;

private:
    void BuildLayout();
    void FillFromRow();
    int TypedKey();
    void OnSearch();
};
