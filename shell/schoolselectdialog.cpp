/*
 * Shows a title, a drop-down of names and one button, all placed by hand at scaled sizes. The
 * button only logs the index and accepts; the choice itself stays in the combo box, where
 * currentIndex() reads it, so the dialog object must still exist when the caller asks.
 */
#include "shell/schoolselectdialog.h"

#include "foundation/scale.h"
#include "shell/greencombostyle.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>

SchoolSelectDialog::SchoolSelectDialog(const QString &title, const QStringList &names, QWidget *parent)
    : QDialog(parent)
{
    // A title bar without buttons: the only way on is a choice (Escape keeps the one shown).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("SchoolSelectDialog"));
    // Fixed, because the children have set geometries and no layout would move them.
    setFixedSize(scaledSize(QSize(433, 298)));
    setStyleSheet(QStringLiteral("QDialog { background-color:white; }"));
    setWindowTitle(title);

    mLabelTitle = new QLabel(title, this);
    mLabelTitle->setObjectName(QStringLiteral("labelTitle"));
    mLabelTitle->setGeometry(scaledRect(QRect(20, 20, 401, 41)));
    mLabelTitle->setAlignment(Qt::AlignCenter);
    mLabelTitle->setStyleSheet(
        QStringLiteral("color:#333333;\nfont-size:%1px;\nfont-family:Microsoft YaHei;\n")
            .arg(scaledFontPixelSize(20)));

    mComboBox = new QComboBox(this);
    mComboBox->setObjectName(QStringLiteral("comboBox"));
    mComboBox->setGeometry(scaledRect(QRect(60, 110, 321, 41)));
    applyGreenComboBoxStyle(mComboBox);
    // Filling the empty box makes the first name current, so index 0 is the answer if nothing is
    // touched; an empty list leaves -1.
    mComboBox->addItems(names);

    mBtnOK = new QPushButton(QStringLiteral("确定"), this);
    mBtnOK->setObjectName(QStringLiteral("btnOK"));
    mBtnOK->setGeometry(scaledRect(QRect(130, 210, 181, 44)));
    // The radius is half the button's height, 22 of 44, which gives round ends; change the two
    // together.
    mBtnOK->setStyleSheet(
        QStringLiteral("QPushButton { border: none;\nborder-radius: %1px;\nbackground-color:#00BA7C;"
                       "\ncolor:white;\nfont-size:%2px;\nfont-family:Microsoft YaHei;}"
                       "\nQPushButton:pressed { background-color:#00FF7C; }\n")
            .arg(scaledInt(22))
            .arg(scaledFontPixelSize(18)));
    connect(mBtnOK, &QPushButton::clicked, this, &SchoolSelectDialog::on_btnOK_clicked);
}

int SchoolSelectDialog::currentIndex() const
{
    // The names are added unsorted, so this index also fits the list the caller passed in.
    return mComboBox->currentIndex();
}

void SchoolSelectDialog::on_btnOK_clicked()
{
    qInfo().noquote().nospace() << "on_btnOK_clicked : " << currentIndex();
    accept();
}
