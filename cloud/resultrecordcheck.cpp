#include "cloud/resultrecordcheck.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"

#include <QDebug>
#include <QSet>

ResultRecordCheck::ResultRecordCheck(PlatMgr *platform, QObject *parent)
    : QObject(parent), mPlatform(platform)
{
    connect(platform->exams(), &ExamApi::get_exam_his_detail_result, this,
            [this](int code, const QString &msg, int, int, int request) {
                onRecords(ResultUpload::Paper, code, msg, request);
            });
    connect(platform->exams(), &ExamApi::get_tiku_exam_his_detail_result, this,
            [this](int code, const QString &msg, int, int, int request) {
                onRecords(ResultUpload::QuestionBank, code, msg, request);
            });
}

void ResultRecordCheck::ask(const ResultUpload &entry)
{
    mAsking = true;
    qInfo().noquote().nospace() << "result upload questionId: " << entry.questionId
                                << " of unknown outcome; asking the class's records examId: " << entry.examId
                                << " groupId: " << entry.groupId;
    mRequest = entry.route == ResultUpload::Paper
                   ? mPlatform->exams()->get_exam_his_detail(entry.examId, entry.groupId)
                   : mPlatform->exams()->get_tiku_exam_his_detail(entry.examId, entry.groupId);
}

void ResultRecordCheck::onRecords(ResultUpload::Route route, int code, const QString &msg, int request)
{
    if (!mAsking || request != mRequest)
        return;
    const QList<ExamRecord> &records = route == ResultUpload::Paper ? mPlatform->exams()->examRecords()
                                                                    : mPlatform->exams()->tikuExamRecords();
    Q_EMIT answered(route, code, msg, records);
}

int ResultRecordCheck::recordHolding(const ResultUpload &entry, const QList<ExamRecord> &records, int knownId)
{
    QSet<QString> sent;
    for (const StudentAnswer &a : entry.answers)
        sent.insert(QString::number(a.sid) + QLatin1Char('=') + a.answer);
    int found = -1;
    for (const ExamRecord &record : records) {
        if (knownId > 0 && record.examRecordId != knownId)
            continue;
        for (const ExamRecordQuestion &q : record.questions) {
            if (q.id != entry.questionId)
                continue;
            QSet<QString> held;
            for (const StudentAnswer &a : q.answers)
                held.insert(QString::number(a.sid) + QLatin1Char('=') + a.answer);
            if (held == sent)
                found = qMax(found, record.examRecordId);
        }
    }
    return found;
}
