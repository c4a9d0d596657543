#include "shell/shellinstall.h"

#include "cloud/platmgr.h"
#include "shell/loginwindow.h"
#include "shell/sessionlogin.h"
#include "shell/uploadnotices.h"

void installShell(const FeatureServices &services)
{
    // A session the platform found gone asks for a login: the plain form with the account
    // prefilled.
    SessionLogin::follow(services.platform, [services]() -> QWidget * {
        auto *window = new LoginWindow(services, false, false, nullptr);
        window->fillDefaultAccount();
        return window;
    });
    // What the result upload line tells the teacher.
    UploadNotices::follow(services.uploadLine);
}
