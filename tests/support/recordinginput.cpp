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
    QMutexLocker lock(&mMutex);
    ++mSends;
    for (const SyntheticInput::KeyEvent &event : events)
        mEvents << SyntheticInput::eventText(event);
}

QStringList RecordingInput::events() const
{
    QMutexLocker lock(&mMutex);
    return mEvents;
}

int RecordingInput::sends() const
{
    QMutexLocker lock(&mMutex);
    return mSends;
}

void RecordingInput::clear()
{
    QMutexLocker lock(&mMutex);
    mEvents.clear();
    mSends = 0;
}
