/*
 * Shows a table of cells in a Qt table view and reports the user's actions to the parent window as
 * notifications. The grid object holds the cells, row heights and column widths; the model, header
 * and delegate read them on demand and keep no copy. Setters change the store first and then
 * signal the model, except inside BeginUpdate and EndUpdate, where the view learns of the changes
 * at the end. Edits travel from the delegate to CommitEdit, which asks the parent to accept the
 * text. A parent's handler may delete the grid, so code that goes on after a notification checks a
 * token first.
 */
#include "platform/win/GridCtrl.h"

#include "platform/text/Gbk.h"
#include "platform/win/DropDownList.h"
#include "platform/win/GdiConst.h"
#include "platform/win/ImageList.h"
#include "platform/win/SysMetrics.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <span>
#include <typeinfo>

namespace win::detail {

namespace {

// Keeps just the three colour bytes. CLR_DEFAULT (0xFF000000) would come out as black, so callers
// resolve it to a real colour through GetItemBkColour or GetItemFgColour before they convert.
QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Converts the stored GBK text for showing and measuring. Dropping the carriage returns makes
// "\r\n" count as one line break, which the line counting in AutoSizeRows and the splitting in
// MeasureCellWidth rely on.
QString DisplayText(const std::string& gbk)
{
    QString s = text::ToQString(gbk);
    s.remove(QLatin1Char('\r'));
    return s;
}

// Turns DT_ flags into Qt alignment. DT_LEFT and DT_TOP are zero and so are the fallbacks; when
// flags conflict, centre wins over right and over bottom. DT_CENTER | DT_VCENTER, for example,
// gives AlignHCenter | AlignVCenter.
int AlignmentOf(UINT format)
{
    int a = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_VCENTER)
        a |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        a |= Qt::TextWordWrap;
    return a;
}

// Draws one cell's background, grid lines, image and text as the grid's cell store says.
void PaintCell(QPainter* painter, const CGridCtrl& grid, int row, int col, QRect rect, bool selected,
               const QPalette& palette)
{
    // Null when the view asks for a row or column the store does not have; nothing is painted
    // then.
    CGridCell* cell = grid.GetCell(row, col);
    if (!cell)
        return;
    // A selected cell takes the palette's highlight colour whatever colour was set on it; the text
    // colour further down follows the same rule.
    QColor bk = selected ? palette.color(QPalette::Highlight) : ToColor(grid.GetItemBkColour(row, col));
    painter->fillRect(rect, bk);
    int lines = grid.GetGridLines();
    // Fixed cells get their right and bottom lines whatever SetGridLines says; the GVL_ flags
    // govern the other cells only.
    if (grid.IsCellFixed(row, col)) {
        painter->setPen(QColor(128, 128, 128));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter->setPen(ToColor(grid.GetGridLineColor()));
        if (lines & GVL_VERT)
            painter->drawLine(rect.topRight(), rect.bottomRight());
        if (lines & GVL_HORZ)
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    UINT format = grid.GetItemFormat(row, col);
    // The margin comes from the default cell of this cell's kind, unless the cell has one of its
    // own.
    int margin = int(grid.GetDefaultCell(grid.IsCellFixed(row, col) && row < grid.GetFixedRowCount(),
                                         col < grid.GetFixedColumnCount())
                         ->GetMargin());
    if (cell->GetMargin() != UINT(-1))
        margin = int(cell->GetMargin());
    // Takes the margin off both sides and one pixel more at the right and bottom for the grid
    // line. A cell 48 wide with margin 3 leaves 48 - 6 - 1 = 41 pixels for its content, which is
    // the sum MeasureCellWidth reckons with.
    QRect inner = rect.adjusted(margin, 0, -margin - 1, -1);
    if (CImageList* images = grid.GetImageList(); images && cell->GetImage() >= 0) {
        QPixmap pm = QPixmap::fromImage(images->GetImage(cell->GetImage()));
        if (!pm.isNull()) {
            painter->drawPixmap(inner.left(), inner.top() + (inner.height() - pm.height()) / 2, pm);
            // The text starts one more margin after the image. MeasureCellWidth adds the same
            // image width plus margin, so the two must change together.
            inner.setLeft(inner.left() + pm.width() + margin);
        }
    }
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : ToColor(grid.GetItemFgColour(row, col)));
    QString text = DisplayText(cell->Text());
    int align = AlignmentOf(format);
    // Text on one line has its line breaks turned into spaces before it is shortened, so the
    // ellipsis is measured on the text really drawn. A column narrower than its margins gives a
    // negative width, hence the limit at 0.
    if ((format & DT_SINGLELINE) && !(format & DT_WORDBREAK)) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text = painter->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, inner.width()));
    }
    painter->drawText(inner, align, text);
}

} // namespace

// Presents the grid's store to Qt. The fixed rows are left out, as the header stands for them:
// model row = grid row - fixed row count, so with one fixed row, grid row 5 is model row 4.
// Columns keep their numbers, and fixed columns are ordinary model columns that cannot be
// selected.
class GridModel : public QAbstractTableModel
{
public:
    GridModel(CGridCtrl* grid, QObject* parent)
        : QAbstractTableModel(parent)
        , m_grid(grid)
    {
    }
    // The grid object is going away while its window may still be painted once more.
    void Detach()
    {
        // The reset makes the view drop its indexes and ask again; with m_grid null it then finds
        // no rows and no columns.
        beginResetModel();
        m_grid = nullptr;
        endResetModel();
    }
    // While frozen it answers with the count taken at Freeze, so the view does not see rows that
    // were appended to the store but not yet announced.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || !m_grid)
            return 0;
        return m_nFrozenRows >= 0 ? m_nFrozenRows : std::max(0, m_grid->GetRowCount() - m_grid->GetFixedRowCount());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_grid ? 0 : m_grid->GetColumnCount();
    }
    // Serves text and tooltips only. Colours, alignment and images have no role here because the
    // delegate paints straight from the grid's cells.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_grid)
            return {};
        int row = index.row() + m_grid->GetFixedRowCount();
        CGridCell* cell = m_grid->GetCell(row, index.column());
        if (!cell)
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return DisplayText(cell->Text());
        if (role == Qt::ToolTipRole && m_grid->GetTitleTips() && !cell->Text().empty())
            return DisplayText(cell->Text());
        return {};
    }
    // Heading texts come from grid row 0; the other fixed rows have no place in the header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (m_grid && orientation == Qt::Horizontal && role == Qt::DisplayRole && m_grid->GetFixedRowCount() > 0)
            if (CGridCell* cell = m_grid->GetCell(0, section))
                return DisplayText(cell->Text());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid() || !m_grid)
            return Qt::NoItemFlags;
        int row = index.row() + m_grid->GetFixedRowCount();
        // Enabled but neither selectable nor editable, so a click in a fixed column does not mark
        // the cell.
        if (m_grid->IsCellFixed(row, index.column()))
            return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if (m_grid->IsSelectable())
            f |= Qt::ItemIsSelectable;
        if (m_grid->IsCellEditable(row, index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Rows are being added that the view hears of later: it keeps seeing the rows it knows.
    void Freeze() { m_nFrozenRows = rowCount(); }
    void Thaw() { m_nFrozenRows = -1; }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(int first, int last) { beginInsertRows({}, first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int first, int last) { beginRemoveRows({}, first, last); }
    void EndRemove() { endRemoveRows(); }
    void CellChanged(int row, int col) { RowChanged(row, col, col); }
    // Tells the view that part of one grid row changed, with inclusive columns. A change in row 0
    // goes out as a header signal, and other fixed rows send nothing, since the header shows row 0
    // alone.
    void RowChanged(int row, int firstCol, int lastCol)
    {
        if (!m_grid)
            return;
        int fixed = m_grid->GetFixedRowCount();
        if (row < fixed) {
            if (row == 0)
                emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
            return;
        }
        emit dataChanged(index(row - fixed, firstCol), index(row - fixed, lastCol));
    }

private:
    CGridCtrl* m_grid;
    int m_nFrozenRows = -1;
};

// Draws the column headings with the same PaintCell as the body, so a heading cell's colours,
// margin and image work as they do elsewhere.
class GridHeader : public QHeaderView
{
public:
    GridHeader(CGridCtrl* grid, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
        , m_grid(grid)
    {
    }

protected:
public:
    // Cleared by GridView::Detach, after which the sections paint nothing.
    CGridCtrl* m_grid;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid() || !m_grid)
            return;
        // PaintCell changes the pen and leaves it so; save and restore keep that from reaching the
        // next section.
        painter->save();
        painter->setFont(font());
        PaintCell(painter, *m_grid, 0, logicalIndex, rect, false, palette());
        painter->restore();
    }
};

// Paints body cells and runs their editors. It remembers the open editor, which the grid asks for
// through Editor() to learn whether a cell is being edited; the members are mutable because Qt's
// editor methods are const.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(CGridCtrl* grid, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_grid(grid)
    {
    }

    // Does not call the base class, so the style draws neither text nor selection here; PaintCell
    // does it all and the focus frame goes on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_grid)
            return;
        int row = index.row() + m_grid->GetFixedRowCount();
        painter->save();
        bool selected = (option.state & QStyle::State_Selected) != 0;
        PaintCell(painter, *m_grid, row, index.column(), option.rect, selected, option.palette);
        // In list mode the whole row is marked, so no single cell gets a focus frame.
        if ((option.state & QStyle::State_HasFocus) && !m_grid->GetListMode()) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size. For a
            // cell 50 wide, 50 - 2 gives an outline of 49 pixels, which leaves the last column of
            // pixels to the grid line.
            painter->drawRect(option.rect.adjusted(0, 0, -2, -2));
        }
        painter->restore();
    }

    // Picks the editor by the cell's type: a combo box for a CGridCellCombo, otherwise a plain
    // line edit. The caller, GridView::edit, has already asked the parent and checked that the
    // cell may be edited.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (!m_grid)
            return nullptr;
        int row = index.row() + m_grid->GetFixedRowCount();
        CGridCell* cell = m_grid->GetCell(row, index.column());
        QWidget* editor = nullptr;
        if (auto* combo = dynamic_cast<CGridCellCombo*>(cell)) {
            auto* box = new QComboBox(parent);
            // The low two bits hold the combo kind; masking them lets other style bits be set
            // without changing the answer.
            win::SetEditable(box, (combo->GetStyle() & 3) != CBS_DROPDOWNLIST);
            // A text typed by the user goes into the cell and must not join the options in the
            // list.
            box->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& option : combo->GetOptions())
                box->addItem(text::ToQString(option));
            win::ShowWholeOptions(box);
            editor = box;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            // No silent cut at the widget's default of 32767: the owner judges the length.
            edit->setMaxLength(std::numeric_limits<int>::max());
            editor = edit;
        }
        // From here on the grid counts as editing. The QPointer falls back to null by itself if Qt
        // deletes the editor.
        m_editor = editor;
        m_row = row;
        m_col = index.column();
        // The flag belongs to the editor just made; left set from the previous one, it would block
        // this editor's commit.
        m_committed = false;
        return editor;
    }

    // Fills the editor from the store rather than from the model's data, so a text the parent
    // changed while answering GVN_BEGINLABELEDIT is what the user sees. The stored text is taken
    // as it is, carriage returns included.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (!m_grid)
            return;
        int row = index.row() + m_grid->GetFixedRowCount();
        QString text = text::ToQString(m_grid->GetItemText(row, index.column()));
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            int i = box->findText(text, Qt::MatchFixedString);
            if (box->isEditable())
                box->setEditText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
            // As in a text cell: the key that opened the editor replaces the old text.
            if (QLineEdit* line = box->lineEdit())
                line->selectAll();
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(text);
            edit->selectAll();
        }
    }

    // Hands the editor's text to CommitEdit instead of the model's setData, since the parent has
    // to judge it. One editor may ask to commit more than once, for instance by a key and then by
    // losing the focus; the flag lets just the first through.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (!m_grid || (editor == m_editor && m_committed))
            return;
        // Set before CommitEdit runs, because the parent's handler can move the focus, for example
        // by showing a message, and so cause a second commit while the first is still going on.
        if (editor == m_editor)
            m_committed = true;
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            text = box->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = edit->text();
        m_grid->CommitEdit(index.row() + m_grid->GetFixedRowCount(), index.column(), text::FromQString(text));
    }

    QWidget* Editor() const { return m_editor; }
    // Only lets go of the pointer; the widget itself is closed and deleted by the view.
    void Forget() const { m_editor = nullptr; }
    CGridCtrl* m_grid;

private:
    mutable QPointer<QWidget> m_editor;
    mutable int m_row = -1;
    mutable int m_col = -1;
    mutable bool m_committed = false;
};

// While a cell editor is open, a mouse press anywhere outside it commits the edit first,
// so a button that does not take the focus (an image button, OK) reads committed cells.
class EditCommitFilter : public QObject
{
public:
    EditCommitFilter(CGridCtrl* grid, GridDelegate* delegate)
        : m_grid(grid)
        , m_delegate(delegate)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees events of unrelated objects, so it sorts out
        // what does not concern it as early as it can.
        if (event->type() != QEvent::MouseButtonPress || !m_delegate->m_grid)
            return false;
        QWidget* editor = m_delegate->Editor();
        auto* widget = qobject_cast<QWidget*>(watched);
        // An open popup, such as the combo's own option list, is not outside the editor: a press
        // in it chooses an option and must not commit.
        if (!editor || !widget || QApplication::activePopupWidget())
            return false;
        if (widget == editor || editor->isAncestorOf(widget))
            return false;
        m_grid->EndEditing();
        // A refused cell stays in edit: the press that would have left it goes nowhere.
        return m_grid->HasRefusedEdit();
    }

private:
    CGridCtrl* m_grid;
    GridDelegate* m_delegate;
};

// The grid's window. It turns mouse, key and scroll events into notifications, and lets the base
// class do the selecting and scrolling. Where a handler goes on after a notification it holds an
// AliveToken, since the parent may delete the grid in between; the view itself can outlive the
// grid.
class GridView : public QTableView
{
public:
    GridView(CGridCtrl* grid, QWidget* parent)
        : QTableView(parent)
        , m_grid(grid)
    {
        // The model, header, delegate and filter are children of the view and are deleted with it,
        // not with the grid.
        m_model = new GridModel(grid, this);
        auto* header = new GridHeader(grid, this);
        setHorizontalHeader(header);
        setModel(m_model);
        m_delegate = new GridDelegate(grid, this);
        setItemDelegate(m_delegate);
        m_filter = new EditCommitFilter(grid, m_delegate);
        m_filter->setParent(this);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        // Lets a column be as narrow as the grid asks; the style's own minimum would widen it
        // behind the back of m_colWidths.
        header->setMinimumSectionSize(0);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(false);
        verticalHeader()->hide();
        verticalHeader()->setMinimumSectionSize(1);
        // Row heights come from the grid alone, through ApplyRowHeight and ApplySizesToView.
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // PaintCell draws the lines, as their kind and colour differ from cell to cell; Qt's own
        // would come on top.
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Stores a width the user dragged, so that GetColumnWidth and a later ApplySizesToView
        // keep it. Sizes set by the grid itself are skipped through m_applying, and size 0, sent
        // for a hidden column, must not replace the stored width.
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
            if (!m_applying && newSize > 0 && m_grid)
                m_grid->m_colWidths[size_t(logical)] = newSize;
        });
        connect(m_delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                // The filter is installed only while an editor is open, so the application's
                // events do not pass through it the rest of the time.
                qApp->removeEventFilter(m_filter);
                // Closed by Qt too (the focus left it): no longer the open editor, though
                // its widget is deleted later.
                if (editor == m_delegate->Editor())
                    m_delegate->Forget();
                // This hint means the edit was given up with Escape. If the parent had refused the
                // text earlier, the cell still shows what was typed and gets its old text back
                // here.
                if (hint == QAbstractItemDelegate::RevertModelCache && m_grid)
                    m_grid->RevertRefused();
            });
        // Only the user's scrolling (wheel, bar, page clicks) counts: the slider position is
        // already where the action takes it. Rows added meanwhile leave it short of the end.
        connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) {
            QScrollBar* bar = verticalScrollBar();
            if (bar->maximum() > 0 && bar->sliderPosition() >= bar->maximum())
                NotifyReachedEnd();
        });
    }

    GridModel* Model() const { return m_model; }
    GridDelegate* Delegate() const { return m_delegate; }

    // After Tab in a cell: on to the next cell that is shown, from a row's last to the next
    // row's first, never into a fixed column; Shift+Tab goes back. The grid's last (or
    // first) cell keeps the focus.
    void StepByTab(bool back)
    {
        const QModelIndex current = currentIndex();
        if (!m_grid || !current.isValid())
            return;
        const int fixed = m_grid->GetFixedColumnCount();
        const int cols = m_model->columnCount();
        // With fixed columns only, there is no cell to step to.
        if (fixed >= cols)
            return;
        int row = current.row();
        int col = current.column();
        // Steps until it meets a cell that is shown. With 4 columns, 1 of them fixed, Tab from row
        // 2, column 3 reaches 4, which wraps to row 3, column 1; Shift+Tab from row 2, column 1
        // reaches 0, which wraps to row 1, column 3. Running off the first or last row leaves the
        // focus where it was.
        do {
            col += back ? -1 : 1;
            if (col >= cols) {
                col = fixed;
                ++row;
            } else if (col < fixed) {
                col = cols - 1;
                --row;
            }
            if (row < 0 || row >= m_model->rowCount())
                return;
        } while (isColumnHidden(col) || isRowHidden(row));
        const QModelIndex next = m_model->index(row, col);
        Snapshot before = Take();
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
        // With selection switched off only the focus moves; otherwise the new cell, or its whole
        // row in list mode, replaces the old selection.
        if (selectionMode() != QAbstractItemView::NoSelection)
            flags = QItemSelectionModel::ClearAndSelect
                    | (selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows
                                                                             : QItemSelectionModel::NoUpdate);
        selectionModel()->setCurrentIndex(next, flags);
        scrollTo(next);
        // The key was taken in PreTranslateMessage and did not pass through keyPressEvent, so the
        // change is reported here.
        NotifyIfChanged(before);
    }
    // Cuts every link back to the grid object, which is being deleted.
    void Detach()
    {
        // The filter goes first: it keeps its own grid pointer and must not see another mouse
        // press.
        qApp->removeEventFilter(m_filter);
        m_grid = nullptr;
        m_delegate->m_grid = nullptr;
        static_cast<GridHeader*>(horizontalHeader())->m_grid = nullptr;
        m_model->Detach();
    }
    // True while ApplyColumnWidth sizes the header, which marks the resize signals as the grid's
    // own and not the user's.
    bool m_applying = false;

    // Starts an edit as the user would; the owner may refuse it or change the cell first.
    bool StartEdit(const QModelIndex& index) { return edit(index, QAbstractItemView::AllEditTriggers, nullptr); }

protected:
    // The one gate for opening an editor, by mouse, key, input method or EditCell. It asks the
    // parent with GVN_BEGINLABELEDIT, and a negative answer refuses the edit. Calls that would
    // open nothing go straight to the base class, so the parent is not asked without need.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (!m_grid || !index.isValid() || state() == QAbstractItemView::EditingState)
            return QTableView::edit(index, trigger, event);
        // AllEditTriggers comes from StartEdit and stands for a request by code, which counts even
        // if that trigger is not switched on for the user.
        bool wanted = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
        if (!wanted || !(m_model->flags(index) & Qt::ItemIsEditable))
            return QTableView::edit(index, trigger, event);
        int row = index.row() + m_grid->GetFixedRowCount();
        // The handler may delete the grid; the weak token then expires, and neither m_grid nor the
        // cell may be touched.
        std::weak_ptr<bool> alive = m_grid->AliveToken();
        LRESULT r = m_grid->SendGridNotify(GVN_BEGINLABELEDIT, row, index.column());
        if (alive.expired() || r < 0)
            return false;
        // Asked a second time because the handler may have made the cell read-only or changed the
        // rows.
        if (!(m_model->flags(index) & Qt::ItemIsEditable))
            return false;
        // The trigger itself, so that a key that starts the edit reaches the editor.
        bool opened = QTableView::edit(index, trigger, event);
        if (opened)
            qApp->installEventFilter(m_filter);
        return opened;
    }

    // The keys never move into a fixed column, as the mouse never selects there: its cells
    // cannot be selected, so Home or Left left a list row without its selection.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        QModelIndex next = QTableView::moveCursor(action, modifiers);
        // A move that already lands in a free column needs no correction; otherwise the first
        // shown free column of the same row is taken.
        if (!m_grid || !next.isValid() || next.column() >= m_grid->GetFixedColumnCount())
            return next;
        for (int col = m_grid->GetFixedColumnCount(); col < m_model->columnCount(); ++col)
            if (!isColumnHidden(col))
                return m_model->index(next.row(), col);
        return next;
    }

    // Ctrl with a moving key (Ctrl+Home, Ctrl+End) selects where it lands, as the key alone
    // does; Qt moved only the focus and left the selection on the row before.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        if (event && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<const QKeyEvent*>(event);
            if ((key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_Space) {
                // A copy of the key event without Ctrl makes the base class choose the flags of
                // the plain key. Ctrl+Space is left alone, since it toggles the current cell.
                QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier, key->text());
                return QTableView::selectionCommand(index, &plain);
            }
        }
        return QTableView::selectionCommand(index, event);
    }

    // A character committed by an input method into a selected cell opens its editor as a
    // key does; Qt opens the editor but does not hand it the character, which was lost.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        // Text still being composed counts too, so the editor opens at the first keystroke of a
        // composition and not at its end.
        const bool typed = !e->commitString().isEmpty() || !e->preeditString().isEmpty();
        if (m_grid && typed && state() != QAbstractItemView::EditingState
            && edit(currentIndex(), QAbstractItemView::AnyKeyPressed, nullptr)) {
            // The event is passed on to the widget that holds the input, which is the editor's
            // focus proxy if it has one.
            if (QWidget* editor = m_delegate->Editor())
                QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, e);
            e->accept();
            return;
        }
        QTableView::inputMethodEvent(e);
    }

    // Sends GVN_SELCHANGING before Qt touches the selection and GVN_SELCHANGED after it, the
    // latter only if something really changed. The parent's answer to the first is not read, so it
    // cannot stop the change.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!m_grid) {
            QTableView::mousePressEvent(e);
            return;
        }
        CCellID cell = CellAt(e->position().toPoint());
        Snapshot before = Take();
        std::weak_ptr<bool> alive = m_grid->AliveToken();
        if (cell.IsValid() && m_grid->IsSelectable()) {
            m_grid->SendGridNotify(GVN_SELCHANGING, cell.row, cell.col);
            if (alive.expired())
                return;
        }
        QTableView::mousePressEvent(e);
        if (!alive.expired())
            NotifyIfChanged(before);
    }

    // Clicks are reported on release, when the selection is already up to date for the handler. A
    // release beside the cells still sends the notification, with the row and column of an empty
    // CCellID.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_grid) {
            QTableView::mouseReleaseEvent(e);
            return;
        }
        std::weak_ptr<bool> alive = m_grid->AliveToken();
        QTableView::mouseReleaseEvent(e);
        if (alive.expired())
            return;
        // Looked up after the base call and its token check, because CellAt reads the fixed row
        // count from the grid.
        CCellID cell = CellAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton)
            m_grid->SendGridNotify(NM_CLICK, cell.row, cell.col);
        else if (e->button() == Qt::RightButton)
            m_grid->SendGridNotify(NM_RCLICK, cell.row, cell.col);
    }

    // The parent hears of the double click before Qt, whose own handling may open the editor. If
    // the handler deletes the grid, Qt's part is left out.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (!m_grid) {
            QTableView::mouseDoubleClickEvent(e);
            return;
        }
        if (e->button() != Qt::LeftButton) {
            QTableView::mouseDoubleClickEvent(e);
            return;
        }
        CCellID cell = CellAt(e->position().toPoint());
        std::weak_ptr<bool> alive = m_grid->AliveToken();
        m_grid->SendGridNotify(NM_DBLCLK, cell.row, cell.col);
        if (!alive.expired())
            QTableView::mouseDoubleClickEvent(e);
    }

    // Lets Qt move the focus or start an edit, then reports a changed selection. Down, Page Down
    // or End that finishes on the last row also reports the end of the list, even if the focus was
    // there already, so a parent can add more rows on a repeated key.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_grid) {
            QTableView::keyPressEvent(e);
            return;
        }
        Snapshot before = Take();
        std::weak_ptr<bool> alive = m_grid->AliveToken();
        QTableView::keyPressEvent(e);
        if (alive.expired())
            return;
        NotifyIfChanged(before);
        const bool downward = e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown || e->key() == Qt::Key_End;
        QModelIndex current = currentIndex();
        // The token is checked again because NotifyIfChanged has just run the parent's code.
        if (downward && !alive.expired() && current.isValid() && current.row() == m_model->rowCount() - 1)
            NotifyReachedEnd();
    }

private:
    // Carries the last grid row and column -1, as the event belongs to no column. An empty list
    // reports nothing.
    void NotifyReachedEnd()
    {
        if (m_grid && m_model->rowCount() > 0)
            m_grid->SendGridNotify(GVN_REACHEDEND, m_grid->GetRowCount() - 1, -1);
    }
    // The selection and focus before an action, to compare with those after it. The indexes are
    // not persistent, so a snapshot is meant to live no longer than one event.
    struct Snapshot
    {
        QModelIndexList selected;
        QModelIndex current;
    };
    Snapshot Take() const
    {
        Snapshot s;
        if (selectionModel()) {
            s.selected = selectionModel()->selectedIndexes();
            s.current = selectionModel()->currentIndex();
        }
        return s;
    }
    // Compares the cheap things first, focus and number of cells, and sorts the lists only if
    // those agree. Sorting is needed because the same cells may be listed in a different order.
    void NotifyIfChanged(const Snapshot& before)
    {
        Snapshot after = Take();
        if (after.current == before.current && after.selected.size() == before.selected.size()) {
            QModelIndexList a = after.selected;
            QModelIndexList b = before.selected;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a == b)
                return;
        }
        // The notification names the focus cell, not the cells that were added or removed; the
        // handler has to ask the grid for those.
        CCellID focus = m_grid->GetFocusCell();
        m_grid->SendGridNotify(GVN_SELCHANGED, focus.row, focus.col);
    }
    // Gives grid coordinates, so the fixed rows are added: model row 4 under one fixed row is grid
    // row 5.
    CCellID CellAt(QPoint viewportPos) const
    {
        QModelIndex i = indexAt(viewportPos);
        if (!i.isValid())
            return CCellID();
        return CCellID(i.row() + m_grid->GetFixedRowCount(), i.column());
    }

    CGridCtrl* m_grid;
    GridModel* m_model;
    GridDelegate* m_delegate;
    EditCommitFilter* m_filter;
};

} // namespace win::detail

using win::detail::GridModel;
using win::detail::GridView;

// ---------------------------------------------------------------- construction

struct CGridCtrl::RefusedEdit
{
    // Follows the cell as rows are inserted; invalid once its row is gone or the rows reset.
    QPersistentModelIndex index;
    // The text from before the first refusal, not the one last refused, so that Escape goes back
    // past several failed attempts.
    std::string before;
};

// The default cells come first, then columns before rows, because a new row is built with as many
// cells as there are columns. The fixed counts come last; each enlarges the grid if it is larger
// than the rows or columns there are.
CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
    : m_crWindowColour(GetSysColor(COLOR_WINDOW))
    , m_crGridLineColour(RGB(192, 192, 192))
{
    for (int i = 0; i < 4; ++i) {
        m_defaultCells[i] = std::make_unique<CGridCell>();
        // Index 0 is the default for ordinary cells, 1 for fixed rows, 2 for fixed columns and 3
        // for cells in both, as GetDefaultCell works it out.
        bool fixed = i != 0;
        m_defaultCells[i]->SetFormat(fixed ? (DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS)
                                           : (DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS));
        m_defaultCells[i]->SetBackClr(fixed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        m_defaultCells[i]->SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
        m_defaultCells[i]->SetMargin(3);
    }
    SetColumnCount(nCols);
    SetRowCount(nRows);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl()
{
    // The window may be deleted later than this object: it must not read the cells.
    if (GridView* view = View())
        view->Detach();
    DestroyWindow();
}

void CGridCtrl::OnDestroy()
{
    // The window is deleted later, maybe after this object: an open cell editor's click
    // filter and the view must not reach the grid from then on.
    if (GridView* view = View())
        view->Detach();
    CWnd::OnDestroy();
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    return CWnd::CreateEx(0, "GridCtrl", "", dwStyle, rect, pParentWnd, nID, nullptr);
}

// Called by the window base to build the widget; a border is drawn only if the style asks for
// WS_BORDER.
QWidget* CGridCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    auto* view = new GridView(this, parent);
    if (!(DWORD(cs.style) & WS_BORDER))
        view->setFrameShape(QFrame::NoFrame);
    return view;
}

// Null until the window exists and again once it is gone. Setters that find null still keep the
// value in the store, and the WM_CREATE handling brings it to the view later.
GridView* CGridCtrl::View() const { return dynamic_cast<GridView*>(m_hWnd.data()); }

// Null without a window and also inside a batch. That is how setters stay quiet during an update:
// they test this pointer and skip their signals. BeginUpdate and EndUpdate go through View()
// instead, as they must reach the model.
GridModel* CGridCtrl::Model() const
{
    GridView* view = m_nUpdating ? nullptr : View();
    return view ? view->Model() : nullptr;
}

QModelIndex CGridCtrl::ViewIndex(int nRow, int nCol) const
{
    // None inside a batch: the view learns of the rows when it ends.
    GridModel* model = Model();
    return model ? model->index(nRow - m_nFixedRows, nCol) : QModelIndex();
}

// Opens a batch. Calls may nest, and only the outermost one acts, so its bAppendOnly holds for
// them all. For appended rows the model freezes its row count and the view keeps its selection and
// scroll position; otherwise a model reset begins and is finished by EndUpdate.
void CGridCtrl::BeginUpdate(BOOL bAppendOnly)
{
    if (m_nUpdating++ > 0)
        return;
    m_bAppendOnly = bAppendOnly != 0;
    m_nRowsBefore = GetRowCount();
    m_nUpdateRowHeight = GetDefaultRowHeight(); // measured once for the rows the update adds
    if (GridView* view = View()) {
        if (m_bAppendOnly)
            view->Model()->Freeze();
        else
            view->Model()->BeginReset();
    }
}

// Closes a batch; inner calls just count down, and a call without a matching BeginUpdate does
// nothing. Appended rows are announced as one insertion, and anything else ends in a reset with
// all sizes applied again.
void CGridCtrl::EndUpdate()
{
    if (m_nUpdating == 0 || --m_nUpdating > 0)
        return;
    GridView* view = View();
    if (!view)
        return;
    GridModel* model = view->Model();
    const int rows = GetRowCount();
    // Fewer rows than at the start cannot be announced as an insertion, so this case is a reset as
    // well.
    if (!m_bAppendOnly || rows < m_nRowsBefore) {
        if (m_bAppendOnly)
            model->BeginReset();
        model->Thaw();
        model->EndReset();
        ApplySizesToView();
        return;
    }
    // The range is inclusive and in model rows. With 1 fixed row, 21 rows before and 31 now, it is
    // 21 - 1 = 20 to 30 - 1 = 29, which makes 10 rows.
    if (rows > m_nRowsBefore)
        model->BeginInsert(m_nRowsBefore - m_nFixedRows, rows - 1 - m_nFixedRows);
    // Between the two insert calls on purpose: Qt expects the old row count when the insertion
    // begins and the new one when it ends.
    model->Thaw();
    if (rows > m_nRowsBefore)
        model->EndInsert();
    for (int r = m_nRowsBefore; r < rows; ++r)
        ApplyRowHeight(r);
}

QWidget* CGridCtrl::GetCellWidget() const
{
    GridView* view = View();
    return view ? view->viewport() : nullptr;
}

// On WM_CREATE the base runs first, then the colours, selection mode and sizes set before the
// window existed are carried over to it.
LRESULT CGridCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
        ApplyLooks();
        ApplySelectionMode();
        ApplySizesToView();
        return r;
    }
    // Asks the dialog to leave arrow keys and characters to the grid. Tab is not claimed, so
    // outside an open editor it can still move between controls.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

std::unique_ptr<CGridCell> CGridCtrl::NewCell() const { return std::make_unique<CGridCell>(); }

// Gives a row of m_nCols empty cells, taken from the spare rows if there are some. Reuse saves
// allocating every cell again when a long list is refilled.
CGridCtrl::Row CGridCtrl::NewRow()
{
    if (m_spareRows.empty()) {
        // The new vector holds null pointers, which must be filled before the row is used: the
        // other methods reach into cells without testing them.
        Row row(static_cast<size_t>(m_nCols));
        for (auto& cell : row)
            cell = NewCell();
        return row;
    }
    Row row = std::move(m_spareRows.back());
    m_spareRows.pop_back();
    for (auto& cell : row) {
        // Nothing a view set on the row's last use stays: colours, formats, data, state
        // and a combo type are gone.
        if (typeid(*cell) == typeid(CGridCell))
            cell->Reset();
        else
            cell = NewCell();
    }
    return row;
}

// Moves rows that are about to be deleted into the spare store. What it takes leaves an empty
// vector behind, so the caller must erase or shrink the range right afterwards. Rows with a
// different number of cells are skipped, because NewRow hands spare rows out without checking
// their length.
void CGridCtrl::KeepSpareRows(std::vector<Row>::iterator first, std::vector<Row>::iterator last)
{
    // About five pages: more is memory held for nothing once a long list is left.
    constexpr size_t kMaxSpareRows = 1000;
    for (; first != last && m_spareRows.size() < kMaxSpareRows; ++first)
        if (first->size() == static_cast<size_t>(m_nCols))
            m_spareRows.push_back(std::move(*first));
}

// Makes the view read everything again, which drops its selection; inside a batch it does nothing.
void CGridCtrl::ResetView()
{
    if (GridModel* model = Model()) {
        model->BeginReset();
        model->EndReset();
        ApplySizesToView();
    }
}

// ---------------------------------------------------------------- size

BOOL CGridCtrl::SetRowCount(int nRows)
{
    if (nRows < 0)
        return FALSE;
    // The fixed rows cannot outnumber the rows, so the fixed count shrinks along with them.
    if (nRows < m_nFixedRows)
        m_nFixedRows = nRows;
    GridModel* model = Model();
    if (model)
        model->BeginReset();
    int old = GetRowCount();
    if (nRows < old) {
        NotAppendOnly();
        // Before the resize, which would destroy the rows. Going from 5 rows to 3 hands over rows
        // 3 and 4.
        KeepSpareRows(m_cells.begin() + nRows, m_cells.end());
    }
    m_cells.resize(size_t(nRows));
    // Only the added rows get the default height; existing ones keep theirs.
    m_rowHeights.resize(size_t(nRows), GetDefaultRowHeight());
    // The resize left these rows without cells. They are filled before the reset ends, when the
    // view starts reading them.
    for (int r = old; r < nRows; ++r)
        m_cells[size_t(r)] = NewRow();
    if (model) {
        model->EndReset();
        ApplySizesToView();
    }
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return FALSE;
    // As with rows, the fixed columns cannot outnumber the columns.
    if (nCols < m_nFixedCols)
        m_nFixedCols = nCols;
    GridModel* model = Model();
    if (model)
        model->BeginReset();
    NotAppendOnly();
    // Spare rows have the old number of cells and would no longer fit.
    m_spareRows.clear();
    for (auto& row : m_cells) {
        size_t old = row.size();
        // Shrinking destroys the cells on the right with their contents. Growing adds null
        // pointers that the loop fills at once: from 3 to 5 columns, cells 3 and 4 are new.
        row.resize(size_t(nCols));
        for (size_t c = old; c < row.size(); ++c)
            row[c] = NewCell();
    }
    // New columns start 64 pixels wide; the others keep their width.
    m_colWidths.resize(size_t(nCols), 64);
    m_nCols = nCols;
    if (model) {
        model->EndReset();
        ApplySizesToView();
    }
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return FALSE;
    // Done before the reset below begins, because SetRowCount runs a reset of its own and the two
    // must not overlap.
    if (GetRowCount() < nFixedRows)
        SetRowCount(nFixedRows);
    GridModel* model = Model();
    if (model)
        model->BeginReset();
    NotAppendOnly();
    m_nFixedRows = nFixedRows;
    if (model) {
        model->EndReset();
        ApplySizesToView();
    }
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return FALSE;
    // SetColumnCount likewise has its own reset and must finish before this one starts.
    if (m_nCols < nFixedCols)
        SetColumnCount(nFixedCols);
    GridModel* model = Model();
    if (model)
        model->BeginReset();
    NotAppendOnly();
    m_nFixedCols = nFixedCols;
    if (model) {
        model->EndReset();
        ApplySizesToView();
    }
    return TRUE;
}

// ---------------------------------------------------------------- rows

int CGridCtrl::InsertRow(std::string_view heading, int nRow)
{
    // A negative nRow appends. The return value is the row really used, or -1 if the position lies
    // past the end or among the fixed rows, or if there are no columns to hold the heading.
    int rows = GetRowCount();
    if (nRow < 0 || nRow == rows)
        nRow = rows;
    if (nRow > rows || m_nCols <= 0)
        return -1;
    // Rows go among the cells, never into the heading rows.
    if (nRow < m_nFixedRows)
        return -1;
    // A row put in the middle is no longer a plain append, so a running batch has to know.
    if (nRow < rows)
        NotAppendOnly();
    Row cells = NewRow();
    cells[0]->SetText(heading);
    GridModel* model = Model();
    if (model)
        model->BeginInsert(nRow - m_nFixedRows, nRow - m_nFixedRows);
    m_cells.insert(m_cells.begin() + nRow, std::move(cells));
    // In a batch the height measured by BeginUpdate is used, which spares a font measurement for
    // each row.
    m_rowHeights.insert(m_rowHeights.begin() + nRow, m_nUpdating ? m_nUpdateRowHeight : GetDefaultRowHeight());
    if (model) {
        model->EndInsert();
        ApplyRowHeight(nRow);
    }
    return nRow;
}

// Adds nCount rows at the end and returns the first new row, or -1 for bad arguments. For row i,
// texts(i) must point to at least nTexts strings; they are swapped into the first cells, so no
// text is copied and the caller gets the cells' empty strings back. Other cells stay empty. Unlike
// InsertRow, one signal covers the whole block.
int CGridCtrl::AppendRows(int nCount, int nHeight, const std::function<std::string*(int)>& texts, int nTexts)
{
    const int first = GetRowCount();
    if (nCount <= 0 || m_nCols <= 0 || nHeight < 0 || first < m_nFixedRows || nTexts < 0 || nTexts > m_nCols
        || (nTexts > 0 && !texts))
        return -1;
    GridModel* model = Model();
    if (model)
        model->BeginInsert(first - m_nFixedRows, first + nCount - 1 - m_nFixedRows);
    // Room for the whole block at once, so that the outer list does not have to grow again on the
    // way.
    m_cells.reserve(size_t(first + nCount));
    for (int i = 0; i < nCount; ++i) {
        Row& row = m_cells.emplace_back(NewRow());
        if (nTexts > 0)
            for (std::string* text = texts(i); auto& cell : std::span(row).first(size_t(nTexts)))
                cell->SwapText(*text++);
    }
    m_rowHeights.resize(size_t(first + nCount), nHeight);
    if (model) {
        model->EndInsert();
        for (int r = first; r < first + nCount; ++r)
            ApplyRowHeight(r);
    }
    return first;
}

BOOL CGridCtrl::DeleteRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    // The model does not count fixed rows, so removing one cannot be announced as a removed row
    // and needs a reset.
    if (nRow < m_nFixedRows) {
        // A heading row leaves with the view rebuilt.
        NotAppendOnly();
        GridModel* model = Model();
        if (model)
            model->BeginReset();
        m_cells.erase(m_cells.begin() + nRow);
        m_rowHeights.erase(m_rowHeights.begin() + nRow);
        // The row below moves up but must not become a heading in its place.
        --m_nFixedRows;
        if (model) {
            model->EndReset();
            ApplySizesToView();
        }
        return TRUE;
    }
    NotAppendOnly();
    GridModel* model = Model();
    if (model)
        model->BeginRemove(nRow - m_nFixedRows, nRow - m_nFixedRows);
    // The range is this one row; its cells are moved out before the erase below closes the gap.
    KeepSpareRows(m_cells.begin() + nRow, m_cells.begin() + nRow + 1);
    m_cells.erase(m_cells.begin() + nRow);
    m_rowHeights.erase(m_rowHeights.begin() + nRow);
    if (model)
        model->EndRemove();
    return TRUE;
}

// Empties the list but keeps headings, columns and widths. The removed rows go to the spare store,
// so filling the list again can reuse their cells.
void CGridCtrl::DeleteNonFixedRows()
{
    int rows = GetRowCount();
    if (rows <= m_nFixedRows)
        return;
    NotAppendOnly();
    GridModel* model = Model();
    // Inclusive model rows: with 11 rows of which 1 is fixed, 0 to 9.
    if (model)
        model->BeginRemove(0, rows - m_nFixedRows - 1);
    KeepSpareRows(m_cells.begin() + m_nFixedRows, m_cells.end());
    m_cells.resize(size_t(m_nFixedRows));
    m_rowHeights.resize(size_t(m_nFixedRows));
    if (model)
        model->EndRemove();
}

// Removes the columns too, unlike DeleteNonFixedRows. SetColumnCount has to follow before
// InsertRow or AppendRows accept rows again.
BOOL CGridCtrl::DeleteAllItems()
{
    GridModel* model = Model();
    if (model)
        model->BeginReset();
    NotAppendOnly();
    m_spareRows.clear();
    m_cells.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_nCols = 0;
    m_nFixedRows = 0;
    m_nFixedCols = 0;
    if (model) {
        model->EndReset();
        ApplySizesToView();
    }
    return TRUE;
}

// ---------------------------------------------------------------- cells

BOOL CGridCtrl::IsValid(int nRow, int nCol) const
{
    return nRow >= 0 && nRow < GetRowCount() && nCol >= 0 && nCol < m_nCols;
}

// Returns null outside the grid, which the other methods use as their range check. The grid keeps
// ownership: the pointer stays good while rows are inserted, as cells are held one by one, but not
// after its row is deleted or the cell replaced.
CGridCell* CGridCtrl::GetCell(int nRow, int nCol) const
{
    if (!IsValid(nRow, nCol))
        return nullptr;
    return m_cells[size_t(nRow)][size_t(nCol)].get();
}

BOOL CGridCtrl::ReplaceCell(int nRow, int nCol, std::unique_ptr<CGridCell> cell)
{
    CGridCell* old = GetCell(nRow, nCol);
    if (!old || !cell)
        return FALSE;
    // The attributes are taken over first, since the next line destroys the old cell and makes
    // pointers to it invalid.
    cell->CopyFrom(*old);
    m_cells[size_t(nRow)][size_t(nCol)] = std::move(cell);
    RedrawCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, std::string_view text)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetText(text);
    if (GridModel* model = Model())
        model->CellChanged(nRow, nCol);
    return TRUE;
}

// Exchanges nCount texts with neighbouring cells of one row without copying; afterwards the array
// holds the cells' former texts. The whole range is checked beforehand, so either all the cells
// change or none does. With 5 columns, starting at 3, at most 2 texts fit.
BOOL CGridCtrl::SwapRowTexts(int nRow, int nFirstCol, std::string* texts, int nCount)
{
    if (nCount <= 0 || !IsValid(nRow, nFirstCol) || nFirstCol + nCount > m_nCols)
        return FALSE;
    Row& row = m_cells[size_t(nRow)];
    for (int c = 0; c < nCount; ++c)
        row[size_t(nFirstCol + c)]->SwapText(texts[c]);
    if (GridModel* model = Model()) // none during an update: the view hears of it at its end
        model->RowChanged(nRow, nFirstCol, nFirstCol + nCount - 1);
    return TRUE;
}

std::string CGridCtrl::GetItemText(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->Text() : std::string();
}

BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    // Selection and focus belong to the view; the kit keeps only the lasting bits.
    cell->SetState(state & ~(GVIS_SELECTED | GVIS_FOCUSED));
    GridView* view = View();
    // Invalid inside a batch; the lasting bits are stored then, but selection and focus are not
    // touched.
    const QModelIndex i = ViewIndex(nRow, nCol);
    if (view && i.isValid() && !IsCellFixed(nRow, nCol) && view->selectionModel()) {
        // The bits only add: a state without GVIS_SELECTED does not deselect the cell.
        if (state & GVIS_SELECTED)
            view->selectionModel()->select(i, QItemSelectionModel::Select);
        if (state & GVIS_FOCUSED)
            view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    RedrawCell(nRow, nCol);
    return TRUE;
}

// Puts the answer together from three sources: the stored bits, the cell's position for the fixed
// bits, and the view for selection and focus.
UINT CGridCtrl::GetItemState(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return 0;
    UINT state = cell->GetState();
    if (IsCellFixed(nRow, nCol))
        state |= GVIS_FIXED | (nRow < m_nFixedRows ? GVIS_FIXEDROW : 0) | (nCol < m_nFixedCols ? GVIS_FIXEDCOL : 0);
    if (IsCellSelected(nRow, nCol))
        state |= GVIS_SELECTED;
    CCellID focus = GetFocusCell();
    if (focus.row == nRow && focus.col == nCol)
        state |= GVIS_FOCUSED;
    return state;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetFormat(nFormat);
    RedrawCell(nRow, nCol);
    return TRUE;
}

// Chooses the default cell by position. Indexes outside the grid that are not in a fixed range
// fall to the ordinary default, so the getters below have an answer even without a cell.
const CGridCell& CGridCtrl::DefaultFor(int nRow, int nCol) const
{
    bool fixedRow = nRow >= 0 && nRow < m_nFixedRows;
    bool fixedCol = nCol >= 0 && nCol < m_nFixedCols;
    return *GetDefaultCell(fixedRow, fixedCol);
}

// The cell's own format if it has one, otherwise the default for its kind. The default is looked
// up on each call, so changing a default cell also affects existing cells that follow it.
UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (cell && cell->GetFormat() != UINT(-1))
        return cell->GetFormat();
    return DefaultFor(nRow, nCol).GetFormat();
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetBackClr(cr);
    RedrawCell(nRow, nCol);
    return TRUE;
}

// CLR_DEFAULT stands for "not set", so giving a cell that colour makes it follow its default
// again.
COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (cell && cell->GetBackClr() != CLR_DEFAULT)
        return cell->GetBackClr();
    return DefaultFor(nRow, nCol).GetBackClr();
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetTextClr(cr);
    RedrawCell(nRow, nCol);
    return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (cell && cell->GetTextClr() != CLR_DEFAULT)
        return cell->GetTextClr();
    return DefaultFor(nRow, nCol).GetTextClr();
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    // The data value is never drawn, so no repaint is needed.
    cell->SetData(lParam);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetData() : 0;
}

BOOL CGridCtrl::SetItemImage(int nRow, int nCol, int iImage)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetImage(iImage);
    RedrawCell(nRow, nCol);
    return TRUE;
}

int CGridCtrl::GetItemImage(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetImage() : -1;
}

// Does not check the range: a negative row or column counts as fixed. Use IsValid where that
// matters.
BOOL CGridCtrl::IsCellFixed(int nRow, int nCol) const { return nRow < m_nFixedRows || nCol < m_nFixedCols; }

// Needs all of these: an existing cell, editing switched on for the grid, a position outside the
// fixed area and no GVIS_READONLY. The model's flags and EditCell both ask here, so user and code
// follow one rule.
BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    return cell && m_bEditable && !IsCellFixed(nRow, nCol) && !(cell->GetState() & GVIS_READONLY);
}

CGridCell* CGridCtrl::GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const
{
    // Row counts 1 and column 2, so a cell fixed both ways gives 1 + 2 = 3.
    int i = (bFixedRow ? 1 : 0) + (bFixedCol ? 2 : 0);
    return m_defaultCells[i].get();
}

// ---------------------------------------------------------------- looks

void CGridCtrl::ApplyLooks()
{
    // Without a window the colour just stays in m_crWindowColour and is applied on WM_CREATE.
    GridView* view = View();
    if (!view)
        return;
    // The palette colours the area beside and below the cells; the cells themselves are filled by
    // PaintCell.
    QPalette pal = view->viewport()->palette();
    pal.setColor(QPalette::Base, win::detail::ToColor(m_crWindowColour));
    pal.setColor(QPalette::Window, win::detail::ToColor(m_crWindowColour));
    view->viewport()->setPalette(pal);
    view->viewport()->setAutoFillBackground(true);
    QHeaderView* header = view->horizontalHeader();
    QPalette hp = header->palette();
    // The header gets the window colour too, so the part to the right of the last heading matches
    // the rest.
    for (auto role : { QPalette::Base, QPalette::Window, QPalette::Button })
        hp.setColor(role, win::detail::ToColor(m_crWindowColour));
    header->setPalette(hp);
    header->viewport()->setPalette(hp);
    header->viewport()->setAutoFillBackground(true);
    view->viewport()->update();
    header->viewport()->update();
}

void CGridCtrl::SetBkColor(COLORREF clr)
{
    m_crWindowColour = clr;
    ApplyLooks();
}

void CGridCtrl::SetFixedBkColor(COLORREF clr)
{
    // Indexes 1 to 3 are the three fixed kinds. Cells with a colour of their own do not change.
    for (int i = 1; i < 4; ++i)
        m_defaultCells[i]->SetBackClr(clr);
    Refresh();
}

COLORREF CGridCtrl::GetFixedBkColor() const { return m_defaultCells[1]->GetBackClr(); }

void CGridCtrl::SetTextBkColor(COLORREF clr)
{
    m_defaultCells[0]->SetBackClr(clr);
    Refresh();
}

COLORREF CGridCtrl::GetTextBkColor() const { return m_defaultCells[0]->GetBackClr(); }

void CGridCtrl::SetFixedTextColor(COLORREF clr)
{
    for (int i = 1; i < 4; ++i)
        m_defaultCells[i]->SetTextClr(clr);
    Refresh();
}

void CGridCtrl::SetTextColor(COLORREF clr)
{
    m_defaultCells[0]->SetTextClr(clr);
    Refresh();
}

void CGridCtrl::SetGridLines(int nWhichLines)
{
    m_nGridLines = nWhichLines;
    Refresh();
}

void CGridCtrl::SetGridLineColor(COLORREF clr)
{
    m_crGridLineColour = clr;
    Refresh();
}

void CGridCtrl::SetImageList(CImageList* pList)
{
    // The list is only pointed to and is read on painting and measuring, so it must live as long
    // as the grid uses it.
    m_pImageList = pList;
    Refresh();
}

// ---------------------------------------------------------------- behaviour

void CGridCtrl::SetEditable(BOOL bEditable)
{
    // Cleared before the open edit is committed. If the parent then asks for the cell to be edited
    // again, EditCell fails and the old text comes back.
    m_bEditable = bEditable != 0;
    if (!m_bEditable)
        EndEditing();
}

void CGridCtrl::ApplySelectionMode()
{
    GridView* view = View();
    if (!view)
        return;
    // Brings the three switches to the view together, as they depend on each other: single
    // selection applies in list mode only, and disabled selection overrides both.
    view->setSelectionBehavior(m_bListMode ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (!m_bEnableSelection)
        view->setSelectionMode(QAbstractItemView::NoSelection);
    else if (m_bListMode && m_bSingleRowSelection)
        view->setSelectionMode(QAbstractItemView::SingleSelection);
    else
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CGridCtrl::SetListMode(BOOL bEnableListMode)
{
    m_bListMode = bEnableListMode != 0;
    ApplySelectionMode();
}

void CGridCtrl::SetSingleRowSelection(BOOL bSing)
{
    m_bSingleRowSelection = bSing != 0;
    ApplySelectionMode();
}

void CGridCtrl::EnableSelection(BOOL bEnable)
{
    m_bEnableSelection = bEnable != 0;
    if (!m_bEnableSelection)
        ResetSelectedRange();
    ApplySelectionMode();
}

// ---------------------------------------------------------------- selection and focus

CCellRange CGridCtrl::GetSelectedCellRange() const
{
    // Returns the smallest rectangle around the selected cells, which may enclose unselected ones
    // when the selection has gaps. Without a selection the bounds stay at -1.
    GridView* view = View();
    if (!view || !view->selectionModel())
        return CCellRange();
    const QItemSelection selection = view->selectionModel()->selection();
    int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        int top = range.top() + m_nFixedRows;
        int bottom = range.bottom() + m_nFixedRows;
        // Selected rows also span the fixed columns, which are cut off here. With 5 columns, 1 of
        // them fixed, a row's range 0 to 4 becomes 1 to 4; a range lying wholly in fixed columns
        // is skipped.
        int left = std::max(range.left(), m_nFixedCols);
        int right = range.right();
        if (left > right)
            continue;
        minRow = minRow < 0 ? top : std::min(minRow, top);
        maxRow = std::max(maxRow, bottom);
        minCol = minCol < 0 ? left : std::min(minCol, left);
        maxCol = std::max(maxCol, right);
    }
    return CCellRange(minRow, minCol, maxRow, maxCol);
}

BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const
{
    GridView* view = View();
    if (!view || !view->selectionModel() || !IsValid(nRow, nCol) || IsCellFixed(nRow, nCol))
        return FALSE;
    return view->selectionModel()->isSelected(ViewIndex(nRow, nCol));
}

// Counts cells, not rows: in list mode one selected row of 5 columns with 1 fixed gives 4.
int CGridCtrl::GetSelectedCount() const
{
    GridView* view = View();
    if (!view || !view->selectionModel())
        return 0;
    int n = 0;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
        if (i.column() >= m_nFixedCols)
            ++n;
    return n;
}

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL, BOOL bSelectCells)
{
    GridView* view = View();
    if (!view || !view->selectionModel())
        return;
    QItemSelectionModel* sel = view->selectionModel();
    // Limits the range to cells that can be selected. If nothing is left, or bSelectCells is
    // false, the old selection is just cleared.
    nMinRow = std::max(nMinRow, m_nFixedRows);
    nMinCol = std::max(nMinCol, m_nFixedCols);
    nMaxRow = std::min(nMaxRow, GetRowCount() - 1);
    nMaxCol = std::min(nMaxCol, m_nCols - 1);
    CCellRange range(nMinRow, nMinCol, nMaxRow, nMaxCol);
    if (!range.IsValid() || !bSelectCells) {
        sel->clearSelection();
        return;
    }
    GridModel* model = Model();
    QModelIndex topLeft = model->index(nMinRow - m_nFixedRows, nMinCol);
    QModelIndex bottomRight = model->index(nMaxRow - m_nFixedRows, nMaxCol);
    // The focus moves without selecting, so that the next line alone decides what is selected.
    sel->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, BOOL bForceRepaint, BOOL bSelectCells)
{
    SetSelectedRange(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol(), bForceRepaint,
                     bSelectCells);
}

void CGridCtrl::ResetSelectedRange()
{
    if (GridView* view = View(); view && view->selectionModel())
        view->selectionModel()->clearSelection();
}

CCellID CGridCtrl::GetFocusCell() const
{
    GridView* view = View();
    if (!view || !view->selectionModel())
        return CCellID();
    QModelIndex i = view->selectionModel()->currentIndex();
    if (!i.isValid())
        return CCellID();
    return CCellID(i.row() + m_nFixedRows, i.column());
}

// Returns the cell that had the focus before. A row or column outside the grid, or a fixed row,
// takes the focus away; the selection is left as it is.
CCellID CGridCtrl::SetFocusCell(int nRow, int nCol)
{
    CCellID old = GetFocusCell();
    GridView* view = View();
    if (!view || !view->selectionModel())
        return old;
    if (!IsValid(nRow, nCol) || nRow < m_nFixedRows)
        view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else if (QModelIndex i = ViewIndex(nRow, nCol); i.isValid())
        view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    return old;
}

void CGridCtrl::EnsureVisible(int nRow, int nCol)
{
    if (GridView* view = View(); view && IsValid(nRow, nCol) && nRow >= m_nFixedRows)
        view->scrollTo(ViewIndex(nRow, nCol));
}

CCellID CGridCtrl::GetCellFromPt(CPoint point) const
{
    GridView* view = View();
    if (!view)
        return CCellID();
    // The point is relative to the whole control, but cells are found relative to the viewport,
    // which begins below the header.
    QPoint p = view->viewport()->mapFrom(view, QPoint(point.x, point.y));
    if (view->viewport()->rect().contains(p)) {
        QModelIndex i = view->indexAt(p);
        return i.isValid() ? CCellID(i.row() + m_nFixedRows, i.column()) : CCellID();
    }
    // Not over the body, so the header is tried; a hit there is reported as row 0 however many
    // fixed rows there are.
    QHeaderView* header = view->horizontalHeader();
    QPoint h = header->mapFrom(view, QPoint(point.x, point.y));
    if (m_nFixedRows > 0 && header->isVisible() && header->rect().contains(h)) {
        int col = header->logicalIndexAt(h.x());
        return col >= 0 ? CCellID(0, col) : CCellID();
    }
    return CCellID();
}

// Gives the cell's place within the control. Qt's right and bottom are the last pixel inside,
// while a RECT's lie one beyond: a cell at x = 10 with width 50 has right 59 in Qt and 60 here.
BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect) const
{
    GridView* view = View();
    if (!view || !pRect || !IsValid(nRow, nCol))
        return FALSE;
    QRect r;
    if (nRow < m_nFixedRows) {
        QHeaderView* header = view->horizontalHeader();
        // The header stands for the fixed rows as a whole, so each of them gets the header's full
        // height.
        r = QRect(header->sectionViewportPosition(nCol), 0, header->sectionSize(nCol), header->height());
        r.moveTopLeft(header->mapTo(view, r.topLeft()));
    } else {
        r = view->visualRect(ViewIndex(nRow, nCol));
        if (!r.isValid())
            return FALSE;
        r.moveTopLeft(view->viewport()->mapTo(view, r.topLeft()));
    }
    *pRect = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    return TRUE;
}

// ---------------------------------------------------------------- editing

LRESULT CGridCtrl::SendGridNotify(UINT code, int nRow, int nCol)
{
    NM_GRIDVIEW nm {};
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iRow = nRow;
    nm.iColumn = nCol;
    return NotifyParent(&nm.hdr);
}

BOOL CGridCtrl::IsEditing() const
{
    GridView* view = View();
    return view && view->Delegate()->Editor() != nullptr;
}

BOOL CGridCtrl::EditCell(int nRow, int nCol)
{
    GridView* view = View();
    if (!view || !IsCellEditable(nRow, nCol))
        return FALSE;
    QModelIndex i = ViewIndex(nRow, nCol);
    if (!i.isValid())
        return FALSE;
    // The focus moves to the cell first, without changing the selection, so the editor opens on
    // the current cell.
    view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    return view->StartEdit(i) ? TRUE : FALSE;
}

// Commits and closes the open editor; without one it does nothing. The parent may refuse the text
// while this runs, so callers that depend on the result have to look for a refused edit
// afterwards.
void CGridCtrl::EndEditing()
{
    GridView* view = View();
    if (!view)
        return;
    auto* delegate = view->Delegate();
    QWidget* editor = delegate->Editor();
    if (!editor)
        return;
    // Let go of before the commit, so that IsEditing is already false for the parent's handler and
    // a nested call finds no editor to commit again.
    delegate->Forget();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Stores the text first and then asks the parent, so its handler can read the new text from the
// cell. GVN_EDITAGAIN keeps the typed text and reopens the editor, another negative answer
// restores the old text, and the rest accepts.
void CGridCtrl::CommitEdit(int nRow, int nCol, const std::string& text)
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return;
    // A cell refused before shows the text typed; Escape must still bring back the one before.
    const bool again = m_pRefused && m_pRefused->index == ViewIndex(nRow, nCol);
    // Copied before SetItemText overwrites it, and before the reset below deletes the earlier
    // record.
    std::string old = again ? m_pRefused->before : cell->Text();
    m_pRefused.reset();
    SetItemText(nRow, nCol, text);
    std::weak_ptr<bool> alive = AliveToken();
    LRESULT r = SendGridNotify(GVN_ENDLABELEDIT, nRow, nCol);
    // The handler may have deleted the grid; no member may be used after that.
    if (alive.expired())
        return;
    if (r == GVN_EDITAGAIN) {
        // The index is persistent, so rows inserted above the cell before the editor opens again
        // do not lead to the wrong one.
        m_pRefused = std::make_unique<RefusedEdit>(RefusedEdit { ViewIndex(nRow, nCol), std::move(old) });
        // The editor that committed is still open here; the new one follows its closing.
        if (GridView* view = View())
            QMetaObject::invokeMethod(view, [this, alive] {
                if (!alive.expired())
                    EditRefusedAgain();
            }, Qt::QueuedConnection);
    } else if (r < 0) {
        SetItemText(nRow, nCol, old);
    }
}

void CGridCtrl::EditRefusedAgain()
{
    GridView* view = View();
    // This runs later from the event queue, so things may have changed: the refusal may be settled
    // or another editor open.
    if (!m_pRefused || !view || IsEditing())
        return;
    const QModelIndex index = m_pRefused->index;
    if (!index.isValid()) {
        m_pRefused.reset(); // the rows were read again: the refused text went with them
        return;
    }
    const int row = index.row() + m_nFixedRows;
    // Refilling or clicking may have moved the focus; the refused cell, or its row in list mode,
    // becomes the selection again.
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | (m_bListMode ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    // The parent may refuse to open the cell, or it may have become read-only. The refused text
    // must not stay then.
    if (!EditCell(row, index.column()))
        RevertRefused();
}

void CGridCtrl::RevertRefused()
{
    if (!m_pRefused)
        return;
    // Taken out of the member first, so the grid no longer counts as having a refused edit when
    // the cell is written.
    const std::unique_ptr<RefusedEdit> refused = std::move(m_pRefused);
    if (refused->index.isValid())
        SetItemText(refused->index.row() + m_nFixedRows, refused->index.column(), refused->before);
}

BOOL CGridCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Handles Enter, Tab and Escape before the dialog does, but only while a cell is being edited.
    // With a popup open, such as the combo's list, the keys belong to that. Returning TRUE ends
    // the handling, so Enter does not also press the dialog's default button.
    if (pMsg->message == WM_KEYDOWN && IsEditing() && !QApplication::activePopupWidget()) {
        GridView* view = View();
        switch (pMsg->wParam) {
        case VK_RETURN:
            EndEditing();
            view->setFocus();
            return TRUE;
        case VK_TAB: {
            std::weak_ptr<bool> alive = AliveToken();
            EndEditing();
            // Either the grid is gone or the text was refused; in both cases the focus must not
            // move on to the next cell.
            if (alive.expired() || HasRefusedEdit())
                return TRUE;
            view->setFocus();
            view->StepByTab((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
            return TRUE;
        }
        case VK_ESCAPE: {
            auto* delegate = view->Delegate();
            QWidget* editor = delegate->Editor();
            // Nothing is committed here: the editor closes with the revert hint, whose handler in
            // GridView also restores a text refused earlier.
            delegate->Forget();
            emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            view->setFocus();
            return TRUE;
        }
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------- sizes

int CGridCtrl::GetDefaultRowHeight() const
{
    // Uses the window's font, or the application's before there is a window. A font 16 pixels high
    // gives rows of 22.
    QFont font = m_hWnd ? m_hWnd->font() : QApplication::font();
    return QFontMetrics(font).height() + 6;
}

void CGridCtrl::ApplyColumnWidth(int nCol)
{
    GridView* view = View();
    if (!view || nCol < 0 || nCol >= m_nCols)
        return;
    // Keeps the resize signals sent below from being stored as if the user had dragged the column.
    view->m_applying = true;
    QHeaderView* header = view->horizontalHeader();
    int w = m_colWidths[size_t(nCol)];
    // Only what differs: the view lays itself out again on every change.
    if (w <= 0) {
        if (!header->isSectionHidden(nCol))
            header->hideSection(nCol);
    } else {
        if (header->isSectionHidden(nCol))
            header->showSection(nCol);
        if (header->sectionSize(nCol) != w)
            header->resizeSection(nCol, w);
    }
    view->m_applying = false;
}

void CGridCtrl::ApplyRowHeight(int nRow)
{
    // Inside a batch the view does not know the new rows yet; EndUpdate applies their heights.
    GridView* view = m_nUpdating ? nullptr : View();
    if (!view || nRow < 0 || nRow >= GetRowCount())
        return;
    if (nRow < m_nFixedRows) {
        int h = 0;
        // The header is as high as the fixed rows together, so a change to one of them means
        // adding them all up again; at least 1 pixel remains.
        for (int r = 0; r < m_nFixedRows; ++r)
            h += m_rowHeights[size_t(r)];
        view->horizontalHeader()->setFixedHeight(std::max(h, 1));
        return;
    }
    int h = m_rowHeights[size_t(nRow)];
    QHeaderView* vh = view->verticalHeader();
    // The vertical header counts model rows, so the fixed rows come off.
    const int section = nRow - m_nFixedRows;
    if (h <= 0) {
        vh->hideSection(section);
        return;
    }
    // A page of rows is laid out at once: only sections that differ are touched (a hidden
    // section's size reads 0, so one question finds a shown one of the right height).
    if (vh->sectionSize(section) == h)
        return;
    if (vh->isSectionHidden(section))
        vh->showSection(section);
    if (vh->sectionSize(section) != h)
        vh->resizeSection(section, h);
}

// Brings the stored sizes to the view after a reset.
void CGridCtrl::ApplySizesToView()
{
    GridView* view = View();
    if (!view)
        return;
    view->horizontalHeader()->setVisible(m_nFixedRows > 0);
    for (int c = 0; c < m_nCols; ++c)
        ApplyColumnWidth(c);
    // One call is enough for the fixed rows, since it sums them all.
    if (m_nFixedRows > 0)
        ApplyRowHeight(0);
    // Rows of one height, none hidden (a list page): the header sets them all in one pass,
    // where asking each row's section costs the header a lookup apiece.
    const auto first = m_rowHeights.begin() + std::min<std::ptrdiff_t>(m_nFixedRows, std::ssize(m_rowHeights));
    QHeaderView* vh = view->verticalHeader();
    // The short way needs rows to set, a height above 0, no hidden section, which would stay
    // hidden, and equal heights throughout. Otherwise each row is applied by itself.
    if (first != m_rowHeights.end() && *first > 0 && vh->hiddenSectionCount() == 0
        && std::all_of(first, m_rowHeights.end(), [h = *first](int x) { return x == h; })) {
        vh->setDefaultSectionSize(*first);
        return;
    }
    for (int r = m_nFixedRows; r < GetRowCount(); ++r)
        ApplyRowHeight(r);
}

// Width 0 hides the column and is valid; negative widths are refused. The value is kept even
// without a window.
BOOL CGridCtrl::SetColumnWidth(int nCol, int width)
{
    if (nCol < 0 || nCol >= m_nCols || width < 0)
        return FALSE;
    m_colWidths[size_t(nCol)] = width;
    ApplyColumnWidth(nCol);
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= m_nCols)
        return 0;
    return m_colWidths[size_t(nCol)];
}

// Height 0 hides a row below the headings, and a later height above 0 shows it again.
BOOL CGridCtrl::SetRowHeight(int nRow, int height)
{
    if (nRow < 0 || nRow >= GetRowCount() || height < 0)
        return FALSE;
    m_rowHeights[size_t(nRow)] = height;
    ApplyRowHeight(nRow);
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return 0;
    return m_rowHeights[size_t(nRow)];
}

// Returns the width at which the cell's longest line fits. Text of 40 pixels with margin 3 needs
// 40 + 6 + 2 = 48; an image 16 wide adds 16 + 3, giving 67. PaintCell takes off the same amounts,
// so a column of this width does not shorten the text.
int CGridCtrl::MeasureCellWidth(int nRow, int nCol) const
{
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return 0;
    QFont font = m_hWnd ? m_hWnd->font() : QApplication::font();
    QFontMetrics fm(font);
    int width = 0;
    for (const QString& line : win::detail::DisplayText(cell->Text()).split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    UINT margin = cell->GetMargin() != UINT(-1) ? cell->GetMargin() : DefaultFor(nRow, nCol).GetMargin();
    width += 2 * int(margin) + 2;
    if (m_pImageList && cell->GetImage() >= 0)
        width += m_pImageList->GetImageSize().cx + int(margin);
    return width;
}

// Fits the column to its widest cell, headings and data as the style asks, with at least 8 pixels
// so it does not vanish. It measures each chosen row, so the cost grows with the list.
BOOL CGridCtrl::AutoSizeColumn(int nCol, UINT nAutoSizeStyle)
{
    if (nCol < 0 || nCol >= m_nCols)
        return FALSE;
    bool header = nAutoSizeStyle == GVS_DEFAULT || (nAutoSizeStyle & GVS_HEADER);
    bool data = nAutoSizeStyle == GVS_DEFAULT || (nAutoSizeStyle & GVS_DATA);
    int width = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        bool fixed = r < m_nFixedRows;
        if ((fixed && header) || (!fixed && data))
            width = std::max(width, MeasureCellWidth(r, nCol));
    }
    return SetColumnWidth(nCol, std::max(width, 8));
}

void CGridCtrl::AutoSizeColumns(UINT nAutoSizeStyle)
{
    for (int c = 0; c < m_nCols; ++c)
        AutoSizeColumn(c, nAutoSizeStyle);
}

void CGridCtrl::AutoSizeRows()
{
    QFont font = m_hWnd ? m_hWnd->font() : QApplication::font();
    QFontMetrics fm(font);
    for (int r = 0; r < GetRowCount(); ++r) {
        int lines = 1;
        for (int c = 0; c < m_nCols; ++c)
            lines = std::max(lines, int(win::detail::DisplayText(GetItemText(r, c)).count(QLatin1Char('\n'))) + 1);
        // Room for the cell with the most line breaks: two lines of a 16 pixel font give 2 * 16 +
        // 6 = 38. One line gives the default row height. Lines wrapped for lack of width are not
        // counted.
        SetRowHeight(r, lines * fm.height() + 6);
    }
}

void CGridCtrl::AutoSize(UINT nAutoSizeStyle)
{
    // Columns and rows do not affect each other here, as row heights depend on line breaks alone.
    AutoSizeColumns(nAutoSizeStyle);
    AutoSizeRows();
}

// ---------------------------------------------------------------- painting

BOOL CGridCtrl::RedrawCell(int nRow, int nCol)
{
    // FALSE inside a batch or without a window; the setters that call this ignore it, since the
    // store already holds the new value.
    GridModel* model = Model();
    if (!model || !IsValid(nRow, nCol))
        return FALSE;
    model->CellChanged(nRow, nCol);
    // The model signals the header for row 0 only, so a change in a fixed row repaints the header
    // directly.
    if (nRow < m_nFixedRows)
        View()->horizontalHeader()->viewport()->update();
    return TRUE;
}

BOOL CGridCtrl::RedrawRow(int nRow)
{
    GridView* view = View();
    if (!view || nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    if (nRow < m_nFixedRows) {
        view->horizontalHeader()->viewport()->update();
        return TRUE;
    }
    QModelIndex first = ViewIndex(nRow, 0);
    QRect r = view->visualRect(first);
    // The first cell gives the row's position and height; the strip then runs the full width of
    // the viewport.
    view->viewport()->update(QRect(0, r.top(), view->viewport()->width(), r.height()));
    return TRUE;
}

BOOL CGridCtrl::RedrawColumn(int nCol)
{
    GridView* view = View();
    if (!view || nCol < 0 || nCol >= m_nCols)
        return FALSE;
    view->viewport()->update();
    view->horizontalHeader()->viewport()->update();
    return TRUE;
}

// Repaints body and header without a model signal. It suits changes of looks, where rows, columns
// and sizes stay the same.
void CGridCtrl::Refresh()
{
    if (GridView* view = View()) {
        view->viewport()->update();
        view->horizontalHeader()->viewport()->update();
    }
}
