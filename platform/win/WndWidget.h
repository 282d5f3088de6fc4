#pragma once
// The widget of a generic window: an outer widget that draws the border (WS_BORDER,
// WS_EX_CLIENTEDGE) and holds the window's scroll bars, around an inner client widget
// that holds the children and receives painting and input. Internal to the layer.

#include <QWidget>

class QScrollBar;

class WndWidget : public QWidget
{
public:
    WndWidget(QWidget* parent, Qt::WindowFlags flags);

    QWidget* Client() const { return m_pClient; }
    QScrollBar* Bar(int nBar, bool create);
    void SetBorder(int width, bool sunken);
    void SetBarVisible(int nBar, bool visible);
    bool IsBarVisible(int nBar) const { return m_bBarVisible[nBar]; }
    void Relayout();
    // A menu bar above the client part (top-level windows).
    void SetMenuBar(QWidget* bar);
    QWidget* MenuBar() const { return m_pMenuBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_pClient;
    QScrollBar* m_pBars[2] = { nullptr, nullptr };
    bool m_bBarVisible[2] = { false, false };
    QWidget* m_pMenuBar = nullptr;
    int m_nBorder = 0;
    bool m_bSunken = false;
};
