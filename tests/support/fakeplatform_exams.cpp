// The sample school's exam papers, the question bank and the answer uploads.
#include "fakeplatform.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>

#include <memory>

namespace {

FakePlatform::Reply noSuchExam()
{
    return FakePlatform::Reply::code(3001, QStringLiteral("试卷不存在"));
}

FakePlatform::Reply badParameters()
{
    return FakePlatform::Reply::code(1002, QStringLiteral("参数错误"));
}

// A fixture's reply, or `otherwise` when there is no such file.
FakePlatform::Reply fixtureOr(const QString &name, const FakePlatform::Reply &otherwise)
{
    const QByteArray body = FakePlatform::fixture(name);
    if (body.isEmpty())
        return otherwise;
    FakePlatform::Reply reply;
    reply.body = body;
    return reply;
}

// The records of one exam, only those of the class asked for.
// The fixture's records of the class, then those the uploads to the exam made.
FakePlatform::Reply recordsOfClass(const QString &fixture, int examId, int groupId,
                                   const QMap<int, QJsonObject> &made)
{
    QJsonArray records;
    const QJsonObject all = FakePlatform::fixtureObject(fixture);
    const QJsonArray listed =
        all.value(QLatin1String("datas")).toObject().value(QLatin1String("examRecords")).toArray();
    for (const QJsonValue &record : listed) {
        if (record.toObject().value(QLatin1String("groupId")).toInt() == groupId)
            records.append(record);
    }
    for (const QJsonObject &record : made) {
        if (record.value(QLatin1String("groupId")).toInt() == groupId &&
            record.value(QLatin1String("examId")).toInt() == examId)
            records.append(record);
    }
    return FakePlatform::Reply::code(
        0, QString(), {{QStringLiteral("datas"), QJsonObject{{QStringLiteral("examRecords"), records}}}});
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// Whether a question-bank exam of the catalogue passes a list filter: a filter the request leaves
// out passes every exam; unit and tag match any of the exam's.
bool passes(const FakePlatform::Request &r, const QJsonObject &exam)
{
    const auto wanted = [&r](const char *name, int *value) {
        const QString text = r.query.value(QLatin1String(name));
        *value = text.toInt();
        return r.query.contains(QLatin1String(name));
    };
    int v = 0;
    for (const char *field : {"type", "subjectId", "levelId", "textbookId"}) {
        if (wanted(field, &v) && exam.value(QLatin1String(field)).toInt() != v)
            return false;
    }
    const auto anyId = [&exam](const char *list, int id) {
        for (const QJsonValue &e : exam.value(QLatin1String(list)).toArray()) {
            if (e.toObject().value(QLatin1String("id")).toInt() == id)
                return true;
        }
        return false;
    };
    if (wanted("unitId", &v) && !anyId("units", v))
        return false;
    if (wanted("tagId", &v) && !anyId("tags", v))
        return false;
    return true;
}

} // namespace

QByteArray FakePlatform::examPaperFile(int coursewareId)
{
    return QByteArray("PPT slides of courseware ") + QByteArray::number(coursewareId) +
           QByteArray(2048, '\x5a');
}

void FakePlatform::addExamRoutes()
{
    // Exam papers: the list, one paper per fixture, the classes' earlier answerings.
    routeFixture(Platform, QStringLiteral("/exam/list.htm"), QStringLiteral("exam_list.json"), true);
    // A paper's file address names the fake itself ("{base}"), so that its download comes here.
    route(
        Platform, QStringLiteral("/exam/exam.htm"),
        [this](const Request &r) {
            Reply reply = fixtureOr(QStringLiteral("exam_%1.json").arg(r.value(QStringLiteral("id")).toInt()),
                                    noSuchExam());
            reply.body = withBase(reply.body);
            return reply;
        },
        true);
    route(Platform, QStringLiteral("/files/courseware/7001.pptx"), [](const Request &) {
        Reply reply;
        reply.body = examPaperFile(7001);
        reply.contentType = "application/vnd.ms-powerpoint";
        return reply;
    });
    route(
        Platform, QStringLiteral("/exam/his/detail.htm"),
        [this](const Request &r) {
            return recordsOfClass(
                QStringLiteral("exam_his_%1.json").arg(r.value(QStringLiteral("examId")).toInt()),
                r.value(QStringLiteral("examId")).toInt(), r.value(QStringLiteral("groupId")).toInt(),
                mListMadeRecords ? mMadeRecords : QMap<int, QJsonObject>());
        },
        true);

    // Uploads. A new answering gets the next record id; later questions name theirs.
    auto nextRecordId = std::make_shared<int>(7001);
    const auto examAnswer = [this, nextRecordId](const Request &r) {
        const int answers = r.values(QStringLiteral("sid")).size();
        for (const char *name : {"groupId", "examId", "questionId", "lesson", "lastRecordData"}) {
            if (!isNumber(r.value(QLatin1String(name))))
                return badParameters();
        }
        if (r.values(QStringLiteral("answer")).size() != answers ||
            r.values(QStringLiteral("answerTime")).size() != answers)
            return badParameters();
        // A reply that a fault replaces tells of a platform that kept nothing and made no record.
        const Fault f = mFaults.value(key(r.base, r.path));
        if (f.body || f.status)
            return badParameters();
        mSavedAnswers.append(r);
        const int given = r.value(QStringLiteral("examRecordId")).toInt();
        const int recordId = given > 0 ? given : (*nextRecordId)++;
        // Kept as the class's records list it: the question and its answers as sent.
        QJsonObject record = mMadeRecords.value(
            recordId, QJsonObject{{QStringLiteral("groupId"), r.value(QStringLiteral("groupId")).toInt()},
                                  {QStringLiteral("examId"), r.value(QStringLiteral("examId")).toInt()},
                                  {QStringLiteral("examRecordId"), recordId}});
        QJsonArray answersSent;
        const QStringList sids = r.values(QStringLiteral("sid"));
        for (int i = 0; i < sids.size(); ++i)
            answersSent.append(QJsonObject{
                {QStringLiteral("sid"), sids.at(i).toInt()},
                {QStringLiteral("answer"), r.values(QStringLiteral("answer")).at(i)},
                {QStringLiteral("answerTime"), r.values(QStringLiteral("answerTime")).at(i).toInt()}});
        QJsonArray questions = record.value(QStringLiteral("questions")).toArray();
        questions.append(QJsonObject{{QStringLiteral("id"), r.value(QStringLiteral("questionId")).toInt()},
                                     {QStringLiteral("answers"), answersSent}});
        record.insert(QStringLiteral("questions"), questions);
        mMadeRecords.insert(recordId, record);
        return Reply::code(
            0, QString(),
            {{QStringLiteral("datas"), QJsonObject{{QStringLiteral("examRecordId"), recordId}}}});
    };
    route(Platform, QStringLiteral("/exam/answer.htm"), examAnswer, true);
    route(Platform, QStringLiteral("/tiku/exam/answer.htm"), examAnswer, true);
    route(
        CmdClient, QStringLiteral("/student/answer/save.htm"),
        [](const Request &r) {
            QJsonParseError error;
            QJsonDocument::fromJson(r.value(QStringLiteral("studentAnswerInfo")).toUtf8(), &error);
            if (!isNumber(r.value(QStringLiteral("questionId"))) || error.error != QJsonParseError::NoError)
                return badParameters();
            return Reply::code(0);
        },
        true);

    // Question bank: its vocabulary, textbooks per subject and level, a catalogue of exams served
    // by filter and page, the exams' questions and earlier answerings.
    routeFixture(Platform, QStringLiteral("/tiku/basicinfo.htm"), QStringLiteral("tiku_basicinfo.json"),
                 true);
    route(
        Platform, QStringLiteral("/tiku/textbooks.htm"),
        [](const Request &r) {
            return fixtureOr(QStringLiteral("tiku_textbooks_%1_%2.json")
                                 .arg(r.value(QStringLiteral("subjectId")).toInt())
                                 .arg(r.value(QStringLiteral("levelId")).toInt()),
                             Reply::code(0, QString(), {{QStringLiteral("datas"), QJsonArray()}}));
        },
        true);
    route(
        Platform, QStringLiteral("/tiku/exam/list.htm"),
        [this](const Request &r) {
            const int page = r.value(QStringLiteral("page")).toInt();
            const int pageSize = r.value(QStringLiteral("pageSize")).toInt();
            if (page < 1 || pageSize < 1)
                return badParameters();
            QJsonArray matching;
            // The papers' pages are the fake's own ("{base}"), served below.
            const QJsonObject listed =
                QJsonDocument::fromJson(withBase(fixture(QStringLiteral("tiku_exams.json")))).object();
            const QJsonArray catalogue = listed.value(QLatin1String("datas")).toArray();
            for (const QJsonValue &exam : catalogue) {
                if (passes(r, exam.toObject()))
                    matching.append(exam);
            }
            QJsonArray pageOfExams;
            for (int i = (page - 1) * pageSize; i < matching.size() && i < page * pageSize; ++i)
                pageOfExams.append(matching.at(i));
            return Reply::code(
                0, QString(),
                {{QStringLiteral("datas"), pageOfExams}, {QStringLiteral("total"), matching.size()}});
        },
        true);
    route(
        Platform, QStringLiteral("/tiku/exam/detail.htm"),
        [](const Request &r) {
            return fixtureOr(
                QStringLiteral("tiku_exam_%1.json").arg(r.value(QStringLiteral("examId")).toInt()),
                noSuchExam());
        },
        true);
    // A paper's page, as the program's web views show it: it says whether the request carried a
    // live platform session, and its "完成" button calls Done() on the web channel's "bridge".
    route(Platform, QStringLiteral("/tiku/exam/page.htm"), [this](const Request &r) {
        Reply reply;
        reply.contentType = "text/html;charset=UTF-8";
        reply.body = withBase(fixture(QStringLiteral("tiku_page.html")))
                         .replace("{examId}", QByteArray::number(r.value(QStringLiteral("examId")).toInt()))
                         .replace("{session}", hasSession(r) ? "已登录" : "未登录");
        return reply;
    });
    // The page's web channel client: the copy in Qt WebChannel's resources, there once the web
    // channel library is in the process. The program's pages show in a viewer program of their
    // own, so the fake loads the library itself (it is no part of the web engine).
    route(Platform, QStringLiteral("/qwebchannel.js"), [](const Request &) {
        static const bool loaded = QLibrary(QStringLiteral("Qt5WebChannel"), 5).load();
        Q_UNUSED(loaded)
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        Reply reply;
        if (!file.open(QIODevice::ReadOnly)) {
            reply.status = 404;
            return reply;
        }
        reply.contentType = "application/javascript";
        reply.body = file.readAll();
        return reply;
    });
    route(
        Platform, QStringLiteral("/tiku/exam/his/detail.htm"),
        [this](const Request &r) {
            return recordsOfClass(
                QStringLiteral("tiku_his_%1.json").arg(r.value(QStringLiteral("examId")).toInt()),
                r.value(QStringLiteral("examId")).toInt(), r.value(QStringLiteral("groupId")).toInt(),
                mListMadeRecords ? mMadeRecords : QMap<int, QJsonObject>());
        },
        true);
}
