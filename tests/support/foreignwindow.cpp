#include "foreignwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

namespace {

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

// The child of the root window that holds `window`.
Window topLevelOf(Display *display, Window window)
{
    const Window root = DefaultRootWindow(display);
    while (window != 0 && window != root) {
        Window rootReturn = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

ForeignWindow::ForeignWindow(Kind kind, const QRect &geometry)
{
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay)
        return;
    const int screen = DefaultScreen(mDisplay);
    QRect rect = geometry;
    if (kind == FullScreen)
        rect = QRect(0, 0, DisplayWidth(mDisplay, screen), DisplayHeight(mDisplay, screen));
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = kind == FullScreen ? 0x203040 : WhitePixel(mDisplay, screen);
    attributes.event_mask = KeyPressMask | FocusChangeMask | StructureNotifyMask;
    mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), rect.x(), rect.y(), uint(rect.width()),
                            uint(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &attributes);
    XStoreName(mDisplay, mWindow, kind == FullScreen ? "slides" : "editor");
    // It takes the keyboard when given it, as an editor does.
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(mDisplay, mWindow, &hints);
    XSizeHints size = {};
    size.flags = USPosition | USSize;
    size.x = rect.x();
    size.y = rect.y();
    size.width = rect.width();
    size.height = rect.height();
    XSetWMNormalHints(mDisplay, mWindow, &size);
    if (kind == FullScreen) {
        const Atom fullScreen = atom(mDisplay, "_NET_WM_STATE_FULLSCREEN");
        XChangeProperty(mDisplay, mWindow, atom(mDisplay, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&fullScreen), 1);
    }
    if (kind == TopPanel) {
        const Atom dock = atom(mDisplay, "_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(mDisplay, mWindow, atom(mDisplay, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(&dock), 1);
        // left, right, top, bottom, then the start and end of each along its edge
        const long strut[12] = {0, 0, rect.bottom() + 1, 0, 0, 0, 0, 0, rect.left(), rect.right(), 0, 0};
        XChangeProperty(mDisplay, mWindow, atom(mDisplay, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(strut), 12);
        XChangeProperty(mDisplay, mWindow, atom(mDisplay, "_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(strut), 4);
    }
    XMapRaised(mDisplay, mWindow);
    XSync(mDisplay, False);
}

ForeignWindow::~ForeignWindow()
{
    if (!mDisplay)
        return;
    if (mWindow)
        XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
}

void ForeignWindow::activate()
{
    if (!isValid())
        return;
    if (!windowManager().isEmpty()) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = mWindow;
        event.xclient.message_type = atom(mDisplay, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // as a pager or a click asks: no focus stealing prevention
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(mDisplay, DefaultRootWindow(mDisplay), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else if (isViewable()) {
        XRaiseWindow(mDisplay, mWindow);
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
    }
    XSync(mDisplay, False);
}

bool ForeignWindow::isViewable()
{
    XWindowAttributes attributes = {};
    return isValid() && XGetWindowAttributes(mDisplay, mWindow, &attributes) &&
           attributes.map_state == IsViewable;
}

bool ForeignWindow::hasFocus()
{
    if (!isValid())
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    return focus == mWindow;
}

void ForeignWindow::drain()
{
    XSync(mDisplay, False);
    while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (event.type == KeyPress && event.xkey.window == mWindow)
            ++mKeys;
    }
}

int ForeignWindow::keysTyped()
{
    if (isValid())
        drain();
    return mKeys;
}

void ForeignWindow::typeKey()
{
    if (!isValid())
        return;
    const KeyCode code = XKeysymToKeycode(mDisplay, XStringToKeysym("a"));
    XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
    XSync(mDisplay, False);
}

void ForeignWindow::click(const QPoint &point)
{
    if (!mDisplay)
        return;
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XSync(mDisplay, False);
}

QString ForeignWindow::windowManager()
{
    if (!mDisplay)
        return {};
    const Window root = DefaultRootWindow(mDisplay);
    auto windowProperty = [this](Window window, Atom property) -> Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        Window value = 0;
        if (XGetWindowProperty(mDisplay, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (count == 1 && format == 32)
                value = *reinterpret_cast<Window *>(data);
            XFree(data);
        }
        return value;
    };
    const Atom check = atom(mDisplay, "_NET_SUPPORTING_WM_CHECK");
    const Window checkWindow = windowProperty(root, check);
    if (checkWindow == 0)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QString name = QStringLiteral("unnamed");
    if (XGetWindowProperty(mDisplay, checkWindow, atom(mDisplay, "_NET_WM_NAME"), 0, 64, False,
                           atom(mDisplay, "UTF8_STRING"), &type, &format, &count, &after, &data) == Success &&
        data) {
        if (count > 0)
            name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    return name;
}

int ForeignWindow::stackPosition(unsigned long window)
{
    if (!mDisplay)
        return -1;
    const Window top = topLevelOf(mDisplay, window);
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (top == 0 ||
        !XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &rootReturn, &parent, &children, &count))
        return -1;
    int position = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == top)
            position = int(i);
    }
    if (children)
        XFree(children);
    XWindowAttributes attributes = {};
    if (position >= 0 &&
        (!XGetWindowAttributes(mDisplay, top, &attributes) || attributes.map_state != IsViewable))
        return -1;
    return position;
}

QRect ForeignWindow::rootGeometry(unsigned long window)
{
    XWindowAttributes attributes = {};
    if (!mDisplay || !XGetWindowAttributes(mDisplay, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

bool ForeignWindow::showsIn(unsigned long window, const QRect &area)
{
    const QRect geometry = rootGeometry(window);
    if (!geometry.intersects(area))
        return false;
    int count = 0;
    int ordering = 0;
    // An unshaped window answers with its whole rectangle.
    XRectangle *parts = XShapeGetRectangles(mDisplay, window, ShapeBounding, &count, &ordering);
    bool shows = false;
    for (int i = 0; i < count && !shows; ++i)
        shows = QRect(geometry.x() + parts[i].x, geometry.y() + parts[i].y, parts[i].width, parts[i].height)
                    .intersects(area);
    if (parts)
        XFree(parts);
    return shows;
}
