#include "foundation/httpaccessmanager.h"
#include "foundation/networkrequest.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QSslError::SslError)

namespace {

// A one-route web server on loopback, over TLS with the given certificate or over plain TCP.
class LoopbackServer : public QTcpServer
{
public:
    LoopbackServer(const QSslCertificate &certificate, const QSslKey &key)
        : mCertificate(certificate), mKey(key)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                          "Connection: close\r\n\r\nhello");
            socket->disconnectFromHost();
        });
        if (mCertificate.isNull())
            return;
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setLocalCertificate(mCertificate);
        socket->setPrivateKey(mKey);
        socket->startServerEncryption();
    }

private:
    QSslCertificate mCertificate;
    QSslKey mKey;
};

// A self-signed certificate naming `altNames` (openssl's subjectAltName syntax).
bool makeCertificate(const QString &dir, const QString &altNames, QSslCertificate *certificate, QSslKey *key)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=loopback test", "-addext", "subjectAltName=" + altNames, "-keyout", dir + "/key.pem",
                   "-out", dir + "/cert.pem"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile certFile(dir + "/cert.pem");
    QFile keyFile(dir + "/key.pem");
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *certificate = QSslCertificate(&certFile, QSsl::Pem);
    *key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    return !certificate->isNull() && !key->isNull();
}

} // namespace

class TestNetworkRequest : public QObject
{
    Q_OBJECT
    QSslConfiguration mDefault;

private Q_SLOTS:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS backend here");
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        mDefault = QSslConfiguration::defaultConfiguration();
    }
    void cleanup() { QSslConfiguration::setDefaultConfiguration(mDefault); }

    void tolerantUrl()
    {
        const NetworkRequest request(QStringLiteral("http://127.0.0.1:8086/edu/a b?name=张"));
        QCOMPARE(request.url().toEncoded(), QByteArray("http://127.0.0.1:8086/edu/a%20b?name=%E5%BC%A0"));
    }

    void verifiesServer_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("altNames");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QSslError::SslError>("sslError");

        const QString loopbackNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");
        QTest::newRow("plain http") << false << QString() << false << QNetworkReply::NoError
                                    << QSslError::NoError;
        QTest::newRow("self-signed, not trusted")
            << true << loopbackNames << false << QNetworkReply::SslHandshakeFailedError
            << QSslError::SelfSignedCertificate;
        QTest::newRow("self-signed, trusted")
            << true << loopbackNames << true << QNetworkReply::NoError << QSslError::NoError;
        QTest::newRow("trusted, names another host")
            << true << QStringLiteral("DNS:elsewhere.test") << true << QNetworkReply::SslHandshakeFailedError
            << QSslError::HostNameMismatch;
    }
    void verifiesServer()
    {
        QFETCH(bool, tls);
        QFETCH(QString, altNames);
        QFETCH(bool, trusted);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QSslError::SslError, sslError);

        QSslCertificate certificate;
        QSslKey key;
        QTemporaryDir dir;
        if (tls)
            QVERIFY2(makeCertificate(dir.path(), altNames, &certificate, &key), "openssl req failed");
        if (trusted) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(config);
        }

        LoopbackServer server(certificate, key);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("%1://127.0.0.1:%2/edu/ping")
                                .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                                .arg(server.serverPort());

        // Qt's own HTTP handling and the program's, which the cloud client uses, check alike.
        QNetworkAccessManager qtManager;
        HttpAccessManager ownManager;
        for (QNetworkAccessManager *manager :
             {&qtManager, static_cast<QNetworkAccessManager *>(&ownManager)}) {
            QNetworkReply *reply = manager->get(NetworkRequest(url));
            QList<QSslError> sslErrors;
            connect(reply, &QNetworkReply::sslErrors, this,
                    [&](const QList<QSslError> &errors) { sslErrors = errors; });
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(15000));

            QCOMPARE(reply->error(), error);
            if (error == QNetworkReply::NoError)
                QCOMPARE(reply->readAll(), QByteArray("hello"));
            if (sslError != QSslError::NoError) {
                const bool found =
                    std::any_of(sslErrors.cbegin(), sslErrors.cend(),
                                [sslError](const QSslError &e) { return e.error() == sslError; });
                QVERIFY2(
                    found,
                    qPrintable(
                        QStringLiteral("%1 TLS errors, none of the expected kind").arg(sslErrors.size())));
            } else {
                QVERIFY(sslErrors.isEmpty());
            }
            delete reply;
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkRequest)
#include "tst_networkrequest.moc"
