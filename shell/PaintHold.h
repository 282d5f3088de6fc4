#pragma once
// Keeps a shown window from painting until another window of the program has first painted,
// or until released: at start-up the frame waits for the login in front of it, so the
// login (what the user acts on) reaches the screen first and the frame's navigation bar
// pictures and the image formats they need are read after it.

#include <QObject>
#include <QPointer>

class QWidget;

class CPaintHold : public QObject
{
public:
    // Stops `held` painting from now on.
    explicit CPaintHold(QWidget* held);
    // Releases the hold.
    ~CPaintHold() override;

    // Lets the held window paint again, all of it (no effect when already released).
    void Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_held;
    bool m_releasing = false;
};
