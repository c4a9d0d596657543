#include "platform/webview/sslpage.h"

#include <QDebug>
#include <QWebEngineCertificateError>

SslPage::SslPage(QObject *parent) : QWebEnginePage(parent) {}

bool SslPage::certificateError(const QWebEngineCertificateError &error)
{
    qWarning().noquote() << "[cert error]" << error.errorDescription();
    return false;
}
