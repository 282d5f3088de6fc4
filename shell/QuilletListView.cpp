/*
 * Builds a view with a row of three buttons above a splitter holding three multi-line edit boxes.
 * OnCreate makes the controls and hands the toolbar and the splitter to a layout, which OnSize
 * runs again with each new size. The edit and find commands end here without effect, while the
 * third button's command goes on to the base class.
 */
#include "shell/QuilletListView.h"

#include "platform/win/Cursor.h"
#include "shared/ui/ImageButton.h"

namespace {
constexpr UINT kEdit = 32793;
constexpr UINT kFind = 32784;
constexpr UINT kChat = 32809;
} // namespace

CQuilletListView::CQuilletListView() = default;
CQuilletListView::~CQuilletListView() = default;

BOOL CQuilletListView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    // The borders are removed after the base class has filled in the structure, so none that it
    // sets there survives.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style &= ~LONG(WS_BORDER);
    SetClassCursor(LoadCursor(nullptr, IDC_ARROW));
    SetClassBackground(CLR_INVALID);
    return TRUE;
}

int CQuilletListView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    m_wndToolbar.Create(CRect(0, 0, 0, 0), this, 0, WS_CHILD | WS_VISIBLE);
    CLayoutRow* pRow = m_wndToolbar.AddRow(20, 2);
    struct Button
    {
        const char* text;
        UINT id;
    };
    for (const Button& b : { Button { "编辑", kEdit }, Button { "查找", kFind }, Button { "QQ联系", kChat } }) {
        // A button that could not be added comes back null and is skipped; the others still get
        // their style and pictures.
        if (CImageButton* pButton = m_wndToolbar.AddButton(pRow, b.text, b.id, 80, 1)) {
            pButton->ModifyStyle(0, WS_GROUP | WS_TABSTOP);
            pButton->SetBitmaps(135, RGB(255, 255, 255));
        }
    }
    m_wndToolbar.AddRow(5, 2);

    m_layout.m_pOwner = this;
    m_layout.m_nSpacing = 0;
    CLayoutRow* pTop = m_layout.AddRow(28, 2);
    pTop->m_nSpacing = 0;
    pTop->AddItem(&m_wndToolbar, 100, 0);
    CLayoutRow* pBody = m_layout.AddRow(100, 0);
    pBody->m_nSpacing = 0;
    pBody->AddItem(&m_wndSplitter, 100, 0);

    m_wndSplitter.Create(this, 2, 3, 0xE900);
    // The middle pane is given twice the size of each outer one.
    const int sizes[3] = { 100, 200, 100 };
    for (int i = 0; i < 3; ++i) {
        // The splitter is the parent of the boxes, and their ids are the pane index plus one, 1 to
        // 3. ES_WANTRETURN lets Enter start a new line in the text.
        m_wndEdit[i].Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                            CRect(0, 0, 0, 0), &m_wndSplitter, UINT(i + 1));
        m_wndSplitter.SetPane(i, &m_wndEdit[i]);
        m_wndSplitter.SetPaneSize(i, sizes[i]);
    }

    // The toolbar and the boxes were created with empty rectangles, so this first pass gives the
    // view its arrangement without waiting for a size message.
    CRect rect;
    GetClientRect(&rect);
    m_layout.Layout(rect.Width(), rect.Height());
    return 0;
}

void CQuilletListView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_layout.Layout(cx, cy);
}

BOOL CQuilletListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kEdit || id == kFind)
        return TRUE; // the work list has no data behind it yet
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CQuilletListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The grid (8001) this view would react to does not exist; nothing to forward.
    return CWnd::OnNotify(wParam, lParam, pResult);
}
