/*
 * Shows the election's candidates as rows and changes their look with the mode. setCandidates()
 * builds a record and a widget for each candidate, setVotes() stores counts without showing them,
 * and setMode() brings them on screen. mRows holds the display order, which Result sorts by votes
 * and Setup returns to the choice order; mRowBySid points at the same records for lookup by
 * student. Votes must be stored after Setup, which clears them, and before Result, which reads
 * them.
 */
#include "activities/candidatewidget.h"

#include "activities/candidaterow.h"
#include "activities/electtally.h"
#include "foundation/elidedlabel.h"
#include "foundation/scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString candidateLabelStyle(int px)
{
    return QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333;}")
        .arg(scaledFontPixelSize(px));
}

const char *const kCandidateBarIdle =
    "QProgressBar { background-color: transparent; border-radius: 10px; }"
    "QProgressBar::chunk { background-color: #00BA7C; border-radius: 10px; }";
const char *const kCandidateBarResult =
    "QProgressBar { background-color: #EDEDED; border-radius: 10px; }"
    "QProgressBar::chunk { background-color: #00BA7C; border-radius: 10px; }";

} // namespace

CandidateWidget::CandidateWidget(int totalVoters, QWidget *parent)
    : QWidget(parent), mTotalVoters(totalVoters)
{
}

CandidateWidget::~CandidateWidget()
{
    // Frees the records only. The row widgets are children of this widget, and Qt deletes them
    // with it.
    qDeleteAll(mRows);
}

CandidateRow *CandidateWidget::createRow(const Student &candidate, int index)
{
    auto *row = new CandidateRow;
    row->index = index;
    row->sid = candidate.sid;
    row->name = candidate.empName;
    row->widget = new QWidget(this);
    row->widget->setObjectName(QStringLiteral("candidate_row"));
    auto *layout = new QHBoxLayout(row->widget);
    layout->setSpacing(scaledInt(20));
    // Six rows share the list's height: on a small screen the default vertical margins would
    // leave the labels shorter than their text.
    layout->setContentsMargins(layout->contentsMargins().left(), 0, layout->contentsMargins().right(), 0);

    row->letterLabel = new QLabel(ElectTally::letterFor(index), row->widget);
    row->letterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->letterLabel->setStyleSheet(candidateLabelStyle(24));
    row->nameLabel = new ElidedLabel(candidate.empName, row->widget);
    row->nameLabel->setStyleSheet(candidateLabelStyle(24));
    row->bar = new QProgressBar(row->widget);
    row->bar->setValue(0);
    row->bar->setTextVisible(false);
    row->bar->setStyleSheet(QLatin1String(kCandidateBarIdle));
    row->countLabel = new QLabel(row->widget);
    row->countLabel->setStyleSheet(candidateLabelStyle(30));

    // The stretches add up to 60, so the bar is meant to get 25 of 60 parts, a little over two
    // fifths of the width.
    layout->addWidget(row->letterLabel, 13);
    layout->addWidget(row->nameLabel, 12);
    layout->addWidget(row->bar, 25);
    layout->addWidget(row->countLabel, 10);
    return row;
}

void CandidateWidget::setCandidates(const QList<Student> &candidates)
{
    // The layout is created by the first call and reused afterwards, because a widget can hold
    // only one layout.
    if (!mLayout) {
        mLayout = new QVBoxLayout(this);
        mLayout->setAlignment(Qt::AlignTop);
        mLayout->setContentsMargins(mLayout->contentsMargins().left(), 0, mLayout->contentsMargins().right(),
                                    0);
    } else {
        for (CandidateRow *row : qAsConst(mRows)) {
            mLayout->removeWidget(row->widget);
            // Deleting the row's widget also deletes its labels and bar. This comes before the
            // records are freed, since the widget is reached through its record.
            delete row->widget;
        }
    }
    qDeleteAll(mRows);
    mRows.clear();
    // The map points at the records just freed, so it has to be emptied together with the list.
    mRowBySid.clear();

    for (int i = 0; i < candidates.size(); ++i) {
        // Indexes start at 1, so the first candidate gets index 1 and the letter that letterFor(1)
        // gives.
        CandidateRow *row = createRow(candidates.at(i), i + 1);
        mRows.append(row);
        mRowBySid.insert(row->sid, row);
        mLayout->addWidget(row->widget);
    }
}

void CandidateWidget::setVotes(int sid, int votes)
{
    // An id without a row is ignored.
    if (CandidateRow *row = mRowBySid.value(sid, nullptr))
        row->votes = votes;
}

// Makes the layout follow mRows: the widgets are all taken out and added again in list order.
// Nothing is deleted, and callers sort mRows first. Before the first setCandidates() there is no
// layout and nothing to do.
void CandidateWidget::reorderRows()
{
    if (!mLayout)
        return;
    for (CandidateRow *row : qAsConst(mRows))
        mLayout->removeWidget(row->widget);
    for (CandidateRow *row : qAsConst(mRows))
        mLayout->addWidget(row->widget);
}

void CandidateWidget::setMode(int mode)
{
    mMode = mode;
    if (mode == Setup) {
        for (CandidateRow *row : qAsConst(mRows)) {
            row->bar->setStyleSheet(QLatin1String(kCandidateBarIdle));
            // Also removes the orange style that a result may have put on the leading row's label.
            row->letterLabel->setStyleSheet(candidateLabelStyle(24));
            row->countLabel->clear();
            row->bar->setValue(0);
            row->letterLabel->setText(ElectTally::letterFor(row->index));
            row->votes = 0;
        }
        // A result leaves the rows sorted by votes; the stored index is what brings the choice
        // order back.
        std::stable_sort(mRows.begin(), mRows.end(),
                         [](const CandidateRow *a, const CandidateRow *b) { return a->index < b->index; });
        reorderRows();
    } else if (mode == Running) {
        // Stored votes and the row order stay untouched here.
        for (CandidateRow *row : qAsConst(mRows)) {
            row->bar->setStyleSheet(QLatin1String(kCandidateBarIdle));
            row->countLabel->clear();
        }
    } else if (mode == Result) {
        for (CandidateRow *row : qAsConst(mRows)) {
            row->bar->setStyleSheet(QLatin1String(kCandidateBarResult));
            row->countLabel->setText(QString::number(row->votes));
            row->nameLabel->setFullText(row->name);
            row->bar->setValue(ElectTally::barValue(row->votes, mTotalVoters, row->bar->value()));
        }
        // Equal counts keep the choice order among themselves.
        std::stable_sort(mRows.begin(), mRows.end(),
                         [](const CandidateRow *a, const CandidateRow *b) { return a->votes > b->votes; });
        reorderRows();

        QList<int> votes;
        // The counts are collected after the sort, so the label at position i belongs to the row
        // shown at i. Counts of 3, 5, 5 in choice order become 5, 5, 3, with the second candidate
        // now on top.
        for (const CandidateRow *row : qAsConst(mRows))
            votes << row->votes;
        const QStringList labels = ElectTally::rankLabels(votes);
        for (int i = 0; i < mRows.size(); ++i) {
            QLabel *label = mRows.at(i)->letterLabel;
            // The label's text decides the highlight, not the position, so rows that share this
            // label would share the style.
            if (labels.at(i) == QLatin1String("No 1"))
                label->setStyleSheet(
                    QStringLiteral("QLabel { font: italic bold %1px Microsoft Yahei; color: #FF9600;}")
                        .arg(scaledFontPixelSize(28)));
            label->setText(labels.at(i));
        }
    }
}
