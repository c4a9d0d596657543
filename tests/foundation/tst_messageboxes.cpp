#include "foundation/autotimeoutmessagebox.h"
#include "foundation/modalquestion.h"
#include "foundation/scale.h"
#include "foundation/toastwidget.h"
#include "foundation/translations.h"
#include "messageboxwatcher.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QColorDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestMessageBoxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setScaleRates(96, 1920); }
    void cleanup() { AutoTimeoutMessageBox::setTickInterval(1000); }

    // The whole countdown on a short tick: 5 down to 1, then the box closes itself and the
    // static returns OK.
    void countdown()
    {
        AutoTimeoutMessageBox::setTickInterval(40);
        MessageBoxWatcher watcher;
        watcher.setAnswering(false);
        QStringList shown;
        QPointer<QMessageBox> seenBox;
        connect(&watcher, &MessageBoxWatcher::boxShown, this, [&](QMessageBox *box) {
            seenBox = box;
            shown << box->text();
            auto *timer = box->findChild<QTimer *>();
            connect(timer, &QTimer::timeout, box, [&shown, box] { shown << box->text(); });
        });
        const int result = AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                                              QStringLiteral("已添加至常用项"));
        QCOMPARE(result, int(QMessageBox::Ok));
        const QString tail = QStringLiteral("自动关闭本提示框");
        QStringList expected;
        for (int s = 5; s >= 1; --s)
            expected << QStringLiteral("已添加至常用项\n%1秒后").arg(s) + tail;
        expected << expected.last(); // the last tick closes without changing the text
        QCOMPARE(shown, expected);
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().message, QStringLiteral("已添加至常用项"));
        QVERIFY(watcher.last().autoTimeout);
        // Deleted by the event loop afterwards.
        QVERIFY(seenBox);
        QTRY_VERIFY(!seenBox);
    }

    // In real time: a one-second box closes at its first tick, a second after it was created.
    // A text the box would wrap is broken into lines of even length: no character or two left alone
    // on the last line, no line wider than the room, nothing lost.
    void evenLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("room");
        const QString refusal =
            QStringLiteral("当前积分小于领养基础分（10分），无法领养宠物，请继续加油吧。");
        QTest::newRow("refusal, 1366 at 125 %") << refusal << 426;
        QTest::newRow("refusal, 1024 x 600") << refusal << 392;
        QTest::newRow("refusal, narrow") << refusal << 200;
        QTest::newRow("two paragraphs") << (refusal + QStringLiteral("\n") + refusal) << 426;
        QTest::newRow("words")
            << QStringLiteral("The station did not answer in time, try again after checking it is on.")
            << 300;
    }
    void evenLines()
    {
        QFETCH(QString, text);
        QFETCH(int, room);
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPixelSize(17);
        const QFontMetrics metrics(font);
        const QString shown = AutoTimeoutMessageBox::evenLines(text, font, room);
        QCOMPARE(QString(shown).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                 QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QVERIFY(lines.size() > paragraphs.size());
        int widest = 0;
        int narrowest = room;
        for (const QString &line : lines) {
            widest = qMax(widest, metrics.horizontalAdvance(line));
            narrowest = qMin(narrowest, metrics.horizontalAdvance(line));
        }
        QVERIFY2(widest <= room, qPrintable(shown));
        QVERIFY2(narrowest * 2 >= widest, qPrintable(shown));
        // A text that fits stays as it is.
        QCOMPARE(AutoTimeoutMessageBox::evenLines(text, font, metrics.horizontalAdvance(text) + 1), text);
    }

    void oneSecondBox()
    {
        MessageBoxWatcher watcher;
        watcher.setAnswering(false);
        QElapsedTimer clock;
        clock.start();
        AutoTimeoutMessageBox box(1, QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("完成"),
                                  AutoTimeoutMessageBox::defaultTail(), QMessageBox::Ok, nullptr,
                                  AutoTimeoutMessageBox::defaultFlags());
        QCOMPARE(box.text(), QStringLiteral("完成\n1秒后自动关闭本提示框"));
        QCOMPARE(box.exec(), int(QMessageBox::Ok));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 950 && elapsed < 2000, qPrintable(QString::number(elapsed)));
        QCOMPARE(box.remainingSeconds(), 0);
    }

    void statics_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("expectedButtons");
        QTest::newRow("critical") << 0 << int(QMessageBox::Critical) << int(QMessageBox::Ok)
                                  << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
        QTest::newRow("information") << 1 << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                     << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
        QTest::newRow("warning") << 2 << int(QMessageBox::Warning) << int(QMessageBox::Ok)
                                 << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
        QTest::newRow("default button joins the set")
            << 2 << int(QMessageBox::Warning) << int(QMessageBox::Ok) << int(QMessageBox::Cancel)
            << int(QMessageBox::Ok | QMessageBox::Cancel);
    }
    void statics()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, expectedButtons);
        MessageBoxWatcher watcher;
        Qt::WindowFlags flags;
        connect(&watcher, &MessageBoxWatcher::boxShown, this,
                [&](QMessageBox *box) { flags = box->windowFlags(); });
        using Static = int (*)(QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton);
        const Static statics[] = {&AutoTimeoutMessageBox::critical, &AutoTimeoutMessageBox::information,
                                  &AutoTimeoutMessageBox::warning};
        QElapsedTimer clock;
        clock.start();
        const int result =
            statics[kind](nullptr, QStringLiteral("提示"), QStringLiteral("数据基站未连接"),
                          QMessageBox::StandardButtons(buttons), QMessageBox::StandardButton(defaultButton));
        QVERIFY(clock.elapsed() < 1000); // answered, not timed out
        QCOMPARE(result, int(QMessageBox::Ok));
        QCOMPARE(watcher.count(), 1);
        const SeenMessageBox seen = watcher.last();
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QCOMPARE(seen.message, QStringLiteral("数据基站未连接"));
        QCOMPARE(seen.text, QStringLiteral("数据基站未连接\n5秒后自动关闭本提示框"));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(int(seen.buttons), expectedButtons);
        QVERIFY(seen.modal);
        QVERIFY(seen.autoTimeout);
        QCOMPARE(seen.answer, QMessageBox::Ok);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    }

    // The watcher answers plain message boxes too: scripted answers first, then its fallback.
    void plainBoxes()
    {
        MessageBoxWatcher watcher;
        watcher.answerNext(QMessageBox::Yes);
        QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("确认"), QStringLiteral("确定删除吗？")),
                 QMessageBox::Yes);
        QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("确认"), QStringLiteral("确定退出吗？")),
                 QMessageBox::No);
        QCOMPARE(QMessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("已保存")),
                 QMessageBox::Ok);
        QCOMPARE(watcher.count(), 3);
        QCOMPARE(watcher.boxes().at(0).message, QStringLiteral("确定删除吗？"));
        QCOMPARE(watcher.boxes().at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(watcher.boxes().at(0).answer, QMessageBox::Yes);
        QCOMPARE(watcher.boxes().at(1).answer, QMessageBox::No);
        QVERIFY(!watcher.boxes().at(2).autoTimeout);
        QCOMPARE(watcher.boxes().at(2).icon, QMessageBox::Information);
    }

    // The parent goes while its box is up (a window closed by a timer): the box goes with it
    // and the static says so without touching it again.
    void parentDeletedWhileShown()
    {
        MessageBoxWatcher watcher;
        watcher.setAnswering(false);
        auto *parent = new QWidget;
        QTimer::singleShot(50, parent, [parent] { parent->deleteLater(); });
        const int result =
            AutoTimeoutMessageBox::warning(parent, QStringLiteral("提示"), QStringLiteral("x"));
        QCOMPARE(result, int(ModalQuestion::Gone));
        QCOMPARE(watcher.count(), 1);
    }

    void toastCloses()
    {
        QPointer<ToastWidget> toast = new ToastWidget(QStringLiteral("已达到最大选择个数"));
        QCOMPARE(toast->size(), QSize(420, 120));
        auto *label = toast->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("已达到最大选择个数"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("font: 25px Microsoft Yahei; color: #5F5F5F;")));
        QElapsedTimer clock;
        QTest::ignoreMessage(QtInfoMsg, "showShort");
        clock.start();
        toast->showShort();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->panel()->geometry(), QRect(10, 10, 400, 100));
        QTRY_VERIFY_WITH_TIMEOUT(!toast, 3000);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 1450 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    }

    void toastPlacement()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            auto *toast = new ToastWidget(QStringLiteral("a"));
            QTest::ignoreMessage(QtInfoMsg, "showShort");
            toast->showShort();
            QCOMPARE(toast->geometry().center(), screen.center());
            toast->close();
        }
        {
            QWidget window;
            window.setGeometry(100, 50, 600, 400);
            window.show();
            auto *toast = new ToastWidget(QStringLiteral("b"), &window);
            QTest::ignoreMessage(QtInfoMsg, "showShort");
            toast->showShort();
            QCOMPARE(toast->geometry().center(), window.geometry().center());
            toast->close();
        }
        {
            auto *toast = new ToastWidget(QStringLiteral("c"));
            toast->move(7, 9);
            QTest::ignoreMessage(QtInfoMsg, "showShort");
            toast->showShort();
            QCOMPARE(toast->pos(), QPoint(7, 9));
            toast->close();
        }
    }

    // A question whose world goes while it is open: the parent window deleted (a logout closing the
    // windows), an object the caller guards deleted, the box itself deleted. The box dies once, the
    // call says Gone and the caller's code after it can tell; answered normally, the button comes back.
    void questionSurvivesItsParent_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("autoTimeout");
        QTest::addColumn<int>("result");
        for (const bool autoTimeout : {false, true}) {
            const QByteArray kind = autoTimeout ? " (self-closing)" : "";
            QTest::newRow("parent deleted" + kind) << "parent" << autoTimeout << int(ModalQuestion::Gone);
            if (!autoTimeout) // the self-closing box's statics guard only their parent
                QTest::newRow("guard deleted" + kind) << "guard" << autoTimeout << int(ModalQuestion::Gone);
            QTest::newRow("box deleted" + kind) << "box" << autoTimeout << int(ModalQuestion::Gone);
            QTest::newRow("answered" + kind) << "" << autoTimeout << int(QMessageBox::Yes);
        }
    }
    void questionSurvivesItsParent()
    {
        QFETCH(QString, ending);
        QFETCH(bool, autoTimeout);
        QFETCH(int, result);
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        auto *guard = new QObject;
        QPointer<QWidget> parent(window);
        QPointer<QObject> guarded(guard);
        MessageBoxWatcher watcher;
        watcher.setAnswering(false);
        QPointer<QMessageBox> seen;
        connect(&watcher, &MessageBoxWatcher::boxShown, this, [&](QMessageBox *box) {
            seen = box;
            // From the box's own event loop, as a logout's reply or a timer would come.
            QTimer::singleShot(0, box, [&, box] {
                if (ending == QLatin1String("parent"))
                    window->close();
                else if (ending == QLatin1String("guard"))
                    delete guard;
                else if (ending == QLatin1String("box"))
                    delete box;
                else
                    box->button(QMessageBox::Yes)->click();
            });
        });
        const int answer =
            autoTimeout
                ? AutoTimeoutMessageBox::information(window, QStringLiteral("提示"), QStringLiteral("继续?"),
                                                     QMessageBox::Yes | QMessageBox::No)
                : ModalQuestion::ask(window, QMessageBox::Information, QStringLiteral("提示"),
                                     QStringLiteral("继续?"), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No, {guard});
        QCOMPARE(answer, result);
        QCOMPARE(watcher.count(), 1);
        QTRY_VERIFY(!seen);
        QCOMPARE(parent.isNull(), ending == QLatin1String("parent"));
        delete parent;
        delete guarded;
    }

    // The same for a dialog that is no message box (a colour picker under a board).
    void dialogSurvivesItsParent()
    {
        auto *window = new QWidget;
        window->show();
        QPointer<QColorDialog> dialog = new QColorDialog(Qt::red, window);
        QTimer::singleShot(0, window, [window] { window->deleteLater(); });
        QCOMPARE(ModalQuestion::exec(dialog), int(ModalQuestion::Gone));
        QVERIFY(!dialog);
    }

    // With the program's catalogues installed, the standard buttons of a message box speak Chinese
    // as the rest of the window does (the mnemonic, "(&Y)", aside); without them they are English.
    void standardButtonsInChinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("是");
        QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("否");
        QTest::newRow("ok") << int(QMessageBox::Ok) << QStringLiteral("确定");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
    }
    void standardButtonsInChinese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto shownText = [button] {
            QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("继续上次测验?"),
                            QMessageBox::StandardButton(button));
            QString shown = box.button(QMessageBox::StandardButton(button))->text();
            shown.remove(QRegularExpression(QStringLiteral("\\(?&.\\)?")));
            return shown;
        };
        {
            ChineseTranslations translations;
            QVERIFY(translations.qtLoaded());
            QCOMPARE(shownText(), text);
            if (button == QMessageBox::Yes) {
                QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                                QStringLiteral("继续上次测验?"), QMessageBox::Yes | QMessageBox::No);
                box.show();
                QVERIFY(QTest::qWaitForWindowExposed(&box, kWindowWaitMs));
                box.grab().save(Screenshots::artefactPath(QStringLiteral("messagebox_yes_no")));
            }
        }
        QVERIFY(!shownText().contains(text));
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
