#pragma once

#include <QObject>

// Single synthetic key strokes into the system's input, where the window in front receives
// them: how the file operators steer programs that the desktop opened, and how the phone's
// volume words reach the system. Each call is one stroke, the keys down and up again without
// delay.
class KbdSender : public QObject
{
    Q_OBJECT
public:
    explicit KbdSender(QObject *parent = nullptr);

    // Starts a presentation's slide show.
    void sendF5();
    void sendPageDown();
    void sendPageUp();
    void sendMediaPlayPause();
    void sendVolumeDown();
    void sendVolumeMute();
    void sendVolumeUp();
    // Left Ctrl held over the numeric keypad's minus, or its plus.
    void sendCtrlMinus();
    void sendCtrlPlus();
};
