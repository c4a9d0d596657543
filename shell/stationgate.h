#pragma once

#include <QPointer>

class ProgressDialog;
class R2208Comunicator;
class QWidget;

// The station check in front of everything that talks to the cards: a Bluetooth station needs an
// address and a radio (the teacher is told which is missing); a connected station is ready; any
// other starts or waits for the link behind the busy dialog "正在连接数据基站", whose end the
// caller learns from the link's state changes. Callers note what waits for the link between the
// two steps.
class StationGate
{
public:
    enum Outcome {
        Ready,      // connected: go on
        Connecting, // the busy dialog shows until the link reports
        Refused,    // nothing to connect to, or the link could not even start: the teacher was told
    };

    // The configured station can be tried: false after telling the teacher what is missing.
    static bool usable(R2208Comunicator &station);
    // Connected, or the link started behind the busy dialog (the caller's, made on first use as
    // a frameless modal child of owner). Call after usable().
    static Outcome connect(R2208Comunicator &station, QWidget *owner, QPointer<ProgressDialog> &dialog);
};
