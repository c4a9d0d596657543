#pragma once

#include <QByteArray>
#include <QObject>

#include <QString>

#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;
class QTemporaryFile;


// The QR-key login: a key from the platform, its picture for the teacher's phone to scan, and the
// question whether it has been scanned. A scan that logged this computer in (code 1) opens the
// session on the client as an account login does.
class QrLoginApi : public QObject
{
    Q_OBJECT
public:
    explicit QrLoginApi(PlatMgr &client);
    ~QrLoginApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    void create_key();
    void get_qrcode(const QString &key);
    // The file holding the picture the last get_qrcode() fetched, as it came (a private file of
    // the data directory, removed with the next picture or this object); empty while there is
    // none. It is decoded by the one reader of pictures from outside, never here.
    QString qrcodeImagePath() const;
    void scan_key(const QString &key);

Q_SIGNALS:
    void create_key_result(int code, QString keyOrMsg);
    void get_qrcode_result(int code, QString msg);
    void scan_key_result(int code, QString msg);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    void onCreateKeyFinished(QReplyTimeout *guard);
    void onGetQrcodeFinished(QReplyTimeout *guard);
    void onScanKeyFinished(QReplyTimeout *guard);

    std::unique_ptr<QTemporaryFile> mQrcodeFile;
};
