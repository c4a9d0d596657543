#pragma once

#include "quiz/tresultwindow.h"

#include <QString>

class ColorProgressBar;
class ILabel;
class IWidget;
class StudentData;

// The result window of a true/false question. The right answer is picked with two picture
// buttons; the answer page is a ring of the true (green) and false (red) answers with the counts
// of true, false and no answer below it. A tap on an icon or its count lists the students behind
// it; choosing the right answer offers "提交结果".
class TJudgeResultWindow : public TResultWindow
{
    Q_OBJECT
public:
    explicit TJudgeResultWindow(const StudentData &roster, QWidget *parent = nullptr);

    IWidget *answerPage() const { return mAnswerPage; }
    ColorProgressBar *answerRing() const { return mAnswerRing; }
    ILabel *yesImage() const { return mYesImage; }
    ILabel *noImage() const { return mNoImage; }
    ILabel *noneImage() const { return mNoneImage; }
    ILabel *trueCountLabel() const { return mTrueCount; }
    ILabel *falseCountLabel() const { return mFalseCount; }
    ILabel *noAnswerCountLabel() const { return mNoAnswerCount; }

public Q_SLOTS:
    void onYesClicked();
    void onNoClicked();
    void onNoneClicked();

protected:
    AnswerGrouping::Groups answerGroups() const override;
    void refreshCharts() override;

private:
    IWidget *mAnswerPage = nullptr;
    ColorProgressBar *mAnswerRing = nullptr;
    ILabel *mYesImage = nullptr;
    ILabel *mNoImage = nullptr;
    ILabel *mNoneImage = nullptr;
    ILabel *mTrueCount = nullptr;
    ILabel *mFalseCount = nullptr;
    ILabel *mNoAnswerCount = nullptr;
    ILabel *mPageTitle = nullptr;
};
