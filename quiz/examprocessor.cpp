#include "quiz/examprocessor.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "common/webaddress.h"
#include "foundation/autotimeoutmessagebox.h"
#include "quiz/answerstatistics.h"
#include "quiz/exambadgewindows.h"
#include "quiz/examquestionlist.h"
#include "quiz/examstartwindow.h"
#include "quiz/texamfloatwindow.h"
#include "shell/featureregistry.h"

#include <QDebug>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>

ExamProcessor::ExamProcessor(const FeatureServices &services, const TikuExam &exam, const ExamRecord &record,
                             QObject *parent)
    : ClassTestCore(services, parent), mExam(exam), mExamUrl(exam.tikuExamUrl)
{
    // The cards send multiple choices in one normal form: the paper's answers and the answers
    // recorded earlier are kept in it too, so the counts and the result windows compare alike.
    for (TikuQuestion &q : mExam.questions) {
        if (q.type == TikuQuestion::MultipleChoice)
            q.rightAnswer = AnswerStatistics::normalizedMultipleAnswer(q.rightAnswer);
    }
    ExamRecord normalised = record;
    for (ExamRecordQuestion &recorded : normalised.questions) {
        const bool multiple =
            std::any_of(mExam.questions.cbegin(), mExam.questions.cend(), [&recorded](const TikuQuestion &q) {
                return q.questionId == recorded.id && q.type == TikuQuestion::MultipleChoice;
            });
        if (!multiple)
            continue;
        for (StudentAnswer &a : recorded.answers)
            a.answer = AnswerStatistics::normalizedMultipleAnswer(a.answer);
    }

    QList<ExamRunQuestion> questions;
    for (const TikuQuestion &q : qAsConst(mExam.questions)) {
        ExamRunQuestion run;
        run.recordId = q.questionId;
        run.page = q.id;
        run.type = q.type;
        run.rightAnswer = q.rightAnswer;
        run.answerTime = q.answerTime;
        questions.append(run);
    }
    setPaper(questions, normalised, mExam.id, mExamUrl);
    qInfo().noquote() << QStringLiteral("examRecordId: %1").arg(normalised.examRecordId);
}

ExamProcessor::~ExamProcessor() = default;

void ExamProcessor::start(int n)
{
    qInfo().noquote() << QStringLiteral("start:  %1").arg(n);
    if (isTestOpen())
        return;
    // The viewer opens what it is given by its kind: anything but a web page is not the paper.
    if (!isWebAddress(mExamUrl)) {
        qWarning().noquote() << QStringLiteral("exam paper address refused: ") + mExamUrl;
        AutoTimeoutMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("获取测验试卷失败"),
                                        QMessageBox::Ok);
        deleteLater();
        return;
    }
    openTestWindows();
}

void ExamProcessor::onExit()
{
    closeTest();
}

void ExamProcessor::hideAll() {}

TExamStartWindow *ExamProcessor::makeControlWindow()
{
    return new ExamStartWindow(nullptr);
}

ExamQuestionListBase *ExamProcessor::makeQuestionList()
{
    return new ExamQuestionList(mServices.studentData, mExam.questions, record().questions, nullptr);
}

QWidget *ExamProcessor::makeBadgeWindow()
{
    auto *windows = featureInterface<ExamBadgeWindows>();
    return windows ? windows->createForQuestionBank(mServices, mExam.questions, record().questions) : nullptr;
}

bool ExamProcessor::resumesOn(int button) const
{
    return button != QMessageBox::No;
}

void ExamProcessor::testClosed()
{
    deleteLater();
}
