#include "courseware/pptcontroller.h"
#include "courseware/pptfileoperator.h"
#include "documentfilesrig.h"
#include "fakeautomation.h"
#include "fakedesktop.h"
#include "foundation/datadir.h"
#include "logcapture.h"
#include "recordinginput.h"
#include "testenv.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using NodePtr = FakeAutomation::NodePtr;

// Records when each key send came, on the clock the URL recorder uses.
class TimedInput : public RecordingInput
{
public:
    QList<qint64> keyTimes;
    void sendKeys(const QVector<SyntheticInput::KeyEvent> &events) override
    {
        QElapsedTimer now;
        now.start();
        keyTimes << now.msecsSinceReference();
        RecordingInput::sendKeys(events);
    }
};

// PowerPoint as far as the operator sees it: presentations that open straight into a slide show,
// a show that turns, jumps and ends, slides that can be selected in the normal window, and a
// normal window whose selected slide the test sets.
class PowerPointModel
{
public:
    struct Presentation
    {
        NodePtr node, settings, window, view, slides;
        QString path;
        int slide = 0; // the show's slide, 0 while no show runs
    };

    explicit PowerPointModel(FakeAutomation &fake, int slideCount = 5) : mFake(fake), mSlideCount(slideCount)
    {
        app = fake.node(QStringLiteral("app"));
        presentations = fake.node(QStringLiteral("presentations"));
        activeWindow = fake.node(QStringLiteral("activeWindow"));
        selection = fake.node(QStringLiteral("selection"));
        slideRange = fake.node(QStringLiteral("slideRange"));
        app->setSub(QStringLiteral("Presentations"), presentations);
        app->setSub(QStringLiteral("ActiveWindow"), activeWindow);
        activeWindow->setSub(QStringLiteral("Selection"), selection);
        selection->setSub(QStringLiteral("SlideRange"), slideRange);
        app->setProperty(QStringLiteral("Active"), -1);
        select(1);
        updateCount();
        presentations->onQuery(
            QStringLiteral("Open(QString, Office::MsoTriState, Office::MsoTriState, Office::MsoTriState)"),
            [this](const QVariantList &args) { return open(args.value(0).toString()); });
        fake.provide(QStringLiteral("PowerPoint.Application"), app);
    }

    void select(int slide) { slideRange->setProperty(QStringLiteral("SlideNumber"), slide); }
    int selected() const { return slideRange->property(QStringLiteral("SlideNumber")).toInt(); }
    int count() const { return mOpen.size(); }
    Presentation &presentation(int i) { return *mAll.at(i); }
    int opened() const { return mAll.size(); }

    // The teacher quit PowerPoint: its presentations and their shows are gone.
    void userQuits()
    {
        for (Presentation *p : qAsConst(mOpen)) {
            p->node->removeSub(QStringLiteral("SlideShowSettings"));
            p->node->removeSub(QStringLiteral("SlideShowWindow"));
            p->slide = 0;
        }
        mOpen.clear();
        updateCount();
    }

    NodePtr app, presentations, activeWindow, selection, slideRange;

private:
    void updateCount() { presentations->setProperty(QStringLiteral("Count"), mOpen.size()); }

    NodePtr open(const QString &path)
    {
        auto p = std::make_shared<Presentation>();
        Presentation *raw = p.get();
        const QString n = QString::number(mAll.size() + 1);
        raw->path = path;
        raw->node = mFake.node(QStringLiteral("pres") + n);
        raw->settings = mFake.node(QStringLiteral("settings") + n);
        raw->window = mFake.node(QStringLiteral("show") + n);
        raw->view = mFake.node(QStringLiteral("view") + n);
        raw->slides = mFake.node(QStringLiteral("slides") + n);
        raw->node->setSub(QStringLiteral("SlideShowSettings"), raw->settings);
        raw->node->setSub(QStringLiteral("Slides"), raw->slides);
        raw->window->setSub(QStringLiteral("View"), raw->view);
        raw->slides->setProperty(QStringLiteral("Count"), mSlideCount);
        raw->settings->onCall(QStringLiteral("Run()"), [raw](const QVariantList &) {
            raw->slide = 1;
            raw->node->setSub(QStringLiteral("SlideShowWindow"), raw->window);
            return QVariant();
        });
        raw->view->onCall(QStringLiteral("Next()"), [this, raw](const QVariantList &) {
            raw->slide = qMin(raw->slide + 1, mSlideCount);
            return QVariant();
        });
        raw->view->onCall(QStringLiteral("Previous()"), [raw](const QVariantList &) {
            raw->slide = qMax(raw->slide - 1, 1);
            return QVariant();
        });
        raw->view->onCall(QStringLiteral("GoToSlide(int)"), [raw](const QVariantList &args) {
            raw->slide = args.value(0).toInt();
            return QVariant();
        });
        raw->view->onCall(QStringLiteral("Exit()"), [raw](const QVariantList &) {
            raw->slide = 0;
            raw->node->removeSub(QStringLiteral("SlideShowWindow"));
            return QVariant();
        });
        raw->slides->onQuery(QStringLiteral("Item(QVariant)"), [this, n](const QVariantList &args) {
            const int index = args.value(0).toInt();
            NodePtr slide = mFake.node(QStringLiteral("slide%1.%2").arg(n).arg(index));
            slide->onCall(QStringLiteral("Select()"), [this, index](const QVariantList &) {
                select(index);
                return QVariant();
            });
            return slide;
        });
        raw->node->onCall(QStringLiteral("Close()"), [this, raw](const QVariantList &) {
            mOpen.removeAll(raw);
            updateCount();
            return QVariant();
        });
        mAll << p;
        mOpen << raw;
        updateCount();
        return raw->node;
    }

    FakeAutomation &mFake;
    int mSlideCount;
    QList<std::shared_ptr<Presentation>> mAll;
    QList<Presentation *> mOpen;
};

} // namespace

// The presentation operator on a scripted PowerPoint, and without one against the recording
// desktop, keys and opener: nothing real is started, typed into or closed.
class TestPPTFileOperator : public QObject, public DocumentFilesRig
{
    Q_OBJECT
private:
    QString presentationFile(const QString &name = QStringLiteral("lesson.pptx"))
    {
        return writeDocument(name, officeBytes(name));
    }

private Q_SLOTS:
    void initTestCase() { setUpDocumentFiles(); }

    void cleanupTestCase() { releaseFileUrls(); }

    void init()
    {
        PPTController::resetApplication();
        mOpener.urls.clear();
        mOpener.times.clear();
    }

    void cleanup() { PPTController::resetApplication(); }

    // One PowerPoint for all presentations, shown maximised; it stays while a presentation is
    // left and is minimised and quit after the last one. Each close is reported.
    void twoPresentationsShareOnePowerPoint()
    {
        FakeAutomation fake;
        PowerPointModel ppt(fake);
        LogCapture log;
        const QString first = presentationFile(QStringLiteral("a.pptx"));
        const QString second = presentationFile(QStringLiteral("b.pptx"));
        PPTFileOperator op1(first);
        PPTFileOperator op2(second);
        QSignalSpy closed1(&op1, &FileOperator::closed_by_user);
        QSignalSpy closed2(&op2, &FileOperator::closed_by_user);

        QVERIFY(op1.play());
        QVERIFY(op2.play());
        QCOMPARE(fake.created(QStringLiteral("PowerPoint.Application")), 1);
        QVERIFY(log.contains(QStringLiteral("CreateApp Active: -1")));
        QCOMPARE(log.count(QStringLiteral("MS powerpoint is valid")), 2);
        QCOMPARE(fake.calls().mid(0, 2),
                 (QStringList{QStringLiteral("app.SetVisible(Office::MsoTriState) [1]"),
                              QStringLiteral("app.SetWindowState(PpWindowState) [3]")}));
        QCOMPARE(ppt.count(), 2);
        QCOMPARE(ppt.presentation(0).slide, 1); // each opens straight into its show
        QCOMPARE(ppt.presentation(1).slide, 1);
        QVERIFY(mOpener.urls.isEmpty());

        fake.clearJournal();
        QVERIFY(op1.close());
        QVERIFY(log.contains(QStringLiteral("presentations count: 1")));
        QCOMPARE(fake.calls(), QStringList{QStringLiteral("pres1.Close()")});
        QVERIFY(PPTController::isValid());
        QCOMPARE(closed1.size(), 1);
        QCOMPARE(closed1.first().first().toString(), first);

        fake.clearJournal();
        QVERIFY(op2.close());
        QVERIFY(log.contains(QStringLiteral("presentations count: 0")));
        QCOMPARE(fake.calls(), (QStringList{QStringLiteral("pres2.Close()"),
                                            QStringLiteral("app.SetWindowState(PpWindowState) [2]"),
                                            QStringLiteral("app.Quit()")}));
        QVERIFY(!PPTController::isValid());
        QCOMPARE(closed2.size(), 1);

        // The next presentation starts PowerPoint again.
        PPTFileOperator op3(first);
        op3.play();
        QCOMPARE(fake.created(QStringLiteral("PowerPoint.Application")), 2);
        QVERIFY(PPTController::isValid());
    }

    // Without a presentation list PowerPoint is taken as gone: forgotten, not told to quit.
    void closeWithoutPresentationListForgetsPowerPoint()
    {
        FakeAutomation fake;
        PowerPointModel ppt(fake);
        LogCapture log;
        PPTFileOperator op(presentationFile());
        op.play();
        ppt.app->removeSub(QStringLiteral("Presentations"));
        QVERIFY(op.close());
        QVERIFY(log.contains(QStringLiteral("presentations is null")));
        QVERIFY(!fake.calls().contains(QStringLiteral("app.Quit()")));
        QVERIFY(!PPTController::isValid());
    }

    // A path with "/" reaches PowerPoint written with "\", with the open flags: not read-only,
    // not untitled, with a window.
    void pathReachesPowerPointWithBackslashes()
    {
        FakeAutomation fake;
        PowerPointModel ppt(fake);
        LogCapture log;
        const QString path = presentationFile(QStringLiteral("unit 3.pptx"));
        PPTFileOperator op(path);
        op.play();
        QString expected = path;
        expected.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QVERIFY(!expected.contains(QLatin1Char('/')));
        QCOMPARE(ppt.presentation(0).path, expected);
        QVERIFY(fake.entries().contains(
            QStringLiteral("presentations -> Open(QString, Office::MsoTriState, Office::MsoTriState, "
                           "Office::MsoTriState) [%1, 0, 0, 1]")
                .arg(expected)));
        QVERIFY(log.contains(QStringLiteral("Open: ") + expected));
    }

    void resumeAfterPause_data()
    {
        QTest::addColumn<QString>("missing");   // what is missing on the way to the selected slide
        QTest::addColumn<int>("expectedSlide"); // the show's slide after resume, 0 for no show
        QTest::newRow("slide 7 selected") << QString() << 7;
        QTest::newRow("nothing selected") << "SlideRange" << 0;
        QTest::newRow("no selection") << "Selection" << 0;
        QTest::newRow("no active window") << "ActiveWindow" << 0;
    }

    // pause ends the show; resume starts a new one at the slide selected in the normal window
    // meanwhile, and with nothing selected starts none.
    void resumeAfterPause()
    {
        QFETCH(QString, missing);
        QFETCH(int, expectedSlide);
        FakeAutomation fake;
        PowerPointModel ppt(fake, 10);
        PPTFileOperator op(presentationFile());
        op.play();
        op.page_down();
        QCOMPARE(ppt.presentation(0).slide, 2);

        op.pause();
        QCOMPARE(ppt.presentation(0).slide, 0);
        QVERIFY(fake.calls().contains(QStringLiteral("view1.Exit()")));

        ppt.select(7);
        if (missing == QLatin1String("SlideRange"))
            ppt.selection->removeSub(missing);
        else if (missing == QLatin1String("Selection"))
            ppt.activeWindow->removeSub(missing);
        else if (!missing.isEmpty())
            ppt.app->removeSub(missing);
        fake.clearJournal();
        op.resume();
        QCOMPARE(ppt.presentation(0).slide, expectedSlide);
        if (expectedSlide) {
            QCOMPARE(fake.calls(), (QStringList{QStringLiteral("settings1.Run()"),
                                                QStringLiteral("view1.GoToSlide(int) [7]")}));
        } else {
            QVERIFY(fake.calls().isEmpty());
        }
        QCOMPARE(ppt.opened(), 1);
    }

    void gotoPage_data()
    {
        QTest::addColumn<bool>("userQuit");
        QTest::newRow("during the show") << false;
        QTest::newRow("after PowerPoint was closed") << true;
    }

    // goto_page jumps during the show; after the teacher closed PowerPoint the same call opens
    // the file again and its show starts at slide 1.
    void gotoPage()
    {
        QFETCH(bool, userQuit);
        FakeAutomation fake;
        PowerPointModel ppt(fake);
        LogCapture log;
        const QString path = presentationFile(QStringLiteral("paper.pptx"));
        PPTFileOperator op(path);
        op.play();
        if (userQuit)
            ppt.userQuits();
        fake.clearJournal();
        op.goto_page(3);
        QVERIFY(log.contains(QStringLiteral("goToPage: 3")));
        if (!userQuit) {
            QCOMPARE(ppt.presentation(0).slide, 3);
            QCOMPARE(fake.calls(), QStringList{QStringLiteral("view1.GoToSlide(int) [3]")});
            return;
        }
        const QStringList lines = log.lines();
        const int first = lines.indexOf(QStringLiteral("slideShowSettings is null"));
        QVERIFY(first >= 0);
        QCOMPARE(lines.value(first + 1), QStringLiteral("PPT maybe closed by user, try to reopen it"));
        QCOMPARE(ppt.opened(), 2);
        QCOMPARE(ppt.presentation(1).path, QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')));
        QCOMPARE(ppt.presentation(1).slide, 1);
        QVERIFY(!fake.calls().contains(QStringLiteral("view2.GoToSlide(int) [3]")));
        // PowerPoint had no presentation left, so it was quit and started again.
        QVERIFY(fake.calls().contains(QStringLiteral("app.Quit()")));
        QCOMPARE(fake.created(QStringLiteral("PowerPoint.Application")), 2);
        QVERIFY(PPTController::isValid());
    }

    // resume after the teacher closed PowerPoint reopens the file the same way.
    void resumeAfterPowerPointWasClosed()
    {
        FakeAutomation fake;
        PowerPointModel ppt(fake);
        LogCapture log;
        PPTFileOperator op(presentationFile());
        op.play();
        ppt.userQuits();
        op.resume();
        QVERIFY(log.contains(QStringLiteral("PPT maybe closed by user, try to reopen it")));
        QCOMPARE(ppt.opened(), 2);
        QCOMPARE(ppt.presentation(1).slide, 1);
    }

    void pagesWithoutShow_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        QTest::newRow("down from 2 of 5") << true << 2 << 3;
        QTest::newRow("down on the last") << true << 5 << 5;
        QTest::newRow("up from 2") << false << 2 << 1;
        QTest::newRow("up on the first") << false << 1 << 1;
    }

    // With the show ended the page words move the selection in the normal window, never past
    // either end.
    void pagesWithoutShow()
    {
        QFETCH(bool, forward);
        QFETCH(int, selected);
        QFETCH(int, expected);
        FakeAutomation fake;
        PowerPointModel ppt(fake, 5);
        LogCapture log;
        PPTFileOperator op(presentationFile());
        op.play();
        op.pause();
        ppt.select(selected);
        fake.clearJournal();
        if (forward)
            op.page_down();
        else
            op.page_up();
        QVERIFY(log.contains(QStringLiteral("slideShowWindow is null")));
        QCOMPARE(ppt.selected(), expected);
        const QString select = QStringLiteral("slide1.%1.Select()").arg(expected);
        QCOMPARE(fake.calls().contains(select), expected != selected);
        if (expected == selected)
            QVERIFY(fake.calls().isEmpty());
        QCOMPARE(ppt.presentation(0).slide, 0); // no show was started
    }

    // During the show the page words turn the show's slides.
    void pagesDuringShow()
    {
        FakeAutomation fake;
        PowerPointModel ppt(fake, 5);
        PPTFileOperator op(presentationFile());
        op.play();
        op.page_down();
        op.page_down();
        op.page_up();
        QCOMPARE(ppt.presentation(0).slide, 2);
        QCOMPARE(ppt.selected(), 1); // the normal window's selection stays
    }

    void keysWithPowerPoint_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("zoom_in") << "zoom_in"
                                 << QStringList{"Control_L down", "KP_Subtract down", "KP_Subtract up",
                                                "Control_L up"};
        QTest::newRow("zoom_out") << "zoom_out"
                                  << QStringList{"Control_L down", "KP_Add down", "KP_Add up",
                                                 "Control_L up"};
        QTest::newRow("volume_up") << "volume_up"
                                   << QStringList{"XF86AudioRaiseVolume down", "XF86AudioRaiseVolume up"};
        QTest::newRow("fast_forward") << "fast_forward" << QStringList{};
        QTest::newRow("fast_backward") << "fast_backward" << QStringList{};
    }

    // Zoom and volume stay key strokes even while PowerPoint is driven by automation.
    void keysWithPowerPoint()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, events);
        FakeAutomation fake;
        PowerPointModel ppt(fake);
        RecordingInput input;
        PPTFileOperator op(presentationFile());
        op.play();
        fake.clearJournal();
        QVERIFY(callOperation(&op, operation));
        QCOMPARE(input.events(), events);
        QVERIFY(fake.calls().isEmpty());
    }

    // Without PowerPoint: the desktop opens the file and F5 starts the show a second later;
    // pause closes the window in front, resume presses F5 again, and close closes twice half a
    // second apart and reports. A failed start is not tried again by the next presentation.
    void withoutPowerPoint()
    {
        FakeAutomation fake; // provides no PowerPoint: the start fails
        FakeDesktop desktop;
        TimedInput input;
        LogCapture log;
        const QString path = presentationFile();
        PPTFileOperator op(path);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        // The show's windows name the file, as the desktop's presentation program does.
        for (const quint32 window : {0x200u, 0x300u, 0x400u})
            desktop.setTitle(window, QFileInfo(path).completeBaseName() + QStringLiteral(" - Impress"));
        desktop.setActiveWindow(0x100);

        QVERIFY(op.play());
        QVERIFY(!log.contains(QStringLiteral("MS powerpoint is valid")));
        QCOMPARE(mOpener.urls.size(), 1);
        QVERIFY(isCopyOf(mOpener.urls.first(), path));
        QCOMPARE(input.events(), (QStringList{QStringLiteral("F5 down"), QStringLiteral("F5 up")}));
        const qint64 wait = input.keyTimes.first() - mOpener.times.first();
        QVERIFY2(wait >= PPTFileOperator::kShowStartDelayMs - 1, qPrintable(QString::number(wait)));

        input.clear();
        op.page_down();
        op.page_up();
        op.goto_page(3);
        QCOMPARE(input.events(), (QStringList{QStringLiteral("Next down"), QStringLiteral("Next up"),
                                              QStringLiteral("Prior down"), QStringLiteral("Prior up")}));

        input.clear();
        desktop.setActiveWindow(0x200);
        op.pause();
        QCOMPARE(desktop.closed(), QList<quint32>{0x200});
        QVERIFY(input.events().isEmpty());
        op.resume();
        QCOMPARE(input.events(), (QStringList{QStringLiteral("F5 down"), QStringLiteral("F5 up")}));
        QCOMPARE(mOpener.urls.size(), 1); // resume does not open the file again

        desktop.setActiveWindow(0x300);
        QObject scope; // the timer goes with the test's desktop
        QTimer::singleShot(100, &scope, [&desktop] { desktop.setActiveWindow(0x400); });
        QVERIFY(op.close());
        QCOMPARE(desktop.closed(), (QList<quint32>{0x200, 0x300, 0x400}));
        const QList<qint64> closes = log.times(QStringLiteral("ShellFileOperator::close "));
        QCOMPARE(closes.size(), 3);
        const qint64 apart = closes.at(2) - closes.at(1);
        QVERIFY2(apart >= PPTFileOperator::kSecondCloseDelayMs - 1, qPrintable(QString::number(apart)));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toString(), path);

        PPTFileOperator next(presentationFile(QStringLiteral("next.pptx")));
        next.play();
        QCOMPARE(fake.created(QStringLiteral("PowerPoint.Application")), 1);
        QVERIFY(log.contains(QStringLiteral("CreateApp Active: 0")));
        QCOMPARE(mOpener.urls.size(), 2);
    }

    // A file the desktop did not open (here: refused, as it would run as a program) gets no
    // wait and no F5, which would land in whatever other program is in front.
    void noShowStartForAFileNotOpened()
    {
        FakeAutomation fake;
        RecordingInput input;
        FakeDesktop desktop;
        desktop.setActiveWindow(0x100);
        const QString path = mFiles->filePath(QStringLiteral("setup.pptx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        PPTFileOperator op(path);
        LogCapture log;
        QVERIFY(op.play());
        // No wait for a show to start (said so in the log rather than timed: a loaded machine
        // may take a second for the refusal alone).
        QCOMPARE(log.count(QStringLiteral("PPTFileOperator: no slide show for ") + path), 1);
        QVERIFY(mOpener.urls.isEmpty());
        QVERIFY(input.events().isEmpty());
        // Nothing of the file's is on screen, so closing it closes no window.
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        QVERIFY(op.close());
        QVERIFY(desktop.closed().isEmpty());
        QCOMPARE(closed.size(), 1);
    }
};

QTEST_MAIN(TestPPTFileOperator)
#include "tst_pptfileoperator.moc"
