#pragma once

#include "cloud/exampaper.h"
#include "cloud/exampapersummary.h"
#include "cloud/examrecord.h"

#include <QList>

// What the exam-paper requests keep for the windows: the teacher's papers, the paper last opened
// and a class's earlier answerings of a paper.
class ExamStore
{
public:
    // Forgets the teacher's papers and the answerings, at a login and a logout. The paper last
    // opened stays until the next paper replaces it.
    void clear();

    QList<ExamPaperSummary> examList;
    ExamPaper examPaper;
    QList<ExamRecord> examRecords;
};
