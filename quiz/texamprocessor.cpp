/*
 * Takes a paper from the list to a running test through a chain of replies: the paper's detail,
 * its file unless it is a web page or already on disk, the class's earlier records, and then the
 * test windows. mLoading is raised when a paper is chosen and gates those replies; mHistoryRequest
 * also picks out the one records reply that belongs to the paper. failLoading breaks the chain
 * off, and onGetExamHisDetail completes it by handing the questions to the base class and opening
 * the windows.
 */
#include "quiz/texamprocessor.h"

#include "cloud/downloadapi.h"
#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "quiz/answerstatistics.h"
#include "quiz/exambadgewindows.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texaminationquestionlist.h"
#include "quiz/texamstartwindow.h"
#include "shell/featureregistry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

const char *const kPaperFailedText = "获取测验试卷失败";

// The paper's questions as the cards answer them: multiple choice in its one normal form.
void normalisePaperAnswers(ExamPaper &paper)
{
    // Recorded student answers go through the same normalisation in onGetExamHisDetail, so that
    // both sides are in one form. The answers of other question types stay as they came.
    for (ExamPaperQuestion &q : paper.questions) {
        if (q.type == ExamRunQuestion::MultipleChoice)
            q.answer = AnswerStatistics::normalizedMultipleAnswer(q.answer);
    }
}

} // namespace

TExamProcessor::TExamProcessor(const FeatureServices &services, QObject *parent)
    : ClassTestCore(services, parent)
{
    // The platform's objects signal every connected listener, so a reply arriving here may belong
    // to someone else's request. The slots check for that themselves.
    DownloadApi *downloadApi = mServices.platform.downloads();
    connect(mServices.platform.exams(), &ExamApi::get_exam_list_result, this, &TExamProcessor::onGetExamList);
    connect(mServices.platform.exams(), &ExamApi::get_exam_detail_result, this,
            &TExamProcessor::onGetExamDetail);
    connect(mServices.platform.exams(), &ExamApi::get_exam_his_detail_result, this,
            &TExamProcessor::onGetExamHisDetail);
    connect(downloadApi, qOverload<QString, int>(&DownloadApi::file_download_finished), this,
            &TExamProcessor::onFileDownloadFinished);
}

TExamProcessor::~TExamProcessor()
{
    // The list has no parent that would delete it. If it has already been deleted, the QPointer is
    // null and the delete does nothing.
    delete mPaperList;
}

QString TExamProcessor::paperFilePath(const QString &dataDir, const QString &coursewarePath, int teacherSid,
                                      int paperId, QString *why)
{
    QString folder = coursewarePath;
    // Only one slash is taken off. With teacher 7 and paper 12, "/a/b/" leads to "a/b/7_12.ppt",
    // while "a/b" leads to "a/b7_12.ppt".
    if (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    const QString name = QStringLiteral("%1_%2.ppt").arg(teacherSid).arg(paperId);
    return pathInsideFolder(dataDir, folder + name, why);
}

int TExamProcessor::pageOf(const ExamPaperQuestion &question, int startPage, int index)
{
    // index counts from 0: with startPage 3, the third question (index 2) without a page of its
    // own falls on page 5.
    return question.fromPage > 0 ? question.fromPage : startPage + index;
}

// ---- Paper list ---------------------------------------------------------------------------------

void TExamProcessor::showPaperList(int y)
{
    // The order of the checks decides what a tap does: a visible list is hidden, otherwise a
    // minimised test comes back, and only when neither applies is the list shown.
    if (mPaperList && mPaperList->isVisible()) {
        mPaperList->hide();
        return;
    }
    if (mPaperList && floatWindow() && floatWindow()->isVisible()) {
        onMaxiClicked();
        return;
    }
    if (!mPaperList) {
        mPaperList = new TExaminationPaperList(nullptr);
        connect(mPaperList, &TExaminationPaperList::paper_selected, this, &TExamProcessor::onPaperSelected);
    }
    const QRect area = ScreenPlacement::usableArea();
    // Keeps 100 scaled pixels free at the right of the usable area. At a scale of 1, an area 1920
    // wide starting at 0 puts the list at 1920 - 100 - 208 = 1612.
    mPaperList->move(area.x() + area.width() - scaledInt(100) - mPaperList->width(), y);
    mPaperList->show();
    // Asked for at every showing; a list that is being reused keeps its previous rows until the
    // reply replaces them.
    mServices.platform.exams()->get_exam_list();
}

void TExamProcessor::hideAll()
{
    if (mPaperList)
        mPaperList->hide();
}

void TExamProcessor::onExit()
{
    closeTest();
    if (mPaperList) {
        // Closing deletes the list, but only later in the event loop, so the pointer is cleared at
        // once and the next showPaperList builds a new one.
        mPaperList->close();
        mPaperList = nullptr;
    }
}

void TExamProcessor::onGetExamList(int code, const QString &msg)
{
    qInfo().noquote() << QStringLiteral("onGetExamList");
    // The reply can arrive after onExit has dropped the list.
    if (!mPaperList)
        return;
    if (code != 0) {
        AutoTimeoutMessageBox::critical(mPaperList, QStringLiteral("错误"),
                                        QStringLiteral("获取测验列表失败:") + msg, QMessageBox::Ok);
        return;
    }
    const QList<ExamPaperSummary> papers = mServices.platform.exams()->examList();
    // An empty list is passed on too: that stops the spinner and removes the old rows before the
    // box appears.
    mPaperList->setPapers(papers);
    if (papers.isEmpty())
        AutoTimeoutMessageBox::information(mPaperList, QStringLiteral("提示"), QStringLiteral("无测验试卷"),
                                           QMessageBox::Ok);
}

// ---- Loading a paper ----------------------------------------------------------------------------

void TExamProcessor::onPaperSelected(int index)
{
    const QList<ExamPaperSummary> papers = mServices.platform.exams()->examList();
    // The index comes from a row but is applied to the list the API holds now, so it is checked
    // against that list's size.
    if (index < 0 || index >= papers.size())
        return;
    // A paper chosen while a test is open ends that test first, as its close icon would.
    closeTest();
    mSelectedPaperIndex = index;
    mSelectedExamId = papers.at(index).id;
    // Raised before the request goes out, since onGetExamDetail ignores a reply while it is false.
    mLoading = true;
    mServices.platform.exams()->get_exam_detail(mSelectedExamId);
    closeProgressDialog();
    mProgressDialog = new ProgressDialog(mPaperList, Qt::FramelessWindowHint);
    // Being modal, the dialog keeps taps off the paper rows while a paper is loading.
    mProgressDialog->setModal(true);
    mProgressDialog->setText(QStringLiteral("正在获取试卷"));
    mProgressDialog->hide();
    mProgressDialog->show();
}

void TExamProcessor::closeProgressDialog()
{
    // The dialog is created on the paper list and can disappear with it, in which case the
    // QPointer is null here.
    if (mProgressDialog) {
        mProgressDialog->close();
        mProgressDialog->deleteLater();
        mProgressDialog = nullptr;
    }
}

void TExamProcessor::failLoading(const QString &text)
{
    // The flag falls and the modal dialog closes before the box opens, so late replies are ignored
    // while the box is up and nothing blocks its button.
    mLoading = false;
    closeProgressDialog();
    AutoTimeoutMessageBox::critical(mPaperList, QStringLiteral("错误"), text, QMessageBox::Ok);
}

void TExamProcessor::requestHistory()
{
    // Each call overwrites the number, so only the reply to the newest request is accepted.
    mHistoryRequest =
        mServices.platform.exams()->get_exam_his_detail(mSelectedExamId, mServices.classContext.groupId());
}

void TExamProcessor::onGetExamDetail(int code, const QString &msg)
{
    if (!mLoading) {
        qInfo().noquote() << QStringLiteral("exam detail not asked for, ignored");
        return;
    }
    if (code != 0) {
        failLoading(QStringLiteral("获取测验试卷详情失败:\n") + msg);
        return;
    }
    mLoadingPaper = mServices.platform.exams()->examDetail();
    // Both are needed: without an address there is nothing to show, and without questions there is
    // nothing to run.
    if (mLoadingPaper.coursewareUrl.isEmpty() || mLoadingPaper.questions.isEmpty()) {
        failLoading(QString::fromUtf8(kPaperFailedText));
        return;
    }
    if (mLoadingPaper.resourceType == ExamPaper::kQuestionBankResource) {
        // The viewer opens a web address by its scheme: only a web page is shown, nothing else.
        const QString scheme = QUrl(mLoadingPaper.coursewareUrl).scheme().toLower();
        // A relative address has an empty scheme and is refused as well.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            qWarning().noquote() << QStringLiteral("exam paper address refused: ") +
                                        mLoadingPaper.coursewareUrl;
            failLoading(QString::fromUtf8(kPaperFailedText));
            return;
        }
        // For a web paper the address itself serves as the path, and the download step is skipped.
        mPaperPath = mLoadingPaper.coursewareUrl;
        requestHistory();
        return;
    }
    QString why;
    const QString path = paperFilePath(DataDir::instance()->path, mLoadingPaper.coursewarePath,
                                       mServices.platform.teacherSid(), mLoadingPaper.id, &why);
    // An empty path means it was refused; the reason goes to the log, while the teacher sees the
    // general text.
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("exam paper path refused (%1): ").arg(why) +
                                    mLoadingPaper.coursewarePath;
        failLoading(QString::fromUtf8(kPaperFailedText));
        return;
    }
    // Set before the download starts, because onFileDownloadFinished recognises its file by this
    // path. The folder is created first so that the file has somewhere to land.
    mPaperPath = path;
    QDir().mkpath(QFileInfo(path).path());
    if (QFile::exists(path)) {
        requestHistory();
        return;
    }
    mServices.platform.downloads()->download_file(mLoadingPaper.coursewareUrl, path, QStringLiteral("file"));
}

void TExamProcessor::onFileDownloadFinished(const QString &path, int code)
{
    // Downloads of other files are reported through the same signal; only the awaited path moves
    // the loading on.
    if (!mLoading || path != mPaperPath)
        return;
    if (code != 0) {
        failLoading(QStringLiteral("试卷下载失败"));
        return;
    }
    requestHistory();
}

void TExamProcessor::onGetExamHisDetail(int code, const QString &msg, int examId, int groupId, int request)
{
    // Records asked for by another reader (the upload line's check, another paper) are not this
    // paper's earlier answering.
    if (!mLoading || request == 0 || request != mHistoryRequest) {
        qInfo().noquote().nospace() << "records of exam " << examId << " class " << groupId
                                    << " not asked for by the paper being opened, ignored";
        return;
    }
    qInfo().noquote() << QStringLiteral("onGetExamHisDetail code: %1 msg: ").arg(code) + msg;
    // Both marks are cleared at once, so a second reply with the same number is ignored.
    mLoading = false;
    mHistoryRequest = 0;
    // The paper becomes the current one only here; a loading that fails earlier leaves mPaper as
    // it was.
    mPaper = mLoadingPaper;
    normalisePaperAnswers(mPaper);
    const QList<ExamRecord> records = mServices.platform.exams()->examRecords();
    ExamRecord earlier;
    // A failed or empty history does not stop the test: it opens without earlier answers, marked
    // by a record id of -1. Otherwise only the first record is used.
    if (code == 0 && !records.isEmpty()) {
        earlier = records.first();
        for (ExamRecordQuestion &recorded : earlier.questions) {
            // The question type is looked up in the paper by id. A recorded question that the
            // paper does not contain counts as not multiple choice, and its answers stay
            // unchanged.
            const bool multiple = std::any_of(
                mPaper.questions.cbegin(), mPaper.questions.cend(), [&recorded](const ExamPaperQuestion &q) {
                    return q.id == recorded.id && q.type == ExamRunQuestion::MultipleChoice;
                });
            for (StudentAnswer &a : recorded.answers) {
                if (multiple)
                    a.answer = AnswerStatistics::normalizedMultipleAnswer(a.answer);
            }
        }
    } else {
        earlier.examRecordId = -1;
    }
    QList<ExamRunQuestion> questions;
    for (int i = 0; i < mPaper.questions.size(); ++i) {
        const ExamPaperQuestion &q = mPaper.questions.at(i);
        ExamRunQuestion run;
        // Carries the paper's question id, the same id that the recorded answers are matched by
        // above.
        run.recordId = q.id;
        run.page = pageOf(q, mPaper.startPage, i);
        run.type = q.type;
        run.rightAnswer = q.answer;
        run.answerTime = q.answerTime;
        run.pause = q.pause;
        run.analysis = q.tikuQuesTextAnalysis;
        questions.append(run);
    }
    // The run gets its questions and the earlier record before the windows open, since
    // makeQuestionList and makeBadgeWindow read record().
    setPaper(questions, earlier, mSelectedExamId, mPaperPath);
    openTestWindows();
    closeProgressDialog();
    if (mPaperList)
        mPaperList->hide();
    Q_EMIT paper_selected();
}

// ---- The run's windows --------------------------------------------------------------------------

TExamStartWindow *TExamProcessor::makeControlWindow()
{
    return new TExamStartWindow(nullptr);
}

ExamQuestionListBase *TExamProcessor::makeQuestionList()
{
    // Uses mPaper rather than the API's copy, so the list shows the normalised answers.
    return new TExaminationQuestionList(mServices.studentData, mPaper.questions, record().questions, nullptr);
}

QWidget *TExamProcessor::makeBadgeWindow()
{
    auto *windows = featureInterface<ExamBadgeWindows>();
    // Null when no feature provides badge windows, so the caller has to cope with getting none.
    return windows ? windows->createForPaper(mServices, mPaper.questions, record().questions) : nullptr;
}
