#include "foundation/textspeaker.h"

#include "foundation/services.h"
#include "platform/speechservice.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTextToSpeech>
#include <QThread>

#include <optional>

TextSpeaker *TextSpeaker::instance()
{
    return Services::instanceOf<TextSpeaker>(
        [] { return new TextSpeaker(qEnvironmentVariable("ANSWER_SPEECH_ENGINE")); });
}

TextSpeaker::TextSpeaker(const QString &engineName, QObject *parent)
    : QObject(parent), mEngineName(engineName)
{
    const QStringList engines = QTextToSpeech::availableEngines();
    mAvailable = engineName.isEmpty() ? !engines.isEmpty() : engines.contains(engineName);
    mChecksService = (engineName.isEmpty() ? engines.value(0) : engineName) == QLatin1String("speechd");
    qInfo().nospace() << "SAPI voice object is null? " << !mAvailable;
}

void TextSpeaker::startEngine()
{
    mThread = new QThread;
    mThread->setObjectName(QStringLiteral("speech"));
    mEngineHost = new QObject;
    mEngineHost->moveToThread(mThread);
    connect(mThread, &QThread::finished, mEngineHost, &QObject::deleteLater);
    mThread->start();
    QMetaObject::invokeMethod(
        mEngineHost, [] { SpeechService::quietBrokenConnections(); }, Qt::QueuedConnection);
}

void TextSpeaker::tryEngine(QObject *host, const QString &engineName, bool checkService,
                            const std::shared_ptr<RunningServices> &services)
{
    if (host->findChild<QTextToSpeech *>())
        return;
    // The engine starts the user's speech service when none runs; the program ends that one
    // again. Looking for the running ones reads every process's entry, so it is done here rather
    // than on the thread that shows the windows.
    {
        const QList<qint64> running = SpeechService::running();
        const QMutexLocker lock(&services->mutex);
        services->pids = running;
        services->trying = true;
    }
    {
        // Held open until the engine has connected.
        std::optional<SpeechService::Connection> check;
        if (checkService)
            check.emplace();
        if (check && !check->whyNot().isEmpty()) {
            qWarning().noquote() << "speech engine not started:" << check->whyNot();
        } else {
            auto *speech =
                engineName.isEmpty() ? new QTextToSpeech(host) : new QTextToSpeech(engineName, host);
            if (speech->state() == QTextToSpeech::BackendError) {
                qWarning() << "speech engine failed to start";
                delete speech;
            }
        }
    }
    // What came up during the try is the server it started.
    QList<qint64> started = SpeechService::running();
    const QMutexLocker lock(&services->mutex);
    for (qint64 pid : qAsConst(services->pids))
        started.removeAll(pid);
    for (qint64 pid : qAsConst(started)) {
        if (!services->startedByEngine.contains(pid))
            services->startedByEngine << pid;
    }
    services->trying = false;
    services->engineStarted = true;
}

TextSpeaker::~TextSpeaker()
{
    if (!mThread)
        return;
    // Runs on the engine's thread after whatever it is doing: the sentence being said is
    // cancelled and the engine deleted there, which ends its connection to the speech service.
    QObject *host = mEngineHost;
    QMetaObject::invokeMethod(
        host,
        [host] {
            const auto engines = host->findChildren<QTextToSpeech *>();
            for (QTextToSpeech *speech : engines) {
                speech->stop();
                delete speech;
            }
        },
        Qt::QueuedConnection);
    mThread->quit();
    const bool stopped = mThread->wait(kStopWaitMs);
    if (stopped)
        delete mThread;
    else
        // The engine is still connecting to the speech service (its start can hang there for
        // good): nothing was said yet, and the thread is left to end with the process.
        qInfo() << "speech engine still connecting, not waited for";
    endStartedServices();
}

bool TextSpeaker::engineReady() const
{
    const QMutexLocker lock(&mServicesBefore->mutex);
    return mServicesBefore->engineStarted && !mServicesBefore->trying;
}

void TextSpeaker::endStartedServices()
{
    const QList<qint64> running = SpeechService::running();
    const QMutexLocker lock(&mServicesBefore->mutex);
    QList<qint64> started;
    for (qint64 pid : running) {
        // The engine's own servers, if they still run; and while it still hangs in a try, the
        // server it is starting is among those that came up since.
        if (mServicesBefore->startedByEngine.contains(pid) ||
            (mServicesBefore->trying && !mServicesBefore->pids.contains(pid)))
            started << pid;
    }
    if (started.isEmpty())
        return;
    qInfo() << "ending the speech service the program started:" << started;
    SpeechService::end(started, kServiceEndWaitMs);
}

void TextSpeaker::Speak(const QString &text)
{
    Q_EMIT speak_requested(text);
    tryAndSay(text);
}

void TextSpeaker::warmUp()
{
    if (!mEngineHost)
        tryAndSay(QString());
}

void TextSpeaker::tryAndSay(const QString &text)
{
    if (!mAvailable)
        return;
    if (!mEngineHost)
        startEngine();
    QObject *host = mEngineHost;
    QMetaObject::invokeMethod(
        host,
        [host, text, services = mServicesBefore, engineName = mEngineName, check = mChecksService] {
            tryEngine(host, engineName, check, services);
            auto *speech = host->findChild<QTextToSpeech *>();
            if (!speech || text.isEmpty())
                return;
            speech->say(text);
            qInfo().nospace() << "Speak result: " << int(speech->state());
        },
        Qt::QueuedConnection);
}
