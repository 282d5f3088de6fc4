#pragma once
// The record the main program passes to every plug-in entry point. Host and plug-ins see
// this one declaration and share libbrindo.so, so the text's allocation and the
// connection object are the same code on both sides.
//
// An entry point is exported unmangled:
//     extern "C" CWnd* listAppliance(PluginArgs* pArgs);
// and returns a new view object without a window yet, or null. The record lives only for
// the call: the entry copies what it needs.

#include <string>

class CDbConnection;
class CWnd;

struct PluginArgs
{
    std::string m_strParam; // "UserName=" + percent-encoded user name, or empty
    CDbConnection* m_pConnection = nullptr;
};

using PluginEntryProc = CWnd* (*)(PluginArgs* pArgs);
