// The upload line's store on real files in a throw-away data folder: what a write leaves on disk is
// what a later run of the program reads back (the "sent" marks and the answerings' keys with it),
// a write removes only the files it wrote or read, and what is kept aside lands apart, under names
// no write uses, even when several results are kept in one millisecond.
#include "testenv.h"

#include "cloud/resultstore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

ResultUpload paperEntry(qint64 id, int teacher, int groupId, int questionId, qint64 sentAt = 0)
{
    ResultUpload e;
    e.route = ResultUpload::Paper;
    e.id = id;
    e.teacher = teacher;
    e.groupId = groupId;
    e.examId = 301;
    e.questionId = questionId;
    e.lesson = 3;
    e.sentAt = sentAt;
    StudentAnswer a;
    a.sid = 11;
    a.answer = QStringLiteral("B");
    a.answerTime = 2400;
    e.answers = {a};
    return e;
}

ResultUpload quickEntry(qint64 id, int teacher, int groupId, int questionId)
{
    ResultUpload e;
    e.route = ResultUpload::QuickQuestion;
    e.id = id;
    e.teacher = teacher;
    e.groupId = groupId;
    e.questionId = questionId;
    e.answerInfo = QStringLiteral("[{\"sid\":11,\"answer\":\"A\"}]");
    e.course = QStringLiteral("数学");
    e.uploadTime = QStringLiteral("2026-12-18 09:00:00");
    e.rightAnswer = QStringLiteral("A");
    e.lesson = 2;
    return e;
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

} // namespace

class TestResultStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }
    void cleanup() { QDir(ResultStore::folder()).removeRecursively(); }

    void readBackWhatWasWritten();
    void writeRemovesOnlyWhatItWroteOrRead();
    void keptAsideApart();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TestResultStore::readBackWhatWasWritten()
{
    ResultStore written;
    QVERIFY(written.mayWrite());
    QVERIFY(written.write({
        {QStringLiteral("8001_101"),
         {{paperEntry(1001, 8001, 101, 5, 1766048400123), QStringLiteral("run-1"), 7001},
          {quickEntry(1002, 8001, 101, 61), QString(), -1}}},
        {QStringLiteral("8001_102"), {{paperEntry(1003, 8001, 102, 6), QStringLiteral("run-2"), -1}}},
        {QStringLiteral("8002_101"), {{quickEntry(1004, 8002, 101, 62), QString(), -1}}},
    }));
    QCOMPARE(filesIn(ResultStore::folder()),
             QStringList({QStringLiteral("8001_101.json"), QStringLiteral("8001_102.json"),
                          QStringLiteral("8002_101.json")}));

    // Another run of the program: the teacher's files only, in name order.
    ResultStore next;
    QList<ResultStore::StoredEntry> read;
    QVERIFY(next.read(8001, &read));
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(0).entry.id, qint64(1001));
    QCOMPARE(read.at(0).entry.sentAt, Q_INT64_C(1766048400123));
    QCOMPARE(read.at(0).answeringKey, QStringLiteral("run-1"));
    QCOMPARE(read.at(0).recordId, 7001);
    QCOMPARE(read.at(0).entry.answers.value(0).answer, QStringLiteral("B"));
    QCOMPARE(read.at(1).entry.route, ResultUpload::QuickQuestion);
    QCOMPARE(read.at(1).entry.sentAt, qint64(0));
    QCOMPARE(read.at(1).entry.rightAnswer, QStringLiteral("A"));
    QCOMPARE(read.at(2).entry.id, qint64(1003));
    QCOMPARE(read.at(2).recordId, -1);
    for (const ResultStore::StoredEntry &s : qAsConst(read))
        QCOMPARE(s.entry.teacher, 8001);

    QList<ResultStore::StoredEntry> none;
    QVERIFY(!next.read(8003, &none));
    QVERIFY(none.isEmpty());
}

// A file that stays after its entries are gone would send them again after the next login; one
// another run wrote, and this one never read, is not this store's to remove.
void TestResultStore::writeRemovesOnlyWhatItWroteOrRead()
{
    ResultStore earlier;
    QVERIFY(
        earlier.write({{QStringLiteral("8001_101"), {{quickEntry(1001, 8001, 101, 61), QString(), -1}}},
                       {QStringLiteral("8002_101"), {{quickEntry(1002, 8002, 101, 62), QString(), -1}}}}));

    ResultStore store;
    QList<ResultStore::StoredEntry> read;
    QVERIFY(store.read(8001, &read));
    QVERIFY(store.write({{QStringLiteral("8001_102"), {{quickEntry(1003, 8001, 102, 63), QString(), -1}}},
                         {QStringLiteral("8001_103"), {{quickEntry(1004, 8001, 103, 64), QString(), -1}}}}));
    QCOMPARE(filesIn(ResultStore::folder()),
             QStringList({QStringLiteral("8001_102.json"), QStringLiteral("8001_103.json"),
                          QStringLiteral("8002_101.json")}));

    QVERIFY(store.write({{QStringLiteral("8001_103"), {{quickEntry(1004, 8001, 103, 64), QString(), -1}}}}));
    QCOMPARE(filesIn(ResultStore::folder()),
             QStringList({QStringLiteral("8001_103.json"), QStringLiteral("8002_101.json")}));
    QVERIFY(store.write({}));
    QCOMPARE(filesIn(ResultStore::folder()), QStringList{QStringLiteral("8002_101.json")});
}

// Kept in a row (one millisecond, as often as not), each result gets a file of its own in "kept/",
// which no read of the teacher's files takes back.
void TestResultStore::keptAsideApart()
{
    ResultStore store;
    for (int question = 71; question <= 73; ++question)
        store.keepAside({quickEntry(1000 + question, 0, 101, question), QString(), -1});
    const QStringList kept = filesIn(ResultStore::keptFolder());
    QCOMPARE(kept.size(), 3);
    QList<int> questions;
    for (const QString &name : kept) {
        QVERIFY2(name.startsWith(QLatin1String("0_101-")), qPrintable(name));
        QFile file(ResultStore::keptFolder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<ResultStore::StoredEntry> entries;
        QJsonArray damaged;
        QVERIFY(ResultStore::readStored(file.readAll(), 0, &entries, &damaged));
        QCOMPARE(entries.size(), 1);
        questions << entries.first().entry.questionId;
    }
    std::sort(questions.begin(), questions.end());
    QCOMPARE(questions, QList<int>({71, 72, 73}));
    QCOMPARE(filesIn(ResultStore::folder()), QStringList());
}

QTEST_MAIN(TestResultStore)
#include "tst_resultstore.moc"
