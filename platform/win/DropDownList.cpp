#include "platform/win/DropDownList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Lines a little higher than the text, so neighbouring names do not touch.
class OptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return { size.width() + 8, std::max(size.height(), option.fontMetrics.height()) + 6 };
    }
};

} // namespace

void win::SetEditable(QComboBox* box, bool editable)
{
    box->setEditable(editable);
    if (editable)
        box->setCompleter(nullptr); // a list without a box has no completer (Qt warns)
}

void win::ShowWholeOptions(QComboBox* box)
{
    box->setItemDelegate(new OptionDelegate(box));
    // Qt shortens the list to the screen and scrolls what does not fit.
    box->setMaxVisibleItems(std::max(1, box->count()));
    QAbstractItemView* view = box->view();
    view->setTextElideMode(Qt::ElideNone);
    view->setMinimumWidth(
        view->sizeHintForColumn(0) + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width());
}
