/*
 * Decides whether an entrance may open and reports a refusal. ask() takes a snapshot with facts(),
 * lets refusal() compare it with the needs, then logs and, for a replaced installation, tells the
 * teacher. installationStillOwn() is the short path for other threads and leaves the notice to the
 * GUI thread. Both paths end in tellRestartOnce(), where mTold keeps the notice to one.
 */
#include "shell/opengate.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "platform/installationchange.h"
#include "station/activeruns.h"

#include <QDebug>
#include <QMetaObject>

OpenGate::Refusal OpenGate::refusal(const Needs &needs, const Facts &facts)
{
    if (!facts.installationOwn)
        return Refusal::InstallationReplaced;
    // A chosen class implies a login: with neither present, a need for the class alone yields
    // NotLoggedIn, not NoClass.
    if ((needs.teacher || needs.classChosen) && !facts.loggedIn)
        return Refusal::NotLoggedIn;
    if (needs.classChosen && !facts.classChosen)
        return Refusal::NoClass;
    if (needs.cardRun && !facts.cardRun)
        return Refusal::NoCardRun;
    return Refusal::None;
}

QString OpenGate::reasonText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::InstallationReplaced:
        return QStringLiteral("the installation was replaced");
    case Refusal::NotLoggedIn:
        return QStringLiteral("no teacher logged in");
    case Refusal::NoClass:
        return QStringLiteral("no class chosen");
    case Refusal::NoCardRun:
        return QStringLiteral("no card run");
    }
    return QString();
}

OpenGate::OpenGate(PlatMgr &platform, ClassContext &classContext, ActiveRuns &runs, QObject *parent)
    : QObject(parent), mPlatform(platform), mClassContext(classContext), mRuns(runs)
{
}

OpenGate::Facts OpenGate::facts() const
{
    Facts now;
    now.installationOwn = !InstallationChange::happened();
    now.loggedIn = mPlatform.loggedIn();
    now.classChosen = !mClassContext.classId.isEmpty();
    now.cardRun = mRuns.count() > 0;
    return now;
}

OpenGate::Refusal OpenGate::ask(const QString &entrance, const Needs &needs)
{
    const Refusal refused = refusal(needs, facts());
    if (refused == Refusal::None)
        return refused;
    qInfo().noquote() << QStringLiteral("%1 not opened: %2").arg(entrance, reasonText(refused));
    if (refused == Refusal::InstallationReplaced)
        tellRestartOnce();
    return refused;
}

bool OpenGate::mayOpen(const QString &entrance)
{
    return mayOpen(entrance, Needs());
}

bool OpenGate::installationStillOwn(const QString &entrance)
{
    if (!InstallationChange::happened())
        return true;
    qInfo().noquote() << QStringLiteral("%1 not opened: the installation was replaced").arg(entrance);
    // The load only spares needless queued calls. Several threads may still pass it before the
    // first notice runs; the exchange in tellRestartOnce settles that.
    if (!mTold.load())
        QMetaObject::invokeMethod(this, &OpenGate::tellRestartOnce, Qt::QueuedConnection);
    return false;
}

void OpenGate::tellRestartOnce()
{
    // Sets the flag before the signal and the box, so a call arriving during either returns here.
    if (mTold.exchange(true))
        return;
    ++mNotices;
    Q_EMIT restart_needed();
    AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"), restartText());
}

QString OpenGate::restartText()
{
    return InstallationChange::restartText();
}
