#pragma once
// Whether a text control shows its whole text: the text is drawn as the control draws it
// (its font, its text rectangle from the style, its alignment and wrapping) on a canvas
// larger than the control, and every inked pixel must lie inside the control. A glyph cut
// at the top or bottom, a second wrapped line below the control or a caption wider than
// its button all show up as ink outside.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>

namespace testsupport {

struct DrawnText
{
    QRect rect; // in the control's coordinates
    int flags = 0;
    QString text;
    QFont font;
};

// Where the control draws its text; false for a control without text of this kind.
inline bool TextOf(const QWidget* w, DrawnText& out)
{
    out.font = w->font();
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return false;
        out.text = label->text();
        out.rect = label->contentsRect();
        out.flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        return true;
    }
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || button->text().isEmpty())
        return false;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    out.flags = int(Qt::AlignCenter | Qt::TextShowMnemonic);
    if (qobject_cast<const QCheckBox*>(button)) {
        element = QStyle::SE_CheckBoxContents;
        out.flags = int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic);
    } else if (qobject_cast<const QRadioButton*>(button)) {
        element = QStyle::SE_RadioButtonContents;
        out.flags = int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic);
    } else if (!qobject_cast<const QPushButton*>(button)) {
        // Owner-drawn and other buttons paint their caption themselves, centred in the button.
        out.rect = button->rect();
        out.text = button->text();
        return true;
    }
    out.rect = button->style()->subElementRect(element, &opt, button);
    out.text = button->text();
    return true;
}

// The inked pixels of the text in the control's coordinates; empty without ink.
inline QRect InkRect(const DrawnText& t, QSize control)
{
    const int margin = 4 * std::max(control.height(), 16);
    QImage canvas(control + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setFont(t.font);
        p.setPen(Qt::black);
        // Not clipped to the text rectangle, so what the control cuts off shows.
        p.drawText(t.rect.translated(margin, margin), t.flags | Qt::TextDontClip, t.text);
    }
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qGray(line[x]) < 255)
                ink |= QRect(x, y, 1, 1);
    }
    return ink.translated(-margin, -margin);
}

// Empty when the control shows its whole text, else what is cut.
inline std::string TextFitProblem(const QWidget* w)
{
    DrawnText t;
    if (!TextOf(w, t))
        return {};
    QRect ink = InkRect(t, w->size());
    if (ink.isEmpty() || w->rect().contains(ink))
        return {};
    auto show = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
            + std::to_string(r.height());
    };
    return "\"" + t.text.toStdString() + "\" inks " + show(ink) + " in a control of " + show(w->rect());
}

} // namespace testsupport
