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

// One lock over the sink and the connection: Xlib calls on one Display must not run at once, and
// a sequence must reach the server whole.
QMutex g_inputLock;
Sink *g_sink = nullptr;
// Our own connection: Qt's belongs to the GUI thread, and the phone's mouse commands arrive on
// the command server's handler threads.
Display *g_inputDisplay = nullptr;
bool g_inputDisplayFailed = false;
const int kMaxWheelNotches = 100;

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

// The core protocol's button numbers: 4 and 5 are the wheel's notches up and down.
unsigned int xButtonOf(Button button)
{
    switch (button) {
    case Button::Left:
        return 1;
    case Button::Middle:
        return 2;
    case Button::Right:
        return 3;
    case Button::WheelAway:
        return 4;
    case Button::WheelTowards:
        return 5;
    }
    return 1;
}

// Opens the connection on first use, under the lock; null (logged once) when there is no X
// server with XTest.
Display *inputDisplay()
{
    if (g_inputDisplay || g_inputDisplayFailed)
        return g_inputDisplay;
    Display *qtDisplay = QX11Info::display();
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

template <typename Event> QString describeEvents(const QVector<Event> &events)
{
    QStringList parts;
    for (const Event &event : events)
        parts << eventText(event);
    return parts.join(QStringLiteral(", "));
}

void sendKeysToServer(const QVector<KeyEvent> &events)
{
    Display *display = inputDisplay();
    if (!display)
        return;
    for (const KeyEvent &event : events) {
        const KeyCode code = XKeysymToKeycode(display, keysymOf(event.key));
        if (code == 0) {
            qWarning().noquote()
                << QStringLiteral("synthetic input: the keyboard map has no key %1").arg(keyName(event.key));
            continue;
        }
        XTestFakeKeyEvent(display, code, event.down ? True : False, CurrentTime);
    }
    XFlush(display);
}

void sendPointerToServer(const QVector<PointerEvent> &events)
{
    Display *display = inputDisplay();
    if (!display)
        return;
    for (const PointerEvent &event : events) {
        switch (event.kind) {
        case PointerEvent::Move:
            XTestFakeRelativeMotionEvent(display, event.dx, event.dy, CurrentTime);
            break;
        case PointerEvent::Press:
        case PointerEvent::Release:
            XTestFakeButtonEvent(display, xButtonOf(event.button),
                                 event.kind == PointerEvent::Press ? True : False, CurrentTime);
            break;
        }
    }
    XFlush(display);
}

} // namespace

QString keyName(Key key)
{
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
        g_sink->sendKeys(events);
        return;
    }
    if (!WindowControl::isLive()) {
        qInfo().noquote() << QStringLiteral("synthetic input: %1 (no X server)").arg(describeEvents(events));
        return;
    }
    qDebug().noquote() << QStringLiteral("synthetic input: %1").arg(describeEvents(events));
    sendKeysToServer(events);
}

void sendKeyStroke(Key key)
{
    sendKeys({{key, true}, {key, false}});
}

bool PointerEvent::operator==(const PointerEvent &other) const
{
    if (kind != other.kind)
        return false;
    return kind == Move ? dx == other.dx && dy == other.dy : button == other.button;
}

QString buttonName(Button button)
{
    switch (button) {
    case Button::Left:
        return QStringLiteral("left");
    case Button::Middle:
        return QStringLiteral("middle");
    case Button::Right:
        return QStringLiteral("right");
    case Button::WheelAway:
        return QStringLiteral("wheel away");
    case Button::WheelTowards:
        return QStringLiteral("wheel towards");
    }
    return QString();
}

QString eventText(const PointerEvent &event)
{
    switch (event.kind) {
    case PointerEvent::Move:
        return QStringLiteral("move %1 %2").arg(event.dx).arg(event.dy);
    case PointerEvent::Press:
        return buttonName(event.button) + QStringLiteral(" down");
    case PointerEvent::Release:
        return buttonName(event.button) + QStringLiteral(" up");
    }
    return QString();
}

void sendPointer(const QVector<PointerEvent> &events)
{
    if (events.isEmpty())
        return;
    QMutexLocker lock(&g_inputLock);
    if (g_sink) {
        g_sink->sendPointer(events);
        return;
    }
    if (!WindowControl::isLive()) {
        qInfo().noquote() << QStringLiteral("synthetic input: %1 (no X server)").arg(describeEvents(events));
        return;
    }
    qDebug().noquote() << QStringLiteral("synthetic input: %1").arg(describeEvents(events));
    sendPointerToServer(events);
}

void movePointerBy(int dx, int dy)
{
    sendPointer({PointerEvent::moveBy(dx, dy)});
}

void click(Button button)
{
    sendPointer({PointerEvent::press(button), PointerEvent::release(button)});
}

void turnWheel(int notches)
{
    // A phone's scroll is a notch or two; a count beyond this is a caller's slip, not a page.
    const int bounded = qBound(-kMaxWheelNotches, notches, kMaxWheelNotches);
    const Button button = bounded > 0 ? Button::WheelAway : Button::WheelTowards;
    QVector<PointerEvent> events;
    for (int i = 0; i < qAbs(bounded); ++i)
        events << PointerEvent::press(button) << PointerEvent::release(button);
    sendPointer(events);
}

void setSink(Sink *sink)
{
    QMutexLocker lock(&g_inputLock);
    g_sink = sink;
}

} // namespace SyntheticInput
