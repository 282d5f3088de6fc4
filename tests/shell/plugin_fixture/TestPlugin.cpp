// A plug-in library for the loader's tests: its entries record what the host passed.
#include "shared/plugin/PluginArgs.h"

#include <string>

namespace {
std::string g_lastParam;
CDbConnection* g_lastConnection = nullptr;
int g_calls = 0;
} // namespace

extern "C" {

CWnd* nullView(PluginArgs* pArgs)
{
    ++g_calls;
    g_lastParam = pArgs->m_strParam;
    g_lastConnection = pArgs->m_pConnection;
    return nullptr;
}

const char* testLastParam() { return g_lastParam.c_str(); }
CDbConnection* testLastConnection() { return g_lastConnection; }
int testCalls() { return g_calls; }
}
