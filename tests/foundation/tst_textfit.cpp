// The window-test kit's look at text: a label or button whose text is wider than it, or whose ink
// reaches above or below it, is a finding; text that fits, cut text with "…", hidden widgets and
// pictures are not. A window's findings are reported when it is hidden.
#include "foundation/elidedlabel.h"
#include "foundation/labelfit.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>

using MakeWidget = std::function<QWidget *(QWidget *)>;
Q_DECLARE_METATYPE(MakeWidget)

class TestTextFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The rows below show findings on purpose: reported, not failed, when their windows go.
        qputenv("ANSWER_TEXT_FIT", "report");
    }
    void findings_data()
    {
        using Make = MakeWidget;
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("expected"); // empty: no finding

        const auto label = [](const QString &text, const QRect &rect, int px, bool wrap = false) {
            return Make([=](QWidget *parent) {
                auto *l = new QLabel(text, parent);
                l->setGeometry(rect);
                l->setWordWrap(wrap);
                l->setStyleSheet(QStringLiteral("font: %1px \"Microsoft YaHei\";").arg(px));
                return l;
            });
        };
        QTest::newRow("fits") << label(QStringLiteral("王小明"), QRect(0, 0, 120, 40), 18) << QString();
        QTest::newRow("too narrow") << label(QStringLiteral("欧阳诸葛司马"), QRect(0, 0, 60, 40), 18)
                                    << QStringLiteral("too wide");
        // The timer's old fault: a 98 px font in an 80 px row cuts the digits.
        QTest::newRow("too low") << label(QStringLiteral("00"), QRect(0, 0, 166, 40), 98)
                                 << QStringLiteral("cut at the");
        QTest::newRow("wrapped, room for two lines of four")
            << label(QStringLiteral("这是一段需要换行的长文字这是一段需要换行的长文字"), QRect(0, 0, 80, 50),
                     18, true)
            << QStringLiteral("cut at the");
        QTest::newRow("wrapped, fits")
            << label(QStringLiteral("两行文字正好"), QRect(0, 0, 60, 60), 18, true) << QString();
        QTest::newRow("rich text too wide")
            << label(QStringLiteral("<b>恭喜</b><span style='color:red'>王小明同学</span>"),
                     QRect(0, 0, 60, 40), 20)
            << QStringLiteral("too wide");
        QTest::newRow("elided name") << Make([](QWidget *parent) {
            auto *l = new ElidedLabel(QStringLiteral("欧阳诸葛司马长名字同学"), parent);
            l->setGeometry(0, 0, 70, 40);
            return l;
        }) << QString();
        QTest::newRow("fitted digits") << Make([](QWidget *parent) {
            auto *l = new QLabel(parent);
            l->setGeometry(0, 0, 166, 80);
            LabelFit::setFittedText(l, QStringLiteral("00"),
                                    QStringLiteral("font: %1px \"Microsoft YaHei\";"), 98);
            return l;
        }) << QString();
        QTest::newRow("hidden") << Make([](QWidget *parent) {
            auto *l = new QLabel(QStringLiteral("很长很长很长很长的文字"), parent);
            l->setGeometry(0, 0, 20, 10);
            l->hide();
            return l;
        }) << QString();
        QTest::newRow("button too narrow") << Make([](QWidget *parent) {
            auto *b = new QPushButton(QStringLiteral("开始任务"), parent);
            b->setGeometry(0, 0, 40, 40);
            b->setStyleSheet(QStringLiteral("QPushButton { font: 16px \"Microsoft YaHei\"; border: none; }"));
            return b;
        }) << QStringLiteral("too wide");
        // A team's name one character a line, fitted to a box squeezed in height.
        const QString vertical = QStringLiteral("探\n索\n者\n小\n队");
        QTest::newRow("lines too tall")
            << label(vertical, QRect(0, 0, 30, 81), 16) << QStringLiteral("cut at the");
        QTest::newRow("lines fitted") << Make([vertical](QWidget *parent) {
            auto *l = new QLabel(vertical, parent);
            l->setGeometry(0, 0, 30, 81);
            l->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
            l->setStyleSheet(QStringLiteral("font: 16px \"Microsoft YaHei\";"));
            l->ensurePolished();
            const int px = LabelFit::fittedPixelSize(l->font(), vertical, l->size(), 16, Qt::AlignTop);
            l->setStyleSheet(QStringLiteral("font: %1px \"Microsoft YaHei\";").arg(px));
            return l;
        }) << QString();
        QTest::newRow("button fits") << Make([](QWidget *parent) {
            auto *b = new QPushButton(QStringLiteral("确定"), parent);
            b->setGeometry(0, 0, 80, 40);
            return b;
        }) << QString();
    }
    void findings()
    {
        QFETCH(MakeWidget, make);
        QFETCH(QString, expected);
        QWidget window;
        window.resize(400, 300);
        QWidget *widget = make(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        const QStringList found = Screenshots::textFitFindings(&window);
        if (expected.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().contains(expected), qPrintable(found.first()));
        QCOMPARE(Screenshots::textFitFinding(widget), found.first());
    }

    // Every window a test shows is looked at as it goes, whether or not the test takes a picture.
    void hiddenWindowIsLookedAt()
    {
        QWidget window;
        window.resize(200, 100);
        auto *label = new QLabel(QStringLiteral("欧阳诸葛司马"), &window);
        label->setGeometry(0, 0, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^text-fit .*欧阳诸葛司马.* too wide")));
        window.hide();
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
