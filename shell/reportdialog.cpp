/*
 * Builds the problem report form and carries one upload at a time from the click to its outcome. A
 * click checks the input, gathers the report, shows a modal progress dialog and hands the bytes to
 * the network; the reply's signals then lead to the finished or the error slot. The submit button
 * is disabled in between, and each outcome must enable it again. `mReply` ties the steps together:
 * the click sets it, the error slot reads its message and the finished slot releases it.
 */
#include "shell/reportdialog.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/modalquestion.h"
#include "foundation/progressdialog.h"
#include "shell/problemreportupload.h"
#include "shell/shellclock.h"

#include <QDebug>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

ReportDialog::ReportDialog(const FeatureServices &services, QWidget *parent)
    : QDialog(parent), mServices(services)
{
    // Must come before the connection below, which needs the button.
    setupUi();
    setWindowTitle(QStringLiteral("问题反馈"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The slot's name fits Qt's connect-by-name pattern, but setupUi() never calls
    // connectSlotsByName(), so this connection is needed. Adding that call would run the slot
    // twice for each click.
    connect(btnSubmit, &QPushButton::clicked, this, &ReportDialog::on_btnSubmit_clicked);
}

void ReportDialog::setupUi()
{
    setObjectName(QStringLiteral("ReportDialog"));
    // Drawn at its designed size on every screen.
    resize(640, 480);

    label_3 = new QLabel(QStringLiteral("请输入您的手机号码和要上报的问题"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setGeometry(60, 30, 521, 51);
    label_3->setAlignment(Qt::AlignCenter);

    formLayoutWidget = new QWidget(this);
    formLayoutWidget->setObjectName(QStringLiteral("formLayoutWidget"));
    formLayoutWidget->setGeometry(10, 80, 611, 332);
    formLayout = new QFormLayout(formLayoutWidget);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setContentsMargins(0, 0, 0, 0);

    label = new QLabel(QStringLiteral("手机号码："), formLayoutWidget);
    label->setObjectName(QStringLiteral("label"));
    lineEdit = new QLineEdit(formLayoutWidget);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // The same length as ProblemReportUpload::check() asks for; change both together. What is left
    // for the check to refuse is a number too short or with a wrong first digit.
    lineEdit->setMaxLength(11);
    lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), lineEdit));
    formLayout->setWidget(0, QFormLayout::LabelRole, label);
    formLayout->setWidget(0, QFormLayout::FieldRole, lineEdit);

    label_2 = new QLabel(QStringLiteral("问题描述："), formLayoutWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    plainTextEdit = new QPlainTextEdit(formLayoutWidget);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    // Tab goes on to the submit button, as in the other fields, rather than into the text.
    plainTextEdit->setTabChangesFocus(true);
    formLayout->setWidget(1, QFormLayout::LabelRole, label_2);
    formLayout->setWidget(1, QFormLayout::FieldRole, plainTextEdit);

    btnSubmit = new QPushButton(QStringLiteral("提交"), this);
    btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    btnSubmit->setGeometry(547, 410, 75, 31);
}

void ReportDialog::on_btnSubmit_clicked()
{
    const QString phone = lineEdit->text().trimmed();
    const QString description = plainTextEdit->toPlainText();
    // Each refused input returns before the log is read or the button disabled, so the teacher can
    // correct it and submit again at once. For the phone the focus is set first, so that typing
    // can go on there after the box.
    switch (ProblemReportUpload::check(phone, description)) {
    case ProblemReportUpload::Input::NoPhone:
        lineEdit->setFocus();
        AutoTimeoutMessageBox::information(this, QStringLiteral("请输入"),
                                           QStringLiteral("请输入您的联系方式，以便回访。"));
        return;
    case ProblemReportUpload::Input::BadPhone:
        lineEdit->setFocus();
        AutoTimeoutMessageBox::information(this, QStringLiteral("请输入"),
                                           QStringLiteral("您输入的手机号不合法，请输入正确的手机号码。"));
        return;
    case ProblemReportUpload::Input::NoDetail:
        AutoTimeoutMessageBox::information(this, QStringLiteral("请输入"),
                                           QStringLiteral("请输入您要反馈的问题"));
        return;
    case ProblemReportUpload::Input::Ok:
        break;
    }

    // One moment serves both the log's date and the report's file name. Two clock reads around
    // midnight could send one day's log under the next day's name.
    const QDateTime now = ShellClock::now();
    const QString logPath = ProblemReportUpload::logFilePath(now.date());
    qInfo().noquote() << QStringLiteral("report log file: ") + logPath;
    const QByteArray content = ProblemReportUpload::content(
        ProblemReportUpload::readLog(logPath),
        ProblemReportUpload::currentContext(mServices.pcClass, mServices.classContext, mServices.platform), description);
    // Stops a second submit while this one runs. Any new way out below this line must enable the
    // button again, as the two outcome slots do.
    btnSubmit->setEnabled(false);

    const QUrl url = ProblemReportUpload::address(ProblemReportUpload::fileName(now, phone));
    if (!url.isValid()) {
        qWarning() << "no problem report server is configured (server.ini report/ftp_host)";
        // Called directly, as there is no reply to signal it: the button is enabled and the
        // teacher sees the same box as for a failed upload. The code given here goes only into the
        // log.
        onReportError(QNetworkReply::HostNotFoundError);
        return;
    }
    qInfo().noquote() << QStringLiteral("report upload: ") + ProblemReportUpload::displayAddress(url);

    mProgress = new ProgressDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    // Closing also deletes the dialog, later from the event loop. A failed upload may signal both
    // an error and the end, so close() can be reached twice; once the dialog is gone, Qt has
    // dropped its connections and the QPointer is null.
    mProgress->setAttribute(Qt::WA_DeleteOnClose);
    mProgress->setModal(true);
    mProgress->setCancelButtonVisible(false);
    mProgress->setText(QStringLiteral("正在提交，请稍候"));
    mProgress->show();

    // Made at the first upload and reused; as a child it goes with the dialog.
    if (!mNetwork)
        mNetwork = new QNetworkAccessManager(this);
    // An earlier reply whose end was never handled is released here before its pointer is
    // overwritten.
    if (mReply)
        mReply->deleteLater();
    // The network access manager keeps the bytes it is given, so the local `content` may go when
    // this method returns.
    mReply = mNetwork->put(QNetworkRequest(url), content);
    // The busy dialog goes before the outcome's box shows.
    connect(mReply, &QNetworkReply::finished, mProgress, &QWidget::close);
    // Slots run in the order they were connected. Connected before the close above, this one would
    // show its box while the progress dialog was still up.
    connect(mReply, &QNetworkReply::finished, this, &ReportDialog::onReportFinished);
    connect(mReply, &QNetworkReply::errorOccurred, mProgress, &QWidget::close);
    connect(mReply, &QNetworkReply::errorOccurred, this, &ReportDialog::onReportError);
}

void ReportDialog::onReportFinished()
{
    QNetworkReply *reply = mReply;
    if (!reply)
        return;
    // Not a plain delete: this slot runs inside the reply's own signal.
    reply->deleteLater();
    // Cleared before the success box shows, so that the next submit finds no old reply.
    mReply = nullptr;
    // A failure was already told by onReportError.
    if (reply->error() != QNetworkReply::NoError)
        return;
    qInfo() << "report uploaded";
    btnSubmit->setEnabled(true);
    ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("上报成功"),
                       QStringLiteral("您提交的问题已上报，我们会尽快处理"), QMessageBox::Ok);
}

// Serves the reply's error signal and also the case of no configured server, where there may be no
// reply; hence the null test on `mReply`. The reply is not released here: that is left to the
// finished slot or the next submit.
void ReportDialog::onReportError(QNetworkReply::NetworkError error)
{
    // The network's message may quote the whole address, account included.
    qWarning().noquote() << QStringLiteral("report upload failed: ") + QString::number(int(error)) +
                                (mReply ? QStringLiteral(" ") +
                                              ProblemReportUpload::masked(mReply->errorString())
                                        : QString());
    btnSubmit->setEnabled(true);
    ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("上报失败"),
                       QStringLiteral("抱歉，您提交的问题上报失败"), QMessageBox::Ok);
}
