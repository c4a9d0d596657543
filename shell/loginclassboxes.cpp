#include "shell/loginclassboxes.h"

#include "foundation/autotimeoutmessagebox.h"
#include "shell/loginflow.h"
#include "shell/loginwindowform.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>

LoginClassBoxes::LoginClassBoxes(LoginWindowForm &form, LoginFlow &flow, QWidget *window)
    : QObject(window), mForm(form), mFlow(flow), mWindow(window)
{
    connect(&flow, &LoginFlow::schools_offered, this, &LoginClassBoxes::onSchoolsOffered);
    connect(&flow, &LoginFlow::classes_offered, this, &LoginClassBoxes::onClassesOffered);
    connect(mForm.schoolBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LoginClassBoxes::onSchoolChosen);
    connect(mForm.btnConfirm, &QPushButton::clicked, this, &LoginClassBoxes::onConfirm);
}

void LoginClassBoxes::onSchoolsOffered(const QStringList &names)
{
    // Clearing selects nothing (index -1, no request); the first name inserted becomes current
    // and asks for its classes.
    mForm.schoolBox->clear();
    mForm.schoolBox->addItems(names);
    mForm.schoolBox->setCurrentIndex(0);
}

void LoginClassBoxes::onSchoolChosen(int index)
{
    qInfo() << "on_schoolBox_currentIndexChanged";
    mForm.classBox->clear();
    // No other school and no confirm until this school's classes are in: the cloud client keeps
    // only the last class list, whichever school it belongs to.
    if (mFlow.askClasses(index))
        Q_EMIT busy(true);
}

void LoginClassBoxes::onClassesOffered(const QStringList &names)
{
    mForm.classBox->clear();
    mForm.classBox->addItem(QStringLiteral("请选择班级"));
    mForm.classBox->addItems(names);
    mForm.classBox->show();
    mForm.btnConfirm->show();
    Q_EMIT busy(false);
}

void LoginClassBoxes::onConfirm()
{
    if (mForm.schoolBox->count() == 0 || mForm.classBox->count() == 0)
        return;
    const int classIndex = mForm.classBox->currentIndex();
    if (classIndex <= 0) {
        AutoTimeoutMessageBox::information(mWindow, QStringLiteral("提示"), QStringLiteral("请先选择班级"));
        return;
    }
    // The first entry asks for a choice; the classes follow it.
    if (mFlow.confirmClass(mForm.schoolBox->currentIndex(), classIndex - 1, mForm.schoolBox->currentText(),
                           mForm.classBox->currentText()))
        Q_EMIT busy(true);
}
