/*
 * Turns key events into X key presses and releases through the XTest extension. sendKeys passes a
 * batch to the sink if one is set, only logs it when WindowControl reports no live server, and
 * otherwise sends it over a private connection opened on first use. One mutex guards the sink and
 * the connection and is held for the whole batch, so batches from several threads do not mix.
 */
#include "platform/syntheticinput.h"

#include "platform/windowcontrol.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QX11Info>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace SyntheticInput {

namespace {

QMutex g_inputLock;
// Not owned: it must outlive its stay in this slot.
Sink *g_sink = nullptr;
// Our own connection: Qt's is not ours to use from other threads.
Display *g_inputDisplay = nullptr;
bool g_inputDisplayFailed = false;

KeySym keysymOf(Key key)
{
    switch (key) {
    case Key::F5:
        return XK_F5;
    case Key::PageDown:
        return XK_Next;
    case Key::PageUp:
        return XK_Prior;
    case Key::MediaPlayPause:
        // X has one key for play and pause: it toggles.
        return XF86XK_AudioPlay;
    case Key::VolumeDown:
        return XF86XK_AudioLowerVolume;
    case Key::VolumeMute:
        return XF86XK_AudioMute;
    case Key::VolumeUp:
        return XF86XK_AudioRaiseVolume;
    case Key::ControlLeft:
        return XK_Control_L;
    case Key::KeypadMinus:
        return XK_KP_Subtract;
    case Key::KeypadPlus:
        return XK_KP_Add;
    }
    return NoSymbol;
}

// Opens the connection on first use; null (logged once) when there is no X server with XTest.
Display *inputDisplay()
{
    // Runs with g_inputLock held by sendKeys. A failed opening is remembered, so later batches
    // neither retry nor log it again.
    if (g_inputDisplay || g_inputDisplayFailed)
        return g_inputDisplay;
    Display *qtDisplay = QX11Info::display();
    // Names the same server that Qt uses, if Qt has one; an empty name becomes null, which leaves
    // the choice to Xlib.
    const QByteArray name = qtDisplay ? QByteArray(DisplayString(qtDisplay)) : qgetenv("DISPLAY");
    Display *display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (display && !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        qWarning().noquote() << QStringLiteral("synthetic input: the X server %1 has no XTest extension")
                                    .arg(QString::fromLocal8Bit(name));
        XCloseDisplay(display);
        display = nullptr;
    } else if (!display) {
        qWarning().noquote() << QStringLiteral("synthetic input: cannot reach the X server %1")
                                    .arg(QString::fromLocal8Bit(name));
    }
    g_inputDisplay = display;
    g_inputDisplayFailed = display == nullptr;
    return g_inputDisplay;
}

QString describe(const QVector<KeyEvent> &events)
{
    QStringList parts;
    for (const KeyEvent &event : events)
        parts << eventText(event);
    return parts.join(QStringLiteral(", "));
}

void sendToServer(const QVector<KeyEvent> &events)
{
    Display *display = inputDisplay();
    if (!display)
        return;
    for (const KeyEvent &event : events) {
        // XTest takes keycodes, so the keysym is looked up in the keyboard map. A result of 0
        // drops this one event and the rest still go out.
        const KeyCode code = XKeysymToKeycode(display, keysymOf(event.key));
        if (code == 0) {
            qWarning().noquote()
                << QStringLiteral("synthetic input: the keyboard map has no key %1").arg(keyName(event.key));
            continue;
        }
        // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is not held
        // back.
        XTestFakeKeyEvent(display, code, event.down ? True : False, CurrentTime);
    }
    // Xlib buffers requests, and no event loop here would push them out.
    XFlush(display);
}

} // namespace

QString keyName(Key key)
{
    // A table lookup that needs no connection, so it also serves the log without a server;
    // Key::ControlLeft gives "Control_L".
    return QString::fromLatin1(XKeysymToString(keysymOf(key)));
}

QString eventText(const KeyEvent &event)
{
    return keyName(event.key) + (event.down ? QStringLiteral(" down") : QStringLiteral(" up"));
}

void sendKeys(const QVector<KeyEvent> &events)
{
    if (events.isEmpty())
        return;
    QMutexLocker lock(&g_inputLock);
    if (g_sink) {
        // Called under the lock, which is not recursive: a sink must not call sendKeys or setSink.
        g_sink->sendKeys(events);
        return;
    }
    if (!WindowControl::isLive()) {
        qInfo().noquote() << QStringLiteral("synthetic input: %1 (no X server)").arg(describe(events));
        return;
    }
    qDebug().noquote() << QStringLiteral("synthetic input: %1").arg(describe(events));
    sendToServer(events);
}

void sendKeyStroke(Key key)
{
    // Press and release share one batch, so no other thread's keys come between them.
    sendKeys({{key, true}, {key, false}});
}

void setSink(Sink *sink)
{
    // Waits for a batch in progress, so once this returns the previous sink is no longer in use.
    QMutexLocker lock(&g_inputLock);
    g_sink = sink;
}

} // namespace SyntheticInput
