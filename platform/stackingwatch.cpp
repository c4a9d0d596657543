#include "platform/stackingwatch.h"

#include "platform/windowcontrol.h"
#include "platform/xcbatom.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// The property's bytes, or empty when the root has none.
QByteArray rootProperty(xcb_connection_t *conn, xcb_window_t root, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (!reply)
        return QByteArray();
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

// Whether a property of atoms (32-bit values) holds `atom`.
bool atomListed(const QByteArray &atoms, xcb_atom_t atom)
{
    for (int i = 0; i + 4 <= atoms.size(); i += 4) {
        quint32 listed = 0;
        std::memcpy(&listed, atoms.constData() + i, 4);
        if (listed == atom)
            return true;
    }
    return false;
}

class RootWatch : public QAbstractNativeEventFilter
{
public:
    RootWatch(xcb_connection_t *conn, xcb_window_t root, std::function<void()> changed)
        : mConn(conn), mRoot(root), mStacking(xcbAtom(conn, QByteArrayLiteral("_NET_CLIENT_LIST_STACKING"))),
          mActive(xcbAtom(conn, QByteArrayLiteral("_NET_ACTIVE_WINDOW"))), mChanged(std::move(changed))
    {
        mLast = state();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
        if (notify->window != mRoot || (notify->atom != mStacking && notify->atom != mActive))
            return false;
        // Raising a window already where it belongs leaves the list as it was: told once, so
        // the raise it leads to cannot call itself again.
        const QByteArray now = state();
        if (now != mLast) {
            mLast = now;
            mChanged();
        }
        return false;
    }

private:
    QByteArray state() const
    {
        return rootProperty(mConn, mRoot, mStacking) + '|' + rootProperty(mConn, mRoot, mActive);
    }

    xcb_connection_t *mConn;
    xcb_window_t mRoot;
    xcb_atom_t mStacking;
    xcb_atom_t mActive;
    std::function<void()> mChanged;
    QByteArray mLast;
};

// A window manager that keeps a stacking list says so on the root window: it names itself and
// lists the list among what it supports. (The list itself is empty while the manager has no
// window to manage, as at the start of a session whose only windows are the ambient ones.)
bool managerKeepsStacking(xcb_connection_t *conn, xcb_window_t root)
{
    return !rootProperty(conn, root, xcbAtom(conn, QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK"))).isEmpty() &&
           atomListed(rootProperty(conn, root, xcbAtom(conn, QByteArrayLiteral("_NET_SUPPORTED"))),
                      xcbAtom(conn, QByteArrayLiteral("_NET_CLIENT_LIST_STACKING")));
}

// Waits for a window manager that comes up after the program: it sets those properties on the
// root window. Then the stacking is watched and `cameUp` called, once.
class ManagerWatch : public QAbstractNativeEventFilter
{
public:
    ManagerWatch(xcb_connection_t *conn, xcb_window_t root, std::function<void()> changed,
                 std::function<void()> cameUp)
        : mConn(conn), mRoot(root), mCheck(xcbAtom(conn, QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK"))),
          mSupported(xcbAtom(conn, QByteArrayLiteral("_NET_SUPPORTED"))), mChanged(std::move(changed)),
          mCameUp(std::move(cameUp))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (mDone || eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
        if (notify->window != mRoot || (notify->atom != mCheck && notify->atom != mSupported) ||
            !managerKeepsStacking(mConn, mRoot))
            return false;
        mDone = true;
        QCoreApplication::instance()->installNativeEventFilter(new RootWatch(mConn, mRoot, std::move(mChanged)));
        // Told after this event: the caller may place windows, which leads to more events.
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(mCameUp));
        return false;
    }

private:
    xcb_connection_t *mConn;
    xcb_window_t mRoot;
    xcb_atom_t mCheck;
    xcb_atom_t mSupported;
    std::function<void()> mChanged;
    std::function<void()> mCameUp;
    bool mDone = false;
};

} // namespace

bool StackingWatch::start(std::function<void()> changed, std::function<void()> cameUp)
{
    if (!WindowControl::isLive() || !QCoreApplication::instance())
        return false;
    xcb_connection_t *conn = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    // Qt already hears the root window's property changes (the work area's among them).
    if (managerKeepsStacking(conn, root)) {
        QCoreApplication::instance()->installNativeEventFilter(new RootWatch(conn, root, std::move(changed)));
        return true;
    }
    if (cameUp)
        QCoreApplication::instance()->installNativeEventFilter(
            new ManagerWatch(conn, root, std::move(changed), std::move(cameUp)));
    return false;
}
