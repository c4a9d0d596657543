#pragma once

#include "cloud/exampapersummary.h"

#include <QList>
#include <QWidget>

class ProgressBar;
class TExaminationListItem;
class TouchScrollArea;

// The class's exam papers beside the teacher panel, one row per paper with its name, number of
// questions and time; a tap on a row chooses the paper. A spinner turns until the first list.
class TExaminationPaperList : public QWidget
{
    Q_OBJECT
public:
    explicit TExaminationPaperList(QWidget *parent = nullptr);

    // Replaces every row with one per paper; row indexes start at 0 again.
    void setPapers(const QList<ExamPaperSummary> &papers);

    // "共%1题，需%2完成": the hours only when there are any, then minutes and seconds.
    static QString infoText(int questionCount, int duration);

    ProgressBar *spinner() const { return mSpinner; }
    TouchScrollArea *scrollArea() const { return mScrollArea; }
    QList<TExaminationListItem *> items() const;

Q_SIGNALS:
    void paper_selected(int index);

public Q_SLOTS:
    void onMapped(int index);

private:
    ProgressBar *mSpinner = nullptr;
    // The row widgets and their separators of the current content.
    QList<QWidget *> mRows;
    TouchScrollArea *mScrollArea = nullptr;
};
