#pragma once

#include <QString>
#include <QVector>

// Synthetic input events, injected into the X server through XTest: the window that has the
// input focus receives them as if they came from the keyboard. Safe to call from any thread:
// the calls share one connection of their own to the X server, and a sequence sent in one call
// reaches the server whole, never interleaved with another thread's. Under any other Qt platform
// (the offscreen one of the tests) the events are only logged.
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

// Takes the place of the X server while set (the tests' recorder): every sequence goes to it,
// whole, under the same lock. Null goes back to the X server.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void sendKeys(const QVector<KeyEvent> &events) = 0;
};
void setSink(Sink *sink);

} // namespace SyntheticInput
