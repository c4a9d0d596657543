#include "foundation/scale.h"
#include "qrreader.h"
#include "remote/hostipv4list.h"
#include "remote/qrcodewindow.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QScreen>
#include <QtTest>

// Under a real X server: the pairing window as the screen shows it, read back by a QR reader.
class TestQRcodeWindowX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        setHostAddressSource([] {
            return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1")),
                                       QHostAddress(QStringLiteral("192.168.1.20")),
                                       QHostAddress(QStringLiteral("10.0.0.5"))};
        });
    }

    void screenReadsBack_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("1920") << 1920;
        QTest::newRow("1024") << 1024;
    }

    // Kept as build artefacts: the window grabbed from the screen at both scales.
    void screenReadsBack()
    {
        QFETCH(int, screenWidth);
        setScaleRates(96, screenWidth);
        QRcodeWindow window(QStringLiteral("三年级一班"), QStringLiteral("1024"), 8792);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/qrcodewindow_%1.png").arg(screenWidth);
        const QByteArray expected = QByteArrayLiteral("ip=192.168.1.20,10.0.0.5&name=") +
                                    QStringLiteral("三年级一班").toUtf8() +
                                    QByteArrayLiteral("&groupId=1024&port=8792");
        // The first frames may still be on their way to the server: read until the code is there.
        // The read is the check's side effect, so it runs in a plain wait that stops at the first
        // good read (a QTRY macro evaluates its expression once more after success, and a second
        // read of a frame in flux could fail a test that had passed).
        QByteArray read;
        QString error;
        const bool readBack = QTest::qWaitFor(
            [&] {
                const QImage shot =
                    QGuiApplication::primaryScreen()
                        ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                        .toImage();
                read = readQrCode(shot, path, &error);
                return read == expected;
            },
            20000);
        QVERIFY2(readBack, qPrintable(error.isEmpty() ? QString::fromUtf8(read) : error));
        qInfo().noquote() << "screenshot in" << path;
    }
};

QTEST_MAIN(TestQRcodeWindowX11)
#include "tst_qrcodewindow_x11.moc"
