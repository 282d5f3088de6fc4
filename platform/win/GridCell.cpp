/*
 * Copies one cell's attributes onto another and returns a used cell to its newly built state; a
 * new data member must be handled in both methods.
 */
#include "platform/win/GridCell.h"

void CGridCell::CopyFrom(const CGridCell& other)
{
    m_strText = other.m_strText;
    m_nState = other.m_nState;
    m_nFormat = other.m_nFormat;
    m_crBkClr = other.m_crBkClr;
    m_crFgClr = other.m_crFgClr;
    m_nImage = other.m_nImage;
    m_lParam = other.m_lParam;
    m_nMargin = other.m_nMargin;
}

void CGridCell::Reset()
{
    m_strText.clear();
    m_nState = 0;
    m_nFormat = UINT(-1);
    m_crBkClr = CLR_DEFAULT;
    m_crFgClr = CLR_DEFAULT;
    m_nImage = -1;
    m_lParam = 0;
    m_nMargin = UINT(-1);
}
