#include "signalrecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QTest>

SignalRecorder::SignalRecorder(QObject *source, QObject *parent) : QObject(parent)
{
    const QMetaObject *meta = source->metaObject();
    // Slots of this object that no meta-object declares: qt_metacall below receives them by index,
    // as QSignalSpy does.
    const int firstSlot = QObject::staticMetaObject.methodCount();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        QMetaObject::connect(source, i, this, firstSlot + mSignals.size(), Qt::QueuedConnection);
        mSignals << method;
    }
}

QList<SignalRecorder::Emission> SignalRecorder::take()
{
    QList<Emission> out;
    out.swap(mEmissions);
    return out;
}

bool SignalRecorder::waitFor(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (mEmissions.size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return mEmissions.size() >= count;
}

void SignalRecorder::deliverPosted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < mSignals.size()) {
        const QMetaMethod &method = mSignals.at(id);
        Emission emission{method.name(), {}};
        for (int i = 0; i < method.parameterCount(); ++i)
            emission.args << QVariant(method.parameterType(i), args[i + 1]);
        mEmissions << emission;
    }
    return id - mSignals.size();
}
