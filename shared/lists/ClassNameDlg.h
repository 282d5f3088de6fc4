#pragma once
// Asks for a category name when the user adds or renames a category. The caller fills
// m_strName (empty to add, the current name to rename), runs the dialog modally and reads
// m_strName after OK; the name is taken as typed, and an empty one is refused.

#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"

#include <string>

class CFieldDefList;

class CClassNameDlg : public CTemplateDlg
{
public:
    explicit CClassNameDlg(CWnd* pParent = nullptr);
    ~CClassNameDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;

    CLayout m_Layout;
    std::string m_strName;

    // The label of the name box, which refusals of a category's fields name them by. The
    // path has no box: it keeps its column name.
    static constexpr const char* kNameCaption = "分类名称";
    static const CFieldDefList& Captions();

private:
    void BuildForm();
};
