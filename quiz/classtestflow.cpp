/*
 * Keeps the state of a class test and moves it from question to question. After load() and open(),
 * start() arms the station for a question, take() gathers the cards' answers, end() stops the
 * round and queues them for upload, and finish(), driven by the station's report, arms the next
 * question or stops the run. These methods share the current index, the current answers with their
 * two counts, and the record of questions already answered. They return what happened, while the
 * slots at the end turn station reports into signals.
 */
#include "quiz/classtestflow.h"

#include "foundation/classcontext.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>

namespace {

// Whether an answer counts as right: multiple choice compared in its one normal form.
bool classTestAnswerIsRight(const ExamRunQuestion &question, const QString &answer)
{
    // An exact comparison. take() has already normalised a multiple-choice answer, so rightAnswer
    // has to be in that same form.
    return answer == question.rightAnswer;
}

} // namespace

ClassTestFlow::ClassTestFlow(R2208Comunicator &station, const StudentData &roster, ClassContext &classContext,
                             ResultUploadLine &line, QObject *parent)
    : QObject(parent), mClassContext(classContext), mLine(line), mRound(station, roster),
      mRunning(station.runs())
{
    // Choice and judgement answers come by separate signals but are handled alike from here on.
    connect(&station, &R2208Comunicator::answer_one, this, &ClassTestFlow::onAnswer);
    connect(&station, &R2208Comunicator::decision_one, this, &ClassTestFlow::onAnswer);
    connect(&station, &R2208Comunicator::qa_finish, this, &ClassTestFlow::onFinish);
    connect(&station, &R2208Comunicator::connect_state_changed, this, &ClassTestFlow::onConnectState);
    connect(&line, &ResultUploadLine::upload_result, this,
            [this](int answering, int, int code, const QString &msg, int examRecordId) {
                uploadResult(answering, code, msg, examRecordId);
            });
}

ClassTestFlow::~ClassTestFlow()
{
    // The class context is shared and outlives this object. Its flag is cleared only for an open
    // test, as otherwise it may not be this flow's to clear.
    if (mTestOpen)
        mClassContext.running = false;
}

int ClassTestFlow::classSize() const
{
    return mRound.rosterSize();
}

int ClassTestFlow::unanswered() const
{
    // Holds because take() counts a student once, however often they answer: 40 students with 5
    // wrong and 12 right leave 23.
    return classSize() - mWrongCount - mRightCount;
}

// ---- Opening and closing ------------------------------------------------------------------------

void ClassTestFlow::load(const QList<ExamRunQuestion> &questions, const ExamRecord &record, int examId)
{
    // Only stores the paper. The index and counts still belong to the previous one until open()
    // resets them.
    mQuestions = questions;
    mRecord = record;
    mExamId = examId;
}

void ClassTestFlow::open(ResultUploadLine::Route route)
{
    mRoute = route;
    mCurrentIndex = 0;
    mRightCount = 0;
    mWrongCount = 0;
    mRunning = false;
    mPaused = false;
    // Lets the first start of this test offer to go on with the loaded record.
    mFirstStart = true;
    // 0 matches no answering, so upload results are ignored until openAnswering() gets a number.
    mAnswering = 0;
    mCurrentAnswers = ExamRecordQuestion();
    mTestOpen = true;
}

bool ClassTestFlow::close()
{
    if (!mTestOpen)
        return false;
    // mAnswering stays as it is, so an upload that completes after closing can still store its
    // record id, up to the next open().
    mTestOpen = false;
    mClassContext.running = false;
    mRound.end();
    mRound.releaseRoster();
    mRunning = false;
    mPaused = false;
    return true;
}

// ---- Questions ----------------------------------------------------------------------------------

bool ClassTestFlow::select(int index)
{
    // Also covers an empty paper, for which no index passes. The run state is not looked at;
    // callers select during a run only to advance it.
    if (!mTestOpen || index < 0 || index >= mQuestions.size())
        return false;
    mCurrentIndex = index;
    return true;
}

int ClassTestFlow::recordEntryOf(int recordId) const
{
    for (int i = 0; i < mRecord.questions.size(); ++i) {
        if (mRecord.questions.at(i).id == recordId)
            return i;
    }
    return -1;
}

const ExamRecordQuestion *ClassTestFlow::recorded(int index) const
{
    if (index < 0 || index >= mQuestions.size())
        return nullptr;
    // Question and entry are matched by record id, not position, since the record may lack
    // questions or hold them in another order. The pointer leads into mRecord and must not be kept
    // across a change to it.
    const int at = recordEntryOf(mQuestions.at(index).recordId);
    return at < 0 ? nullptr : &mRecord.questions.at(at);
}

bool ClassTestFlow::offersResume() const
{
    // With 10 questions, a record with id 52 and 4 entries is offered; one with 10 entries, or
    // without a positive id, is not.
    return mFirstStart && mRecord.examRecordId > 0 && mRecord.questions.size() < mQuestions.size();
}

void ClassTestFlow::openAnswering()
{
    // The number returned marks this answering, and uploadResult() drops results that carry
    // another. The record id passed in tells a continued answering from a new one, so startOver()
    // resets it first.
    mAnswering = mLine.openAnswering(mRecord.examRecordId);
    // Every question of this run goes up under the teacher and class it started with, also when
    // the session ends meanwhile (the line then waits for that teacher's next login).
    mTeacher = mLine.teacher();
    mGroupId = mClassContext.groupId();
    // One record, one lesson: past the bell or midnight the questions still go up as this lesson's.
    mLesson = mLine.lessonNow();
    // And its cards are the students of that class, whatever class the panel switches to.
    mRound.holdRoster();
    qInfo().noquote().nospace() << "class test run teacher: " << mTeacher << " groupId: " << mGroupId;
}

void ClassTestFlow::startOver(Step *step)
{
    mRecord.examRecordId = -1;
    mRecord.questions.clear();
    // Tells the windows that the counts they show are out of date.
    step->restarted = true;
    openAnswering();
    select(0);
    startCurrent(step);
}

// Chooses the station command for the question type and sends it through the round. False means
// that the question was not started on the station.
bool ClassTestFlow::armStation(const ExamRunQuestion &question)
{
    StationRound::Frame frame = nullptr;
    switch (question.type) {
    case ExamRunQuestion::SingleChoice:
        frame = &R2208Comunicator::startSingleChoice;
        break;
    case ExamRunQuestion::MultipleChoice:
        frame = &R2208Comunicator::startMultipleChoice;
        break;
    case ExamRunQuestion::TrueFalse:
        frame = &R2208Comunicator::startJudge;
        break;
    default:
        // Nothing goes to the cards: the page is shown and the countdown runs.
        return true;
    }
    // Connecting or down, the test cannot go on: both lose the station.
    return mRound.start(frame) == StationRound::Start::Started;
}

void ClassTestFlow::clearAnswers()
{
    mRightCount = 0;
    mWrongCount = 0;
    mCurrentAnswers = ExamRecordQuestion();
    // Set at once, so that recordCurrent() can find the question's entry by it. It also means that
    // select() must come before clearAnswers().
    mCurrentAnswers.id = current().recordId;
}

void ClassTestFlow::startCurrent(Step *step)
{
    step->index = mCurrentIndex;
    mRunning = true;
    mPaused = false;
    // Emptied before the station is armed, so that the first card counts into a fresh question.
    clearAnswers();
    mClassContext.running = true;
    armCurrent(step);
}

// Shared by a start press and by the automatic advance in finish(). Both set step->index
// beforehand, so a lost station still names the question it happened on.
void ClassTestFlow::armCurrent(Step *step)
{
    if (!armStation(current())) {
        qWarning().noquote() << QStringLiteral("question start not sent: %1").arg(current().recordId);
        loseStation();
        step->kind = Step::StationLost;
        return;
    }
    step->kind = Step::Started;
    step->paused = mPaused;
}

ClassTestFlow::Step ClassTestFlow::start(bool resume)
{
    Step step;
    if (!mTestOpen || mQuestions.isEmpty() || mRunning)
        return step;
    if (mFirstStart) {
        // Read before the flag is cleared on the next line, because offersResume() depends on it.
        const bool offered = offersResume();
        mFirstStart = false;
        if (offered && resume) {
            // Goes on at the first card question without an entry: with entries for the first and
            // third of five, that is the second. Questions without cards are passed over because
            // end() never records them. If nothing is left to answer, the test starts over below.
            for (int i = 0; i < mQuestions.size(); ++i) {
                if (mQuestions.at(i).type == ExamRunQuestion::NoCards || recorded(i))
                    continue;
                openAnswering();
                select(i);
                startCurrent(&step);
                return step;
            }
        }
        startOver(&step);
        return step;
    }
    // A later start: the current question again while it has no answers, else the next one, and
    // after the last a new answering.
    const ExamRecordQuestion *answered = recorded(mCurrentIndex);
    // At index 2 of 5 with answers, index 3 comes next; at index 4 a new answering begins. An
    // entry without answers counts as unanswered, and its question runs again.
    if (answered && !answered->answers.isEmpty()) {
        if (mCurrentIndex + 1 >= mQuestions.size()) {
            startOver(&step);
            return step;
        }
        select(mCurrentIndex + 1);
    }
    startCurrent(&step);
    return step;
}

bool ClassTestFlow::togglePause()
{
    // Does not check that a question runs; the caller does. The new state is returned so that the
    // countdown can follow it.
    mPaused = !mPaused;
    return mPaused;
}

// ---- Answers ------------------------------------------------------------------------------------

ClassTestFlow::Intake ClassTestFlow::take(const QString &card, const QString &answer, int time)
{
    if (!mTestOpen || mQuestions.isEmpty())
        return Intake::NotOpen;
    // While the round is not this flow's, the cards are answering something else and must not be
    // counted here.
    if (!mRound.owns())
        return Intake::NotRunning;
    const int sid = mRound.studentOf(card);
    if (sid < 0)
        return Intake::UnknownCard;
    const ExamRunQuestion &q = current();
    const QString given = q.type == ExamRunQuestion::MultipleChoice
                              ? AnswerStatistics::normalizedMultipleAnswer(answer)
                              : answer;
    // A student's later answer replaces the earlier one, whose count is taken back first. A wrong
    // A followed by a right B moves wrong from 1 to 0 and right from 0 to 1. Stopping at the first
    // match is enough, as this loop leaves at most one entry per student.
    for (int i = 0; i < mCurrentAnswers.answers.size(); ++i) {
        if (mCurrentAnswers.answers.at(i).sid != sid)
            continue;
        if (classTestAnswerIsRight(q, mCurrentAnswers.answers.at(i).answer))
            --mRightCount;
        else
            --mWrongCount;
        mCurrentAnswers.answers.removeAt(i);
        break;
    }
    if (classTestAnswerIsRight(q, given))
        ++mRightCount;
    else
        ++mWrongCount;
    StudentAnswer entry;
    entry.sid = sid;
    entry.answer = given;
    entry.answerTime = time;
    mCurrentAnswers.answers.append(entry);
    return Intake::Taken;
}

void ClassTestFlow::recordCurrent()
{
    // One entry per question: a question run again replaces what it had.
    const int at = recordEntryOf(mCurrentAnswers.id);
    // Replacing keeps the entry's place and the number of entries, which offersResume() compares
    // with the number of questions.
    if (at >= 0)
        mRecord.questions.replace(at, mCurrentAnswers);
    else
        mRecord.questions.append(mCurrentAnswers);
}

// Ends the round and queues its answers, but leaves mRunning set: the run goes on until finish()
// advances or stops it.
ClassTestFlow::End ClassTestFlow::end(bool pressed)
{
    End ended;
    if (!mTestOpen)
        return ended;
    if (pressed)
        mPaused = false;
    if (!mRunning)
        return ended;
    const ExamRunQuestion &q = current();
    if (q.type == ExamRunQuestion::NoCards) {
        // There is no round to end and nothing to upload; the caller is expected to call finish()
        // itself.
        ended.kind = End::NoCards;
        return ended;
    }
    // Another feature's question replaced this one on the station: it is not this test's to end,
    // and the answers taken until then stand.
    const bool ours = mRound.stillOurs();
    // stillOurs() was asked first because end() gives the round up. A failed end means a lost
    // station only if the round was still this test's.
    if (!mRound.end() && ours) {
        qWarning().noquote() << QStringLiteral("question end not sent: %1").arg(q.recordId);
        loseStation();
        ended.kind = End::StationLost;
        return ended;
    }
    // Neither queued nor recorded, so a later start or resume comes back to this question.
    if (mCurrentAnswers.answers.isEmpty()) {
        ended.kind = End::NoAnswers;
        return ended;
    }
    ResultUploadLine::Entry entry;
    entry.route = mRoute;
    entry.answering = mAnswering;
    entry.groupId = mGroupId;
    entry.teacher = mTeacher;
    entry.lesson = mLesson;
    entry.examId = mExamId;
    entry.questionId = q.recordId;
    entry.answers = mCurrentAnswers.answers;
    // Marks the last question of the paper: of 5 questions, index 4 gives 1 and index 3 gives 0.
    entry.lastRecordData = mCurrentIndex + 1 >= mQuestions.size() ? 1 : 0;
    mLine.enqueue(entry);
    // Recorded without waiting for the upload, so results can be viewed at once.
    recordCurrent();
    ended.right = mRightCount;
    ended.wrong = mWrongCount;
    ended.kind = End::Queued;
    return ended;
}

ClassTestFlow::Step ClassTestFlow::finish(int code, const QString &msg)
{
    Step step;
    // A report that arrives after the run has stopped must not arm another question.
    if (!mRunning) {
        qInfo().noquote() << QStringLiteral("exam is not running");
        return step;
    }
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("onQaFinish code: %1 msg: ").arg(code) + msg;
    } else if (mCurrentIndex + 1 < mQuestions.size()) {
        // Read before select(), after which current() is already the next question. The pause
        // belongs to the question just finished but holds the countdown of the one that follows.
        const bool pauseAfter = current().pause == 1;
        select(mCurrentIndex + 1);
        step.index = mCurrentIndex;
        if (pauseAfter)
            mPaused = true;
        clearAnswers();
        armCurrent(&step);
        return step;
    }
    // The last question finished, or the station failed: nothing runs and the class is free.
    mRound.stop();
    mRunning = false;
    mPaused = false;
    mClassContext.running = false;
    // The index stays where it is, so after the last question a new start press finds it answered
    // and starts over.
    step.kind = code != 0 ? Step::Failed : Step::Done;
    return step;
}

// ---- Station and uploads ------------------------------------------------------------------------

bool ClassTestFlow::connectStateChanged(int state)
{
    if (state != BaseDevice::Disconnected)
        return false;
    qInfo().noquote() << QStringLiteral("bluetooth disconnected");
    // A connection lost between runs does not end the test; the next start fails if the station is
    // still away.
    if (!mRunning || !mTestOpen)
        return false;
    loseStation();
    return true;
}

bool ClassTestFlow::uploadResult(int answering, int code, const QString &msg, int examRecordId)
{
    // A late result of an earlier answering would otherwise put its record id on the new record.
    if (mAnswering == 0 || answering != mAnswering)
        return false;
    qInfo().noquote()
        << QStringLiteral("onUploadExamAnswerResult code: %1 examRecordId: %2").arg(code).arg(examRecordId)
        << msg;
    // From now on the record has an id that a later openAnswering() can pass on; a failed upload
    // leaves the id unchanged.
    if (code == 0)
        mRecord.examRecordId = examRecordId;
    return true;
}

// The station's reports count only while a test is open.

void ClassTestFlow::onAnswer(const QString &card, const QString &answer, int time)
{
    // Cards that were not taken, such as unknown ones, cause no signal and no redrawing.
    if (mTestOpen && take(card, answer, time) == Intake::Taken)
        Q_EMIT answer_taken();
}

void ClassTestFlow::onFinish(int code, const QString &msg)
{
    if (!mTestOpen)
        return;
    const Step step = finish(code, msg);
    // Emitted only for the station's reports. A direct call of finish() returns its step to the
    // caller, who shows it, so no step is shown twice.
    if (step.kind != Step::None)
        Q_EMIT finished(step, msg);
}

void ClassTestFlow::onConnectState(int state)
{
    if (mTestOpen && connectStateChanged(state))
        Q_EMIT station_lost();
}
