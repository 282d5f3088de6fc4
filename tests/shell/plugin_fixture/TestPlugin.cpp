// A plug-in library for the loader's tests: its entries record what the host passed and
// build views whose deletion runs in this library's code.
#include "platform/win/Wnd.h"
#include "shared/plugin/PluginArgs.h"

#include <QWidget>

#include <string>

namespace {

std::string g_lastParam;
CDbConnection* g_lastConnection = nullptr;
int g_calls = 0;
int g_viewsDeleted = 0;

class PluginView : public CWnd
{
public:
    explicit PluginView(std::string text)
        : m_text(std::move(text))
    {
    }
    ~PluginView() override { ++g_viewsDeleted; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (!m_text.empty())
            SetWindowText(m_text);
        return CWnd::OnCreate(cs);
    }

private:
    std::string m_text;
};

CWnd* Record(PluginArgs* pArgs)
{
    ++g_calls;
    g_lastParam = pArgs->m_strParam;
    g_lastConnection = pArgs->m_pConnection;
    return nullptr;
}

} // namespace

extern "C" {

CWnd* nullView(PluginArgs* pArgs)
{
    return Record(pArgs);
}

CWnd* makeView(PluginArgs* pArgs)
{
    Record(pArgs);
    return new PluginView("");
}

// Sets its window text to the key it is shown under, so the holder keeps it.
CWnd* planCalendar(PluginArgs* pArgs)
{
    Record(pArgs);
    return new PluginView("planCalendar");
}

CWnd* listSmsTask(PluginArgs* pArgs)
{
    return makeView(pArgs);
}

CWnd* listAppliance(PluginArgs* pArgs)
{
    return makeView(pArgs);
}

const char* testLastParam() { return g_lastParam.c_str(); }
CDbConnection* testLastConnection() { return g_lastConnection; }
int testCalls() { return g_calls; }
int testViewsDeleted() { return g_viewsDeleted; }
}
