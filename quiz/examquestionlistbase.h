#pragma once

#include "cloud/examrecordquestion.h"
#include "quiz/examquestionrow.h"

#include <QList>
#include <QWidget>

#include <functional>

class StudentData;
class TExaminationQuestionItem;
class TouchScrollArea;

// The question list of a class test, shared by the paper test and the question-bank test: one
// row per question under the control window, a yellow frame on the current one, a tap selects a
// question. While a question runs the owner disables the list and taps do nothing.
class ExamQuestionListBase : public QWidget
{
    Q_OBJECT
public:
    // Every row's counts become 0 right, 0 wrong and the whole class unanswered.
    void resetAnswerCounts();

    int selectedIndex() const { return mSelectedIndex; }
    int rowCount() const { return mRows.size(); }
    TExaminationQuestionItem *rowAt(int index) const { return mRows.value(index); }
    QWidget *separatorAt(int index) const { return mSeparators.value(index); }
    QWidget *selectionFrame() const { return mSelectionFrame; }
    TouchScrollArea *scrollArea() const { return mScrollArea; }

    // The scroll value that shows the whole row (top rowTop, height rowHeight) in a view
    // viewHeight high, moving the least from value.
    static int scrollValueFor(int value, int rowTop, int rowHeight, int viewHeight);

Q_SIGNALS:
    void question_selected(int index);

public Q_SLOTS:
    // Counts of the selected row while its question runs; the rest of the class is unanswered.
    void updateAnswerCount(int rightCount, int wrongCount);
    // As a tap on the row, without the signal, and the row scrolled into view.
    void setSelection(int index);

protected:
    // The unanswered counts are counted against `roster`.
    ExamQuestionListBase(const StudentData &roster, QWidget *parent);

    using RowFactory = std::function<TExaminationQuestionItem *(QWidget *content)>;
    // Makes the rows; the subclasses call it from their constructors with their row class.
    void build(const QList<ExamQuestionRow> &rows, const QList<ExamRecordQuestion> &records,
               const RowFactory &makeRow);

private Q_SLOTS:
    void onMapped(int index);

private:
    void markSelection(int index);
    int classSize() const;

    const StudentData &mRoster;
    QList<TExaminationQuestionItem *> mRows;
    QList<QWidget *> mSeparators;
    int mSelectedIndex = -1;
    QWidget *mSelectionFrame = nullptr;
    TouchScrollArea *mScrollArea = nullptr;
};
