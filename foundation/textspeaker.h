#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

// Reads texts aloud through the system's speech engine. Without an engine it stays silent.
//
// The engine starts with the first text to speak, on a thread of its own: connecting to a speech
// service can take seconds, or hang for good when the service is wedged, and neither may hold up
// the program's start-up or any window that speaks.
class TextSpeaker : public QObject
{
    Q_OBJECT
public:
    static TextSpeaker *instance();

    // engineName empty: the default engine. The process-wide speaker takes the name from the
    // environment variable ANSWER_SPEECH_ENGINE ("none" or any unknown name: silent), so that
    // test runs and machines without sound can keep speech off.
    explicit TextSpeaker(const QString &engineName = QString(), QObject *parent = nullptr);
    // Cancels what is being said, closes the engine's connection to the speech service and stops
    // the engine's thread, waiting for it at most kStopWaitMs: quitting the program never waits
    // for a sentence to end. An engine still connecting to its service (which can hang in the
    // service's own start) is not waited for.
    ~TextSpeaker() override;

    static constexpr int kStopWaitMs = 1000;
    // How long a speech service the program started has to end when asked before it is killed:
    // one busy with its speech modules can ignore the request.
    static constexpr int kServiceEndWaitMs = 200;

    // Whether an engine was found to speak through.
    bool hasEngine() const { return mAvailable; }
    // Whether the engine was started (by the first text to speak).
    bool engineStarted() const { return mEngineHost != nullptr; }
    // Whether the engine has finished starting on its thread (connected to its speech service, or
    // failed to) and no new try is under way.
    bool engineReady() const;

Q_SIGNALS:
    // Every text given to Speak, whether or not an engine speaks it: what the class would hear.
    void speak_requested(QString text);

public Q_SLOTS:
    // Starts speaking and returns at once.
    void Speak(const QString &text);
    // Starts the engine (and through it the speech service) without saying anything, so that the
    // first real text is prompt. The program calls it a while after its panel shows, not during
    // its start: the speech service and its modules cost more CPU than the rest of the start.
    void warmUp();

private:
    // Ends the speech service servers that came up while the program spoke (the engine starts one
    // when none runs, and it would outlive the program).
    void endStartedServices();
    void startEngine();
    // Queues a try of the engine on its thread, then `text` said when `text` is not empty.
    void tryAndSay(const QString &text);
    struct RunningServices;
    // On the engine's thread: starts the engine on `host` unless it runs, after asking the speech
    // service whether it can speak when `checkService`. Tried again with each text while the
    // speech service cannot speak.
    static void tryEngine(QObject *host, const QString &engineName, bool checkService,
                          const std::shared_ptr<RunningServices> &services);

    QString mEngineName;
    bool mAvailable = false;
    // Whether the engine speaks through the speech service (the default engine is the first
    // there is), found once with the engines.
    bool mChecksService = false;

    QThread *mThread = nullptr;
    // Lives on mThread and owns the engine there.
    QObject *mEngineHost = nullptr;
    // The user's speech service servers that ran before the engine's latest try to start, found
    // on the engine's thread (which may still hang in that try when the speaker goes).
    // The servers that came up during the tries that ended: the ones the engine started, the only
    // ones the program ends (a screen reader's or another session's, started later, is never
    // touched).
    struct RunningServices
    {
        QMutex mutex;
        QList<qint64> pids;
        bool trying = false;
        bool engineStarted = false;
        QList<qint64> startedByEngine;
    };
    std::shared_ptr<RunningServices> mServicesBefore = std::make_shared<RunningServices>();
};
