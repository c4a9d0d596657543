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
    setFixedSize(scaledInt(150), scaledInt(100));
}

void ProgressDialog::setText(const QString &text)
{
    mLabel->setText(text);
    mLabel->setVisible(!text.isEmpty());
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
