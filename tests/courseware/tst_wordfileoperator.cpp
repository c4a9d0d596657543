#include "courseware/wordcontroller.h"
#include "courseware/wordfileoperator.h"
#include "documentfilesrig.h"
#include "fakeautomation.h"
#include "fakedesktop.h"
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

// Records when each send came, keys and pointer alike.
class TimedWheelInput : public RecordingInput
{
public:
    QList<qint64> times;
    void sendKeys(const QVector<SyntheticInput::KeyEvent> &events) override
    {
        stamp();
        RecordingInput::sendKeys(events);
    }
    void sendPointer(const QVector<SyntheticInput::PointerEvent> &events) override
    {
        stamp();
        RecordingInput::sendPointer(events);
    }

private:
    void stamp()
    {
        QElapsedTimer now;
        now.start();
        times << now.msecsSinceReference();
    }
};

// Word as far as the operator sees it: one running Word whatever number of controllers ask
// for it, documents that open with a window, a view and a zoom, and a document count.
class WordModel
{
public:
    struct Document
    {
        NodePtr node, window, view, zoom;
        QString path;
    };

    explicit WordModel(FakeAutomation &fake) : mFake(fake)
    {
        app = fake.node(QStringLiteral("word"));
        documents = fake.node(QStringLiteral("documents"));
        app->setSub(QStringLiteral("Documents"), documents);
        documents->onQuery(QStringLiteral("Open(QString)"),
                           [this](const QVariantList &args) { return open(args.value(0).toString()); });
        updateCount();
        fake.provide(QStringLiteral("Word.Application"), app);
    }

    Document &document(int i) { return *mAll.at(i); }
    int opened() const { return mAll.size(); }
    int count() const { return mOpen.size(); }
    int percentage(int i) const { return mAll.at(i)->zoom->property(QStringLiteral("Percentage")).toInt(); }
    void setPercentage(int i, int p) { mAll.at(i)->zoom->setProperty(QStringLiteral("Percentage"), p); }

    // The teacher closed the document inside Word.
    void userCloses(int i)
    {
        Document *d = mAll.at(i).get();
        d->node->removeSub(QStringLiteral("ActiveWindow"));
        mOpen.removeAll(d);
        updateCount();
    }

    NodePtr app, documents;

private:
    void updateCount() { documents->setProperty(QStringLiteral("Count"), mOpen.size()); }

    NodePtr open(const QString &path)
    {
        auto d = std::make_shared<Document>();
        Document *raw = d.get();
        const QString n = QString::number(mAll.size() + 1);
        raw->path = path;
        raw->node = mFake.node(QStringLiteral("doc") + n);
        raw->window = mFake.node(QStringLiteral("window") + n);
        raw->view = mFake.node(QStringLiteral("view") + n);
        raw->zoom = mFake.node(QStringLiteral("zoom") + n);
        raw->node->setSub(QStringLiteral("ActiveWindow"), raw->window);
        raw->window->setSub(QStringLiteral("View"), raw->view);
        raw->view->setSub(QStringLiteral("Zoom"), raw->zoom);
        raw->zoom->setProperty(QStringLiteral("Percentage"), 100);
        raw->zoom->onCall(QStringLiteral("SetPercentage(int)"), [raw](const QVariantList &args) {
            raw->zoom->setProperty(QStringLiteral("Percentage"), args.value(0));
            return QVariant();
        });
        raw->node->onCall(QStringLiteral("Close()"), [this, raw](const QVariantList &) {
            mOpen.removeAll(raw);
            updateCount();
            return QVariant();
        });
        mAll << d;
        mOpen << raw;
        updateCount();
        return raw->node;
    }

    FakeAutomation &mFake;
    QList<std::shared_ptr<Document>> mAll;
    QList<Document *> mOpen;
};

} // namespace

// The document operator on a scripted Word, and without one against the recording desktop,
// input and opener.
class TestWordFileOperator : public QObject, public DocumentFilesRig
{
    Q_OBJECT
private:
    QString documentFile(const QString &name = QStringLiteral("lesson.docx"))
    {
        return writeDocument(name, officeBytes(name));
    }

    static QString backslashed(QString path) { return path.replace(QLatin1Char('/'), QLatin1Char('\\')); }

private Q_SLOTS:
    void initTestCase() { setUpDocumentFiles(); }

    void cleanupTestCase() { releaseFileUrls(); }

    void init() { mOpener.urls.clear(); }

    // Word comes to the front maximised, the document opens with "\" in its path and is fitted
    // to the window; the page words scroll it a page at a time.
    void openAndScroll()
    {
        FakeAutomation fake;
        WordModel word(fake);
        LogCapture log;
        const QString path = documentFile(QStringLiteral("unit 2.docx"));
        WordFileOperator op(path);
        QVERIFY(op.play());
        QVERIFY(log.contains(QStringLiteral("MS word is valid")));
        QVERIFY(mOpener.urls.isEmpty());
        QCOMPARE(word.document(0).path, backslashed(path));
        QVERIFY(!word.document(0).path.contains(QLatin1Char('/')));
        QVERIFY(log.contains(QStringLiteral("Open(QString): ") + backslashed(path)));
        QCOMPARE(fake.calls(), (QStringList{QStringLiteral("word.SetVisible(Office::MsoTriState) [1]"),
                                            QStringLiteral("word.Activate()"),
                                            QStringLiteral("word.SetWindowState(WdWindowState) [2]"),
                                            QStringLiteral("word.SetWindowState(WdWindowState) [1]"),
                                            QStringLiteral("zoom1.SetPageFit(WdPageFit) [2]")}));

        fake.clearJournal();
        op.page_down();
        op.page_up();
        QCOMPARE(fake.calls(),
                 (QStringList{QStringLiteral("doc1.Activate ()"),
                              QStringLiteral("window1.PageScroll(QVariant&, QVariant&) [1, 0]"),
                              QStringLiteral("doc1.Activate ()"),
                              QStringLiteral("window1.PageScroll(QVariant&, QVariant&) [0, 1]")}));

        // pause, goto_page and the seek words mean nothing to a document.
        fake.clearJournal();
        op.pause();
        op.goto_page(2);
        op.fast_forward();
        QVERIFY(fake.calls().isEmpty());
    }

    // Five zoom-ins from 100 % go up in steps of 20.
    void zoomSteps()
    {
        FakeAutomation fake;
        WordModel word(fake);
        WordFileOperator op(documentFile());
        op.play();
        QList<int> seen;
        for (int i = 0; i < 5; ++i) {
            op.zoom_in();
            seen << word.percentage(0);
        }
        QCOMPARE(seen, (QList<int>{120, 140, 160, 180, 200}));
    }

    void zoomLimits_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("expected");
        QTest::newRow("in at 400") << 400 << true << 400;
        QTest::newRow("in at 390 does not stop at 400") << 390 << true << 390;
        QTest::newRow("in at 380 reaches 400") << 380 << true << 400;
        QTest::newRow("out at 60") << 60 << false << 60;
        QTest::newRow("out at 70 reaches 50") << 70 << false << 50;
        QTest::newRow("out at 100") << 100 << false << 80;
    }

    // A step that would pass 400 or 50 is not taken at all.
    void zoomLimits()
    {
        QFETCH(int, start);
        QFETCH(bool, in);
        QFETCH(int, expected);
        FakeAutomation fake;
        WordModel word(fake);
        LogCapture log;
        WordFileOperator op(documentFile());
        op.play();
        word.setPercentage(0, start);
        fake.clearJournal();
        if (in)
            op.zoom_in();
        else
            op.zoom_out();
        QVERIFY(log.contains(QStringLiteral("Current Percentage is: %1").arg(start)));
        QCOMPARE(word.percentage(0), expected);
        QCOMPARE(fake.calls().isEmpty(), expected == start);
    }

    // Each operator asks for Word itself; Word stays while a document is left and quits after
    // the last one. Each automated close is reported.
    void twoDocuments()
    {
        FakeAutomation fake;
        WordModel word(fake);
        LogCapture log;
        const QString first = documentFile(QStringLiteral("a.docx"));
        WordFileOperator op1(first);
        WordFileOperator op2(documentFile(QStringLiteral("b.doc")));
        QSignalSpy closed1(&op1, &FileOperator::closed_by_user);
        QSignalSpy closed2(&op2, &FileOperator::closed_by_user);
        op1.play();
        op2.play();
        QCOMPARE(fake.created(QStringLiteral("Word.Application")), 2);
        QCOMPARE(word.count(), 2);

        fake.clearJournal();
        QVERIFY(op1.close());
        QVERIFY(log.contains(QStringLiteral("presentations count: 1")));
        QCOMPARE(fake.calls(), QStringList{QStringLiteral("doc1.Close()")});
        QCOMPARE(closed1.size(), 1);
        QCOMPARE(closed1.first().first().toString(), first);

        fake.clearJournal();
        QVERIFY(op2.close());
        QVERIFY(log.contains(QStringLiteral("presentations count: 0")));
        QCOMPARE(fake.calls(), (QStringList{QStringLiteral("doc2.Close()"), QStringLiteral("word.Quit()")}));
        QCOMPARE(closed2.size(), 1);

        // Word without its document list is taken as gone, and told to quit.
        WordFileOperator op3(first);
        op3.play();
        word.app->removeSub(QStringLiteral("Documents"));
        fake.clearJournal();
        op3.close();
        QVERIFY(log.contains(QStringLiteral("documents is null")));
        QCOMPARE(fake.calls(), (QStringList{QStringLiteral("doc3.Close()"), QStringLiteral("word.Quit()")}));
    }

    void playAgain_data()
    {
        QTest::addColumn<bool>("userClosed");
        QTest::newRow("still open") << false;
        QTest::newRow("closed in Word") << true;
    }

    // Playing the path again brings the document to the front; after the teacher closed it in
    // Word it is opened again.
    void playAgain()
    {
        QFETCH(bool, userClosed);
        FakeAutomation fake;
        WordModel word(fake);
        LogCapture log;
        const QString path = documentFile();
        WordFileOperator op(path);
        op.play();
        if (userClosed)
            word.userCloses(0);
        fake.clearJournal();
        op.resume();
        QVERIFY(log.contains(QStringLiteral("WordController:Activate")));
        if (!userClosed) {
            QCOMPARE(fake.calls(),
                     (QStringList{QStringLiteral("word.Activate()"), QStringLiteral("doc1.Activate()"),
                                  QStringLiteral("window1.SetFocus()"),
                                  QStringLiteral("window1.SetWindowState(WdWindowState) [2]"),
                                  QStringLiteral("window1.SetWindowState(WdWindowState) [1]")}));
            QCOMPARE(word.opened(), 1);
            return;
        }
        QVERIFY(log.contains(QStringLiteral("document maybe closed by user, try to reopen it")));
        QCOMPARE(word.opened(), 2);
        QCOMPARE(word.document(1).path, backslashed(path));
        QCOMPARE(word.count(), 1);
        // No document was left, so Word was quit and started again for the new one.
        QVERIFY(fake.calls().contains(QStringLiteral("word.Quit()")));
        QCOMPARE(fake.created(QStringLiteral("Word.Application")), 2);
        op.zoom_in();
        QCOMPARE(word.percentage(1), 120);
    }

    void fallbackZoom_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<QString>("wheel");
        QTest::newRow("in: towards the user") << true << "wheel towards";
        QTest::newRow("out: away from the user") << false << "wheel away";
    }

    // Without Word, zoom is Ctrl held over one wheel notch, the notch 50 ms after Ctrl went down.
    void fallbackZoom()
    {
        QFETCH(bool, in);
        QFETCH(QString, wheel);
        FakeAutomation fake;
        TimedWheelInput input;
        WordFileOperator op(documentFile());
        op.play();
        if (in)
            op.zoom_in();
        else
            op.zoom_out();
        QCOMPARE(input.batches(),
                 (QList<QStringList>{{QStringLiteral("Control_L down")},
                                     {wheel + QStringLiteral(" down"), wheel + QStringLiteral(" up")},
                                     {QStringLiteral("Control_L up")}}));
        const qint64 held = input.times.at(1) - input.times.at(0);
        QVERIFY2(held >= WordFileOperator::kCtrlWheelDelayMs - 1, qPrintable(QString::number(held)));
    }

    // Without Word the desktop opens the document; close closes the window in front and reports
    // nothing, resume and pause do nothing, the page words are keys. A new operator tries Word
    // again.
    void withoutWord()
    {
        FakeAutomation fake; // provides no Word: the start fails
        FakeDesktop desktop;
        RecordingInput input;
        const QString path = documentFile();
        WordFileOperator op(path);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        desktop.setTitle(0x200, QFileInfo(path).fileName() + QStringLiteral(" - Writer"));
        desktop.setActiveWindow(0x100);
        QVERIFY(op.play());
        QCOMPARE(mOpener.urls.size(), 1);
        QVERIFY(isCopyOf(mOpener.urls.first(), path));

        op.resume();
        op.pause();
        QCOMPARE(mOpener.urls.size(), 1);
        QVERIFY(input.events().isEmpty());
        QVERIFY(desktop.closed().isEmpty());

        op.page_down();
        op.page_up();
        QCOMPARE(input.events(), (QStringList{QStringLiteral("Next down"), QStringLiteral("Next up"),
                                              QStringLiteral("Prior down"), QStringLiteral("Prior up")}));

        desktop.setActiveWindow(0x200);
        QVERIFY(op.close());
        QCOMPARE(desktop.closed(), QList<quint32>{0x200});
        QCOMPARE(closed.size(), 0);
        QCOMPARE(fake.created(QStringLiteral("Word.Application")), 1);

        WordFileOperator next(documentFile(QStringLiteral("next.docx")));
        next.play();
        QCOMPARE(fake.created(QStringLiteral("Word.Application")), 2);
    }
};

QTEST_MAIN(TestWordFileOperator)
#include "tst_wordfileoperator.moc"
