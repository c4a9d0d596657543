#pragma once

// The class tests' common ground, as a base of the test object: the sample teacher logged in on
// the fake platform, the fake station on loopback wired in as the station link, message boxes and
// log lines recorded, and what the station heard of the questions. Call setUpRig() first in
// initTestCase.

#include "../roster/rostercloud.h"
#include "cloud/resultuploadline.h"
#include "fakestation.h"
#include "foundation/classcontext.h"
#include "foundation/services.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "quiz/exambadgewindows.h"
#include "quiz/paperviewer.h"
#include "shell/featureregistry.h"
#include "shell/uploadnotices.h"
#include "station/r2208comunicator.h"
#include "station/socketwrapper.h"
#include "station/transportfactory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// A paper viewer whose shows hand each call to the function set for it (a call without one does
// nothing), in place of the phone remote's; while `makesShows` is off it makes none.
struct TestPaperViewer : PaperViewer
{
    bool makesShows = false;
    std::function<void(const QString &path, const QString &type)> play_;
    std::function<void(const QString &path, int questionId, const QString &questionType, int time)>
        examination_;
    std::function<void(const QString &path)> close_;

    struct Show : PaperShow
    {
        explicit Show(TestPaperViewer &viewer) : viewer(viewer) {}
        void play(const QString &path, const QString &type) override
        {
            if (viewer.play_)
                viewer.play_(path, type);
        }
        void examination(const QString &path, int questionId, const QString &questionType, int time) override
        {
            if (viewer.examination_)
                viewer.examination_(path, questionId, questionType, time);
        }
        void close(const QString &path) override
        {
            if (viewer.close_)
                viewer.close_(path);
        }
        TestPaperViewer &viewer;
    };

    std::unique_ptr<PaperShow> create(QObject *, const PlatMgr &) override
    {
        return makesShows ? std::make_unique<Show>(*this) : nullptr;
    }
};

// The badge windows after a class test, each made by the function set for it (none: no window),
// in place of the rewards folder's.
struct TestExamBadgeWindows : ExamBadgeWindows
{
    std::function<QWidget *(const QList<ExamPaperQuestion> &, const QList<ExamRecordQuestion> &)>
        createForPaper_;
    std::function<QWidget *(const QList<TikuQuestion> &, const QList<ExamRecordQuestion> &)>
        createForQuestionBank_;

    QWidget *createForPaper(const FeatureServices &, const QList<ExamPaperQuestion> &questions,
                            const QList<ExamRecordQuestion> &answers) override
    {
        return createForPaper_ ? createForPaper_(questions, answers) : nullptr;
    }
    QWidget *createForQuestionBank(const FeatureServices &, const QList<TikuQuestion> &questions,
                                   const QList<ExamRecordQuestion> &answers) override
    {
        return createForQuestionBank_ ? createForQuestionBank_(questions, answers) : nullptr;
    }
};

class ClassTestRig
{
protected:
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<FakeStation> mStation;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    std::unique_ptr<LogCapture> mLog;
    // What the paper viewer was asked, when recordViewerCalls() provided it.
    QStringList mViewerCalls;
    // What the badge window's maker was given (question ids, record ids), when a test's maker calls
    // openBadgeStandIn(), and the stand-in window it got back.
    QList<QPair<QList<int>, QList<int>>> mBadgeCalls;
    QPointer<QWidget> mBadgeWindow;

    FakePlatform &platform() { return mCloud->platform(); }

    // Logs in, starts the watchers and the fake station, and makes the station link reach it.
    // Callers check QTest::currentTestFailed() when they go on with more set-up.
    void setUpRig()
    {
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        mBoxes = std::make_unique<MessageBoxWatcher>();
        // The upload line's notices show as the program's shell shows them.
        UploadNotices::follow(*ResultUploadLine::instance());
        mLog = std::make_unique<LogCapture>();
        mStation = std::make_unique<FakeStation>();
        QVERIFY(mStation->listen());
        QSettings conf(mCloud->env().dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
        conf.setValue(QStringLiteral("device/net_ip"), QStringLiteral("127.0.0.1"));
        conf.sync();
        Services::instanceOf<R2208Comunicator>([this] {
            return new R2208Comunicator([this](const QString &type, QObject *parent) -> BaseDevice * {
                auto *wired = qobject_cast<SocketWrapper *>(TransportFactory::create(type, parent));
                wired->setStationPort(mStation->port());
                wired->setReconnectInterval(100);
                return wired;
            });
        });
    }

    // A test paper viewer provided to the registry, for the caller to fill in.
    static TestPaperViewer &providePaperViewer()
    {
        auto viewer = std::make_unique<TestPaperViewer>();
        TestPaperViewer &kept = *viewer;
        FeatureRegistry::instance()->provide<PaperViewer>(std::move(viewer));
        return kept;
    }

    // The paper viewer notes each call in mViewerCalls.
    void recordViewerCalls()
    {
        TestPaperViewer &viewer = providePaperViewer();
        viewer.makesShows = true;
        viewer.play_ = [this](const QString &path, const QString &type) {
            mViewerCalls << QStringLiteral("play %1 %2").arg(path, type);
        };
        viewer.examination_ = [this](const QString &path, int page, const QString &type, int time) {
            mViewerCalls
                << QStringLiteral("examination %1 %2 '%3' %4").arg(path).arg(page).arg(type).arg(time);
        };
        viewer.close_ = [this](const QString &path) { mViewerCalls << QStringLiteral("close %1").arg(path); };
    }

    static void clearViewerHooks() { FeatureRegistry::instance()->provide<PaperViewer>(nullptr); }

    // Test badge windows provided to the registry, for the caller to fill in.
    static TestExamBadgeWindows &provideBadgeWindows()
    {
        auto windows = std::make_unique<TestExamBadgeWindows>();
        TestExamBadgeWindows &kept = *windows;
        FeatureRegistry::instance()->provide<ExamBadgeWindows>(std::move(windows));
        return kept;
    }

    // Notes a call of the badge window's maker and returns a plain 400x300 stand-in window for it.
    QWidget *openBadgeStandIn(const QList<int> &questions, const QList<int> &records)
    {
        mBadgeCalls << qMakePair(questions, records);
        auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(400, 300);
        mBadgeWindow = window;
        return window;
    }

    // The start button begins a fresh run: no box, the class busy, the question list locked and
    // the first (single choice) question at the station.
    void verifyFirstQuestionStarts(QAbstractButton *operate, QWidget *questionList)
    {
        operate->click();
        QCOMPARE(mBoxes->count(), 0);
        QVERIFY(ClassContext::instance()->running);
        QVERIFY(!questionList->isEnabled());
        QTRY_COMPARE(starts().size(), 1);
        QVERIFY(starts().last().endsWith("&type=0"));
    }

    // After a test function: whatever it sent has reached the station once a last command has,
    // every upload has gone, the class is free and no window is left on screen.
    void verifySettled()
    {
        R2208Comunicator *station = R2208Comunicator::instance();
        if (station->connectState() == 2 && station->requestTerminalInfo())
            QTRY_VERIFY(!mStation->commands().isEmpty() && mStation->commands().last().contains("terminal"));
        QTRY_VERIFY(ResultUploadLine::instance()->pending().isEmpty());
        QCOMPARE(ClassContext::instance()->running, false);
        QTRY_VERIFY(shownWindows<QWidget>().isEmpty());
    }

    // The link up again (a test may have lost it) and the fake station's and platform's records,
    // the boxes, the log and the viewer's calls emptied.
    void resetRig()
    {
        R2208Comunicator *station = R2208Comunicator::instance();
        if (station->connectState() != 2) {
            station->connectDevice(QString());
            QTRY_COMPARE_WITH_TIMEOUT(station->connectState(), 2, 10000);
        }
        QTRY_VERIFY(mStation->isConnected());
        mStation->clearRecords();
        platform().clearFaults();
        platform().clearRequests();
        mBoxes->clear();
        mLog->clear();
        mViewerCalls.clear();
        mBadgeCalls.clear();
    }

    template <class W> static QList<W *> shownWindows()
    {
        QList<W *> out;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *typed = qobject_cast<W *>(w); typed && typed->isVisible())
                out << typed;
        }
        return out;
    }

    // The question starts the station received (a test's first may find the previous test's
    // closing qa_end still on its way, so ends are counted apart).
    QList<QByteArray> starts() const
    {
        QList<QByteArray> out;
        for (const QByteArray &c : mStation->commands()) {
            if (c.startsWith("action:qa_start"))
                out << c;
        }
        return out;
    }
    int ends() const { return mStation->commands().count("action:qa_end"); }

    int lastQid() const
    {
        const QList<QByteArray> all = starts();
        if (all.isEmpty())
            return -1;
        const QByteArray data = all.last().mid(all.last().indexOf("qid=") + 4);
        return data.left(data.indexOf('&')).toInt();
    }

    // One card answers the armed question (station types: 0 single, 3 multiple, 2 true/false).
    void cardAnswers(int stationType, int student, const QString &answer, const QString &card = QString())
    {
        QVERIFY(mStation->send(FakeStation::answerReport(
            lastQid(), stationType, card.isEmpty() ? FakeStation::cardId(student) : card, answer)));
    }

    // The teacher ends the question with the control window's next button, the station hears the
    // end and reports the question finished; the next question's start has reached the station
    // when `nextStarts` is set.
    void endQuestionWith(QAbstractButton *next, bool nextStarts)
    {
        const int started = starts().size();
        const int ended = ends();
        next->click();
        QTRY_COMPARE(ends(), ended + 1);
        QVERIFY(mStation->send(FakeStation::report(QStringLiteral("action:qa_finish;data:"))));
        if (nextStarts)
            QTRY_COMPARE(starts().size(), started + 1);
    }

    bool logged(const QString &text) const
    {
        const QStringList lines = mLog->lines();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&text](const QString &l) { return l.contains(text); });
    }

    // An upload's form without the fields that change from run to run.
    static QStringList pairsWithoutTimes(const FakePlatform::Request &r)
    {
        QStringList out;
        for (const auto &pair : r.formPairs) {
            if (pair.first != QLatin1String("answerTime") && pair.first != QLatin1String("lesson"))
                out << pair.first + QLatin1Char('=') + pair.second;
        }
        return out;
    }
};
