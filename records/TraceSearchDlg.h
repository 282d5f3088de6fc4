#pragma once
// The criteria dialog "查找沟通记录" of the communication records and the track plans. It
// shows the criteria of the last search, kept in "data\trace_search.ini" (the time field
// opens on the current month when empty), and on OK saves them there and leaves them in
// m_Params (section "."): "KeyId", "FDTime", "Handler", "CustomerName", "Contact", "Title".

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"

#include <string>
#include <vector>

class CTraceSearchDlg : public CDialog
{
public:
    enum { IDD = 223 };
    CTraceSearchDlg();
    ~CTraceSearchDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The conditions of the criteria, in the order they are joined; the time criterion is
    // matched against timeField (FDTime for traces, PlanTime for plans).
    static std::vector<std::string> SearchConditions(CIniDocument& criteria, const char* timeField);

    CIniDocument m_Params;

    static void RegisterTemplate();
};
