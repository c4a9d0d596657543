/*
 * Lists the teachers by real name and passes the user id of the chosen one to the platform client.
 * Row n of the list is entry n of mAuthorizers, so sorting or filtering the list alone would
 * choose the wrong teacher.
 */
#include "shell/authorizerselectdialog.h"

#include "cloud/platmgr.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>

AuthorizerSelectDialog::AuthorizerSelectDialog(PlatMgr &platform, const QList<Authorizer> &authorizers,
                                               QWidget *parent)
    : QDialog(parent), mPlatform(platform), mAuthorizers(authorizers)
{
    setObjectName(QStringLiteral("AuthorizerSelectDialog"));
    resize(320, 240);

    mLabel = new QLabel(QStringLiteral("请选择授权老师"), this);
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setGeometry(30, 10, 261, 31);
    mLabel->setAlignment(Qt::AlignCenter);
    mLabel->setStyleSheet(QStringLiteral("color:black;font:17px Microsoft Yahei;"));

    mListWidget = new QListWidget(this);
    mListWidget->setObjectName(QStringLiteral("listWidget"));
    mListWidget->setGeometry(30, 60, 261, 121);
    for (const Authorizer &a : qAsConst(mAuthorizers))
        mListWidget->addItem(a.realName);
    // Lets OK work without a click in the list; an empty list has no current row.
    if (mListWidget->count() > 0)
        mListWidget->setCurrentRow(0);

    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setGeometry(10, 200, 301, 32);
    // The result first, then the choice: both are settled before exec() returns.
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected by hand, as nothing here calls connectSlotsByName; adding that call would report
    // the choice twice.
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &AuthorizerSelectDialog::on_buttonBox_accepted);
}

void AuthorizerSelectDialog::on_buttonBox_accepted()
{
    qInfo() << "accepted";
    const int row = mListWidget->currentRow();
    // accept() has already run here, so an accepted result alone does not prove that a teacher was
    // chosen.
    if (row < 0 || row >= mAuthorizers.size()) {
        qWarning() << "no authoriser chosen";
        return;
    }
    mPlatform.choose_authorizer(mAuthorizers.at(row).userId);
}
