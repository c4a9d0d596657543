#include "recordinginput.h"

#include <QMutexLocker>

RecordingInput::RecordingInput()
{
    SyntheticInput::setSink(this);
}

RecordingInput::~RecordingInput()
{
    SyntheticInput::setSink(nullptr);
}

void RecordingInput::sendKeys(const QVector<SyntheticInput::KeyEvent> &events)
{
    QStringList batch;
    for (const SyntheticInput::KeyEvent &event : events)
        batch << SyntheticInput::eventText(event);
    QMutexLocker lock(&mMutex);
    mBatches << batch;
}

void RecordingInput::sendPointer(const QVector<SyntheticInput::PointerEvent> &events)
{
    QStringList batch;
    for (const SyntheticInput::PointerEvent &event : events)
        batch << SyntheticInput::eventText(event);
    QMutexLocker lock(&mMutex);
    mBatches << batch;
}

QStringList RecordingInput::events() const
{
    QMutexLocker lock(&mMutex);
    QStringList all;
    for (const QStringList &batch : mBatches)
        all << batch;
    return all;
}

int RecordingInput::sends() const
{
    QMutexLocker lock(&mMutex);
    return mBatches.size();
}

QList<QStringList> RecordingInput::batches() const
{
    QMutexLocker lock(&mMutex);
    return mBatches;
}

void RecordingInput::clear()
{
    QMutexLocker lock(&mMutex);
    mBatches.clear();
}
