#pragma once

#include "foundation/basewindow.h"
#include "foundation/student.h"
#include "quiz/answerstatistics.h"

#include <QList>
#include <QString>

class GridWidget;
class ILabel;
class StudentData;

// The pop-up listing the students behind one answer of a question (those who chose "B", those
// who sent nothing), as photo cells or, with student pictures switched off, as name rows. It
// can be refilled for another answer; closing deletes it.
class ResultListWindow : public BaseWindow
{
    Q_OBJECT
public:
    // The size at a scale of 1 (1920 pixels wide); the window is laid out at the screen's scale.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 750;

    // The names and photos are the students' of `roster`.
    ResultListWindow(const StudentData &roster, bool withCloseButton, QWidget *parent = nullptr);

    // Fills the list with the students of this answer ("noanswer", "other", "Y", "N" or the
    // answer text) and fades the window in. The title is green when it is the right answer.
    void setAnswerStudents(const QString &answer, const AnswerStatistics &statistics);
    // Fills the list with a photo cell per student under the title; the caller shows it.
    void setStudents(const QString &title, const QList<Student> &students);

    ILabel *titleLabel() const { return mTitleLabel; }
    GridWidget *grid() const { return mGrid; }

    // What the title reads for an answer text.
    static QString answerTitle(const QString &answer);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addPhotoCell(int sid, const QString &name);

    const StudentData &mRoster;
    ILabel *mTitleLabel = nullptr;
    GridWidget *mGrid = nullptr;
};
