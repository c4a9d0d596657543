/*
 * Builds the floating question list of a class test and keeps its selection and counts current.
 * build() turns question rows and recorded answers into widgets inside a scroll area. Taps arrive
 * at onMapped() and the owner's choices at setSelection(); both go through markSelection(), which
 * stores the index whose row updateAnswerCount() later writes to. Indexes start at 0 in question
 * order, while the numbers shown on the rows start at 1.
 */
#include "quiz/examquestionlistbase.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "quiz/texaminationquestionitem.h"

#include <QScrollBar>

// Holds a reference to the roster, not a copy, so the roster must outlive the list. Closing the
// window also deletes it: pointers to it must not be used after that.
ExamQuestionListBase::ExamQuestionListBase(const StudentData &roster, QWidget *parent)
    : QWidget(parent), mRoster(roster)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // A part of the running test, left with the test's control window.
    KeyboardUse::markStays(this);
}

int ExamQuestionListBase::classSize() const
{
    return mRoster.students.size();
}

void ExamQuestionListBase::build(const QList<ExamQuestionRow> &rows, const QList<ExamRecordQuestion> &records,
                                 const RowFactory &makeRow)
{
    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(330), scaledInt(300));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it and its children.
    auto *content = new QWidget;
    const int size = classSize();
    const int x = scaledInt(5);
    int y = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const ExamQuestionRow &spec = rows.at(i);
        TExaminationQuestionItem *row = makeRow(content);
        mRows << row;
        connect(row, &IWidget::clicked, this, [this, i] { onMapped(i); });
        row->move(x, y);
        row->setNumber(i + 1);
        row->setTypeAndScore(spec.typeName, spec.score);
        const ExamQuestionRow::Counts counts = spec.count(records, size);
        row->setCounts(counts.right, counts.wrong, counts.unanswered);
        y += row->height();

        auto *separator = new QWidget(content);
        separator->setGeometry(x, y, row->width(), 1);
        separator->setStyleSheet(spec.pauseAfter ? QStringLiteral("QWidget { background: yellow }")
                                                 : QStringLiteral("QWidget { background: white }"));
        mSeparators << separator;
        // The separator takes a pixel of its own: rows 88 high would start at 0, 89 and 178.
        y += 1;
    }

    mSelectionFrame = new QWidget(content);
    mSelectionFrame->setGeometry(scaledInt(5), 2, scaledInt(310), scaledInt(84));
    mSelectionFrame->setStyleSheet(
        QStringLiteral("QWidget { border: 1px solid rgb(250, 255, 0); border-radius: 5px }"));
    // The frame lies over the selected row: taps go through it to the row.
    mSelectionFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    mSelectionFrame->hide();

    content->setFixedSize(scaledInt(320), y);

    mScrollArea = new TouchScrollArea(this);
    mScrollArea->setGeometry(scaledInt(5), 0, scaledInt(320), scaledInt(300));
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setStyleSheet(QStringLiteral("border: none; background-color: rgba(0, 0, 0, 0);"));
    mScrollArea->setWidget(content);

    setFixedSize(scaledInt(330), scaledInt(300));
}

void ExamQuestionListBase::onMapped(int index)
{
    // Taps on a disabled list never get here through the event system; a queued tap might.
    if (!isEnabled())
        return;
    // Marked before the signal, so a receiver that calls updateAnswerCount() at once writes to the
    // new row, not the previous one.
    markSelection(index);
    Q_EMIT question_selected(index);
}

void ExamQuestionListBase::markSelection(int index)
{
    // value() gives null for an index outside the list, -1 included; the old selection then stays.
    TExaminationQuestionItem *row = mRows.value(index);
    if (!row)
        return;
    mSelectedIndex = index;
    mSelectionFrame->move(row->pos() + QPoint(0, 2));
    mSelectionFrame->show();
    mSelectionFrame->raise();
}

void ExamQuestionListBase::setSelection(int index)
{
    TExaminationQuestionItem *row = mRows.value(index);
    if (!row)
        return;
    markSelection(index);
    QScrollBar *bar = mScrollArea->verticalScrollBar();
    // The view height must match the height build() gives the scroll area.
    bar->setValue(scrollValueFor(bar->value(), row->y(), row->height(), scaledInt(300)));
}

// A row above the view is aligned to its top, one below it to its bottom, and a visible one leaves
// value alone. With a view of 300 and rows 88 high, a row at 400 seen from value 0 gives 400 + 88
// - 300 = 188; a row at 89 seen from 200 gives 89.
int ExamQuestionListBase::scrollValueFor(int value, int rowTop, int rowHeight, int viewHeight)
{
    int next = rowTop < value ? rowTop : value;
    if (rowTop + rowHeight - value > viewHeight)
        next = rowTop + rowHeight - viewHeight;
    return next;
}

void ExamQuestionListBase::updateAnswerCount(int rightCount, int wrongCount)
{
    // Until a row is selected the index is -1, and the counts are dropped.
    TExaminationQuestionItem *row = mRows.value(mSelectedIndex);
    if (!row)
        return;
    row->setCounts(rightCount, wrongCount,
                   ExamQuestionRow::unansweredOf(classSize(), rightCount, wrongCount));
}

void ExamQuestionListBase::resetAnswerCounts()
{
    const int size = classSize();
    for (TExaminationQuestionItem *row : qAsConst(mRows))
        row->setCounts(0, 0, size);
}
