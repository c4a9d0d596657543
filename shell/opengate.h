#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class ActiveRuns;
class ClassContext;
class PlatMgr;

// The one place that says whether something may open now. The panel's tiles, the phone's routes,
// the class board, the tray, the courseware browser and the hub ask it before they open anything,
// so that a rule kept at one entrance is kept at all. What an entrance needs is data (Needs), the
// program's state is read into Facts, and refusal() decides: a test reads the decision for any
// pair. The program makes one in main() over its cloud client, class and station runs, and hands it
// to every entrance.
//
// Every entrance needs the installation to be still the program's own: once it was replaced under
// the running program (another account's update, an upgraded package), nothing opens, since what
// would open loads the plugins and starts the helper programs of the other release. The phone
// hears that a restart is needed; the teacher is told once.
class OpenGate : public QObject
{
    Q_OBJECT
public:
    enum class Refusal { None, InstallationReplaced, NotLoggedIn, NoClass, NoCardRun };
    struct Needs
    {
        bool teacher = false;     // a teacher logged in
        bool classChosen = false; // and a class chosen
        bool cardRun = false;     // a card run running (what acts on one)
    };
    struct Facts
    {
        bool installationOwn = true;
        bool loggedIn = false;
        bool classChosen = false;
        bool cardRun = false;
    };

    // The first unmet need, the installation first.
    static Refusal refusal(const Needs &needs, const Facts &facts);
    // The refusal as the log says it.
    static QString reasonText(Refusal refusal);

    OpenGate(PlatMgr &platform, ClassContext &classContext, ActiveRuns &runs, QObject *parent = nullptr);

    // The state now; the login and the class are the GUI thread's.
    Facts facts() const;

    // Whether `entrance` may open now; a refusal is logged, and a replaced installation is told to
    // the teacher the first time. GUI thread.
    Refusal ask(const QString &entrance, const Needs &needs);
    bool mayOpen(const QString &entrance, const Needs &needs)
    {
        return ask(entrance, needs) == Refusal::None;
    }
    // What needs only the installation: nearly every entrance.
    bool mayOpen(const QString &entrance);
    // The installation alone, from any thread (the phone's routes run on the server's); the
    // teacher's notice is shown on the GUI thread.
    bool installationStillOwn(const QString &entrance);

    // Times the teacher was told that a restart is needed: at most once a run.
    int restartNotices() const { return mNotices; }
    static QString restartText();

Q_SIGNALS:
    // The teacher is told that the program must be restarted.
    void restart_needed();

private:
    void tellRestartOnce();

    PlatMgr &mPlatform;
    ClassContext &mClassContext;
    ActiveRuns &mRuns;
    std::atomic<bool> mTold{false};
    int mNotices = 0;
};
