/*
 * Turns each request into one SyntheticInput call, plain keys as a stroke and the Ctrl
 * combinations through one shared helper, with no state kept between calls.
 */
#include "courseware/kbdsender.h"

#include "platform/syntheticinput.h"

using SyntheticInput::Key;

namespace {

void sendCtrlWith(Key key)
{
    // The order matters: Ctrl goes down first and up last, so the key's press and release both
    // fall while it is held, and no Ctrl stays down afterwards.
    SyntheticInput::sendKeys(
        {{Key::ControlLeft, true}, {key, true}, {key, false}, {Key::ControlLeft, false}});
}

} // namespace

KbdSender::KbdSender(QObject *parent) : QObject(parent) {}

void KbdSender::sendF5()
{
    SyntheticInput::sendKeyStroke(Key::F5);
}

void KbdSender::sendPageDown()
{
    SyntheticInput::sendKeyStroke(Key::PageDown);
}

void KbdSender::sendPageUp()
{
    SyntheticInput::sendKeyStroke(Key::PageUp);
}

void KbdSender::sendMediaPlayPause()
{
    SyntheticInput::sendKeyStroke(Key::MediaPlayPause);
}

void KbdSender::sendVolumeDown()
{
    SyntheticInput::sendKeyStroke(Key::VolumeDown);
}

void KbdSender::sendVolumeMute()
{
    SyntheticInput::sendKeyStroke(Key::VolumeMute);
}

void KbdSender::sendVolumeUp()
{
    SyntheticInput::sendKeyStroke(Key::VolumeUp);
}

void KbdSender::sendCtrlMinus()
{
    sendCtrlWith(Key::KeypadMinus);
}

void KbdSender::sendCtrlPlus()
{
    sendCtrlWith(Key::KeypadPlus);
}
