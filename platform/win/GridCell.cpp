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
