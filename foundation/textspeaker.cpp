#include "foundation/textspeaker.h"

#include "foundation/services.h"

#include <QDebug>
#include <QTextToSpeech>
#include <QThread>

TextSpeaker *TextSpeaker::instance()
{
    return Services::instanceOf<TextSpeaker>(
        [] { return new TextSpeaker(qEnvironmentVariable("ANSWER_SPEECH_ENGINE")); });
}

TextSpeaker::TextSpeaker(const QString &engineName, QObject *parent) : QObject(parent)
{
    const QStringList engines = QTextToSpeech::availableEngines();
    const bool available = engineName.isEmpty() ? !engines.isEmpty() : engines.contains(engineName);
    qInfo().nospace() << "SAPI voice object is null? " << !available;
    if (!available)
        return;

    mThread = new QThread;
    mThread->setObjectName(QStringLiteral("speech"));
    mEngineHost = new QObject;
    mEngineHost->moveToThread(mThread);
    connect(mThread, &QThread::finished, mEngineHost, &QObject::deleteLater);
    mThread->start();
    QObject *host = mEngineHost;
    QMetaObject::invokeMethod(
        host,
        [host, engineName] {
            auto *speech =
                engineName.isEmpty() ? new QTextToSpeech(host) : new QTextToSpeech(engineName, host);
            if (speech->state() == QTextToSpeech::BackendError) {
                qWarning() << "speech engine failed to start";
                delete speech;
            }
        },
        Qt::QueuedConnection);
}

TextSpeaker::~TextSpeaker()
{
    if (!mThread)
        return;
    mThread->quit();
    // The engine may still be starting (connecting to the speech service takes a second or two,
    // during which the thread handles no events): the wait covers that, so a program quit right
    // after its start still joins the thread. A wedged engine keeps its thread: it is left behind
    // rather than holding up the caller for good.
    if (mThread->wait(kStopWaitMs))
        delete mThread;
    else
        qWarning() << "speech engine does not stop";
}

void TextSpeaker::Speak(const QString &text)
{
    Q_EMIT speak_requested(text);
    if (!mEngineHost)
        return;
    QObject *host = mEngineHost;
    QMetaObject::invokeMethod(
        host,
        [host, text] {
            auto *speech = host->findChild<QTextToSpeech *>();
            if (!speech)
                return;
            speech->say(text);
            qInfo().nospace() << "Speak result: " << int(speech->state());
        },
        Qt::QueuedConnection);
}
