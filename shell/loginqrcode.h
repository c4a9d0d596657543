#pragma once

#include "foundation/scaledimage.h"

#include <QObject>
#include <QPixmap>
#include <QString>

class PlatMgr;
class QTimer;
class Settings;

// The QR login, without a screen: a one-time key from the platform, its picture, and a poll until
// the phone app has confirmed the key, the code has expired or the scan failed. A confirmed key is
// a login: the platform's login answer follows, and LoginFlow takes it from there.
class LoginQrCode : public QObject
{
    Q_OBJECT
public:
    // Why the code on show is of no further use; the refresh button is what goes on.
    enum class End {
        // The key or its picture was not obtained.
        FetchFailed,
        Expired,
        // The poll failed (or an answer the platform may add).
        ScanFailed,
        // A login that a confirmed code started has failed.
        LoginEnded,
    };

    LoginQrCode(PlatMgr &platform, Settings &settings, QObject *parent);

    // How long the poll waits after a "not scanned yet" answer before it asks again; 1000 ms
    // unless a test sets another. Read by each code login as it is made.
    static void setPollInterval(int ms);
    static int pollInterval();

    // The QR tab is shown: a code is fetched unless one is on show or on its way.
    void offer();
    // A new code, whatever is on show.
    void fetch();
    // A login that a confirmed code started has failed: the code is over.
    void endLogin();

Q_SIGNALS:
    // A code is being fetched.
    void fetching();
    // The code to show; the poll has begun.
    void shown(const QPixmap &picture);
    // The code is of no further use; msg is the platform's word, when there is one.
    void stopped(LoginQrCode::End why, const QString &msg);
    // The phone app confirmed the code: the login's answer comes next.
    void confirmed();

private:
    enum class Step {
        // Nothing asked yet.
        Idle,
        FetchingKey,
        FetchingPicture,
        // A code is on show: a scan request is out or the poll timer runs.
        Polling,
        // The phone confirmed: the login's data loading is under way.
        Confirmed,
        // Failed, expired or not obtained: only a new code goes on.
        Stopped,
    };
    void onCreateKeyResult(int code, const QString &keyOrMsg);
    void onGetQrCodeResult(int code, const QString &text);
    void onScanKeyResult(int code, const QString &msg);
    void onPollTimeout();
    void sendScanKey();
    void stop(End why, const QString &msg = QString());

    PlatMgr &mPlatform;
    Settings &mSettings;
    QString mKey;
    QTimer *mPollTimer = nullptr;
    bool mShown = false;
    Step mStep = Step::Idle;
    // The read of the code's picture under way.
    ScaledImage::CancelFlag mRead;
    // The largest side a code's picture is decoded at.
    static constexpr int kSide = 512;
    // A scan request of this code is on its way.
    bool mScanPending = false;
};
