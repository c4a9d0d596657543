#include "shell/updatetipwindow.h"

#include "foundation/keyboarduse.h"
#include "foundation/scale.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

UpdateTipWindow::UpdateTipWindow(QString version, QString desc, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("UpdateTipWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("版本升级"));
    setFixedSize(scaledSize(QSize(698, 452)));

    btnConfirm = new QPushButton(QStringLiteral("现在升级"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setGeometry(scaledRect(QRect(250, 390, 191, 41)));
    btnCancel = new QPushButton(QStringLiteral("暂不升级"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    KeyboardUse::markCancel(btnCancel);
    btnCancel->setGeometry(scaledRect(QRect(550, 400, 81, 31)));

    label = new QLabel(QStringLiteral("发现新版本") + version + QStringLiteral("，是否升级？"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(scaledRect(QRect(20, 20, 661, 41)));
    label->setAlignment(Qt::AlignCenter);
    // The platform's texts as they are: markup in a version name or release notes is not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);

    // Release notes can run longer than their box: they scroll rather than being cut off.
    auto *descArea = new QScrollArea(this);
    descArea->setGeometry(scaledRect(QRect(20, 71, 661, 301)));
    descArea->setFrameShape(QFrame::NoFrame);
    descArea->setWidgetResizable(true);
    descArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelDesc = new QLabel(desc);
    labelDesc->setObjectName(QStringLiteral("labelDesc"));
    labelDesc->setTextFormat(Qt::PlainText);
    labelDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelDesc->setWordWrap(true);
    descArea->setWidget(labelDesc);

    // The offer comes by itself, while the teacher types in another program or a clicker steps
    // through slides: it leaves the keyboard where it is, and once the teacher is in it a stray
    // Space or Return accepts nothing: the notes have the focus first, the buttons take a key
    // only when the teacher has moved to them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (QPushButton *button : {btnConfirm, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    descArea->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(descArea, btnConfirm);
    setTabOrder(btnConfirm, btnCancel);
    descArea->setFocus();

    connect(btnConfirm, &QPushButton::clicked, this, [this] {
        Q_EMIT confirm();
        close();
    });
    // Shown: where no window manager draws a title bar, its close button is not there to decline with.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void UpdateTipWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape declines, as the window's close button does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
