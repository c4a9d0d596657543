// The phone's command executor against operators that record what they are asked: which kind
// each path gets, what every command word reaches, when entries come and go, and that operators
// live until control is back in the event loop, also when their own waits lead back into the
// executor.
#include "cloud/platmgr.h"
#include "courseware/fileoperator.h"
#include "logcapture.h"
#include "platform/syntheticinput.h"
#include "quiz/paperviewer.h"
#include "recordinginput.h"
#include "remote/fileoperatorfactory.h"
#include "remote/msgprocessor.h"
#include "remote/remotefeatures.h"
#include "shell/featureregistry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using Kind = FileOperatorFactory::Kind;

// What the fakes did, in order: "create Presentation /d/a.pptx", "/d/a.pptx play", ...
QStringList g_journal;
// Addresses of the fakes that exist right now: the constructor adds one, the destructor takes it
// out. They are only compared, never followed. Unlike the journal this is not cleared between
// tests, because the destructors keep it true by themselves.
QSet<const void *> g_live;

// A file operator that records every operation. It can report its close the way the viewer
// operators do, wait in play() or close() while events run (as the shell and presentation
// operators do), and run a test's code inside that wait.
class FakeOperator : public FileOperator
{
public:
    // The flag set here splits the kinds into two groups. Shell and Document fakes stay silent
    // when closed, the other five emit closed_by_user at the end of close(). Several tests rest on
    // that split, for example that a closed .xls keeps its entry while a closed .pdf loses it.
    FakeOperator(const QString &path, Kind kind) : FileOperator(path), kind(kind)
    {
        g_live.insert(this);
        reportsClose = kind != Kind::Shell && kind != Kind::Document;
    }
    ~FakeOperator() override { g_live.remove(this); }

    Kind kind;
    bool reportsClose = true;
    // Both hooks are empty by default, and then play() and close() return without running any
    // events. A test fills them through mSetUp, because the executor calls play() on a new
    // operator before the test gets hold of it.
    std::function<void()> duringPlay;
    std::function<void()> duringClose;
    // Whether the operator was still alive each time a close() of it returned.
    QList<bool> aliveAfterClose;

    // The journal line is written before the wait, so whatever the hook causes stands after "play"
    // in the journal.
    bool play() override
    {
        note(QStringLiteral("play"));
        runInside(duringPlay);
        return true;
    }
    // Leaves two journal lines, "close" on entry and "closed" on the way out, so that a test can
    // tell a close that was started from one that ran to its end. The report is emitted between
    // them, while this function is still on the stack: a receiver that deleted the operator right
    // there would pull it away under the last note().
    bool close() override
    {
        note(QStringLiteral("close"));
        runInside(duringClose);
        // Past this point the operator uses itself again, as a viewer's close handling does.
        aliveAfterClose << g_live.contains(this);
        if (reportsClose)
            Q_EMIT closed_by_user(mPath);
        note(QStringLiteral("closed"));
        return true;
    }
    void page_down() override { note(QStringLiteral("page_down")); }
    void page_up() override { note(QStringLiteral("page_up")); }
    void goto_page(int page) override { note(QStringLiteral("goto_page %1").arg(page)); }
    void zoom_in() override { note(QStringLiteral("zoom_in")); }
    void zoom_out() override { note(QStringLiteral("zoom_out")); }
    void resume() override { note(QStringLiteral("resume")); }
    void pause() override { note(QStringLiteral("pause")); }
    void volume_up() override { note(QStringLiteral("volume_up")); }
    void volume_down() override { note(QStringLiteral("volume_down")); }
    void fast_forward() override { note(QStringLiteral("fast_forward")); }
    void fast_backward() override { note(QStringLiteral("fast_backward")); }

    // Pages on to another file of its folder, as the picture operator does.
    void moveTo(const QString &path) { mPath = path; }
    // Sends the same signal as close() but writes nothing to the journal, as when the user shuts a
    // viewer by hand. It carries the current path, which after moveTo() is no longer the one the
    // operator was made with.
    void report() { Q_EMIT closed_by_user(mPath); }

private:
    // Each line starts with the path held at that moment, so tests can compare whole lines such as
    // "/d/clip.mp4 volume_up".
    void note(const QString &what) { g_journal << mPath + QLatin1Char(' ') + what; }

    // The code runs from a queued call while the operator waits with events running, as the
    // real waits let other phone commands in.
    void runInside(const std::function<void()> &code)
    {
        if (!code)
            return;
        // The flag is set only after the hook has returned, so the wait also covers everything the
        // hook starts, including nested waits of other fakes.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            code();
            ran = true;
        });
        QElapsedTimer waited;
        waited.start();
        // The limit of ten seconds keeps a hook that is never reached from hanging the test run.
        // Calling processEvents by hand does not deliver deferred deletions when no event loop is
        // running, so an operator given to deleteLater() during the wait is still there when the
        // wait ends.
        while (!ran && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// init() walks this list to put a fake in place of every kind listed. A kind left out would keep
// the factory's own creator, and a test playing such a path would start that operator instead of a
// recording one.
const QList<Kind> kAllKinds{Kind::Presentation, Kind::Document, Kind::Image, Kind::Media,
                            Kind::WebPage,      Kind::Pdf,      Kind::Shell};

// The opposite of QStringList::filter: drops the lines that start with the prefix and keeps the
// others in their order. Tests use it with "create " to look at operations alone.
QStringList journalWithout(const QString &prefix)
{
    QStringList out;
    for (const QString &line : qAsConst(g_journal)) {
        if (!line.startsWith(prefix))
            out << line;
    }
    return out;
}

} // namespace

// Every test drives a MsgProcessor of its own and reads the result from three places: the journal
// for what reached the operators, openPaths() for the entries, and QPointers for the time of
// deletion. The creators installed in init() tie these together, since each operator the executor
// asks for is a fake that mMade remembers without owning it.
class TestMsgProcessor : public QObject
{
    Q_OBJECT

    QList<QPointer<FakeOperator>> mMade;
    // Set by a test before the operator is made: how the next fake behaves.
    std::function<void(FakeOperator *)> mSetUp;

    // Finds the oldest fake still alive whose current path matches. Fetch the pointer before the
    // operator is closed or paged on: afterwards the path may have changed, or a closed fake that
    // waits for its deletion may be found ahead of its successor.
    FakeOperator *made(const QString &path) const
    {
        for (const QPointer<FakeOperator> &op : mMade) {
            if (op && op->path() == path)
                return op;
        }
        return nullptr;
    }

    // Counts from the last time the journal was cleared. The pattern is anchored to the line
    // start, so a path that happens to contain the word does not count.
    int creations() const { return g_journal.filter(QRegularExpression(QStringLiteral("^create "))).size(); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the journal, the fakes or the hook of the row before. The hook matters most: it usually
    // refers to local variables of a test that has already returned.
    void init()
    {
        g_journal.clear();
        mMade.clear();
        mSetUp = nullptr;
        for (Kind kind : kAllKinds) {
            // The kind is captured by value because the loop variable is gone when the creator is
            // called. The set-up hook runs before the operator is handed over, so duringPlay is in
            // place for the very first play().
            FileOperatorFactory::setCreator(kind, [this, kind](const QString &path) -> FileOperator * {
                g_journal << QStringLiteral("create ") + FileOperatorFactory::kindName(kind) +
                                 QLatin1Char(' ') + path;
                auto *op = new FakeOperator(path, kind);
                if (mSetUp)
                    mSetUp(op);
                mMade << op;
                return op;
            });
        }
    }

    // Runs after the test's local executor has been destroyed. The deferred deletions are
    // delivered first; they turn the matching QPointers null, and deleting null does nothing, so
    // the loop below frees only the fakes nobody else disposed of and none twice.
    void cleanup()
    {
        FileOperatorFactory::resetCreators();
        // Operators left open by a test go with its executor's deferred deletions or here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<FakeOperator> &op : qAsConst(mMade))
            delete op.data();
    }

    // The rows show an order of precedence. Media and presentation suffixes win even for web
    // addresses, then the http or https scheme decides, and only after that do the suffixes for
    // local files count. Whatever is left goes to Shell.
    void choosesOperatorByTheTable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::newRow("suffix in capitals") << "/data/files/ppt/LESSON.PPTX"
                                            << "Presentation";
        QTest::newRow("slide show") << "/d/a.ppsm"
                                    << "Presentation";
        QTest::newRow("word") << "/d/plan.DOC"
                              << "Document";
        QTest::newRow("picture") << "/d/board.jpeg"
                                 << "Image";
        // Only the part after the last dot counts, and its case does not: "song.tar.MP3" is judged
        // by "mp3", not by "tar.mp3".
        QTest::newRow("media with two dots") << "/d/song.tar.MP3"
                                             << "Media";
        QTest::newRow("address ending in .mp4") << "https://example.com/v/clip.mp4"
                                                << "Media";
        QTest::newRow("address ending in .pptx") << "http://example.com/a.pptx"
                                                 << "Presentation";
        QTest::newRow("html file") << "/d/page.htm"
                                   << "WebPage";
        QTest::newRow("https without suffix") << "https://example.com/lesson"
                                              << "WebPage";
        // The text after the last dot is "com", which looks like a suffix but selects no operator,
        // so the scheme decides.
        QTest::newRow("http with an unlisted suffix") << "http://example.com"
                                                      << "WebPage";
        // The counterpart to the .mp4 address above: a PDF on the web goes to the web page
        // operator, while a local .pdf goes to the Pdf operator.
        QTest::newRow("address ending in .pdf") << "https://example.com/a.pdf"
                                                << "WebPage";
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/lesson"
                                            << "WebPage";
        QTest::newRow("pdf") << "/d/notes.pdf"
                             << "Pdf";
        QTest::newRow("text") << "/d/notes.txt"
                              << "Shell";
        QTest::newRow("spreadsheet") << "/d/marks.xls"
                                     << "Shell";
        QTest::newRow("no suffix") << "/d/README"
                                   << "Shell";
        // The suffix is taken from the file name alone. The name here is "notes", which has none,
        // although the folder in front of it contains ".pptx".
        QTest::newRow("dot in a folder name only") << "/d/v1.pptx.d/notes"
                                                   << "Shell";
    }
    // Asks the table directly first and then goes through the executor, so a failure shows whether
    // the choice itself or its use is wrong.
    void choosesOperatorByTheTable()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QCOMPARE(FileOperatorFactory::kindName(FileOperatorFactory::kindFor(path)), kind);

        MsgProcessor executor;
        LogCapture log;
        executor.play(path, QStringLiteral("play"));
        // Comparing the whole journal also proves that a first play makes exactly one operator and
        // sends it no resume after the play.
        QCOMPARE(g_journal, QStringList({QStringLiteral("create ") + kind + QLatin1Char(' ') + path,
                                         path + QStringLiteral(" play")}));
        QCOMPARE(executor.openPaths(), QStringList{path});
        QVERIFY(log.contains(QStringLiteral("play : ") + path));
    }

    // Paths are told apart by case, even where a file system would treat both spellings as one
    // file. Playing a path that is already open does not start it again but resumes it.
    void playOpensOnceAndResumesAfter()
    {
        MsgProcessor executor;
        QSignalSpy states(&executor, &MsgProcessor::connect_state);
        LogCapture log;
        const QString lower = QStringLiteral("/d/lesson.txt");
        const QString upper = QStringLiteral("/d/Lesson.txt");

        executor.play(lower, QStringLiteral("play"));
        executor.play(upper, QStringLiteral("play"));
        // The list is sorted by path and not by time of opening: "L" comes before "l" in character
        // order, so the file played second stands first.
        QCOMPARE(executor.openPaths(), QStringList({upper, lower}));
        QVERIFY(!log.contains(QStringLiteral("already play: ") + lower));

        executor.play(lower, QStringLiteral("play"));
        QVERIFY(log.contains(QStringLiteral("already play: ") + lower));
        QCOMPARE(creations(), 2);
        QCOMPARE(g_journal.last(), lower + QStringLiteral(" resume"));
        // Three plays give three connect_state(1) signals. The repeated play counts too, although
        // it opens nothing.
        QCOMPARE(states.size(), 3);
        for (const QList<QVariant> &state : qAsConst(states))
            QCOMPARE(state, QVariantList{1});
    }

    // An empty operation means that the word must be ignored. Words are matched exactly, case
    // included, and the slots do not share one spelling: "VolumeUp" and "pause" are right,
    // "volumeup" and "Pause" are not. The word "close" does nothing when sent as a play word.
    void wordsReachTheirOperations_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("operation");
        QTest::newRow("VolumeUp") << "play"
                                  << "VolumeUp"
                                  << "volume_up";
        QTest::newRow("VolumeDown") << "play"
                                    << "VolumeDown"
                                    << "volume_down";
        QTest::newRow("pause") << "play"
                               << "pause"
                               << "pause";
        QTest::newRow("ff") << "play"
                            << "ff"
                            << "fast_forward";
        QTest::newRow("fb") << "play"
                            << "fb"
                            << "fast_backward";
        QTest::newRow("volumeup") << "play"
                                  << "volumeup"
                                  << "";
        QTest::newRow("Pause") << "play"
                               << "Pause"
                               << "";
        QTest::newRow("close as a play word") << "play"
                                              << "close"
                                              << "";
        QTest::newRow("pagedown") << "scroll"
                                  << "pagedown"
                                  << "page_down";
        QTest::newRow("pageup") << "scroll"
                                << "pageup"
                                << "page_up";
        QTest::newRow("PageDown") << "scroll"
                                  << "PageDown"
                                  << "";
        QTest::newRow("in") << "zoom"
                            << "in"
                            << "zoom_in";
        QTest::newRow("out") << "zoom"
                             << "out"
                             << "zoom_out";
        QTest::newRow("IN") << "zoom"
                            << "IN"
                            << "";
    }
    void wordsReachTheirOperations()
    {
        QFETCH(QString, slot);
        QFETCH(QString, word);
        QFETCH(QString, operation);
        MsgProcessor executor;
        QSignalSpy states(&executor, &MsgProcessor::connect_state);
        LogCapture log;
        const QString path = QStringLiteral("/d/clip.mp4");
        const QString other = QStringLiteral("/d/other.mp4");
        executor.play(path, QStringLiteral("play"));
        // Opening the file has already left a create line, a play line and one state signal. They
        // are cleared so that the comparisons below see the tested word alone.
        g_journal.clear();
        states.clear();

        const auto send = [&](const QString &target) {
            if (slot == QLatin1String("play"))
                executor.play(target, word);
            else if (slot == QLatin1String("scroll"))
                executor.scroll(target, word);
            else
                executor.zoom(target, word);
        };
        send(path);
        // A path without an entry: nothing is made, nothing is called.
        send(other);

        // One comparison covers both sends: the open path gives at most one line, and anything
        // done for the other path would show up as an extra one.
        QCOMPARE(g_journal,
                 operation.isEmpty() ? QStringList() : QStringList{path + QLatin1Char(' ') + operation});
        QCOMPARE(executor.openPaths(), QStringList{path});
        // Every play command emits connect_state, even with an unknown word or for a path without
        // an entry, hence two signals for the two sends. Scroll and zoom emit none.
        QCOMPARE(states.size(), slot == QLatin1String("play") ? 2 : 0);
        // The log line is written for unknown words as well: the PageDown row expects "scroll
        // /d/clip.mp4 type: PageDown" although no operation follows.
        if (slot != QLatin1String("play"))
            QVERIFY(log.contains(slot + QLatin1Char(' ') + path + QStringLiteral(" type: ") + word));
    }

    // Operators that never report keep their entry after close and open again through resume;
    // those that report lose it at once and are deleted only back in the event loop.
    void closeAndReports()
    {
        MsgProcessor executor;
        LogCapture log;
        const QString shell = QStringLiteral("/d/marks.xls");
        const QString pdf = QStringLiteral("/d/notes.pdf");
        executor.play(shell, QStringLiteral("play"));
        executor.play(pdf, QStringLiteral("play"));
        QPointer<FakeOperator> pdfOp = made(pdf);

        executor.close(shell);
        executor.close(pdf);
        QVERIFY(log.contains(QStringLiteral("close ") + shell));
        QVERIFY(log.contains(QStringLiteral("onClosedByUser: ") + pdf));
        QCOMPARE(executor.openPaths(), QStringList{shell});
        // Its close() ran to its end on a live operator; it goes once the loop runs.
        QCOMPARE(pdfOp->aliveAfterClose, QList<bool>{true});
        QVERIFY(g_journal.contains(pdf + QStringLiteral(" closed")));
        // The QTRY macros let events run while they wait and deliver deferred deletions too, which
        // is why they are used wherever an operator has to disappear.
        QTRY_VERIFY(pdfOp.isNull());

        g_journal.clear();
        executor.play(shell, QStringLiteral("play"));
        executor.play(pdf, QStringLiteral("play"));
        // The kept entry makes the second play of the .xls a resume on the same operator. The .pdf
        // has no entry any more, so it gets a new operator and a first play.
        QCOMPARE(g_journal,
                 QStringList({shell + QStringLiteral(" resume"), QStringLiteral("create Pdf ") + pdf,
                              pdf + QStringLiteral(" play")}));
    }

    // Calls the slot directly, without a signal from an operator, so the entry must be found by
    // path alone here.
    void onClosedByUserRemovesAtOnceAndDisposesLater()
    {
        MsgProcessor executor;
        const QString path = QStringLiteral("/d/photo.png");
        executor.play(path, QStringLiteral("play"));
        QPointer<FakeOperator> op = made(path);
        executor.onClosedByUser(path);
        QVERIFY(executor.openPaths().isEmpty());
        QVERIFY(!op.isNull());
        QTRY_VERIFY(op.isNull());
        // A second report, and one for a path never opened, change nothing.
        executor.onClosedByUser(path);
        executor.onClosedByUser(QStringLiteral("/d/never.png"));
        QVERIFY(executor.openPaths().isEmpty());
    }

    // A picture operator that paged on reports the picture shown last: its entry, kept under the
    // first picture, still goes, and the first picture can be shown again.
    void reportAfterPagingRemovesTheOperatorsEntry()
    {
        MsgProcessor executor;
        const QString first = QStringLiteral("/d/pics/1.png");
        executor.play(first, QStringLiteral("play"));
        QPointer<FakeOperator> op = made(first);
        // From here on the path the operator reports and the path its entry is kept under differ.
        // Looking up "/d/pics/2.png" among the entries would find nothing and leave the first
        // picture's entry behind.
        op->moveTo(QStringLiteral("/d/pics/2.png"));
        op->report();
        QVERIFY(executor.openPaths().isEmpty());
        QTRY_VERIFY(op.isNull());
        executor.play(first, QStringLiteral("play"));
        // Two creations prove that the second play started afresh. With a stale entry it would
        // have been a resume on an operator about to be deleted.
        QCOMPARE(creations(), 2);
    }

    // Each row asks for question 4 and lists the full journal expected. PDF and Word papers are
    // left alone entirely, web pages and presentations are opened if necessary and then turned to
    // the page with the question's number.
    void examination_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("playedFirst");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("pdf") << "/d/paper.pdf" << false << QStringList();
        QTest::newRow("docx") << "/d/paper.docx" << false << QStringList();
        QTest::newRow("open web page only turns")
            << "https://example.com/paper" << true << QStringList{"https://example.com/paper goto_page 4"};
        QTest::newRow("web page opened here")
            << "/d/paper.html" << false
            << QStringList{"create WebPage /d/paper.html", "/d/paper.html play", "/d/paper.html goto_page 4"};
        // The same kind of address goes to the Media operator when it is played. An exam question
        // takes any web address as a page, so this row must not be lined up with the table for
        // play.
        QTest::newRow("address ending in .mp4 is a web page")
            << "http://example.com/q.mp4" << false
            << QStringList{"create WebPage http://example.com/q.mp4", "http://example.com/q.mp4 play",
                           "http://example.com/q.mp4 goto_page 4"};
        QTest::newRow("presentation opened here")
            << "/d/paper.PPT" << false
            << QStringList{"create Presentation /d/paper.PPT", "/d/paper.PPT play",
                           "/d/paper.PPT goto_page 4"};
    }
    void examination()
    {
        QFETCH(QString, path);
        QFETCH(bool, playedFirst);
        QFETCH(QStringList, journal);
        MsgProcessor executor;
        QSignalSpy states(&executor, &MsgProcessor::connect_state);
        if (playedFirst) {
            executor.play(path, QStringLiteral("play"));
            g_journal.clear();
            states.clear();
        }
        executor.examination(path, 4, QStringLiteral("single_choice"), 30);
        QCOMPARE(g_journal, journal);
        // In this table a row with any journal line also ends with its path open, so the expected
        // entries can be derived from the journal column.
        QCOMPARE(executor.openPaths(), journal.isEmpty() ? QStringList() : QStringList{path});
        // Unlike a play command, an exam question never emits connect_state in any of these rows.
        QCOMPARE(states.size(), 0);
    }

    // The exam's presentation is not watched for its close: it keeps its entry, the next
    // question turns the same show, and only close_all ends it.
    void examinationPresentationStaysUntilCloseAll()
    {
        MsgProcessor executor;
        const QString paper = QStringLiteral("/d/paper.pptx");
        executor.examination(paper, 1, QString(), 0);
        QPointer<FakeOperator> op = made(paper);
        // The fake does emit closed_by_user here, as every presentation fake does. That the entry
        // survives shows that an operator opened by examination() has no one listening to that
        // signal.
        executor.close(paper);
        QCOMPARE(executor.openPaths(), QStringList{paper});
        executor.examination(paper, 2, QString(), 0);
        // One creation for two questions: the second finds the kept entry and only turns the page.
        QCOMPARE(creations(), 1);
        QCOMPARE(g_journal.last(), paper + QStringLiteral(" goto_page 2"));
        executor.close_all();
        QVERIFY(executor.openPaths().isEmpty());
        QTRY_VERIFY(op.isNull());
    }

    // The program's own viewers show one file of a kind: a new picture (or video, or PDF)
    // closes and disposes of the one before; other kinds, and other viewers' files, stay.
    void ownViewerShowsOneFileOfAKind_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("picture after picture") << "/d/1.jpg" << "/d/2.png" << true;
        QTest::newRow("video after song") << "/d/a.mp3" << "/d/b.mp4" << true;
        QTest::newRow("PDF after PDF") << "/d/a.pdf" << "/d/b.pdf" << true;
        QTest::newRow("picture after video") << "/d/a.mp4" << "/d/1.jpg" << false;
        QTest::newRow("document after document") << "/d/a.doc" << "/d/b.doc" << false;
    }
    void ownViewerShowsOneFileOfAKind()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, replaced);
        MsgProcessor executor;
        executor.play(first, QStringLiteral("play"));
        QPointer<FakeOperator> before = made(first);
        QVERIFY(before);
        g_journal.clear();
        executor.play(second, QStringLiteral("play"));
        if (replaced) {
            QCOMPARE(executor.openPaths(), QStringList{second});
            // The old file's close must be the very first line, ahead of the new operator's create
            // line. Two viewers of one kind are therefore never up at the same time in this
            // sequence.
            QCOMPARE(g_journal.mid(0, 1), QStringList{first + QStringLiteral(" close")});
            QTRY_VERIFY(before.isNull());
        } else {
            QCOMPARE(executor.openPaths().size(), 2);
            QVERIFY(before);
        }
    }

    // A file of the same viewer's kind played while the first is still opening (its play() waits
    // while events run) replaces it as well: the first is closed as soon as it is up, and one
    // viewer is left, showing the newer.
    void ownViewerReplacesOneStillOpening()
    {
        MsgProcessor executor;
        bool inside = false;
        // Only the first picture gets the hook. The nested play then runs to its end without a
        // wait of its own, and by the time the outer play() returns the newer picture already has
        // its entry.
        mSetUp = [&](FakeOperator *op) {
            if (op->path() != QLatin1String("/d/1.jpg"))
                return;
            op->duringPlay = [&] {
                inside = true;
                executor.play(QStringLiteral("/d/2.png"), QStringLiteral("play"));
            };
        };
        executor.play(QStringLiteral("/d/1.jpg"), QStringLiteral("play"));
        // Without this check the test could pass without the nested command ever having run.
        QVERIFY(inside);
        QPointer<FakeOperator> first = made(QStringLiteral("/d/1.jpg"));
        QCOMPARE(executor.openPaths(), QStringList{QStringLiteral("/d/2.png")});
        QVERIFY(journalWithout(QStringLiteral("create ")).contains(QStringLiteral("/d/1.jpg close")));
        QTRY_VERIFY(first.isNull());
    }

    // One played while the shown one closes (its close waits while events run) is the newer
    // request: it is shown, and the request that closed the first is dropped.
    void ownViewerShowsTheNewerWhenOneComesDuringAClose()
    {
        MsgProcessor executor;
        mSetUp = [&](FakeOperator *op) {
            if (op->path() == QLatin1String("/d/1.jpg"))
                op->duringClose = [&] { executor.play(QStringLiteral("/d/3.png"), QStringLiteral("play")); };
        };
        executor.play(QStringLiteral("/d/1.jpg"), QStringLiteral("play"));
        executor.play(QStringLiteral("/d/2.png"), QStringLiteral("play"));
        QCOMPARE(executor.openPaths(), QStringList{QStringLiteral("/d/3.png")});
        executor.close_all();
    }

    // A hundred pictures pushed one after another leave one viewer.
    void picturesPushedOneAfterAnother()
    {
        MsgProcessor executor;
        for (int i = 0; i < 100; ++i)
            executor.play(QStringLiteral("/d/photo%1.jpg").arg(i), QStringLiteral("play"));
        QCOMPARE(executor.openPaths(), QStringList{QStringLiteral("/d/photo99.jpg")});
        // The hundred plays ran without returning to an event loop, so the replaced operators are
        // still waiting for their deletion. Delivering it here leaves photo99.jpg as the only one
        // alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int alive = 0;
        for (const QPointer<FakeOperator> &op : qAsConst(mMade))
            alive += op ? 1 : 0;
        QCOMPARE(alive, 1);
    }

    void closeAllClosesInPathOrder()
    {
        MsgProcessor executor;
        // With nothing open, close_all must return without touching any operator.
        executor.close_all();
        QVERIFY(g_journal.isEmpty());

        // Played in the order c, a, b so that closing by path gives a different order from closing
        // by time. The .txt belongs to a Shell operator that never reports its close, so its entry
        // goes only because close_all removes it itself.
        const QStringList paths{QStringLiteral("/d/c.pdf"), QStringLiteral("/d/a.txt"),
                                QStringLiteral("/d/b.mp3")};
        for (const QString &path : paths)
            executor.play(path, QStringLiteral("play"));
        // The pointers are collected while the operators are open, since made() cannot be relied
        // on to find them once they are gone.
        QList<QPointer<FakeOperator>> ops;
        for (const QString &path : paths)
            ops << made(path);
        g_journal.clear();
        executor.close_all();
        QCOMPARE(journalWithout(QStringLiteral("none")),
                 QStringList({"/d/a.txt close", "/d/a.txt closed", "/d/b.mp3 close", "/d/b.mp3 closed",
                              "/d/c.pdf close", "/d/c.pdf closed"}));
        QVERIFY(executor.openPaths().isEmpty());
        for (const QPointer<FakeOperator> &op : qAsConst(ops))
            QTRY_VERIFY(op.isNull());
    }

    // An operator whose close() waits is reached again through close_all during that wait, and
    // close_all also runs inside close_all: every close() returns on a live operator, each is
    // closed and deleted once, and nothing is left.
    void closeReachedAgainDuringItsWait_data()
    {
        QTest::addColumn<bool>("outerIsCloseAll");
        QTest::newRow("close, then close_all in its wait") << false;
        QTest::newRow("close_all, then close_all in its wait") << true;
    }
    void closeReachedAgainDuringItsWait()
    {
        QFETCH(bool, outerIsCloseAll);
        auto *executor = new MsgProcessor;
        const QString slow = QStringLiteral("/d/a.pptx");
        const QString other = QStringLiteral("/d/b.txt");
        bool nested = false;
        mSetUp = [&](FakeOperator *op) {
            if (op->path() != slow)
                return;
            op->duringClose = [&] {
                // The hook runs for each close() of the slow operator. Without this guard a close
                // reached from inside close_all would start another close_all, and so on without
                // end.
                if (nested)
                    return;
                nested = true;
                executor->close_all();
            };
        };
        executor->play(slow, QStringLiteral("play"));
        executor->play(other, QStringLiteral("play"));
        QPointer<FakeOperator> slowOp = made(slow);
        QPointer<FakeOperator> otherOp = made(other);

        if (outerIsCloseAll)
            executor->close_all();
        else
            executor->close(slow);
        QVERIFY(nested);
        QVERIFY(executor->openPaths().isEmpty());
        QVERIFY(!slowOp.isNull());
        // Entered through close(), the entry is still there during the wait, so the nested
        // close_all closes the operator a second time and two results are recorded. Entered
        // through close_all, the nested one no longer reaches it, and one result remains.
        QCOMPARE(slowOp->aliveAfterClose, QList<bool>({true, true}).mid(0, outerIsCloseAll ? 1 : 2));
        QTRY_VERIFY(slowOp.isNull());
        QTRY_VERIFY(otherOp.isNull());
        // QStringList::count compares whole lines, so the "closed" line is not counted along with
        // "close".
        QCOMPARE(g_journal.count(other + QStringLiteral(" close")), 1);
        delete executor;
    }

    // While a path's operator is inside its first play(), a second play of the path makes no
    // second operator, an exam question asked meanwhile is shown once it is up, and a report
    // from inside play() leaves no entry behind.
    void whileOpening_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("second play") << "/d/a.pptx"
                                     << "play" << QStringList{"/d/a.pptx"} << QStringList{"/d/a.pptx play"};
        QTest::newRow("question asked") << "/d/a.pptx"
                                        << "examination" << QStringList{"/d/a.pptx"}
                                        << QStringList{"/d/a.pptx play", "/d/a.pptx goto_page 7"};
        QTest::newRow("control word dropped")
            << "/d/a.mp4"
            << "pause" << QStringList{"/d/a.mp4"} << QStringList{"/d/a.mp4 play"};
        QTest::newRow("report while opening") << "/d/a.mp4"
                                              << "report" << QStringList() << QStringList{"/d/a.mp4 play"};
    }
    void whileOpening()
    {
        QFETCH(QString, path);
        QFETCH(QString, inside);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, after);
        MsgProcessor executor;
        LogCapture log;
        mSetUp = [&](FakeOperator *op) {
            // The operator pointer is captured by value because it is a parameter of the outer
            // function, which has returned long before the hook runs. The captured test variables
            // outlive the play() call that runs it.
            op->duringPlay = [&, op] {
                if (inside == QLatin1String("play"))
                    executor.play(path, QStringLiteral("play"));
                else if (inside == QLatin1String("examination"))
                    executor.examination(path, 7, QString(), 0);
                else if (inside == QLatin1String("pause"))
                    executor.play(path, QStringLiteral("pause"));
                else
                    op->report();
            };
        };
        executor.play(path, QStringLiteral("play"));
        QPointer<FakeOperator> op = made(path);
        QCOMPARE(creations(), 1);
        QCOMPARE(journalWithout(QStringLiteral("create ")), after);
        QCOMPARE(executor.openPaths(), entries);
        if (inside == QLatin1String("play"))
            QVERIFY(log.contains(QStringLiteral("already play: ") + path));
        // Only the report row ends without an entry. Its operator was still inside play() when it
        // reported, so it has to survive until the event loop runs and must go then.
        if (entries.isEmpty())
            QTRY_VERIFY(op.isNull());
    }

    // Only the sign counts, and zero goes with the negative values: 0 and -3 scroll away from the
    // user, 5 and 500 towards. The amount is ignored, so every command is one press and one
    // release of the wheel button.
    void mouseScroll_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("button");
        QTest::newRow("0: one notch up") << 0 << "wheel away";
        QTest::newRow("-3: one notch up") << -3 << "wheel away";
        QTest::newRow("5: one notch down") << 5 << "wheel towards";
        QTest::newRow("500: still one notch") << 500 << "wheel towards";
    }
    void mouseScroll()
    {
        QFETCH(int, y);
        QFETCH(QString, button);
        MsgProcessor executor;
        // Collects the synthetic events while it is in scope, so it has to exist before the
        // command is sent.
        RecordingInput input;
        LogCapture log;
        executor.mouse_scroll(0, y);
        QCOMPARE(input.events(),
                 QStringList({button + QStringLiteral(" down"), button + QStringLiteral(" up")}));
        QVERIFY(log.contains(QStringLiteral("mouse_scroll: ") + QString::number(y)));
    }

    // With no file open the volume words become strokes of the system's volume keys. As with the
    // play words the spelling must match exactly, so "Up" sends nothing.
    void changeVolumeWithNoFileOpen_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("keys");
        // A stroke is two events of the same key, the first with the flag true and the second with
        // it false. The texts come from SyntheticInput itself, so the rows do not spell out its
        // format.
        const auto stroke = [](SyntheticInput::Key key) {
            return QStringList{SyntheticInput::eventText({key, true}),
                               SyntheticInput::eventText({key, false})};
        };
        QTest::newRow("up") << "up" << stroke(SyntheticInput::Key::VolumeUp);
        QTest::newRow("down") << "down" << stroke(SyntheticInput::Key::VolumeDown);
        QTest::newRow("mute") << "mute" << stroke(SyntheticInput::Key::VolumeMute);
        QTest::newRow("Up") << "Up" << QStringList();
    }
    void changeVolumeWithNoFileOpen()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, keys);
        MsgProcessor executor;
        RecordingInput input;
        executor.change_volume(word);
        QCOMPARE(input.events(), keys);
        QVERIFY(g_journal.isEmpty());
    }

    // The two known words map to the states 1 and 0. Any other word emits nothing at all, which is
    // not the same as reporting 0: a garbled heartbeat must not look like a lost connection.
    void heartbeat_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QVariantList>("states");
        QTest::newRow("active") << "active" << QVariantList{1};
        QTest::newRow("deactive") << "deactive" << QVariantList{0};
        QTest::newRow("ACTIVE") << "ACTIVE" << QVariantList();
        QTest::newRow("empty") << "" << QVariantList();
    }
    void heartbeat()
    {
        QFETCH(QString, word);
        QFETCH(QVariantList, states);
        MsgProcessor executor;
        QSignalSpy spy(&executor, &MsgProcessor::connect_state);
        executor.heartbeat(word);
        // Flattens the spy's list of argument lists into one value for each signal, so that
        // number, order and values are compared in one go.
        QVariantList got;
        for (const QList<QVariant> &emission : qAsConst(spy))
            got << emission.first();
        QCOMPARE(got, states);
    }

    // How the exam controllers show a paper: a viewer of their own, its files its own.
    void paperViewerHooks()
    {
        // The features have to be installed before the lookup below, which asks the registry for
        // whoever provides a PaperViewer.
        RemoteFeatures::install(*FeatureRegistry::instance());
        PaperViewer *papers = featureInterface<PaperViewer>();
        QVERIFY(papers);
        auto *controller = new QObject;
        std::unique_ptr<PaperShow> show = papers->create(controller, *PlatMgr::instance());
        std::unique_ptr<PaperShow> otherShow = papers->create(controller, *PlatMgr::instance());
        // Each show runs through an executor of its own, a child of the controller.
        const QList<MsgProcessor *> executors = controller->findChildren<MsgProcessor *>();
        QCOMPARE(executors.size(), 2);
        // Children are listed in the order they were added to the controller, so the first
        // executor belongs to show and the second to otherShow.
        MsgProcessor *viewer = executors.at(0);
        MsgProcessor *otherViewer = executors.at(1);
        QPointer<QObject> guard(viewer);

        const QString slides = QStringLiteral("/d/exam/paper.pptx");
        const QString page = QStringLiteral("https://example.com/exam/42");
        show->play(slides, QStringLiteral("play"));
        show->examination(slides, 3, QStringLiteral("single_choice"), 60);
        show->play(page, QStringLiteral("play"));
        show->examination(page, 2, QStringLiteral("true_false"), 0);
        // After four commands to the first show the second still has no entry: what one show opens
        // is not visible to the other.
        QCOMPARE(otherViewer->openPaths(), QStringList());
        // Here the close does remove the presentation's entry, because the file was opened by play
        // and is watched for its report. One opened by examination() alone would keep its entry.
        show->close(slides);
        show->close(page);
        QCOMPARE(g_journal,
                 QStringList({"create Presentation " + slides, slides + " play", slides + " goto_page 3",
                              "create WebPage " + page, page + " play", page + " goto_page 2",
                              slides + " close", slides + " closed", page + " close", page + " closed"}));
        // Both operators reported their close: nothing is left open.
        QCOMPARE(viewer->openPaths(), QStringList());

        // The shows go first and the controller after them. By then the executor must be gone as
        // well, which the guard confirms.
        show.reset();
        otherShow.reset();
        delete controller;
        QVERIFY(guard.isNull());
        // The registry is shared by the whole process and outlives this test, so the provider is
        // withdrawn again for the tests that may follow.
        FeatureRegistry::instance()->provide<PaperViewer>(nullptr);
    }
};

// Supplies main() with an application object, which the timers and event processing above depend
// on. The .moc include after it is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestMsgProcessor)
#include "tst_msgprocessor.moc"
