#pragma once

#include "cloud/examrecord.h"
#include "cloud/tikuexam.h"
#include "quiz/classtestcore.h"
#include "shell/featureservices.h"

#include <QString>

// The class test on a paper of the cloud question bank. The question-bank paper list fetches the
// paper's questions and the class's earlier answering of it, makes the processor with both (it
// asks the platform for nothing itself) and calls start(). The paper is the question bank's web
// page of the whole paper, shown by the paper viewer and turned to each question by its number
// in the page; answers go up through the upload line on the question-bank route.
//
// The processor is made without parent for one test and deletes itself once the test's control
// bar has gone; uploads still waiting in the line are sent all the same.
class ExamProcessor : public ClassTestCore
{
    Q_OBJECT
public:
    ExamProcessor(const FeatureServices &services, const TikuExam &exam, const ExamRecord &record,
                  QObject *parent = nullptr);
    ~ExamProcessor() override;

    // Opens the test's windows and the paper page. A paper whose page is not a web address is
    // refused with a box, and the processor goes without opening anything.
    void start(int n);

    const TikuExam &exam() const { return mExam; }

public Q_SLOTS:
    void onExit();
    void hideAll();

protected:
    TExamStartWindow *makeControlWindow() override;
    ExamQuestionListBase *makeQuestionList() override;
    QString testTitle() const override { return mExam.title; }
    ResultUploadLine::Route uploadRoute() const override { return ResultUploadLine::QuestionBank; }
    QWidget *makeBadgeWindow() override;
    bool resumesOn(int button) const override;
    void testClosed() override;

private:
    TikuExam mExam;
    QString mExamUrl;
};
