#pragma once

#include <QObject>

// Carries the one signal through which the panel, and every login window as it opens, closes the
// login windows already on screen: at most one login window is open at a time.
class TWindowMgr : public QObject
{
    Q_OBJECT
public:
    // Made on first use, freed by Services.
    static TWindowMgr *instance();

Q_SIGNALS:
    void close_login();

private:
    TWindowMgr() = default;
};
