/*
 * Declares a status bar that keeps its parts as plain data and derives the visible row from it.
 * SetParts fixes how many texts there are, so it comes before SetText for any pane past the first.
 */
#pragma once
// The status bar ("msctls_statusbar32"): parts with right edges in pixels (-1: to the end),
// one text each.

#include "platform/win/Wnd.h"

#include <vector>

class CStatusBarCtrl : public CWnd
{
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    BOOL SetParts(int nParts, const int* pWidths);
    int GetParts(int nParts, int* pParts) const;
    BOOL SetText(std::string_view text, int nPane, int nType);
    std::string GetText(int nPane) const;
    void SetSimple(BOOL bSimple = TRUE);

    const char* GetWindowClassName() const override { return "msctls_statusbar32"; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    bool IsNativeControl() const override { return true; }
    void ApplyText(const std::string& text) override;

private:
    void Relayout();
    // Holds one right edge per part and is kept as long as m_texts; both start with a single part
    // that fills the bar.
    std::vector<int> m_edges { -1 };
    std::vector<std::string> m_texts { std::string() };
    bool m_bSimple = false;
};
