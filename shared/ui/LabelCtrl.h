#pragma once
// A static text that paints itself in its own face, height, weight, decorations and
// colours, whatever font its parent sends it. Captions of the code-built forms, the status
// line under the lists and the About box texts.

#include "platform/win/Static.h"


#include <string>

class CLabelCtrl : public CStatic
{
public:
    CLabelCtrl();
    ~CLabelCtrl() override;

    // Bits 1 bold, 2 italic, 4 underline, 8 strike-out, 16 antialiased (only ever set);
    // then the alignment: 32 centre, else 128 and up right, else left.
    void SetStyle(BYTE style);
    void SetBackColor(COLORREF color);
    void SetTextColor(COLORREF color);
    void SetFont(const char* faceName, int height, COLORREF textColor, BYTE style);

    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bStrikeOut = FALSE;
    BOOL m_bAntialiased = FALSE;
    BOOL m_bHasBackColor = FALSE;
    BOOL m_bCenter = FALSE;
    BOOL m_bLeft = TRUE;
    BOOL m_bRight = FALSE;
    // One line centred in the height, level with the captions of buttons beside it.
    BOOL m_bVCenter = FALSE;
    std::string m_strFaceName;
    COLORREF m_crText = 0;
    COLORREF m_crBack = 0;
    int m_nHeight = 12;

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
};
