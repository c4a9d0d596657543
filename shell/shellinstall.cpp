#include "shell/shellinstall.h"

#include "cloud/platmgr.h"
#include "shell/loginwindow.h"

void installShell()
{
    // The plain login form with the account prefilled; the cloud client keeps it on top and shows it.
    PlatMgr::setLoginWindowFactory([]() -> QWidget * {
        auto *window = new LoginWindow(false, false, nullptr);
        window->fillDefaultAccount();
        return window;
    });
}
