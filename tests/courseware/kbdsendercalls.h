#pragma once

// The key sender's calls by name, for tables of cases that name the call to make.

#include "courseware/kbdsender.h"

#include <QMap>
#include <QString>

using KbdSenderCall = void (KbdSender::*)();

inline QMap<QString, KbdSenderCall> kbdSenderCalls()
{
    return {
        {"sendF5", &KbdSender::sendF5},
        {"sendPageDown", &KbdSender::sendPageDown},
        {"sendPageUp", &KbdSender::sendPageUp},
        {"sendMediaPlayPause", &KbdSender::sendMediaPlayPause},
        {"sendVolumeDown", &KbdSender::sendVolumeDown},
        {"sendVolumeMute", &KbdSender::sendVolumeMute},
        {"sendVolumeUp", &KbdSender::sendVolumeUp},
        {"sendCtrlMinus", &KbdSender::sendCtrlMinus},
        {"sendCtrlPlus", &KbdSender::sendCtrlPlus},
    };
}
