// The two moving pictures of the pet feature: the bobbing picture area of a pet card and the
// turning ray of light.
#include "foundation/scale.h"
#include "rewards/animatedimagewidget.h"
#include "rewards/autorotateimageview.h"
#include "testenv.h"
#include "testwaits.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>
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

        QSignalSpy moves(&widget, &AnimatedImageWidget::yOffsetChanged);
        QTest::qWait(3300);
        QVERIFY(moves.isEmpty());
        QVERIFY(!widget.isAnimating());
        QCOMPARE(widget.yOffset(), 0);
        QCOMPARE(contentLayer(widget)->y(), 0);
    }

    // Once the delay is over the content sinks 7 units in two seconds, rises again in two, and
    // so on, one unit at a time; the content layer follows the offset.
    void bobbing()
    {
        AnimatedImageWidget widget;
        widget.resize(200, 160);
        widget.setContentWidget(new QLabel(QStringLiteral("pet")));
        widget.show();
        QCOMPARE(AnimatedImageWidget::kRunMs, 2000);
        QCOMPARE(widget.amplitude(), scaledInt(7));

        // Each change of the offset with its time.
        struct Move
        {
            int offset;
            qint64 time;
        };
        QList<Move> moves;
        QElapsedTimer clock;
        connect(&widget, &AnimatedImageWidget::yOffsetChanged, &widget, [&](int offset) {
            QCOMPARE(offset, widget.yOffset());
            QCOMPARE(contentLayer(widget)->y(), offset);
            moves << Move{offset, clock.elapsed()};
        });
        const auto indexOf = [&moves](int offset, int from) {
            for (int i = from; i < moves.size(); ++i) {
                if (moves.at(i).offset == offset)
                    return i;
            }
            return -1;
        };
        clock.start();
        widget.startAnimation();
        QVERIFY(widget.isAnimating());
        const int depth = scaledInt(7);
        // Down: from 0 to the full depth one unit at a time. The delay may be 0; the run itself
        // takes its two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(depth, 0) >= 0, 12000);
        const int bottom = indexOf(depth, 0);
        QVERIFY2(moves.at(bottom).time >= 2000, qPrintable(QString::number(moves.at(bottom).time)));
        // A unit takes 180 ms at the fastest, so a step of more than one is a late frame.
        QVERIFY(moves.first().offset <= 2);
        for (int i = 1; i <= bottom; ++i)
            QVERIFY(moves.at(i).offset > moves.at(i - 1).offset);

        // Up again in two seconds, one unit at a time, and down once more.
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(0, bottom) >= 0, 12000);
        const int top = indexOf(0, bottom);
        for (int i = bottom + 1; i <= top; ++i)
            QVERIFY(moves.at(i).offset < moves.at(i - 1).offset);
        // The way up takes its two seconds before the content sinks again.
        QTRY_VERIFY_WITH_TIMEOUT(moves.size() > top + 1, 5000);
        QVERIFY(moves.at(top + 1).offset > 0);
        QVERIFY2(moves.at(top + 1).time - moves.at(bottom).time >= 2000,
                 qPrintable(QString::number(moves.at(top + 1).time - moves.at(bottom).time)));

        widget.stopAnimation();
        QVERIFY(!widget.isAnimating());
        const int stoppedAt = widget.yOffset();
        const int count = moves.size();
        QTest::qWait(500);
        QCOMPARE(moves.size(), count);
        QCOMPARE(widget.yOffset(), stoppedAt);
    }

    // Stopped half way, the picture bobs on from where it stands when resumed: no jump, and at
    // once, without the start's delay.
    void resumesWithoutJump()
    {
        AnimatedImageWidget widget;
        widget.resize(200, 160);
        widget.setContentWidget(new QLabel(QStringLiteral("pet")));
        widget.show();
        const int depth = scaledInt(7);
        QVERIFY(depth >= 3);
        widget.resumeAnimation();
        QVERIFY(widget.isAnimating());
        QTRY_COMPARE_WITH_TIMEOUT(widget.yOffset(), depth / 2, 5000);
        widget.stopAnimation();
        const int stoppedAt = widget.yOffset();

        QList<int> offsets;
        connect(&widget, &AnimatedImageWidget::yOffsetChanged, &widget,
                [&](int offset) { offsets << offset; });
        widget.resumeAnimation();
        // On the same way as before, up or down; a unit or two on (a late frame), never back to
        // the top or bottom.
        QTRY_VERIFY_WITH_TIMEOUT(offsets.size() >= 2, 3000);
        const int way = offsets.at(0) > stoppedAt ? 1 : -1;
        QVERIFY2(std::abs(offsets.at(0) - stoppedAt) <= 2, qPrintable(QString::number(offsets.at(0))));
        QVERIFY((offsets.at(1) - offsets.at(0)) * way > 0);
        // Resuming one that bobs changes nothing.
        widget.resumeAnimation();
        QVERIFY(widget.isAnimating());
        widget.stopAnimation();
    }

    // A picture deleted while it bobs leaves the shared timer; the others bob on.
    void deletedWhileBobbing()
    {
        auto *gone = new AnimatedImageWidget;
        gone->resize(100, 80);
        gone->show();
        AnimatedImageWidget stays;
        stays.resize(100, 80);
        stays.show();
        gone->resumeAnimation();
        stays.resumeAnimation();
        QTest::qWait(AnimatedImageWidget::kFrameMs * 3);
        delete gone;
        QSignalSpy moves(&stays, &AnimatedImageWidget::yOffsetChanged);
        QVERIFY(moves.wait(kSignalWaitMs));
        stays.stopAnimation();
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
