// Class configuration: the school and class boxes. The flow offers the teacher's schools and a
// school's classes; each entry stands for what the flow offered when the box was filled. The
// confirm hands the chosen entries to the flow, which takes the class once its roster is in use
// and tells the caller the class through config_class.
#include "shell/loginwindow.h"

#include "foundation/autotimeoutmessagebox.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>

void LoginWindow::onSchoolsOffered(const QStringList &names)
{
    // Clearing selects nothing (index -1, no request); the first name inserted becomes current
    // and asks for its classes.
    mForm.schoolBox->clear();
    mForm.schoolBox->addItems(names);
    mForm.schoolBox->setCurrentIndex(0);
}

void LoginWindow::on_schoolBox_currentIndexChanged(int index)
{
    qInfo() << "on_schoolBox_currentIndexChanged";
    mForm.classBox->clear();
    // No other school and no confirm until this school's classes are in: the cloud client keeps
    // only the last class list, whichever school it belongs to.
    if (mFlow.askClasses(index))
        setBusy(true);
}

void LoginWindow::onClassesOffered(const QStringList &names)
{
    mForm.classBox->clear();
    mForm.classBox->addItem(QStringLiteral("请选择班级"));
    mForm.classBox->addItems(names);
    mForm.classBox->show();
    mForm.btnConfirm->show();
    setBusy(false);
}

void LoginWindow::on_btnConfirm_clicked()
{
    if (mForm.schoolBox->count() == 0 || mForm.classBox->count() == 0)
        return;
    const int classIndex = mForm.classBox->currentIndex();
    if (classIndex <= 0) {
        AutoTimeoutMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("请先选择班级"));
        return;
    }
    // The first entry asks for a choice; the classes follow it.
    if (mFlow.confirmClass(mForm.schoolBox->currentIndex(), classIndex - 1, mForm.schoolBox->currentText(),
                           mForm.classBox->currentText()))
        setBusy(true);
}

void LoginWindow::onClassTaken(const QString &name, const QString &classId, const QString &rosterPath)
{
    Q_UNUSED(rosterPath)
    Q_EMIT config_class(name, classId);
}
