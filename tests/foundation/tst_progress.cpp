#include "foundation/colorprogressbar.h"
#include "foundation/progressbar.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "screenshots.h"

#include <QLabel>
#include <QPushButton>
#include <QtMath>
#include <QtTest>

class TestProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }

    void ringSpans_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("second");
        QTest::addColumn<QRect>("square");
        QTest::addColumn<int>("redSpan");
        QTest::addColumn<int>("greenStart");
        QTest::addColumn<int>("greenSpan");
        QTest::addColumn<int>("inset");
        QTest::newRow("30 green, 20 red of 100")
            << QSize(100, 60) << 100 << 30 << 20 << QRect(20, 0, 60, 60) << -72 << 288 << -108 << 7;
        QTest::newRow("1 of 7 truncates")
            << QSize(100, 100) << 7 << 1 << 0 << QRect(0, 0, 100, 100) << 0 << 360 << -51 << 12;
        QTest::newRow("tall widget") << QSize(60, 100) << 10 << 5 << 5 << QRect(0, 20, 60, 60) << -180 << 180
                                     << -180 << 7;
        QTest::newRow("all green") << QSize(40, 40) << 3 << 3 << 0 << QRect(0, 0, 40, 40) << 0 << 360 << -360
                                   << 5;
        QTest::newRow("nothing yet") << QSize(40, 40) << 100 << 0 << 0 << QRect(0, 0, 40, 40) << 0 << 360 << 0
                                     << 5;
    }
    void ringSpans()
    {
        QFETCH(QSize, size);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(int, second);
        QFETCH(QRect, square);
        QFETCH(int, redSpan);
        QFETCH(int, greenStart);
        QFETCH(int, greenSpan);
        QFETCH(int, inset);
        const ColorProgressBar::Ring ring = ColorProgressBar::ring(size, maximum, value, second);
        QCOMPARE(ring.square, square);
        QCOMPARE(ring.redStart, 360);
        QCOMPARE(ring.redSpan, redSpan);
        QCOMPARE(ring.greenStart, greenStart);
        QCOMPARE(ring.greenSpan, greenSpan);
        QCOMPARE(ring.inset, inset);
    }

    void ringSetters()
    {
        ColorProgressBar bar;
        bar.setValue(101);
        bar.setValue(-1);
        bar.setSecondValue(101);
        bar.setMaximum(0);
        bar.setMaximum(-5);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(bar.secondValue(), 0);
        QCOMPARE(bar.maximum(), 100);
        bar.setValue(100);
        bar.setSecondValue(40);
        QCOMPARE(bar.value(), 100);
        QCOMPARE(bar.secondValue(), 40);
        // A smaller maximum is taken even below the values already set.
        bar.setMaximum(10);
        QCOMPARE(bar.maximum(), 10);
    }

    // Red clockwise from 3 o'clock, green after it, grey for the rest, a see-through dark centre.
    void ringPicture()
    {
        ColorProgressBar bar;
        bar.resize(100, 100);
        bar.setValue(30);
        bar.setSecondValue(20);
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        auto at = [&](double clockwiseDegrees) {
            const double a = qDegreesToRadians(clockwiseDegrees);
            return image.pixelColor(qRound(50 + 44 * qCos(a)), qRound(50 + 44 * qSin(a)));
        };
        QCOMPARE(at(36), QColor(226, 0, 24));     // inside the red 72 degrees
        QCOMPARE(at(126), QColor(164, 250, 3));   // inside the green 108 degrees after it
        QCOMPARE(at(270), QColor(240, 240, 240)); // the rest
        const QColor centre = image.pixelColor(50, 50);
        QCOMPARE(centre.alpha(), 128);
        QCOMPARE(centre.red(), 0);
    }

    void turningPicture()
    {
        ProgressBar bar;
        bar.setPixmap(QPixmap(QStringLiteral(":/images/loading.png")));
        QVERIFY(!bar.isTurning());
        bar.start();
        QVERIFY(bar.isTurning());
        QCOMPARE(bar.angle(), 0.0);
        QTRY_VERIFY(bar.angle() >= 30.0);
        bar.start(); // again without a stop: starts over with one timer
        QCOMPARE(bar.angle(), 0.0);
        bar.stop();
        QVERIFY(!bar.isTurning());
        const double stoppedAt = bar.angle();
        QTest::qWait(250);
        QCOMPARE(bar.angle(), stoppedAt);
    }

    void busyDialog()
    {
        ProgressDialog dialog;
        QCOMPARE(dialog.size(), QSize(150, 100));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        dialog.setText(QStringLiteral("正在连接数据基站"));
        QCOMPARE(dialog.text(), QStringLiteral("正在连接数据基站"));
        QCOMPARE(dialog.progressBar()->size(), QSize(40, 40));
        QVERIFY(dialog.progressBar()->isTurning());
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("取消"));
        dialog.setModal(true);
        dialog.show();
        QVERIFY(dialog.cancelButton()->isVisible());
        dialog.setCancelButtonVisible(false);
        QVERIFY(!dialog.cancelButton()->isVisible());
        dialog.setCancelButtonVisible(true);
        dialog.cancelButton()->click();
        QVERIFY(!dialog.isVisible());
    }

    // The dialog grows to hold its text, on one line where it fits beside the picture; a short one
    // had four lines in a label two lines high (the text cut above and below).
    void busyDialogHoldsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("rate");
        QTest::newRow("short") << QStringLiteral("正在查询") << 1.0;
        QTest::newRow("long") << QStringLiteral("正在连接数据基站") << 1.0;
        QTest::newRow("longer than a line") << QStringLiteral("正在上传答题结果，请稍候，不要关闭窗口") << 1.0;
        QTest::newRow("small screen") << QStringLiteral("正在查询") << 0.53;
    }
    void busyDialogHoldsItsText()
    {
        QFETCH(QString, text);
        QFETCH(double, rate);
        setScaleRates(96, int(1920 * rate));
        const auto restore = qScopeGuard([] { setScaleRates(96, 1920); });
        ProgressDialog dialog;
        dialog.setText(text);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(Screenshots::textFitFindings(&dialog), QStringList());
        QVERIFY(dialog.width() >= scaledInt(150) && dialog.height() >= scaledInt(100));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // With a parent the busy dialog stands over the middle of the parent's window, wherever that
    // has moved since; without a text its turning picture is in the dialog's middle.
    void busyDialogCentred()
    {
        QWidget window;
        window.setGeometry(100, 80, 600, 400);
        auto *inner = new QWidget(&window);
        inner->setGeometry(10, 10, 50, 50);
        window.show();
        ProgressDialog dialog(inner, Qt::FramelessWindowHint);
        dialog.setCancelButtonVisible(false);
        window.move(160, 120);
        dialog.show();
        QCOMPARE(dialog.geometry().center(), window.geometry().center());
        const QRect picture(dialog.progressBar()->pos(), dialog.progressBar()->size());
        QVERIFY(qAbs(picture.center().x() - dialog.rect().center().x()) <= 1);
        dialog.hide();
        window.move(300, 200);
        dialog.show();
        QCOMPARE(dialog.geometry().center(), window.geometry().center());
        // A text stands beside the picture, the two together in the middle.
        dialog.setText(QStringLiteral("正在撤销"));
        QTRY_VERIFY(dialog.findChild<QLabel *>()->isVisible());
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
