#include "quiz/tresultwindow.h"

#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"

#include <QLabel>

namespace {

QString whiteTextStyle(int px)
{
    return QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
        .arg(scaledFontPixelSize(px));
}

} // namespace

TResultWindow::TResultWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(330), scaledInt(300));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));

    auto *title = new ILabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setBaseGeometry(scaledInt(5), 0, scaledInt(100), scaledInt(40));
    title->setText(QStringLiteral("答题结果统计"));
    title->setStyleSheet(whiteTextStyle(16));

    auto *line = new ILabel(this);
    line->setObjectName(QStringLiteral("line"));
    line->setBaseGeometry(0, scaledInt(40), scaledInt(330), 1);
    line->setStyleSheet(QStringLiteral("QLabel { background: white }"));

    // Neither view has a background: the title and the line show through both.
    mContentPanel = new QWidget(this);
    mContentPanel->setObjectName(QStringLiteral("contentPanel"));
    mContentPanel->setGeometry(0, 0, scaledInt(330), scaledInt(300));
    mContentPanel->hide();

    mCollectingView = new QWidget(this);
    mCollectingView->setObjectName(QStringLiteral("collectingView"));
    mCollectingView->setGeometry(0, 0, scaledInt(330), scaledInt(300));

    // The ring and the two labels are centred on the panel: "12" ends where "/40" begins.
    mRing = new ColorProgressBar(mCollectingView);
    mRing->setBaseGeometry(scaledInt(170) / 2, scaledInt(40) + scaledInt(100) / 2, scaledInt(160),
                           scaledInt(160));

    mAnsweredLabel = new QLabel(mCollectingView);
    mAnsweredLabel->setGeometry(scaledInt(170) / 2, scaledInt(40) + scaledInt(220) / 2,
                                scaledInt(80) - scaledInt(4), scaledInt(40));
    mAnsweredLabel->setText(QStringLiteral("0"));
    mAnsweredLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mAnsweredLabel->setStyleSheet(whiteTextStyle(20));

    mTotalLabel = new QLabel(mCollectingView);
    mTotalLabel->setGeometry(scaledInt(330) / 2 - scaledInt(4), scaledInt(40) + scaledInt(220) / 2,
                             scaledInt(80), scaledInt(40));
    mTotalLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mTotalLabel->setStyleSheet(whiteTextStyle(20));

    // Made last, so it lies above both views.
    auto *close = new ILabel(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setBaseGeometry(scaledInt(295), scaledInt(10), scaledInt(20), scaledInt(20));
    close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
    close->setScaledContents(true);
    connect(close, &ILabel::clicked, this, &TResultWindow::closeAll);
}

void TResultWindow::setAnswers(const QList<AnswerEntry> &) {}

void TResultWindow::setRecordAnswers(const ExamRecordQuestion &, const QString &) {}

void TResultWindow::setAnsweredCount(int n)
{
    mRing->setValue(n);
    mAnsweredLabel->setText(QStringLiteral("%1").arg(n));
}

void TResultWindow::setStudentCount(int n)
{
    mRing->setMaximum(n);
    mTotalLabel->setText(QStringLiteral("/%1").arg(n));
}

void TResultWindow::showResultView()
{
    mCollectingView->hide();
    mContentPanel->show();
}

void TResultWindow::reofferUpload()
{
    mUploaded = false;
    uploadReoffered();
}

QColor TResultWindow::barColor(const QString &rightAnswer, const QString &label)
{
    if (rightAnswer.isEmpty())
        return QColor(Qt::gray);
    return QColor(label == rightAnswer ? Qt::green : Qt::red);
}

void TResultWindow::closeAll()
{
    Q_EMIT close_result_list();
    close();
}
