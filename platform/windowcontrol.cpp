#include "platform/windowcontrol.h"

#include "platform/xcbatom.h"

#include <QByteArray>
#include <QDebug>
#include <QGuiApplication>
#include <QRect>
#include <QRegion>
#include <QVector>
#include <QWindow>
#include <QX11Info>
#include <QtPlatformHeaders/QXcbWindowFunctions>

#include <xcb/xcb.h>

#include <atomic>

namespace WindowControl {

namespace {

std::atomic<Backend *> g_backend{nullptr};

void raise(xcb_connection_t *conn, quint32 windowId)
{
    const uint32_t stackMode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(conn, windowId, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
}

// The 32-bit values of a property of the window, empty when it is not set.
QVector<quint32> cardinals(xcb_connection_t *conn, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QVector<quint32> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, property, type, 0, 1024), nullptr);
    if (!reply)
        return values;
    if (reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            values << data[i];
    }
    free(reply);
    return values;
}

// A text property of the window (8-bit), empty when it is not set.
QByteArray textProperty(xcb_connection_t *conn, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QByteArray bytes;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, property, type, 0, 1024), nullptr);
    if (!reply)
        return bytes;
    if (reply->format == 8)
        bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return bytes;
}

// Managers built on mutter (GNOME Shell and the desktops built on it) put every override-redirect
// window back over all the windows they manage whenever they restack, whatever it asked for.
// Found out by the manager's name, read again when another manager has taken over.
std::atomic<bool> g_managerLifts{false};

void readManager(xcb_connection_t *conn)
{
    static const xcb_atom_t check = xcbAtom(conn, QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK"));
    static const xcb_atom_t netWmName = xcbAtom(conn, QByteArrayLiteral("_NET_WM_NAME"));
    static const xcb_atom_t utf8String = xcbAtom(conn, QByteArrayLiteral("UTF8_STRING"));
    static quint32 checkSeen = 0;
    const quint32 checkWindow = cardinals(conn, QX11Info::appRootWindow(), check, XCB_ATOM_WINDOW).value(0);
    if (checkWindow == checkSeen)
        return;
    checkSeen = checkWindow;
    const QString name =
        checkWindow == 0 ? QString() : QString::fromUtf8(textProperty(conn, checkWindow, netWmName, utf8String));
    g_managerLifts = name.contains(QLatin1String("mutter"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("GNOME Shell"), Qt::CaseInsensitive);
}

bool windowManagerSupports(xcb_connection_t *conn, xcb_atom_t feature)
{
    static const xcb_atom_t supported = xcbAtom(conn, QByteArrayLiteral("_NET_SUPPORTED"));
    return cardinals(conn, QX11Info::appRootWindow(), supported, XCB_ATOM_ATOM).contains(feature);
}

// The child of the root window that contains the window.
xcb_window_t topLevelOf(xcb_connection_t *conn, xcb_window_t window)
{
    const xcb_window_t root = QX11Info::appRootWindow();
    while (window != XCB_NONE && window != root) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (parent == root)
            return window;
        window = parent;
    }
    return XCB_NONE;
}

struct Placed
{
    QRect geometry;
    bool viewable = false;
};

// Where each window stands (relative to the root for its children) and whether it is mapped and
// drawn: the requests go out together, then the replies are read.
QVector<Placed> placeOf(xcb_connection_t *conn, const QVector<xcb_window_t> &windows)
{
    QVector<xcb_get_geometry_cookie_t> geometries;
    QVector<xcb_get_window_attributes_cookie_t> attributes;
    for (xcb_window_t window : windows) {
        geometries << xcb_get_geometry(conn, window);
        attributes << xcb_get_window_attributes(conn, window);
    }
    QVector<Placed> placed(windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        if (xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(conn, geometries[i], nullptr)) {
            placed[i].geometry = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            free(g);
        }
        if (xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(conn, attributes[i], nullptr)) {
            placed[i].viewable = a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
            free(a);
        }
    }
    return placed;
}

} // namespace

bool isLive()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && QX11Info::isPlatformX11();
}

void showWithoutActivating(quint32 windowId)
{
    if (windowId == 0)
        return;
    if (!isLive()) {
        qInfo().noquote() << QStringLiteral("window control: show %1 without activating (no X server)")
                                 .arg(windowId, 0, 16);
        return;
    }
    xcb_connection_t *conn = QX11Info::connection();
    xcb_map_window(conn, windowId);
    raise(conn, windowId);
    xcb_flush(conn);
}

void keepOnTop(quint32 windowId)
{
    if (windowId == 0)
        return;
    if (!isLive()) {
        // Debug level: this runs every second for as long as a floating window is up.
        qDebug().noquote()
            << QStringLiteral("window control: keep %1 on top (no X server)").arg(windowId, 0, 16);
        return;
    }
    xcb_connection_t *conn = QX11Info::connection();
    static const xcb_atom_t wmState = xcbAtom(conn, QByteArrayLiteral("_NET_WM_STATE"));
    static const xcb_atom_t above = xcbAtom(conn, QByteArrayLiteral("_NET_WM_STATE_ABOVE"));

    // EWMH: a window manager keeps the window in its "above" layer. Without one (a bare X
    // server) the message goes nowhere and the restacking below does the work.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId;
    message.type = wmState;
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = above;
    message.data.data32[2] = 0;
    message.data.data32[3] = 1; // source: a normal application
    xcb_send_event(conn, 0, QX11Info::appRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    raise(conn, windowId);
    xcb_flush(conn);
}

QRegion keepAmbient(quint32 windowId, const QVector<quint32> &ownWindows, const QVector<quint32> &ambientWindows)
{
    if (windowId == 0)
        return QRegion();
    if (!isLive()) {
        keepOnTop(windowId);
        return QRegion();
    }
    xcb_connection_t *conn = QX11Info::connection();
    readManager(conn);
    const QRect area = placeOf(conn, {windowId}).value(0).geometry;
    // The program's own windows over this one, by the window that stands in the root's stack (the
    // window manager's frame).
    QVector<xcb_window_t> ownFrames;
    for (quint32 own : ownWindows) {
        const xcb_window_t frame = topLevelOf(conn, own);
        if (frame != XCB_NONE && !ownFrames.contains(frame))
            ownFrames << frame;
    }
    const QVector<Placed> ownPlaced = placeOf(conn, ownFrames);
    QVector<xcb_window_t> overlapping;
    // Where each of them meets this window.
    QVector<QRect> meeting;
    for (int i = 0; i < ownFrames.size(); ++i) {
        if (ownPlaced[i].viewable && ownPlaced[i].geometry.intersects(area)) {
            overlapping << ownFrames[i];
            meeting << ownPlaced[i].geometry.intersected(area);
        }
    }
    if (overlapping.isEmpty()) {
        keepOnTop(windowId);
        return QRegion();
    }

    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(conn, xcb_query_tree(conn, QX11Info::appRootWindow()), nullptr);
    if (!tree) {
        keepOnTop(windowId);
        return QRegion();
    }
    // Bottom to top.
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const QVector<xcb_window_t> stack(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    int lowestOwn = stack.size();
    for (xcb_window_t frame : overlapping) {
        const int index = stack.indexOf(frame);
        if (index >= 0)
            lowestOwn = qMin(lowestOwn, index);
    }
    // Other programs' windows above the lowest of ours: one of ours that such a window covers where
    // it meets this window is hidden there anyway, and this window goes over both.
    QVector<xcb_window_t> others;
    QVector<int> otherIndex;
    for (int i = lowestOwn + 1; i < stack.size(); ++i) {
        const xcb_window_t w = stack[i];
        if (w == windowId || ownFrames.contains(w) || ambientWindows.contains(w))
            continue;
        others << w;
        otherIndex << i;
    }
    const QVector<Placed> otherPlaced = placeOf(conn, others);
    const auto coveredByAnother = [&](int index, const QRect &where) {
        for (int i = 0; i < others.size(); ++i) {
            if (otherIndex[i] > index && otherPlaced[i].viewable && otherPlaced[i].geometry.intersects(where))
                return true;
        }
        return false;
    };
    int below = -1;
    for (int i = 0; i < overlapping.size(); ++i) {
        const int index = stack.indexOf(overlapping[i]);
        if (index >= 0 && !coveredByAnother(index, meeting[i]) && (below < 0 || index < below))
            below = index;
    }
    if (below < 0) {
        keepOnTop(windowId);
        return QRegion();
    }
    if (g_managerLifts) {
        // Under it, it would not stay: it goes on top, and the program's windows it would have gone
        // under show through it.
        keepOnTop(windowId);
        QRegion through;
        for (int i = 0; i < overlapping.size(); ++i) {
            if (stack.indexOf(overlapping[i]) >= below)
                through += meeting[i];
        }
        return through.translated(-area.topLeft());
    }
    const uint32_t values[] = {stack[below], XCB_STACK_MODE_BELOW};
    xcb_configure_window(conn, windowId, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(conn);
    return QRegion();
}

bool managerKeepsUnmanagedOnTop()
{
    return g_managerLifts;
}

void moveToCurrentDesktop(quint32 windowId)
{
    if (windowId == 0 || !isLive())
        return;
    xcb_connection_t *conn = QX11Info::connection();
    static const xcb_atom_t currentDesktop = xcbAtom(conn, QByteArrayLiteral("_NET_CURRENT_DESKTOP"));
    static const xcb_atom_t wmDesktop = xcbAtom(conn, QByteArrayLiteral("_NET_WM_DESKTOP"));
    const QVector<quint32> current = cardinals(conn, QX11Info::appRootWindow(), currentDesktop, XCB_ATOM_CARDINAL);
    if (current.isEmpty() || cardinals(conn, windowId, wmDesktop, XCB_ATOM_CARDINAL).value(0, current.first()) ==
                                 current.first())
        return;
    // EWMH: the window manager moves a managed window to another desktop on this request.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId;
    message.type = wmDesktop;
    message.data.data32[0] = current.first();
    message.data.data32[1] = 2; // source: a pager
    xcb_send_event(conn, 0, QX11Info::appRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(conn);
}

bool compositorRunning()
{
    return !isLive() || QX11Info::isCompositingManagerRunning();
}

void makeNormalWindow(QWindow *window)
{
    if (window && isLive())
        QXcbWindowFunctions::setWmWindowType(window, QXcbWindowFunctions::Normal);
}

void setRole(QWindow *window, const QByteArray &role)
{
    if (window && isLive())
        QXcbWindowFunctions::setWmWindowRole(window, role);
}

void setFixedSizeHints(quint32 windowId, const QSize &size)
{
    if (windowId == 0 || !isLive() || size.isEmpty())
        return;
    // WM_SIZE_HINTS: flags, x, y, width, height, min w/h, max w/h, increments, aspects, base w/h,
    // gravity; PMinSize 16, PMaxSize 32.
    constexpr int kFields = 18;
    constexpr quint32 kMinMax = 16 | 32;
    xcb_connection_t *conn = QX11Info::connection();
    quint32 hints[kFields] = {};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, windowId, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, kFields),
        nullptr);
    if (reply) {
        const int count = qMin(kFields, xcb_get_property_value_length(reply) / 4);
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < count; ++i)
            hints[i] = data[i];
        free(reply);
    }
    const quint32 w = quint32(size.width());
    const quint32 h = quint32(size.height());
    if ((hints[0] & kMinMax) == kMinMax && hints[5] == w && hints[6] == h && hints[7] == w && hints[8] == h)
        return;
    hints[0] |= kMinMax;
    hints[5] = hints[7] = w;
    hints[6] = hints[8] = h;
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, windowId, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, kFields, hints);
    xcb_flush(conn);
}

void switchToWindow(quint32 windowId)
{
    if (windowId == 0)
        return;
    if (!isLive()) {
        qInfo().noquote()
            << QStringLiteral("window control: switch to %1 (no X server)").arg(windowId, 0, 16);
        return;
    }
    xcb_connection_t *conn = QX11Info::connection();
    static const xcb_atom_t netActiveWindow = xcbAtom(conn, QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
    if (windowManagerSupports(conn, netActiveWindow)) {
        // EWMH: activation also de-iconifies the window and moves it to the current desktop.
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = windowId;
        message.type = netActiveWindow;
        message.data.data32[0] = 2; // source: a pager, whose requests focus stealing prevention lets through
        message.data.data32[1] = XCB_CURRENT_TIME;
        message.data.data32[2] = 0;
        xcb_send_event(conn, 0, QX11Info::appRootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else {
        // No window manager: nobody else stacks or focuses windows, so do it directly.
        xcb_map_window(conn, windowId);
        raise(conn, windowId);
        xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, windowId, XCB_CURRENT_TIME);
    }
    xcb_flush(conn);
}

quint32 activeWindow()
{
    if (Backend *backend = g_backend.load())
        return backend->activeWindow();
    if (!isLive()) {
        qInfo().noquote() << QStringLiteral("window control: the window in front (no X server)");
        return 0;
    }
    xcb_connection_t *conn = QX11Info::connection();
    static const xcb_atom_t netActiveWindow = xcbAtom(conn, QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
    if (windowManagerSupports(conn, netActiveWindow)) {
        const QVector<quint32> active =
            cardinals(conn, QX11Info::appRootWindow(), netActiveWindow, XCB_ATOM_WINDOW);
        return active.isEmpty() ? 0 : active.first();
    }
    // Without a window manager that names it, the window in front is the one typing goes to.
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr);
    if (!focus)
        return 0;
    const xcb_window_t focused = focus->focus;
    free(focus);
    if (focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return topLevelOf(conn, focused);
}

QString windowTitle(quint32 windowId)
{
    if (windowId == 0)
        return QString();
    if (Backend *backend = g_backend.load())
        return backend->windowTitle(windowId);
    if (!isLive())
        return QString();
    xcb_connection_t *conn = QX11Info::connection();
    static const xcb_atom_t netWmName = xcbAtom(conn, QByteArrayLiteral("_NET_WM_NAME"));
    static const xcb_atom_t utf8String = xcbAtom(conn, QByteArrayLiteral("UTF8_STRING"));
    const QByteArray name = textProperty(conn, windowId, netWmName, utf8String);
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    return QString::fromLocal8Bit(textProperty(conn, windowId, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

void closeWindow(quint32 windowId)
{
    if (windowId == 0)
        return;
    if (Backend *backend = g_backend.load()) {
        backend->closeWindow(windowId);
        return;
    }
    if (!isLive()) {
        qInfo().noquote() << QStringLiteral("window control: close %1 (no X server)").arg(windowId, 0, 16);
        return;
    }
    xcb_connection_t *conn = QX11Info::connection();
    static const xcb_atom_t netCloseWindow = xcbAtom(conn, QByteArrayLiteral("_NET_CLOSE_WINDOW"));
    static const xcb_atom_t wmProtocols = xcbAtom(conn, QByteArrayLiteral("WM_PROTOCOLS"));
    static const xcb_atom_t wmDeleteWindow = xcbAtom(conn, QByteArrayLiteral("WM_DELETE_WINDOW"));

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId;
    if (windowManagerSupports(conn, netCloseWindow)) {
        // EWMH: the window manager passes the request on the way it closes windows itself.
        message.type = netCloseWindow;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 1; // source: a normal application
        xcb_send_event(conn, 0, QX11Info::appRootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else if (cardinals(conn, windowId, wmProtocols, XCB_ATOM_ATOM).contains(wmDeleteWindow)) {
        // ICCCM: the request goes to the program that owns the window.
        message.type = wmProtocols;
        message.data.data32[0] = wmDeleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn, 0, windowId, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    } else {
        qWarning().noquote()
            << QStringLiteral("window control: window %1 takes no close request").arg(windowId, 0, 16);
        return;
    }
    xcb_flush(conn);
    qInfo().noquote() << QStringLiteral("window control: asked window %1 to close").arg(windowId, 0, 16);
}

void setBackend(Backend *backend)
{
    g_backend.store(backend);
}

} // namespace WindowControl
