/*
 * Decodes a binary dialog template, a packed run of little-endian words, into a DialogTemplate.
 * ParseDialogTemplate moves one Reader forward over the bytes: the fixed header, the menu, class
 * and caption, a font if the style has one, then a record per control. Each read checks the bounds
 * first, and the first failure ends the parse with false, when out may already be partly filled.
 */
#include "platform/win/DialogTemplate.h"

#include "platform/text/Gbk.h"

#include <QString>

#include <cstring>

namespace {

class Reader
{
public:
    Reader(const unsigned char* p, size_t n)
        : m_p(p)
        , m_n(n)
    {
    }
    bool Word(WORD& w)
    {
        // AlignDword can leave m_pos beyond m_n. Adding on the left still fails then, where m_n -
        // m_pos would wrap to a huge size.
        if (m_pos + 2 > m_n)
            return false;
        w = WORD(m_p[m_pos] | (m_p[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool Dword(DWORD& d)
    {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi))
            return false;
        d = DWORD(lo) | (DWORD(hi) << 16);
        return true;
    }
    bool Short(int& v)
    {
        WORD w;
        if (!Word(w))
            return false;
        // Coordinates are signed: 0xFFF6 has to come out as -10, not 65526.
        v = int(std::int16_t(w));
        return true;
    }
    // A field that is empty (0), an ordinal (0xFFFF, n) or a UTF-16 string.
    bool SzOrOrd(std::string& text, int& ordinal)
    {
        ordinal = -1;
        text.clear();
        WORD w;
        if (!Word(w))
            return false;
        if (w == 0)
            return true;
        if (w == 0xFFFF) {
            WORD o;
            if (!Word(o))
                return false;
            ordinal = o;
            return true;
        }
        std::u16string s;
        // The closing zero is consumed too, so the next field starts right behind it.
        while (w != 0) {
            s.push_back(char16_t(w));
            if (!Word(w))
                return false;
        }
        text = text::FromQString(QString::fromStdU16String(s));
        return true;
    }
    // Rounds up from the start of the data, not from a memory address: 26 becomes 28, and 28
    // stays.
    void AlignDword() { m_pos = (m_pos + 3) & ~size_t(3); }
    bool Skip(size_t n)
    {
        if (m_pos + n > m_n)
            return false;
        m_pos += n;
        return true;
    }

private:
    const unsigned char* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

const char* AtomClass(int ordinal)
{
    switch (ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return "";
    }
}

} // namespace

bool win::ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out)
{
    if (!data)
        return false;
    Reader r(static_cast<const unsigned char*>(data), size);
    DWORD style, exStyle;
    WORD count;
    if (!r.Dword(style) || !r.Dword(exStyle) || !r.Word(count) || !r.Short(out.x) || !r.Short(out.y)
        || !r.Short(out.cx) || !r.Short(out.cy))
        return false;
    out.style = style;
    out.exStyle = exStyle;
    std::string menu, cls;
    int ord;
    if (!r.SzOrOrd(menu, ord) || !r.SzOrOrd(cls, ord) || !r.SzOrOrd(out.caption, ord))
        return false;
    // The font fields are in the data only with this bit; reading them without it would eat into
    // the first control.
    if (style & 0x40) { // DS_SETFONT
        WORD points;
        if (!r.Word(points) || !r.SzOrOrd(out.fontFace, ord))
            return false;
        out.fontPoints = points;
    }
    out.items.clear();
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        DialogItemTemplate item;
        WORD id, extra;
        int classOrd, textOrd;
        if (!r.Dword(item.style) || !r.Dword(item.exStyle) || !r.Short(item.x) || !r.Short(item.y)
            || !r.Short(item.cx) || !r.Short(item.cy) || !r.Word(id) || !r.SzOrOrd(item.className, classOrd)
            || !r.SzOrOrd(item.text, textOrd) || !r.Word(extra) || !r.Skip(extra))
            return false;
        item.id = id;
        // -1 means the class came as a string. An ordinal AtomClass does not know gives an empty
        // class name.
        if (classOrd >= 0)
            item.className = AtomClass(classOrd);
        out.items.push_back(std::move(item));
    }
    return true;
}
