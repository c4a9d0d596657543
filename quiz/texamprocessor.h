#pragma once

#include "cloud/exampaper.h"
#include "quiz/classtestcore.h"
#include "shell/featureservices.h"

#include <QPointer>
#include <QString>

class ProgressDialog;
class TExaminationPaperList;

// The class test from an exam paper: the panel's paper list beside its class-test tile, the
// chosen paper fetched with the class's earlier answering and its file downloaded once into the
// data directory (a question-bank paper is a web address and is not downloaded), then the run
// of ClassTestCore over the paper's questions. The teacher panel creates it once, with itself as
// parent, and keeps it until another login.
class TExamProcessor : public ClassTestCore
{
    Q_OBJECT
public:
    explicit TExamProcessor(const FeatureServices &services, QObject *parent = nullptr);
    ~TExamProcessor() override;

    // The panel's entry: shows or hides the paper list, its arrow at screen height y; brings a
    // minimised test back.
    void showPaperList(int y);

    // Where the paper's file lands: the data directory, the platform's coursewarePath (its
    // leading slash taken off) and "<teacher sid>_<paper id>.ppt" joined without a separator, as
    // the platform's folder text carries its own slashes. Empty, with the reason in *why, when
    // the joined path would leave the data directory.
    static QString paperFilePath(const QString &dataDir, const QString &coursewarePath, int teacherSid,
                                 int paperId, QString *why = nullptr);
    // The paper's page for a question: its fromPage when above 0, else startPage + index.
    static int pageOf(const ExamPaperQuestion &question, int startPage, int index);

    TExaminationPaperList *paperList() const { return mPaperList; }
    ProgressDialog *progressDialog() const { return mProgressDialog; }
    const ExamPaper &paper() const { return mPaper; }
    QString paperPath() const { return mPaperPath; }

Q_SIGNALS:
    // The test windows have opened: the panel hides.
    void paper_selected();

public Q_SLOTS:
    void hideAll();
    void onExit();
    void onPaperSelected(int index);
    void onGetExamList(int code, const QString &msg);
    void onGetExamDetail(int code, const QString &msg);
    void onGetExamHisDetail(int code, const QString &msg, int examId, int groupId, int request);
    void onFileDownloadFinished(const QString &path, int code);

protected:
    TExamStartWindow *makeControlWindow() override;
    ExamQuestionListBase *makeQuestionList() override;
    QString testTitle() const override { return mPaper.name; }
    ResultUploadLine::Route uploadRoute() const override { return ResultUploadLine::Paper; }
    QWidget *makeBadgeWindow() override;

private:
    // Ends a paper's loading with a box over the paper list.
    void failLoading(const QString &text);
    void closeProgressDialog();
    void requestHistory();

    ExamPaper mPaper;
    // The paper being loaded, taken from the detail reply.
    ExamPaper mLoadingPaper;
    QPointer<TExaminationPaperList> mPaperList;
    int mSelectedPaperIndex = -1;
    int mSelectedExamId = 0;
    QPointer<ProgressDialog> mProgressDialog;
    QString mPaperPath;
    // A chosen paper is being fetched: only then do the detail, file and history replies count.
    bool mLoading = false;
    // The number of the records request of the paper being opened (0: none).
    int mHistoryRequest = 0;
};
