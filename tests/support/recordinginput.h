#pragma once

#include "platform/syntheticinput.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Stands in for the X server's input while it exists: records every synthetic key and pointer
// event, from any thread, as "Control_L down", "move -10 5", "left up" and so on, each send kept
// as one batch so that tests see which events travelled together.
class RecordingInput : public SyntheticInput::Sink
{
public:
    RecordingInput();
    ~RecordingInput() override;

    void sendKeys(const QVector<SyntheticInput::KeyEvent> &events) override;
    void sendPointer(const QVector<SyntheticInput::PointerEvent> &events) override;

    // Every event in the order received.
    QStringList events() const;
    // How many separate sends (one call each) came.
    int sends() const;
    // The events of each send.
    QList<QStringList> batches() const;
    void clear();

private:
    mutable QMutex mMutex;
    QList<QStringList> mBatches;
};
