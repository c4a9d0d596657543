// The two moving pictures of the pet feature: the bobbing picture area of a pet card and the
// turning ray of light.
#include "foundation/scale.h"
#include "rewards/animatedimagewidget.h"
#include "rewards/autorotateimageview.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class TestPetAnimations : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

    static QWidget *contentLayer(const AnimatedImageWidget &w)
    {
        return w.findChild<QWidget *>(QStringLiteral("contentLayer"));
    }

private Q_SLOTS:
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }

    // The content layer holds one content at a time; the one before is gone, not just hidden.
    void secondContentReplacesFirst()
    {
        AnimatedImageWidget widget;
        widget.resize(200, 160);
        widget.show();
        QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
        widget.setContentWidget(first);
        QCOMPARE(widget.contentWidget(), first.data());
        QCOMPARE(first->parentWidget(), contentLayer(widget));

        auto *second = new QLabel(QStringLiteral("second"));
        widget.setContentWidget(second);
        QVERIFY(first.isNull());
        QCOMPARE(widget.contentWidget(), second);
        QCOMPARE(contentLayer(widget)->findChildren<QLabel *>(), (QList<QLabel *>{second}));
        // Room below the content for the bobbing.
        QCOMPARE(contentLayer(widget)->layout()->contentsMargins(), QMargins(0, 0, 0, scaledInt(10)));
        // Both layers follow the widget's size.
        widget.resize(240, 180);
        QCOMPARE(contentLayer(widget)->size(), QSize(240, 180));
        QCOMPARE(widget.findChild<QWidget *>(QStringLiteral("backgroundLayer"))->size(), QSize(240, 180));
    }

    // Each start waits below three seconds, a new moment each time; stopping within that wait
    // leaves the content where it was.
    void stoppedWithinTheDelay()
    {
        AnimatedImageWidget widget;
        widget.resize(200, 160);
        widget.setContentWidget(new QLabel(QStringLiteral("pet")));
        widget.show();
        auto *delay = widget.findChild<QTimer *>(QStringLiteral("delayTimer"));
        QVERIFY(delay->isSingleShot());
        QSet<int> delays;
        for (int i = 0; i < 20; ++i) {
            widget.startAnimation();
            QVERIFY(delay->isActive());
            QVERIFY(delay->interval() >= 0 && delay->interval() < 3000);
            delays << delay->interval();
        }
        QVERIFY(delays.size() > 1);
        widget.stopAnimation();
        QVERIFY(!delay->isActive());

        QSignalSpy moves(widget.findChild<QPropertyAnimation *>(QStringLiteral("offsetAnimation")),
                         &QVariantAnimation::valueChanged);
        QTest::qWait(3300);
        QVERIFY(moves.isEmpty());
        QCOMPARE(widget.yOffset(), 0);
        QCOMPARE(contentLayer(widget)->y(), 0);
    }

    // Once the delay is over the content sinks 7 units in two seconds, rises again in two, and
    // so on; the content layer follows the offset.
    void bobbing()
    {
        AnimatedImageWidget widget;
        widget.resize(200, 160);
        widget.setContentWidget(new QLabel(QStringLiteral("pet")));
        widget.show();
        auto *animation = widget.findChild<QPropertyAnimation *>(QStringLiteral("offsetAnimation"));
        QCOMPARE(animation->duration(), 2000);
        QCOMPARE(animation->startValue().toInt(), 0);
        QCOMPARE(animation->endValue().toInt(), scaledInt(7));
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::InOutSine);

        QList<int> values;
        // At each turn of the movement: the offset, the time and how many values came before.
        struct Turn
        {
            int offset;
            qint64 time;
            int valuesBefore;
        };
        QList<Turn> turns;
        QElapsedTimer clock;
        connect(animation, &QVariantAnimation::valueChanged, &widget, [&](const QVariant &v) {
            values << v.toInt();
            QCOMPARE(contentLayer(widget)->y(), widget.yOffset());
        });
        connect(animation, &QAbstractAnimation::directionChanged, &widget,
                [&] { turns << Turn{widget.yOffset(), clock.elapsed(), int(values.size())}; });
        clock.start();
        widget.startAnimation();
        QTRY_COMPARE_WITH_TIMEOUT(turns.size(), 1, 12000);
        // Down: from 0 to 7 units, never back up on the way. The delay may be 0; the run itself
        // takes its two seconds.
        QCOMPARE(turns.at(0).offset, scaledInt(7));
        QVERIFY2(turns.at(0).time >= 2000, qPrintable(QString::number(turns.at(0).time)));
        QVERIFY(values.first() <= 1);
        for (int i = 1; i < turns.at(0).valuesBefore; ++i)
            QVERIFY(values.at(i) >= values.at(i - 1));

        // Up again in two seconds, back at 0 when it turns down once more.
        QTRY_COMPARE_WITH_TIMEOUT(turns.size(), 2, 12000);
        QCOMPARE(turns.at(1).offset, 0);
        QVERIFY(turns.at(1).time - turns.at(0).time >= 2000);
        for (int i = turns.at(0).valuesBefore + 1; i < turns.at(1).valuesBefore; ++i)
            QVERIFY(values.at(i) <= values.at(i - 1));
        QCOMPARE(animation->direction(), QAbstractAnimation::Forward);
        widget.stopAnimation();
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    }

    // The background is a colour or an image, never both: each replaces the other on screen.
    void backgroundsExcludeEachOther()
    {
        const QString imagePath = mEnv->dataFile(QStringLiteral("background.png"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0xA0, 0x40));
        QVERIFY(image.save(imagePath));

        AnimatedImageWidget widget;
        widget.resize(120, 100);
        auto *background = widget.findChild<QWidget *>(QStringLiteral("backgroundLayer"));
        const auto centre = [&widget] { return widget.grab().toImage().pixelColor(60, 50); };

        widget.setBackgroundColor(QColor(QStringLiteral("#E9EFF5")));
        QCOMPARE(background->styleSheet(), QStringLiteral("background-color: #e9eff5"));
        QCOMPARE(centre(), QColor(0xE9, 0xEF, 0xF5));

        widget.setBackgroundImage(imagePath);
        QCOMPARE(background->styleSheet(), QStringLiteral("border-image: url(%1);").arg(imagePath));
        QCOMPARE(centre(), QColor(0x20, 0xA0, 0x40));

        widget.setBackgroundColor(QColor(QStringLiteral("#F5E8F1")));
        QCOMPARE(background->styleSheet(), QStringLiteral("background-color: #f5e8f1"));
        QCOMPARE(centre(), QColor(0xF5, 0xE8, 0xF1));
    }

    // The ray of light shows nothing until its first step, then turns 5 degrees a step.
    void rotation()
    {
        QImage source(60, 20, QImage::Format_ARGB32);
        source.fill(QColor(255, 200, 0));
        const QPixmap sourcePixmap = QPixmap::fromImage(source);

        AutoRotateImageView view;
        view.resize(100, 100);
        view.setSourcePixmap(sourcePixmap);
        QVERIFY(view.hasScaledContents());
        view.show();
        QTest::qWait(300);
        QVERIFY(view.pixmap(Qt::ReturnByValue).isNull());

        const auto turned = [&sourcePixmap, &view](int angle) {
            QTransform t;
            t.translate(view.width() / 2, view.height() / 2);
            t.rotate(angle);
            t.translate(-view.width() / 2, -view.height() / 2);
            return sourcePixmap.transformed(t, Qt::FastTransformation).toImage();
        };
        for (int step = 0; step < 4; ++step) {
            view.onRotate();
            QCOMPARE(view.pixmap(Qt::ReturnByValue).toImage(), turned(step * 5));
        }
        // The bounding box of the turned picture grows with the angle.
        QVERIFY(view.pixmap(Qt::ReturnByValue).height() > 20);

        // Started, it steps on its own every 100 ms.
        AutoRotateImageView running;
        running.setSourcePixmap(sourcePixmap);
        auto *timer = running.findChild<QTimer *>(QStringLiteral("rotateTimer"));
        QCOMPARE(timer->interval(), 100);
        QVERIFY(!timer->isActive());
        running.start();
        QTRY_VERIFY_WITH_TIMEOUT(!running.pixmap(Qt::ReturnByValue).isNull(), 5000);
        QVERIFY(timer->isActive());
    }
};

QTEST_MAIN(TestPetAnimations)
#include "tst_petanimations.moc"
