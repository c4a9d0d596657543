// What the window shows of the login's answers and its class loading: the refusals and failures
// the flow tells (the form comes back for another attempt), the school the teacher picks among
// several, and the close once everything is in.
#include "shell/loginwindow.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/menualiasmap.h"
#include "foundation/modalquestion.h"
#include "shell/schoolselectdialog.h"

#include <QDebug>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

void LoginWindow::onLoginRefused(const QString &msg, bool platformConfigured)
{
    QPointer<LoginWindow> self(this);
    setBusy(false);
    // What to configure, and where, stays until it is read; other failures close by themselves.
    if (!platformConfigured)
        ModalQuestion::ask(this, QMessageBox::Warning, QStringLiteral("登录结果"),
                           QStringLiteral("登录失败:") + msg, QMessageBox::Ok, QMessageBox::Ok);
    else
        AutoTimeoutMessageBox::warning(this, QStringLiteral("登录结果"), QStringLiteral("登录失败:") + msg);
    if (self)
        mForm.btnLogin->setEnabled(true);
}

void LoginWindow::onLoginAccepted()
{
    if (mFlow.loginKind() == LoginFlow::LoginKind::Password)
        rememberAccount(mForm.editUserName->text().trimmed(), mForm.editPassword->text().trimmed());
}

void LoginWindow::onSchoolWanted(const QStringList &names)
{
    QPointer<SchoolSelectDialog> dialog =
        new SchoolSelectDialog(QStringLiteral("请选择所在校区"), names, this);
    // Closed meanwhile (another login window opened): the dialog went with the window, and the
    // flow with it.
    if (ModalQuestion::exec(dialog, {this}) == ModalQuestion::Gone || !dialog)
        return;
    // Escape and OK alike: the school shown is taken.
    mFlow.takeSchool(dialog->currentIndex());
}

void LoginWindow::onRefused(LoginFlow::Refusal why)
{
    QPointer<LoginWindow> self(this);
    switch (why) {
    case LoginFlow::Refusal::NoSchools:
    case LoginFlow::Refusal::InvalidSchool:
        AutoTimeoutMessageBox::warning(this, QStringLiteral("错误"),
                                       why == LoginFlow::Refusal::NoSchools ? QStringLiteral("学校列表为空")
                                                                            : QStringLiteral("学校无效"));
        if (self)
            setBusy(false);
        return;
    case LoginFlow::Refusal::AgentNotAuthorised:
        setBusy(false);
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QStringLiteral("您未被授权颁发") +
                                               MenuAliasMap::instance()->alias(QStringLiteral("小红花")));
        return;
    case LoginFlow::Refusal::ConfigNoSchools:
    case LoginFlow::Refusal::ConfigBadSchools: {
        const QString problem = why == LoginFlow::Refusal::ConfigBadSchools
                                    ? QStringLiteral("您可管理的班级数据存在问题")
                                    : QStringLiteral("您暂时无可管理的班级，请在平台添加");
        qWarning().noquote() << QStringLiteral("class configuration: ") + problem;
        // The form comes back for another login (nothing is busy when the caller's session had
        // no school to offer).
        setBusy(false);
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"), problem);
        return;
    }
    case LoginFlow::Refusal::ConfigNoClasses:
        setBusy(false);
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                       QStringLiteral("您可管理的班级列表为空"));
        return;
    }
}

void LoginWindow::onFailed(const QString &title, const QString &text)
{
    setBusy(false);
    AutoTimeoutMessageBox::warning(this, title, text);
}

void LoginWindow::onLoaded()
{
    close();
    Q_EMIT logged_in();
}
