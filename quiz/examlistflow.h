#pragma once

#include "quiz/examstartflow.h"

#include <QList>
#include <QObject>
#include <QString>

class ClassContext;
class ExamApi;
struct TikuOption;
struct TikuTextbook;
struct UserTextbook;

// The paper list of the question bank without a screen: it asks the platform for the filter
// lists, the textbooks of a subject and level, the papers of a query and, through ExamStartFlow,
// what a start needs; it hears the answers itself and tells the list window what to show. Only the
// answers to its own requests count: an answer of a kind it did not ask for (another window's)
// changes nothing here.
class ExamListFlow : public QObject
{
    Q_OBJECT
public:
    ExamListFlow(ExamApi &exams, const ClassContext &classContext, QObject *parent = nullptr);

    // Asks for the filter lists unless an earlier opening brought them (the cloud client keeps
    // them); false when they are kept and nothing was asked.
    bool loadFilters();
    // The textbooks of the subject and the level at these places of subjects() and levels();
    // nothing is asked when either is not in its list.
    void askTextbooks(int subjectAt, int levelAt);

    // A query of the papers: the source (1 my bank, 2 the school's, 3 the system's) and the places
    // in the filter lists, -1 for any.
    struct Query
    {
        int type = 1;
        int subjectAt = -1;
        int levelAt = -1;
        int tagAt = -1;
        int textbookAt = -1;
        int unitAt = -1;
    };
    void query(const Query &query);

    // Starts a test on the paper: exam_ready once the paper and the class's record are in.
    void startExam(int examId);

    // Requests of this flow still waiting for their answers.
    int pendingRequests() const;

    const QList<TikuOption> &subjects() const;
    const QList<TikuOption> &levels() const;
    const QList<TikuOption> &tags() const;
    const QList<TikuTextbook> &textbooks() const;
    const UserTextbook &userTextbook() const;
    // The papers of the last query's answer.
    const QList<TikuExam> &exams() const;

Q_SIGNALS:
    void pending_changed(int count);
    void filters_arrived();
    void textbooks_arrived();
    void exams_arrived();
    // What the teacher reads of a failed request.
    void failed(QString text);
    void exam_ready(TikuExam exam, ExamRecord record);

private:
    enum Kind { BasicInfo, Textbooks, ExamList, Start, KindCount };

    void asked(Kind kind);
    // False when no request of that kind waits: the answer is not this flow's.
    bool answered(Kind kind);

    void onBasicInfo(int code, const QString &msg);
    void onTextbooks(int code, const QString &msg);
    void onExamList(int code, const QString &msg);
    void onExamDetail(int code, const QString &msg);
    void onExamRecord(int code, const QString &msg, int request);

    ExamApi &mExams;
    ExamStartFlow mStart;
    int mWaiting[KindCount] = {};
};
