#include "foundation/scale.h"
#include "quiz/rightanswerwidget.h"

#include <QFontInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QList<AnswerOption> letters(const QStringList &values)
{
    QList<AnswerOption> options;
    for (const QString &v : values)
        options << AnswerOption{v, QStringLiteral("QPushButton:checked { background: green; }"), v};
    return options;
}

QStringList checkedValues(const RightAnswerWidget &picker)
{
    QStringList out;
    const auto buttons = picker.buttons();
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        if (it.value()->isChecked())
            out << it.key();
    }
    return out;
}

QStringList emitted(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

void tap(RightAnswerWidget &picker, const QString &value)
{
    QTest::mouseClick(picker.buttons().value(value), Qt::LeftButton);
}

} // namespace

class TestRightAnswerWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setScaleRates(96, 1920); }
    void cleanup() { setScaleRates(96, 1920); }

    // Buttons are 30 high; one character (or a picture) gets a square, longer answers 20 a
    // letter. On a 1024 screen everything is three quarters.
    void buttonSize_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("two characters") << 1920 << "AB" << QSize(40, 30);
        QTest::newRow("one character") << 1920 << "A" << QSize(30, 30);
        QTest::newRow("picture button") << 1920 << "" << QSize(30, 30);
        QTest::newRow("three characters") << 1920 << "ABD" << QSize(60, 30);
        QTest::newRow("two characters, small screen") << 1024 << "AB" << QSize(30, 22);
        QTest::newRow("one character, small screen") << 1024 << "A" << QSize(22, 22);
    }
    void buttonSize()
    {
        QFETCH(int, screenWidth);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        setScaleRates(96, screenWidth);
        RightAnswerWidget picker({AnswerOption{text, QString(), QStringLiteral("X")}});
        QPushButton *button = picker.buttons().value(QStringLiteral("X"));
        QVERIFY(button);
        QCOMPARE(button->size(), size);
        QCOMPARE(button->text(), text);
        QVERIFY(button->isCheckable());
    }

    void buttonsInOrderWithTheirStyle()
    {
        const QList<AnswerOption> options{{QString(), QStringLiteral("border-image: url(:/yes.png);"), "Y"},
                                          {QString(), QStringLiteral("border-image: url(:/no.png);"), "N"}};
        RightAnswerWidget picker(options);
        QCOMPARE(picker.buttons().value("Y")->styleSheet(), options.at(0).styleSheet);
        QCOMPARE(picker.buttons().value("N")->styleSheet(), options.at(1).styleSheet);
        QCOMPARE(picker.layout()->indexOf(picker.buttons().value("Y")), 0);
        QCOMPARE(picker.layout()->indexOf(picker.buttons().value("N")), 1);
        QCOMPARE(picker.layout()->contentsMargins(), QMargins());
    }

    void disabledButtonsEmitNothing()
    {
        RightAnswerWidget picker(letters({"A", "B", "C"}));
        picker.show();
        QSignalSpy spy(&picker, &RightAnswerWidget::right_answer_changed);
        for (QPushButton *button : picker.buttons())
            QVERIFY(!button->isEnabled());
        tap(picker, "B");
        picker.setMultiSelect(true);
        tap(picker, "C");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(checkedValues(picker), QStringList());
        QVERIFY(picker.selected().isEmpty());
    }

    // Taps in order; what each emitted and which buttons stay checked.
    void picks_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("emits");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("single: one") << false << QStringList{"B"} << QStringList{"B"} << QStringList{"B"};
        QTest::newRow("single: another replaces it")
            << false << QStringList{"B", "D"} << QStringList{"B", "D"} << QStringList{"D"};
        QTest::newRow("single: the same again stays")
            << false << QStringList{"D", "D"} << QStringList{"D", "D"} << QStringList{"D"};
        QTest::newRow("multi: B, A, B")
            << true << QStringList{"B", "A", "B"} << QStringList{"B", "AB", "A"} << QStringList{"A"};
        QTest::newRow("multi: sorted whatever the order")
            << true << QStringList{"C", "A"} << QStringList{"C", "AC"} << QStringList{"A", "C"};
        QTest::newRow("multi: all off again")
            << true << QStringList{"D", "D"} << QStringList{"D", ""} << QStringList{};
    }
    void picks()
    {
        QFETCH(bool, multi);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, emits);
        QFETCH(QStringList, checked);
        RightAnswerWidget picker(letters({"A", "B", "C", "D"}));
        picker.setMultiSelect(multi);
        picker.setButtonsEnabled(true);
        picker.show();
        QSignalSpy spy(&picker, &RightAnswerWidget::right_answer_changed);
        for (const QString &value : taps)
            tap(picker, value);
        QCOMPARE(emitted(spy), emits);
        QCOMPARE(checkedValues(picker), checked);
    }

    void shownAnswers()
    {
        RightAnswerWidget picker(letters({"A", "B", "C", "D"}));
        picker.setMultiSelect(true);
        picker.setButtonsEnabled(true);
        tap(picker, "A");
        QSignalSpy spy(&picker, &RightAnswerWidget::right_answer_changed);

        picker.setRightAnswer(QStringLiteral("C"));
        QCOMPARE(checkedValues(picker), QStringList{"C"});
        picker.setRightAnswer(QStringLiteral("AC"));
        QCOMPARE(checkedValues(picker), QStringList());
        picker.setCheckedValues({"B", "D", "Z"});
        QCOMPARE(checkedValues(picker), (QStringList{"B", "D"}));
        picker.setCheckedValues({});
        QCOMPARE(checkedValues(picker), QStringList());

        // Showing an answer is not a pick: nothing emitted, the picks so far unchanged.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(picker.selected(), QStringList{"A"});
    }

    void enableAndDisable()
    {
        RightAnswerWidget picker(letters({"A", "B"}));
        picker.setButtonsEnabled(true);
        for (QPushButton *button : picker.buttons())
            QVERIFY(button->isEnabled());
        picker.setButtonsEnabled(false);
        for (QPushButton *button : picker.buttons())
            QVERIFY(!button->isEnabled());
    }

    void scale()
    {
        RightAnswerWidget picker({AnswerOption{"AB", QString(), "AB"}, AnswerOption{"C", QString(), "C"}});
        picker.setBaseGeometry(100, 10, 200, 30);
        QPushButton *c = picker.buttons().value("C");
        const int before = QFontInfo(c->font()).pixelSize();
        picker.scale(0.5f, 2.0f);
        QCOMPARE(picker.geometry(), QRect(50, 20, 100, 60));
        QCOMPARE(picker.buttons().value("AB")->size(), QSize(20, 60));
        QCOMPARE(c->size(), QSize(15, 60));
        // The letters follow the smaller stretch, set over the option's own sheet.
        c->ensurePolished();
        QCOMPARE(QFontInfo(c->font()).pixelSize(), std::max(1, int(float(before) * 0.5f)));
        picker.scale(2.0f, 0.5f);
        c->ensurePolished();
        QCOMPARE(QFontInfo(c->font()).pixelSize(), std::max(1, int(float(before) * 0.5f)));
        picker.scale(1.0f, 1.0f);
        c->ensurePolished();
        QCOMPARE(QFontInfo(c->font()).pixelSize(), before);
    }
};

QTEST_MAIN(TestRightAnswerWidget)
#include "tst_rightanswerwidget.moc"
