#include "foundation/progressdialog.h"

#include "foundation/progressbar.h"
#include "foundation/scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProgressDialog::ProgressDialog(QWidget *parent, Qt::WindowFlags f)
    : QDialog(parent, f), mBar(new ProgressBar), mLabel(new QLabel),
      mCancel(new QPushButton(QStringLiteral("取消")))
{
    // The picture and the text, if any, in the middle of the row.
    auto *row = new QHBoxLayout;
    row->addStretch();
    mBar->setFixedSize(scaledInt(40), scaledInt(40));
    row->addWidget(mBar, 0, Qt::AlignVCenter);
    mLabel->setWordWrap(true);
    mLabel->setMaximumWidth(scaledInt(200));
    mLabel->hide();
    row->addWidget(mLabel, 0, Qt::AlignVCenter);
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(mCancel, 0, Qt::AlignHCenter);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::close);

    mBar->setPixmap(QPixmap(QStringLiteral(":/images/loading.png")));
    mBar->start();
    fitToContents();
}

void ProgressDialog::setText(const QString &text)
{
    mLabel->setText(text);
    mLabel->setVisible(!text.isEmpty());
    // The text on one line where it fits in the widest a label takes, broken into lines beyond;
    // the dialog grows to hold it (its own size is the least it has).
    const int oneLine = mLabel->fontMetrics().horizontalAdvance(text) + 2 * mLabel->margin() + 2;
    mLabel->setMinimumWidth(text.isEmpty() ? 0 : qMin(oneLine, mLabel->maximumWidth()));
    fitToContents();
}

void ProgressDialog::fitToContents()
{
    const QSize least(scaledInt(150), scaledInt(100));
    if (mLabel->isHidden()) {
        setFixedSize(least);
        return;
    }
    layout()->activate();
    const int width = qMax(least.width(), layout()->minimumSize().width());
    const int height = qMax(least.height(), layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                                           : layout()->minimumSize().height());
    setFixedSize(width, height);
}

void ProgressDialog::showEvent(QShowEvent *event)
{
    // Over the middle of the window it waits for, wherever that window stands now.
    if (QWidget *owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

QString ProgressDialog::text() const
{
    return mLabel->text();
}

void ProgressDialog::setCancelButtonVisible(bool visible)
{
    mCancel->setVisible(visible);
}
