#pragma once
// The update program: runs the wizard once, modally, and ends with it.

#include <string>
#include <vector>

class CUpdaterApp
{
public:
    CUpdaterApp() = default;
    virtual ~CUpdaterApp();

    // The command line's arguments, without the program itself.
    void SetArguments(const std::vector<std::string>& arguments) { m_arguments = arguments; }
    // Runs the wizard; false, so the program ends when the wizard closes.
    virtual bool InitInstance();
    // Automatic mode: "auto" anywhere in the command line.
    bool IsAutomatic() const;
    // What the wizard ended with (IDOK, IDCANCEL).
    int GetResult() const { return m_nResult; }

private:
    std::vector<std::string> m_arguments;
    int m_nResult = 0;
};
