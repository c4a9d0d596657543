#include "shell/shellinstall.h"

#include "cloud/platmgr.h"
#include "shell/loginwindow.h"

void installShell(const FeatureServices &services)
{
    // The plain login form with the account prefilled; the cloud client keeps it on top and shows it.
    PlatMgr::setLoginWindowFactory([services]() -> QWidget * {
        auto *window = new LoginWindow(services, false, false, nullptr);
        window->fillDefaultAccount();
        return window;
    });
}
