#pragma once

#include <QWebEnginePage>

// A web page that refuses every certificate that does not verify: such a page does not load.
class SslPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit SslPage(QObject *parent = nullptr);

protected:
    // Logs "[cert error]" with the error's description and refuses the certificate.
    bool certificateError(const QWebEngineCertificateError &error) override;
};
