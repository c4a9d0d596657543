#pragma once

#include "platform/syntheticinput.h"

#include <QMutex>
#include <QStringList>

// Stands in for the X server's input while it exists: records every synthetic key event, from
// any thread, as "Control_L down", "KP_Subtract up" and so on.
class RecordingInput : public SyntheticInput::Sink
{
public:
    RecordingInput();
    ~RecordingInput() override;

    void sendKeys(const QVector<SyntheticInput::KeyEvent> &events) override;

    QStringList events() const;
    // How many separate sends (one call of sendKeys each) came.
    int sends() const;
    void clear();

private:
    mutable QMutex mMutex;
    QStringList mEvents;
    int mSends = 0;
};
