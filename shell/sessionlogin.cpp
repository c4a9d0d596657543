#include "shell/sessionlogin.h"

#include "cloud/platmgr.h"

#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Tells the cloud client when the login is no longer open: its window hidden (closed, or logged
// in) or gone.
class SessionLoginWatch : public QObject
{
public:
    SessionLoginWatch(PlatMgr &platform, QObject *window) : QObject(window), mPlatform(&platform) {}
    ~SessionLoginWatch() override
    {
        // The client may have gone first, at the program's end.
        if (mPlatform)
            mPlatform->setSessionLoginOpen(false);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && mPlatform)
            mPlatform->setSessionLoginOpen(false);
        return false;
    }

private:
    QPointer<PlatMgr> mPlatform;
};

} // namespace

void SessionLogin::follow(PlatMgr &platform, std::function<QWidget *()> make)
{
    QObject::connect(&platform, &PlatMgr::session_invalid, &platform, [&platform, make = std::move(make)] {
        if (platform.sessionLoginOpen())
            return;
        QWidget *window = make ? make() : nullptr;
        if (!window) {
            qWarning() << "session invalid, but no login window to show";
            return;
        }
        window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
        platform.setSessionLoginOpen(true);
        window->installEventFilter(new SessionLoginWatch(platform, window));
        window->show();
    });
}
