#include "foundation/roundtitlebar.h"

#include "foundation/keyboarduse.h"
#include "foundation/scale.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

RoundTitleBar::RoundTitleBar(QWidget *parent) : QWidget(parent)
{
    buildUi();
}

QToolButton *RoundTitleBar::addButton(const QString &name, const QString &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(QIcon(icon)); // own picture
    button->setIconSize(QSize(scaledInt(22), scaledInt(22)));
    return button;
}

void RoundTitleBar::buildUi()
{
    // Without a selector on purpose: the children take the green too, instead of the white of
    // the panel the bar sits on.
    setStyleSheet(QStringLiteral("background-color: #00BA7C; border-radius: 0px;"
                                 " border-top-left-radius: 10px; border-top-right-radius: 10px;"));
    const QString labelSheet =
        QStringLiteral("QLabel { color: white; font-size:%1px; font-family:Microsoft YaHei;}")
            .arg(scaledFontPixelSize(24));

    mTitleLabel = new QLabel;
    mTitleLabel->setStyleSheet(labelSheet);
    mCenterLabel = new QLabel;
    mCenterLabel->setStyleSheet(labelSheet);
    mCenterLabel->setAlignment(Qt::AlignCenter);

    auto *buttons = new QWidget;
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    mHelpButton = addButton(QStringLiteral("btnHelp"), QStringLiteral(":/timages/ic_help.png"));
    mMiniButton = addButton(QStringLiteral("btnMini"), QStringLiteral(":/timages/ic_min.png"));
    mMaxiButton = addButton(QStringLiteral("btnMaxi"), QStringLiteral(":/timages/ic_maximum.png"));
    mCloseButton = addButton(QString(), QStringLiteral(":/timages/ic_close1.png"));
    // Escape in the window presses it.
    KeyboardUse::markCancel(mCloseButton);
    buttonLayout->addWidget(mHelpButton, 0, Qt::AlignRight);
    buttonLayout->addSpacing(scaledInt(10));
    buttonLayout->addWidget(mMiniButton, 0, Qt::AlignRight);
    buttonLayout->addSpacing(scaledInt(10));
    buttonLayout->addWidget(mMaxiButton, 0, Qt::AlignRight);
    buttonLayout->addSpacing(scaledInt(10));
    buttonLayout->addWidget(mCloseButton, 0, Qt::AlignRight);
    buttonLayout->addSpacing(scaledInt(20));
    mHelpButton->hide();
    mMiniButton->hide();
    mMaxiButton->hide();

    connect(mHelpButton, &QToolButton::clicked, this, &RoundTitleBar::help_clicked);
    connect(mMiniButton, &QToolButton::clicked, this, &RoundTitleBar::mini_clicked);
    connect(mMaxiButton, &QToolButton::clicked, this, &RoundTitleBar::maximum_clicked);
    connect(mCloseButton, &QToolButton::clicked, this, &RoundTitleBar::close_clicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(scaledInt(20));
    layout->addWidget(mTitleLabel, 0, Qt::AlignLeft);
    layout->addWidget(mCenterLabel, 1, Qt::AlignCenter);
    layout->addWidget(buttons, 0, Qt::AlignRight);
}

void RoundTitleBar::setTitle(const QString &title)
{
    mTitleLabel->setText(title);
}

void RoundTitleBar::setCenterText(const QString &text)
{
    mCenterLabel->setText(text);
}

void RoundTitleBar::setTitleVisible(bool visible)
{
    mTitleLabel->setVisible(visible);
}

void RoundTitleBar::setHelpButtonVisible(bool visible)
{
    mHelpButton->setVisible(visible);
}

void RoundTitleBar::setMiniButtonVisible(bool visible)
{
    mMiniButton->setVisible(visible);
}

void RoundTitleBar::setMaxiButtonVisible(bool visible)
{
    mMaxiButton->setVisible(visible);
}

void RoundTitleBar::setMaximum(bool maximum)
{
    mMaximum = maximum;
    mMaxiButton->setIcon(QIcon(maximum ? QStringLiteral(":/timages/ic_restore.png")
                                       : QStringLiteral(":/timages/ic_maximum.png")));
}

void RoundTitleBar::setDraggable(bool draggable)
{
    mDraggable = draggable;
}

void RoundTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mPressPoint = event->pos();
}

void RoundTitleBar::mouseReleaseEvent(QMouseEvent *) {}

void RoundTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!mDraggable)
        return;
    QWidget *top = this;
    while (top->parentWidget())
        top = top->parentWidget();
    top->move(top->pos() + event->pos() - mPressPoint);
}

void RoundTitleBar::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
