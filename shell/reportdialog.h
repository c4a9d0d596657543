#pragma once

#include "shell/featureservices.h"

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>

class ProgressDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// "问题反馈": the teacher leaves a phone number and a description, and the program puts a text
// file of today's log and a few lines of context on the support FTP server. The dialog stays
// open after either outcome, the text kept for another try.
class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportDialog(const FeatureServices &services, QWidget *parent = nullptr);

    QLineEdit *phoneEdit() const { return lineEdit; }
    QPlainTextEdit *descriptionEdit() const { return plainTextEdit; }
    QPushButton *submitButton() const { return btnSubmit; }

public Q_SLOTS:
    void on_btnSubmit_clicked();
    void onReportFinished();
    void onReportError(QNetworkReply::NetworkError error);

private:
    FeatureServices mServices;
    void setupUi();

    QLabel *label_3 = nullptr;
    QWidget *formLayoutWidget = nullptr;
    QFormLayout *formLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEdit = nullptr;
    QLabel *label_2 = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QPushButton *btnSubmit = nullptr;

    QNetworkAccessManager *mNetwork = nullptr;
    QPointer<QNetworkReply> mReply;
    QPointer<ProgressDialog> mProgress;
};
