#pragma once
// A grid cell edited with a drop-down list of options. With the style CBS_DROPDOWN (the
// default) the user may also type a text that is not an option; CBS_DROPDOWNLIST allows
// the options only.

#include "platform/win/GridCell.h"
#include "platform/win/Styles.h"

#include <vector>

class CGridCellCombo : public CGridCell
{
public:
    CGridCellCombo() = default;
    ~CGridCellCombo() override = default;

    void SetOptions(const std::vector<std::string>& options) { m_arrOptions = options; }
    const std::vector<std::string>& GetOptions() const { return m_arrOptions; }
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    DWORD GetStyle() const { return m_dwStyle; }

    bool IsDropDown() const override { return true; }

private:
    std::vector<std::string> m_arrOptions;
    DWORD m_dwStyle = CBS_DROPDOWN;
};
