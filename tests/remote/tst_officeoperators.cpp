// The phone's executor with its built-in operators for presentations and Word documents: on
// this desktop (no Office automation) and on a scripted PowerPoint.
#include "courseware/fileoperator.h"
#include "courseware/pptcontroller.h"
#include "documentfilesrig.h"
#include "fakeautomation.h"
#include "fakedesktop.h"
#include "recordinginput.h"
#include "remote/fileoperatorfactory.h"
#include "remote/msgprocessor.h"
#include "testenv.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs presentation and Word files through the phone's executor in two settings. Without
// automation the file goes to the desktop's URL handler and the phone's words become key and wheel
// events; with a scripted PowerPoint the same words become automation calls. The tests set up the
// fakes before the executor and compare their logs with exact lists, so order and absence count as
// well as presence. The URL recorder and the PowerPoint application outlive a single test, which
// is why init and cleanup reset them.
class TestOfficeOperators : public QObject, public DocumentFilesRig
{
    Q_OBJECT
private:
    QString file(const QString &name) { return writeDocument(name, officeBytes(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        setUpDocumentFiles();
        // The creators are static state of the factory, so they are reset before builtInOperators
        // asks which classes it makes by itself.
        FileOperatorFactory::resetCreators();
    }

    void cleanupTestCase() { releaseFileUrls(); }

    void init()
    {
        // QtTest calls init before each data row too, so no row starts with the application of the
        // row before.
        PPTController::resetApplication();
        // withoutOffice expects exactly one URL, counted from here.
        mOpener.urls.clear();
    }

    void cleanup() { PPTController::resetApplication(); }

    void builtInOperators_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::newRow("pptx") << "lesson.pptx"
                              << "PPTFileOperator";
        QTest::newRow("pps in capitals") << "SHOW.PPS"
                                         << "PPTFileOperator";
        QTest::newRow("docx") << "plan.docx"
                              << "WordFileOperator";
        QTest::newRow("doc") << "old.DOC"
                             << "WordFileOperator";
    }

    // Takes the executor's way from path to operator: kindFor picks the kind and create builds it.
    // The rows with capital suffixes hold only if that choice ignores case.
    void builtInOperators()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        const QString path = file(name);
        std::unique_ptr<FileOperator> op(
            FileOperatorFactory::create(FileOperatorFactory::kindFor(path), path, nullptr));
        // The meta object names the most derived class, so a base class or the other operator
        // would fail here.
        QCOMPARE(QString::fromLatin1(op->metaObject()->className()), className);
    }

    void withoutOffice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("afterPlay"); // the keys play sends
        QTest::addColumn<QStringList>("afterZoomIn");
        QTest::addColumn<int>("closes");      // windows closed by the phone's close
        QTest::addColumn<bool>("entryStays"); // whether the executor still holds the path
        // Two closes: the show in window 0x100, then the program's window 0x200 once it is at the
        // front.
        QTest::newRow("presentation")
            << "lesson.pptx" << QStringList{"F5 down", "F5 up"}
            << QStringList{"Control_L down", "KP_Subtract down", "KP_Subtract up", "Control_L up"} << 2
            << false;
        // Play sends no keys, zooming is a wheel turn while Control is held, and only one window
        // is closed.
        QTest::newRow("document") << "plan.docx" << QStringList{}
                                  << QStringList{"Control_L down", "wheel towards down", "wheel towards up",
                                                 "Control_L up"}
                                  << 1 << true;
    }

    // The desktop opens the file; the presentation reports its close and leaves the executor,
    // the document cannot tell and stays until everything is closed.
    void withoutOffice()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, afterPlay);
        QFETCH(QStringList, afterZoomIn);
        QFETCH(int, closes);
        QFETCH(bool, entryStays);
        FakeDesktop desktop;
        desktop.setActiveWindow(0x100);
        RecordingInput input;
        MsgProcessor executor;
        const QString path = file(name);
        // The windows of the desktop's office program name the file.
        for (const quint32 window : {0x100u, 0x200u})
            desktop.setTitle(window, QFileInfo(path).fileName() + QStringLiteral(" - Office"));

        executor.play(path, QStringLiteral("play"));
        QCOMPARE(mOpener.urls.size(), 1);
        QCOMPARE(input.events(), afterPlay);
        // Cleared between words, so that the next comparison sees the events of one word alone.
        input.clear();
        executor.zoom(path, QStringLiteral("in"));
        QCOMPARE(input.events(), afterZoomIn);
        input.clear();
        executor.scroll(path, QStringLiteral("pagedown"));
        QCOMPARE(input.events(), (QStringList{QStringLiteral("Next down"), QStringLiteral("Next up")}));

        // The program's own window comes to the front once its show has closed.
        QObject scope; // the timer goes with the test's desktop
        // Started before the close because the count is compared as soon as close returns: the
        // second window has to come forward while close is still running. In the document row the
        // test may end before the 100 ms are over; scope is then destroyed ahead of desktop and
        // cancels the callback that refers to it.
        QTimer::singleShot(100, &scope, [&desktop] { desktop.setActiveWindow(0x200); });
        executor.close(path);
        QCOMPARE(desktop.closed().size(), closes);
        QCOMPARE(executor.openPaths().contains(path), entryStays);
        // Needed for the document row, whose path is still held; the presentation has already
        // left.
        executor.close_all();
        QVERIFY(executor.openPaths().isEmpty());
    }

    // On a PowerPoint that runs, the phone's words steer the show and close quits PowerPoint.
    void withScriptedPowerPoint()
    {
        FakeAutomation fake;
        FakeAutomation::NodePtr app = fake.node(QStringLiteral("app"));
        FakeAutomation::NodePtr presentations = fake.node(QStringLiteral("presentations"));
        FakeAutomation::NodePtr presentation = fake.node(QStringLiteral("pres"));
        FakeAutomation::NodePtr settings = fake.node(QStringLiteral("settings"));
        FakeAutomation::NodePtr window = fake.node(QStringLiteral("show"));
        FakeAutomation::NodePtr view = fake.node(QStringLiteral("view"));
        app->setSub(QStringLiteral("Presentations"), presentations);
        // The key is the full signature of the call, argument types included, so it has to match
        // the controller's text exactly.
        presentations->setSub(
            QStringLiteral("Open(QString, Office::MsoTriState, Office::MsoTriState, Office::MsoTriState)"),
            presentation);
        // No presentation is left open, the case in which the expected calls end with app.Quit().
        presentations->setProperty(QStringLiteral("Count"), 0); // after the close
        presentation->setSub(QStringLiteral("SlideShowSettings"), settings);
        presentation->setSub(QStringLiteral("SlideShowWindow"), window);
        window->setSub(QStringLiteral("View"), view);
        fake.provide(QStringLiteral("PowerPoint.Application"), app);
        RecordingInput input;
        MsgProcessor executor;
        const QString path = file(QStringLiteral("lesson.pptx"));

        executor.play(path, QStringLiteral("play"));
        executor.scroll(path, QStringLiteral("pagedown"));
        executor.scroll(path, QStringLiteral("pageup"));
        executor.close(path);
        // With automation answering, neither the URL handler nor simulated keys may be used.
        QVERIFY(mOpener.urls.isEmpty());
        QVERIFY(input.events().isEmpty());
        // Calls stand in order with their arguments in brackets: pagedown gives view.Next(),
        // pageup gives view.Previous(), and the close ends the presentation before PowerPoint
        // quits. Open is missing because it is set up as a sub-object, which this log does not
        // list.
        QCOMPARE(fake.calls(), (QStringList{QStringLiteral("app.SetVisible(Office::MsoTriState) [1]"),
                                            QStringLiteral("app.SetWindowState(PpWindowState) [3]"),
                                            QStringLiteral("settings.Run()"), QStringLiteral("view.Next()"),
                                            QStringLiteral("view.Previous()"), QStringLiteral("pres.Close()"),
                                            QStringLiteral("app.SetWindowState(PpWindowState) [2]"),
                                            QStringLiteral("app.Quit()")}));
        QVERIFY(executor.openPaths().isEmpty());
    }
};

QTEST_MAIN(TestOfficeOperators)
#include "tst_officeoperators.moc"
