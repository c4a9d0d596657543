/*
 * Shows a dark frameless panel with a spinner until setPapers puts rows in its place. Each call
 * closes the old rows, lets the old scroll area go and builds a new content widget inside a new
 * area. A tap on a row carries the row's index through onMapped out as paper_selected, so the
 * index has a meaning only against the list last given to setPapers.
 */
#include "quiz/texaminationpaperlist.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "quiz/texaminationlistitem.h"

TExaminationPaperList::TExaminationPaperList(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // close() therefore deletes the panel, while hide() keeps it with its rows for the next
    // showing.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(scaledInt(208), scaledInt(350));

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    // The window is 208 wide but the panel only 200: the last 8 are left transparent for the
    // pointer at the right edge.
    bg->setBaseGeometry(0, 0, scaledInt(200), scaledInt(350));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    // Points at the panel's tile the list was opened from.
    auto *pointer = new ILabel(this);
    pointer->setObjectName(QStringLiteral("pointer"));
    pointer->setBaseGeometry(scaledInt(200), scaledInt(20), scaledInt(8), scaledInt(16));
    pointer->setPixmap(QPixmap(QStringLiteral(":/timages/t_menu.png")));
    pointer->setScaledContents(true);

    mSpinner = new ProgressBar(this);
    // Centred in the whole window, with the spinner's 40 pixels left unscaled: at a scale of 1 it
    // stands at x = (208 - 40) / 2 = 84 and y = (350 - 40) / 2 = 155.
    mSpinner->setBaseGeometry((scaledInt(208) - 40) / 2, (scaledInt(350) - 40) / 2, 40, 40);
    mSpinner->setPixmap(QPixmap(QStringLiteral(":/images/loading.png")));
    mSpinner->start();
}

QString TExaminationPaperList::infoText(int questionCount, int duration)
{
    QString time;
    // The duration is in seconds: 3725 gives 1时2分5秒, and 45 gives 0分45秒, as the minutes are
    // written even when they are 0.
    if (duration / 3600 > 0)
        time = QStringLiteral("%1时").arg(duration / 3600);
    time += QStringLiteral("%1分%2秒").arg((duration % 3600) / 60).arg(duration % 60);
    return QStringLiteral("共%1题，需%2完成").arg(questionCount).arg(time);
}

QList<TExaminationListItem *> TExaminationPaperList::items() const
{
    QList<TExaminationListItem *> items;
    // mRows also holds the separators; they are plain widgets, so the cast gives null for them and
    // they are left out.
    for (QWidget *w : mRows) {
        if (auto *item = qobject_cast<TExaminationListItem *>(w))
            items << item;
    }
    return items;
}

void TExaminationPaperList::setPapers(const QList<ExamPaperSummary> &papers)
{
    mSpinner->stop();
    mSpinner->hide();

    // Rows and separators carry WA_DeleteOnClose, so closing them also deletes them; the list has
    // to be cleared before anything reads it again.
    for (QWidget *w : qAsConst(mRows))
        w->close();
    mRows.clear();
    // The old area holds only the closed rows' empty content: it goes with them rather than
    // lying under the new one for the rest of the run.
    if (mScrollArea)
        mScrollArea->deleteLater();

    auto *content = new QWidget;
    const int x = scaledInt(5);
    int y = 0;
    for (int i = 0; i < papers.size(); ++i) {
        const ExamPaperSummary &paper = papers.at(i);
        auto *item = new TExaminationListItem(content);
        item->setAttribute(Qt::WA_DeleteOnClose);
        mRows << item;
        // The index is captured by value, so each row keeps reporting its own place in this list
        // of papers.
        connect(item, &IWidget::clicked, this, [this, i] { onMapped(i); });
        item->move(x, y);
        item->setTexts(paper.name, infoText(paper.questionCount, paper.duration));
        y += item->height();

        auto *separator = new QWidget(content);
        separator->setAttribute(Qt::WA_DeleteOnClose);
        mRows << separator;
        separator->setGeometry(x, y, item->width(), 1);
        separator->setStyleSheet(QStringLiteral("QWidget { background: white }"));
        y += 1;
    }
    // y has summed the rows and their 1-pixel lines: at a scale of 1, three papers give 3 * (73 +
    // 1) = 222. An empty list gives a height of 0.
    content->setFixedSize(scaledInt(200), y);

    mScrollArea = new TouchScrollArea(this);
    mScrollArea->setGeometry(0, 0, scaledInt(200), scaledInt(350));
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setStyleSheet(QStringLiteral("border: none; background-color: rgba(0, 0, 0, 0);"));
    mScrollArea->setWidget(content);
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    mScrollArea->show();
}

void TExaminationPaperList::onMapped(int index)
{
    Q_EMIT paper_selected(index);
}
