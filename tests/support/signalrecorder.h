#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariantList>

// Records every signal that an object declares itself (not those of its base classes), delivered
// as queued calls into the recorder's own thread. Unlike QSignalSpy, which appends on the
// emitting thread, it may watch an object whose signals are emitted from worker threads: the
// test reads what has arrived after its event loop delivered it.
class SignalRecorder : public QObject
{
public:
    struct Emission
    {
        QByteArray name;
        QVariantList args;
    };

    explicit SignalRecorder(QObject *source, QObject *parent = nullptr);

    // What arrived so far, in order of arrival, and forgets it.
    QList<Emission> take();
    QList<Emission> emissions() const { return mEmissions; }
    // Waits, processing events, until at least `count` emissions have arrived.
    bool waitFor(int count, int timeoutMs = 15000);
    // Delivers whatever was already posted to this thread.
    static void deliverPosted();

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    QList<QMetaMethod> mSignals;
    QList<Emission> mEmissions;
};
