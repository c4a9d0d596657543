#pragma once

#include <QString>
#include <QVector>

// Synthetic input events, injected into the X server through XTest: key strokes reach the window
// that has the input focus, pointer moves, clicks and wheel notches go where the pointer is, as
// if they came from the keyboard and the mouse. Safe to call from any thread: the calls share one
// connection of their own to the X server under one lock, so a sequence sent in one call (a
// click's press and release) reaches the server whole, never interleaved with another thread's.
// Under any other Qt platform (the offscreen one of the tests) the events are only logged.
namespace SyntheticInput {

// The keys the program presses, named by what they are rather than by a keyboard's codes.
enum class Key {
    F5,
    PageDown,
    PageUp,
    MediaPlayPause,
    VolumeDown,
    VolumeMute,
    VolumeUp,
    ControlLeft,
    KeypadMinus,
    KeypadPlus,
};

struct KeyEvent
{
    Key key;
    bool down;
    bool operator==(const KeyEvent &other) const { return key == other.key && down == other.down; }
};

// The X keysym name of the key ("F5", "Next", "XF86AudioPlay", "KP_Subtract", ...).
QString keyName(Key key);
// "Control_L down", "KP_Subtract up": how the log and the tests write one event.
QString eventText(const KeyEvent &event);

// Presses or releases the keys in the order given, without delay between the events.
void sendKeys(const QVector<KeyEvent> &events);
// One stroke: the key down and up again.
void sendKeyStroke(Key key);

// The pointer's buttons; a wheel notch is a press and release of the wheel's own button, away
// from the user (the page scrolls up) or towards the user (the page scrolls down).
enum class Button {
    Left,
    Middle,
    Right,
    WheelAway,
    WheelTowards,
};

struct PointerEvent
{
    enum Kind { Move, Press, Release };
    Kind kind;
    // A move's distance from where the pointer is, in pixels before the pointer's acceleration.
    int dx;
    int dy;
    Button button;

    static PointerEvent moveBy(int dx, int dy) { return {Move, dx, dy, Button::Left}; }
    static PointerEvent press(Button button) { return {Press, 0, 0, button}; }
    static PointerEvent release(Button button) { return {Release, 0, 0, button}; }
    bool operator==(const PointerEvent &other) const;
};

// "left", "middle", "right", "wheel away", "wheel towards".
QString buttonName(Button button);
// "move -10 5", "left down", "left up": how the log and the tests write one event.
QString eventText(const PointerEvent &event);

// Sends the pointer events in the order given, without delay between them.
void sendPointer(const QVector<PointerEvent> &events);
// Moves the pointer by (dx, dy) from where it is; the pointer's acceleration applies, as it does
// to a mouse.
void movePointerBy(int dx, int dy);
// The button down and up again, in one send.
void click(Button button);
// `notches` turns of the wheel: positive away from the user, negative towards; zero sends nothing,
// and a count beyond 100 either way is cut to 100.
void turnWheel(int notches);

// Takes the place of the X server while set (the tests' recorder): every sequence goes to it,
// whole, under the same lock. Null goes back to the X server.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void sendKeys(const QVector<KeyEvent> &events) = 0;
    virtual void sendPointer(const QVector<PointerEvent> &events) = 0;
};
void setSink(Sink *sink);

} // namespace SyntheticInput
