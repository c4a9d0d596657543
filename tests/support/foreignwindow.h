#pragma once

#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// A window of another program, as the window manager sees it: a normal top-level window on a
// connection of its own to the X server (so the window manager treats it as a second client), that
// counts the keys typed into it. A full-screen one stands for a slide show. The tests type with
// XTest into whatever window has the keyboard and read the stacking order from the X server.
class ForeignWindow
{
public:
    // A desktop's own panel (TopPanel) keeps a strip at the top of the screen for itself: `geometry`
    // is that strip, and the window manager leaves it out of the work area.
    enum Kind { Editor, FullScreen, TopPanel };
    // Mapped at `geometry` (an editor, a panel) or over the whole screen; isValid() tells whether
    // it could.
    explicit ForeignWindow(Kind kind, const QRect &geometry = QRect(40, 40, 480, 320));
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow &) = delete;
    ForeignWindow &operator=(const ForeignWindow &) = delete;

    bool isValid() const { return mWindow != 0; }
    unsigned long id() const { return mWindow; }

    // Brings it in front with the keyboard, as a click on it would: through the window manager
    // where one runs, else by taking the input focus itself.
    void activate();
    // It is mapped and the keyboard goes to it.
    bool isViewable();
    bool hasFocus();
    // Keys typed into it so far.
    int keysTyped();
    // Types one key into the window that has the keyboard.
    void typeKey();
    // Clicks with the left button at `point` on the screen, into whatever window is on top there.
    void click(const QPoint &point);

    // The name the running window manager gives itself; empty on a bare X server.
    QString windowManager();
    // Where the top-level window holding `window` (its frame, or itself when unmanaged) stands in
    // the root window's stacking order, bottom 0; -1 when it is not on the screen.
    int stackPosition(unsigned long window);
    // The rectangle of `window` on the root window.
    QRect rootGeometry(unsigned long window);
    // Whether `window` shows anywhere in `area` (root coordinates): its rectangle less what its
    // shape leaves out, whatever windows are over it.
    bool showsIn(unsigned long window, const QRect &area);

private:
    void drain();

    Display *mDisplay = nullptr;
    unsigned long mWindow = 0;
    int mKeys = 0;
};
