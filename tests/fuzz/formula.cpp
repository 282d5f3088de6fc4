// Formula columns on arbitrary descriptions: the bytes are taken as one description and,
// split at NUL bytes, as the descriptions of a whole sheet whose columns are named "a".."h"
// and by GBK captions. Parsing, ordering and computing must end without a crash, in time
// and memory bounded by the description's length.
#include "plugins/payrill/WageFormula.h"
#include "plugins/payrill/WageFormulaSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    wage::ParsedFormula parsed = wage::ParseFormula(bytes);
    wage::EvalFormula(parsed, [](size_t index, double& value) {
        value = index % 3 == 0 ? -0.5 : 1e300;
        return index % 5 != 4;
    });
    wage::EvalExpression(bytes);

    // Column c: field "a"+c, caption "工资" + c; the first eight descriptions define
    // fields a..h, the cells hold the text of their column number.
    static const char* const kCaptions[]
        = { "基本\xB9\x5D", "津贴", "扣款", "实发", "税", "奖金", "补助", "合计" };
    std::vector<wage::CFormulaSet::Definition> defs;
    size_t start = 0;
    while (defs.size() < 8 && start <= size) {
        size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos)
            end = size;
        defs.push_back({ std::string(1, static_cast<char>('a' + defs.size())),
            std::string(bytes.substr(start, end - start)) });
        start = end + 1;
    }
    wage::CFormulaSet set;
    set.Build(defs, [](std::string_view name) {
        if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'h')
            return name[0] - 'a';
        for (int c = 0; c < 8; ++c)
            if (name == kCaptions[c])
                return c;
        return -1;
    });
    for (const auto& r : set.Compute([](int column) { return std::to_string(column * 1000 - 2500); }))
        (void)r;
    return 0;
}
