#pragma once

#include "foundation/student.h"

#include <QList>
#include <QMap>
#include <QWidget>

struct CandidateRow;
class QVBoxLayout;

// The candidate rows of the election: letters and names while choosing and voting, then bars,
// counts and ranks ordered by votes. Rows are found by student id, so namesakes stay apart.
class CandidateWidget : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Setup = 0, Running = 1, Result = 2 };

    // `totalVoters`: the class size, the base of the bars.
    explicit CandidateWidget(int totalVoters, QWidget *parent = nullptr);
    ~CandidateWidget() override;

    // New rows in choice order, in the setup look.
    void setCandidates(const QList<Student> &candidates);
    void setMode(int mode);
    // Stores the votes of that candidate; nothing shows before the result.
    void setVotes(int sid, int votes);

    int mode() const { return mMode; }
    int totalVoters() const { return mTotalVoters; }
    // In display order.
    const QList<CandidateRow *> &rows() const { return mRows; }

private:
    CandidateRow *createRow(const Student &candidate, int index);
    void reorderRows();

    int mMode = Setup;
    QList<CandidateRow *> mRows;
    QMap<int, CandidateRow *> mRowBySid;
    int mTotalVoters = 0;
    QVBoxLayout *mLayout = nullptr;
};
