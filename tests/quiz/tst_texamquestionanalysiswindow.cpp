// The analysis window: a long text scrolls by dragging inside a window that keeps its size, and
// the close icon deletes the window.
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "mouseinput.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "testenv.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

#include <memory>

class TestTExamQuestionAnalysisWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
    }

    // Plain text, and HTML as the platform sends it (a rich-text label would take the press and
    // the moves for itself).
    void longTextScrollsByDragging_data()
    {
        QTest::addColumn<QString>("text");
        QString plain;
        QString html;
        for (int i = 1; i <= 40; ++i) {
            plain += QStringLiteral("第%1步：先看题干中的已知条件，再把它们代入公式，得出结果。").arg(i);
            html +=
                QStringLiteral("<p>第<b>%1</b>步：先看题干中的<span style=\"color:#ffd700\">已知条件</span>，"
                               "再把它们代入公式，得出结果。</p>")
                    .arg(i);
        }
        QTest::newRow("plain") << plain;
        QTest::newRow("html") << html;
    }
    void longTextScrollsByDragging()
    {
        QFETCH(QString, text);
        TExamQuestionAnalysisWindow window(text);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QCOMPARE(window.textLabel()->text(), text);
        QVERIFY(window.textLabel()->wordWrap());
        QScrollBar *bar = window.scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // Wrapped to the area's width: nothing to scroll sideways.
        QVERIFY(window.textLabel()->width() <= window.scrollArea()->width());

        QLabel *label = window.textLabel();
        const QPoint from(100, 200);
        const QPoint start = label->mapToGlobal(from);
        MouseInput::press(label, from);
        // The text moves up under the finger: positions are given on the screen.
        for (int dy : {10, 60, 150}) {
            const QPoint global = start - QPoint(0, dy);
            MouseInput::moveGlobal(label, label->mapFromGlobal(global), global);
        }
        const QPoint end = start - QPoint(0, 150);
        MouseInput::release(label, label->mapFromGlobal(end));
        QVERIFY(bar->value() > 100);
        QCOMPARE(window.size(), QSize(scaledInt(400), scaledInt(300)));
    }

    void closeIconDeletes()
    {
        QPointer<TExamQuestionAnalysisWindow> window = new TExamQuestionAnalysisWindow(QStringLiteral("选A"));
        window->show();
        QTest::mouseClick(window->closeIcon(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    }
};

QTEST_MAIN(TestTExamQuestionAnalysisWindow)
#include "tst_texamquestionanalysiswindow.moc"
