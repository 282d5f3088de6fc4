#pragma once
// A list of any table, described by a definition document instead of code: which table,
// which columns are listed, searched and required, which toolbar buttons it has. It adds,
// edits, deletes, searches, counts, exports and imports records through the generic forms
// of DataDialogs.h. The frame creates it for the payment methods ("PayMode").

#include "shared/settings/IniDocument.h"
#include "shared/views/RecordListView.h"

#include <deque>
#include <string>

class CDataListView : public CRecordListView
{
public:
    CDataListView();
    ~CDataListView() override;

    // Describes every column of the table, listed under its own name, with the buttons
    // 添加, 编辑 and 删除; writes the definition to "res\list_<table>.ini". 1, or 0 after
    // showing why the table cannot be read. Call before the window is created.
    int CreateDefinition(const std::string& table, const std::string& caption);

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CIniDocument m_Definition;
    std::string m_strTable;
    std::string m_strListName;
    int m_nKeyField = 1;

protected:
    void FirstLoad() override;

private:
    bool Describe(); // fills the skeleton's description from the definition
    void OnAddData();
    void OnEditData();
    void OnDropData();
    void OnSearchData();
    void OnCountData();
    void OnExportCsv();
    void OnImportCsv();
    // Writes every field's Value of a record form's document into a grid row.
    void WriteValuesIntoRow(int nRow, CIniDocument& doc);

    std::string m_strKeyName;
    bool m_bDefined = false;
    std::deque<std::string> m_texts; // the description's texts point here
};
