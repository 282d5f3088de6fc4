/*
 * Turns arithmetic text into postfix steps and runs them on a stack of doubles. ParseFormula lets
 * Parser append steps and reference names straight to the ParsedFormula; EvalFormula then walks
 * the steps and asks the resolver for a reference's value by its index. The parsed form holds no
 * row data, so one parse serves many evaluations. Failures come back as FormulaError values, and
 * exceptions caught on the way are turned into such values too.
 */
#include "plugins/payrill/WageFormula.h"

#include "platform/text/Numbers.h"

#include <cmath>

namespace wage {

const char* FormulaErrorText(FormulaError error)
{
    switch (error) {
    case FormulaError::None:
        return "";
    case FormulaError::Syntax:
        return "公式语法错误";
    case FormulaError::UnknownReference:
        return "引用了不存在的列";
    case FormulaError::DivisionByZero:
        return "除数为零";
    case FormulaError::NotFinite:
        return "计算结果超出范围";
    case FormulaError::TooDeep:
        // The 64 here and the 4096 below repeat kMaxNesting and kMaxExpressionBytes; change text
        // and constant together.
        return "括号或正负号嵌套超过64层";
    case FormulaError::TooLong:
        return "公式超过4096字节";
    case FormulaError::Cycle:
        return "循环引用";
    case FormulaError::FailedReference:
        return "引用的公式列无法计算";
    case FormulaError::NotANumber:
        return "引用的单元格不是一个数";
    case FormulaError::NotWhole:
        return "结果不是整数或超出整数范围，整数列存不下";
    }
    return "";
}

// The expression is a view into the description's own bytes and must not outlive them. On false,
// *pExpression is left as it was.
bool IsFormulaDescription(std::string_view description, std::string_view* pExpression)
{
    if (description.size() <= 2 || description.substr(0, 2) != ":=")
        return false;
    if (pExpression)
        *pExpression = description.substr(2);
    return true;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Recursive descent straight into postfix steps. Recursion happens only through "(" and
// unary signs, both counted against kMaxNesting, so the stack stays small.
class Parser
{
public:
    Parser(std::string_view text, ParsedFormula& out)
        : m_text(text)
        , m_out(out)
    {
    }

    // Expr stops at the first byte it cannot use, so only a text read to its end is a formula: "1
    // 2" parses 1, leaves "2" and fails as Syntax.
    FormulaError Run()
    {
        if (!Expr())
            return m_error;
        SkipBlanks();
        return m_pos == m_text.size() ? FormulaError::None : FormulaError::Syntax;
    }

private:
    std::string_view m_text;
    ParsedFormula& m_out;
    size_t m_pos = 0;
    // Open parentheses and signs around m_pos. It is lowered only on success; a failure abandons
    // the whole parse, so the count no longer matters.
    int m_depth = 0;
    FormulaError m_error = FormulaError::Syntax;

    bool Fail(FormulaError e)
    {
        m_error = e;
        return false;
    }
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }
    // The next non-blank byte, 0 at the end.
    char Peek()
    {
        SkipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    void Emit(ParsedFormula::Op op) { m_out.steps.push_back({ op }); }

    // Each operator is emitted after its right operand and before the next one is read, which
    // makes equal ranks run left to right: "8-3-2" becomes 8 3 - 2 -, giving 3.
    bool Expr()
    {
        if (!Term())
            return false;
        for (char c = Peek(); c == '+' || c == '-'; c = Peek()) {
            ++m_pos;
            if (!Term())
                return false;
            Emit(c == '+' ? ParsedFormula::Op::Add : ParsedFormula::Op::Subtract);
        }
        return true;
    }
    // Called for each operand of Expr, so products are complete before a sum uses them: "1+2*3"
    // becomes 1 2 3 * +, giving 7.
    bool Term()
    {
        if (!Unary())
            return false;
        for (char c = Peek(); c == '*' || c == '/'; c = Peek()) {
            ++m_pos;
            if (!Unary())
                return false;
            Emit(c == '*' ? ParsedFormula::Op::Multiply : ParsedFormula::Op::Divide);
        }
        return true;
    }
    // A sign binds tighter than "*": "-2*3" becomes 2 negate 3 *. Signs may follow an operator or
    // each other, so "2--3" is 5. A plus emits no step but still counts as nesting.
    bool Unary()
    {
        char c = Peek();
        if (c != '+' && c != '-')
            return Primary();
        if (++m_depth > kMaxNesting)
            return Fail(FormulaError::TooDeep);
        ++m_pos;
        if (!Unary())
            return false;
        --m_depth;
        if (c == '-')
            Emit(ParsedFormula::Op::Negate);
        return true;
    }
    bool Primary()
    {
        char c = Peek();
        if (c == '(') {
            if (++m_depth > kMaxNesting)
                return Fail(FormulaError::TooDeep);
            ++m_pos;
            if (!Expr())
                return false;
            if (Peek() != ')')
                return Fail(FormulaError::Syntax);
            ++m_pos;
            --m_depth;
            return true;
        }
        if (c == '[')
            return Reference();
        if (IsDigit(c) || c == '.')
            return Number();
        return Fail(FormulaError::Syntax);
    }
    // digits ["." digits] [exp] | "." digits [exp]; exp = (e|E) [+|-] digits.
    bool Number()
    {
        // Peek has already skipped the blanks, so this is the first digit or the point. Nothing
        // below skips blanks, hence "1 000" is not one number.
        const size_t start = m_pos;
        auto digits = [&] {
            size_t n = 0;
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
                ++m_pos;
                ++n;
            }
            return n;
        };
        size_t intDigits = digits();
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            const size_t dot = m_pos++;
            if (digits() == 0) {
                if (intDigits == 0)
                    return Fail(FormulaError::Syntax);
                m_pos = dot; // "5." : the number is 5, the point is left over
            }
        }
        // After a bare point was given back, m_pos stands on that point and no exponent is read:
        // "1.e3" yields 1, and the rest makes Run fail.
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            const size_t mark = m_pos++;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (digits() == 0)
                m_pos = mark; // longest match: "2e" is 2 followed by a stray "e"
        }
        // The text matched the grammar, so the reader refuses it only out of range.
        double v = 0;
        if (!text::ParseDouble(m_text.substr(start, m_pos - start), v))
            return Fail(FormulaError::NotFinite);
        m_out.steps.push_back({ ParsedFormula::Op::Number, v });
        return true;
    }
    // "[" name "]": the name runs to the next "]" that is a character of its own.
    bool Reference()
    {
        const size_t start = ++m_pos;
        while (m_pos < m_text.size()) {
            const auto b = static_cast<unsigned char>(m_text[m_pos]);
            if (b == ']')
                break;
            if (b >= 0x81 && b <= 0xFE) {
                // A lead byte at the very end has no trail byte; stepping over two would put m_pos
                // beyond the text.
                if (m_pos + 1 >= m_text.size())
                    return Fail(FormulaError::Syntax);
                m_pos += 2;
            } else {
                ++m_pos;
            }
        }
        // Refuses a name without its closing "]" and the empty "[]".
        if (m_pos >= m_text.size() || m_pos == start)
            return Fail(FormulaError::Syntax);
        // The name is kept byte for byte, blanks included: "[ a]" asks for " a". It is a copy, so
        // the parsed formula does not depend on the expression's buffer.
        std::string name(m_text.substr(start, m_pos - start));
        ++m_pos;
        size_t index = 0;
        // A repeated name shares one entry: "[a]+[a]*[b]" stores a and b, with steps for 0, 0, 1,
        // multiply, add.
        while (index < m_out.references.size() && m_out.references[index] != name)
            ++index;
        if (index == m_out.references.size())
            m_out.references.push_back(std::move(name));
        m_out.steps.push_back({ ParsedFormula::Op::Reference, 0, index });
        return true;
    }
};

} // namespace

ParsedFormula ParseFormula(std::string_view expression)
{
    ParsedFormula parsed;
    if (expression.size() > kMaxExpressionBytes) {
        parsed.error = FormulaError::TooLong;
        return parsed;
    }
    try {
        parsed.error = Parser(expression, parsed).Run();
    } catch (...) { // allocation failure
        parsed.error = FormulaError::TooLong;
    }
    if (parsed.error != FormulaError::None) {
        // Steps emitted before the failure are dropped, so a failed formula also reports no
        // references. CFormulaSet::Build then finds no dependencies for it and keeps its parse
        // error.
        parsed.steps.clear();
        parsed.references.clear();
    }
    return parsed;
}

FormulaValue EvalFormula(const ParsedFormula& parsed, const ReferenceResolver& resolver)
{
    if (parsed.error != FormulaError::None)
        return { parsed.error };
    // A default-made ParsedFormula has no error and no steps; without this test stack.back() below
    // would read an empty stack.
    if (parsed.steps.empty())
        return { FormulaError::Syntax };
    using Op = ParsedFormula::Op;
    try {
        std::vector<double> stack;
        // A step pushes at most one value, so the stack never outgrows the number of steps.
        stack.reserve(parsed.steps.size());
        for (const ParsedFormula::Step& s : parsed.steps) {
            double v = 0;
            if (s.op == Op::Number) {
                v = s.number;
            } else if (s.op == Op::Reference) {
                // False ends the evaluation as UnknownReference whatever the resolver's reason
                // was; a caller that needs the reason must note it itself, as CFormulaSet::Compute
                // does.
                if (!resolver || !resolver(s.reference, v))
                    return { FormulaError::UnknownReference };
            } else if (s.op == Op::Negate) {
                v = -stack.back();
                stack.pop_back();
            } else {
                // The right operand was pushed last and comes off first: for "7-2", b is 2 and a
                // is 7.
                const double b = stack.back();
                stack.pop_back();
                const double a = stack.back();
                stack.pop_back();
                switch (s.op) {
                case Op::Add:
                    v = a + b;
                    break;
                case Op::Subtract:
                    v = a - b;
                    break;
                case Op::Multiply:
                    v = a * b;
                    break;
                default:
                    // Tested before dividing, so that the user reads of a zero divisor and not of
                    // a result out of range. Negative zero is caught as well.
                    if (b == 0)
                        return { FormulaError::DivisionByZero };
                    v = a / b;
                    break;
                }
            }
            // Checked at each step, so an overflow cannot be hidden by a later one: "1e308*10/10"
            // fails although its mathematical value would fit.
            if (!std::isfinite(v))
                return { FormulaError::NotFinite };
            stack.push_back(v);
        }
        // The parser's steps leave exactly one value. The money limit applies to this one alone;
        // intermediate values need only be finite.
        if (!text::IsMoney(stack.back()))
            return { FormulaError::NotFinite };
        return { FormulaError::None, stack.back() };
    } catch (...) { // the resolver's own failure
        return { FormulaError::UnknownReference };
    }
}

FormulaValue EvalExpression(std::string_view expression)
{
    return EvalFormula(ParseFormula(expression), nullptr);
}

std::string FormatResult(double value)
{
    return text::FormatMoney(value);
}

} // namespace wage
