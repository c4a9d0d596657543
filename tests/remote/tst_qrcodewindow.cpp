/*
 * Checks pairing from the address list up to painted pixels: the comma-joined IPv4 text, the code
 * string built from it, the window showing both, and the widget drawing the QR symbol. Qt Test
 * fills rows in a _data slot and runs the slot of the same name once per row. The host address
 * source and the screen scale are process-wide, so tests set them before building a window, and
 * init() and cleanup() put them back around each row. Windows are shown and exposed before their
 * labels, visibility and geometry are checked. Drawn symbols are decoded from a grab of the
 * widget, not compared with a stored picture.
 */
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "platform/qrwidget.h"
#include "qrreader.h"
#include "remote/hostipv4list.h"
#include "remote/pairingcode.h"
#include "remote/qrcodewindow.h"
#include "testwaits.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Keeps the order of the texts, which the expected strings depend on. A text that does not parse
// becomes a null QHostAddress instead of being dropped.
QList<QHostAddress> addressList(const QStringList &texts)
{
    QList<QHostAddress> out;
    for (const QString &text : texts)
        out << QHostAddress(text);
    return out;
}

// Searches all descendants and returns the first match, so widget must not be null. An empty start
// finds nothing; without that check startsWith() would accept the first label whatever it says.
QLabel *labelStartingWith(const QWidget *widget, const QString &start)
{
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        if (!start.isEmpty() && label->text().startsWith(start))
            return label;
    }
    return nullptr;
}

// The whole text is drawn: the label's room holds it at the font it has.
bool fitsWhole(const QLabel *label)
{
    // A null label counts as not fitting, so QVERIFY(fitsWhole(x)) also stops a test before x is
    // dereferenced. It measures the text the label now holds, so a text already shortened with an
    // ellipsis passes too.
    return label && label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

// The expected titles and codes below spell this name out again, so a change here has to be made
// there too.
const QString kClass = QStringLiteral("三年级一班");
const QStringList kSampleAddresses{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20"),
                                   QStringLiteral("10.0.0.5")};

} // namespace

// One instance serves all the tests, so mDir lasts for the whole run and is deleted with the
// object.
class TestQRcodeWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir mDir;

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in resources by hand, which Qt requires when they are linked from
        // a static library.
        Q_INIT_RESOURCE(answer);
        QVERIFY(mDir.isValid());
    }

    // longTexts() and geometry() change the scale, so it is reset before each row. window() relies
    // on this, as it sets no scale of its own.
    void init() { setScaleRates(96, 1920); }
    // An empty source brings back the system's own addresses, which systemAddresses() needs. It
    // also drops the lambda the last test installed.
    void cleanup() { setHostAddressSource(HostAddressSource()); }

    void hostIPv4List_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("expected");
        QTest::newRow("system order, 127.0.0.1 left out")
            << kSampleAddresses << QStringLiteral("192.168.1.20,10.0.0.5");
        // With every address filtered out the result is an empty string, without stray commas.
        QTest::newRow("IPv6-only interface adds nothing")
            << QStringList{QStringLiteral("::1"), QStringLiteral("fe80::1c2a:3bff:fe4d:5e6f"),
                           QStringLiteral("2001:db8::20")}
            << QString();
        QTest::newRow("IPv6 between IPv4")
            << QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("fe80::1"),
                           QStringLiteral("192.168.1.20")}
            << QStringLiteral("10.0.0.5,192.168.1.20");
        QTest::newRow("0.0.0.0 out, other loopback and link-local in")
            << QStringList{QStringLiteral("0.0.0.0"), QStringLiteral("127.0.1.1"),
                           QStringLiteral("169.254.7.9")}
            << QStringLiteral("127.0.1.1,169.254.7.9");
        // QHostAddress reports a mapped address as IPv6, so a filter on protocol() alone would
        // lose it. It must be converted and written without the ::ffff: prefix.
        QTest::newRow("IPv4 written as IPv6, in dotted form")
            << QStringList{QStringLiteral("::ffff:192.168.3.4")} << QStringLiteral("192.168.3.4");
        QTest::newRow("no interfaces") << QStringList() << QString();
    }

    void hostIPv4List()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name as the function and would
        // hide it.
        QCOMPARE(::hostIPv4List(addressList(addresses)), expected);
        // The lambda copies the list because the source stays installed after this body returns,
        // until cleanup(). The call without arguments must then give the same text as the one
        // handed the list.
        setHostAddressSource([addresses] { return addressList(addresses); });
        QCOMPARE(::hostIPv4List(), expected);
    }

    // Without a replaced source the list is the system's: whatever this machine has, it is dotted
    // IPv4 without 127.0.0.1.
    void systemAddresses()
    {
        const QString list = ::hostIPv4List();
        for (const QString &text : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QHostAddress address;
            // setAddress() accepts IPv6 text as well, hence the separate protocol check.
            QVERIFY2(address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol,
                     qPrintable(text));
            QVERIFY(text != QStringLiteral("127.0.0.1"));
        }
    }

    void pairingCode_data()
    {
        QTest::addColumn<QString>("ips");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("expected");
        QTest::newRow("class configured")
            << QStringLiteral("192.168.1.20,10.0.0.5") << kClass << QStringLiteral("1024") << 8792
            << QStringLiteral("ip=192.168.1.20,10.0.0.5&name=三年级一班&groupId=1024&port=8792");
        // Missing values keep their keys: all four fields appear, in the same order, with nothing
        // after the equals sign.
        QTest::newRow("no class") << QStringLiteral("10.0.0.5") << QString() << QString() << 9000
                                  << QStringLiteral("ip=10.0.0.5&name=&groupId=&port=9000");
        // The name goes in raw, neither percent-encoded nor quoted, so its own & and = stand in
        // the code unchanged.
        QTest::newRow("separators in the name stay")
            << QStringLiteral("10.0.0.5") << QStringLiteral("A&B=C") << QStringLiteral("7") << 8800
            << QStringLiteral("ip=10.0.0.5&name=A&B=C&groupId=7&port=8800");
    }

    void pairingCode()
    {
        QFETCH(QString, ips);
        QFETCH(QString, name);
        QFETCH(QString, groupId);
        QFETCH(int, port);
        QFETCH(QString, expected);
        QCOMPARE(::pairingCode(ips, name, groupId, port), expected);
    }

    void window_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code"); // empty: no code shown
        QTest::newRow("class configured")
            << kSampleAddresses << kClass << QStringLiteral("1024")
            << QStringLiteral("扫描二维码连接:三年级一班") << QStringLiteral("本机IP:192.168.1.20,10.0.0.5")
            << QStringLiteral("ip=192.168.1.20,10.0.0.5&name=三年级一班&groupId=1024&port=8792");
        QTest::newRow("no class") << kSampleAddresses << QString() << QString()
                                  << QStringLiteral("请扫描二维码")
                                  << QStringLiteral("本机IP:192.168.1.20,10.0.0.5")
                                  << QStringLiteral("ip=192.168.1.20,10.0.0.5&name=&groupId=&port=8792");
        // Both addresses are filtered out, so the label ends after its prefix and there is no
        // code, even though the class is configured.
        QTest::newRow("no address") << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("fe80::1")}
                                    << kClass << QStringLiteral("1024")
                                    << QStringLiteral("扫描二维码连接:三年级一班")
                                    << QStringLiteral("本机IP:") << QString();
    }

    void window()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, name);
        QFETCH(QString, groupId);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, code);
        setHostAddressSource([addresses] { return addressList(addresses); });

        // The window deletes itself on close, so it must live on the heap. QPointer turns null at
        // that moment, which the last check waits for.
        QPointer<QRcodeWindow> window = new QRcodeWindow(name, groupId, 8792);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        auto *bar = window->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
        QVERIFY(bar);
        QVERIFY(bar->isDraggable());
        QLabel *titleLabel = labelStartingWith(bar, title);
        QVERIFY(titleLabel);
        QCOMPARE(titleLabel->text(), title);
        QVERIFY(fitsWhole(titleLabel));
        auto *ipLabel = window->findChild<QLabel *>(QStringLiteral("ip_label"));
        QVERIFY(ipLabel);
        QCOMPARE(ipLabel->text(), label);
        QVERIFY(fitsWhole(ipLabel));
        auto *qr = window->findChild<QRWidget *>();
        QVERIFY(qr);
        // isVisible() is true only while the parents are shown too, so this holds only after the
        // window is exposed.
        QCOMPARE(qr->isVisible(), !code.isEmpty());
        QCOMPARE(qr->string(), code);

        // Its close button closes and deletes it.
        QToolButton *closeButton = nullptr;
        // Relies on the bar showing just one tool button here; with several visible, the last one
        // found would be clicked.
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (button->isVisible())
                closeButton = button;
        }
        QVERIFY(closeButton);
        QTest::mouseClick(closeButton, Qt::LeftButton);
        // Deletion on close goes through the event loop, so it is polled for instead of checked
        // right after the click.
        QTRY_VERIFY(window.isNull());
    }

    // A long class name and many adapters: set smaller to fit, and only past a floor cut short
    // with an ellipsis, never clipped under the close button or past the window's edges.
    void longTexts_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("1920") << 1920;
        QTest::newRow("1024") << 1024;
    }

    void longTexts()
    {
        QFETCH(int, screenWidth);
        setScaleRates(96, screenWidth);
        QStringList addresses;
        for (int i = 1; i <= 8; ++i)
            addresses << QStringLiteral("192.168.%1.%2").arg(100 + i).arg(200 + i);
        setHostAddressSource([addresses] { return addressList(addresses); });
        const QString name = QStringLiteral("实验小学2021级初一（3）班科学兴趣小组");
        QRcodeWindow window(name, QStringLiteral("1024"), 8792);
        // The window is on the stack here, so deleting itself on close would free memory it does
        // not own.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        // Looked up by its prefix, since the end of the title may have been cut.
        QLabel *titleLabel =
            labelStartingWith(window.findChild<RoundTitleBar *>(), QStringLiteral("扫描二维码连接:"));
        QVERIFY(fitsWhole(titleLabel));
        auto *ipLabel = window.findChild<QLabel *>(QStringLiteral("ip_label"));
        QVERIFY(fitsWhole(ipLabel));
        // Shortening may only take the end of the line: the prefix and the first address with its
        // comma must survive.
        QVERIFY(ipLabel->text().startsWith(QStringLiteral("本机IP:192.168.101.201,")));
        // The code carries everything whatever the lines show.
        QCOMPARE(window.findChild<QRWidget *>()->string(),
                 ::pairingCode(addresses.join(QLatin1Char(',')), name, QStringLiteral("1024"), 8792));
    }

    // Sizes follow the screen; at 1920 wide they are the drawn ones.
    void geometry_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QRect>("codeRect");
        QTest::addColumn<QRect>("barRect");
        QTest::addColumn<QRect>("labelRect");
        QTest::newRow("scale 1") << 1920 << QSize(420, 400) << QRect(90, 110, 250, 250)
                                 << QRect(0, 0, 400, 50) << QRect(0, 60, 400, 40);
        // 0.75: each term scaled and truncated on its own, the shadow margin not at all.
        QTest::newRow("1024 wide") << 1024 << QSize(320, 305) << QRect(67, 82, 187, 187)
                                   << QRect(0, 0, 300, 37) << QRect(0, 45, 300, 30);
    }

    void geometry()
    {
        QFETCH(int, screenWidth);
        QFETCH(QSize, windowSize);
        QFETCH(QRect, codeRect);
        QFETCH(QRect, barRect);
        QFETCH(QRect, labelRect);
        setScaleRates(96, screenWidth);
        setHostAddressSource([] { return addressList(kSampleAddresses); });
        QRcodeWindow window(kClass, QStringLiteral("1024"), 8792);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QCOMPARE(window.size(), windowSize);
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), windowSize);
        QCOMPARE(window.maximumSize(), windowSize);
        QCOMPARE(window.panel()->geometry(), QRect(QPoint(10, 10), windowSize - QSize(20, 20)));
        QCOMPARE(window.findChild<QRWidget *>()->geometry(), codeRect);
        QCOMPARE(window.findChild<RoundTitleBar *>()->geometry(), barRect);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("ip_label"))->geometry(), labelRect);
    }

    void qrWidget_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("pairing code")
            << QStringLiteral("ip=192.168.1.20,10.0.0.5&name=三年级一班&groupId=1024&port=8792")
            << QSize(250, 250);
        QTest::newRow("small on a small screen")
            << QStringLiteral("ip=10.0.0.5&name=&groupId=&port=8792") << QSize(187, 187);
        QTest::newRow("not square") << QStringLiteral("ip=10.0.0.5&name=二年级三班&groupId=77&port=8900")
                                    << QSize(320, 200);
        // Many adapters and a long class name: a large symbol still fits and reads back.
        QString many;
        for (int i = 1; i <= 12; ++i)
            many += (i > 1 ? QStringLiteral(",") : QString()) +
                    QStringLiteral("192.168.%1.%2").arg(i).arg(200 + i);
        QTest::newRow("many addresses")
            << ::pairingCode(many, QStringLiteral("实验小学三年级一班（科学兴趣小组）"),
                             QStringLiteral("1024"), 8792)
            << QSize(250, 250);
    }

    // What the widget paints reads back as exactly the text's UTF-8 bytes.
    void qrWidget()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QRWidget widget;
        widget.resize(size);
        widget.setString(text);
        // The smallest QR symbol has 21 modules a side, so a lower count means none was built.
        QVERIFY(widget.moduleCount() >= 21);
        QString error;
        // The row's tag names the picture, with spaces turned to underscores, so rows do not share
        // a path: small_on_a_small_screen.png.
        const QString path =
            mDir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        const QByteArray read = readQrCode(widget.grab().toImage(), path, &error);
        // A null result means nothing could be read, and error then becomes the failure message.
        QVERIFY2(!read.isNull(), qPrintable(error));
        QCOMPARE(read, text.toUtf8());
    }

    // Nothing to encode, or too much for any symbol: a blank white widget, never a stale code.
    void qrWidgetBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        // The largest symbol holds 2953 bytes at the lowest error correction. Lower-case x is
        // outside the denser alphanumeric set, so 3000 of them cannot fit.
        QTest::newRow("too long") << QString(3000, QLatin1Char('x'));
    }

    void qrWidgetBlank()
    {
        QFETCH(QString, text);
        QRWidget widget;
        widget.resize(120, 120);
        // A valid code is set first, so that the blank picture below proves the old symbol was
        // cleared and not merely that none was drawn yet.
        widget.setString(QStringLiteral("ip=10.0.0.5&name=&groupId=&port=8792"));
        QVERIFY(widget.moduleCount() > 0);
        widget.setString(text);
        QCOMPARE(widget.moduleCount(), 0);
        // string() still returns the text that could not be encoded; only moduleCount() tells that
        // there is no symbol.
        QCOMPARE(widget.string(), text);
        const QImage image = widget.grab().toImage();
        // Takes the grab's size and format, because QImage's comparison fails when either differs.
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        QVERIFY(image == white);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it
// for the test to link.
QTEST_MAIN(TestQRcodeWindow)
#include "tst_qrcodewindow.moc"
