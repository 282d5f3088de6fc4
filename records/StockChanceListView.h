#pragma once
// The stock chances (command "采购机会管理", roded only): a StockClass category tree beside a
// grid of StockChance, with the category commands, the provider's record, editing,
// searching, removal, paging, adding a provider and moving chances to another category.

#include "shared/views/RecordListView.h"

#include <string>
#include <vector>

class CStockChanceListView : public CRecordListView
{
public:
    enum : UINT {
        IDM_STOCK_CLASS_MENU = 140,
        IDM_STOCK_POPUP = 138,
        ID_ADD_PROVIDER = 32814,
        ID_SHOW_PROVIDER = 32816,
    };

    CStockChanceListView();
    ~CStockChanceListView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The conditions of the purchase search criteria (section "."; "Customer", "Stock",
    // "Term") for chances: a chance has no time, so the term selects nothing.
    static std::vector<std::string> SearchConditions(CIniDocument& criteria);

protected:
    void Search();
    void EditStockChance();
    void AddStockChance();
    void ShowProvider();
    void AddProvider();
};
