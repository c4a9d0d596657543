#pragma once

#include "shell/loginflow.h"

#include <QObject>
#include <QString>

class LoginWindowForm;
class QPixmap;

// The login window's QR tab: the one-time code the flow fetched, a status over it while it comes
// or after its poll ended, and the button that asks for a new code. A confirmed code is a login,
// which the window itself shows.
class LoginQrPanel : public QObject
{
    Q_OBJECT
public:
    // Over the form's QR frame, which is built; follows the flow's code from now on.
    LoginQrPanel(LoginWindowForm &form, LoginFlow &flow, QObject *parent);

    // A short status sits in the code's middle; a long one takes the panel's width and the
    // lines it needs, so that none of it is cut.
    void showStatus(const QString &text);

private:
    void onFetching();
    void onShown(const QPixmap &picture);
    void onStopped(LoginFlow::QrEnd why, const QString &msg);
    void stopBusy();

    LoginWindowForm &mForm;
};
