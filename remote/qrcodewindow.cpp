#include "remote/qrcodewindow.h"

#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "platform/qrwidget.h"
#include "remote/hostipv4list.h"
#include "remote/pairingcode.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>

namespace {

const QString kIpLabelSheet =
    QStringLiteral("QLabel { color: #333333; font-size:%1px; font-family:Microsoft YaHei;}");

// The largest pixel size from `px` down to `minPx` at which the text fits the width.
int pairingFitPixelSize(QFont font, const QString &text, int width, int px, int minPx)
{
    for (; px > minPx; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return px;
}

// The class name is what the teacher checks before scanning, and names run long: a title wider
// than the bar's room is set smaller, and only past a floor cut with an ellipsis, rather than
// losing its end under the close button.
void fitPairingTitle(RoundTitleBar *bar, const QString &title)
{
    bar->setTitle(title);
    QLabel *label = nullptr;
    for (QLabel *candidate : bar->findChildren<QLabel *>()) {
        if (candidate->text() == title)
            label = candidate;
    }
    if (!label || !bar->layout())
        return;
    bar->ensurePolished();
    label->ensurePolished();
    const int others = bar->layout()->sizeHint().width() - label->sizeHint().width();
    const int textWidth = label->fontMetrics().horizontalAdvance(title);
    const int room = bar->width() - others - (label->sizeHint().width() - textWidth);
    if (textWidth <= room || room <= 0)
        return;
    const QFont font = label->font();
    if (font.pixelSize() <= 0)
        return;
    const int px = pairingFitPixelSize(font, title, room, font.pixelSize(), scaledFontPixelSize(16));
    static const QRegularExpression fontSize(QStringLiteral("font-size:\\s*\\d+px"));
    label->setStyleSheet(label->styleSheet().replace(fontSize, QStringLiteral("font-size:%1px").arg(px)));
    QFont fitted = font;
    fitted.setPixelSize(px);
    bar->setTitle(QFontMetrics(fitted).elidedText(title, Qt::ElideRight, room));
}

} // namespace

QRcodeWindow::QRcodeWindow(const QString &className, const QString &groupId, int port, QWidget *parent)
    : ShadowWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);

    auto *titleBar = new RoundTitleBar(mPanel);
    titleBar->setObjectName(QStringLiteral("title_bar"));
    titleBar->setGeometry(0, 0, scaledInt(400), scaledInt(50));
    fitPairingTitle(titleBar, className.isEmpty() ? QStringLiteral("请扫描二维码")
                                                  : QStringLiteral("扫描二维码连接:") + className);
    titleBar->setDraggable(true);
    connect(titleBar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    const QString ipList = hostIPv4List();

    // The address line and the code sit on the window itself, above the panel. A PC with many
    // adapters gets a smaller line rather than addresses cut off at both ends.
    const QString ipText = QStringLiteral("本机IP:") + ipList;
    auto *ipLabel = new QLabel(ipText, this);
    ipLabel->setObjectName(QStringLiteral("ip_label"));
    ipLabel->setGeometry(0, scaledInt(60), scaledInt(400), scaledInt(40));
    ipLabel->setAlignment(Qt::AlignCenter);
    ipLabel->setStyleSheet(kIpLabelSheet.arg(scaledFontPixelSize(20)));
    ipLabel->ensurePolished();
    const int ipRoom = ipLabel->contentsRect().width();
    QFont ipFont = ipLabel->font();
    ipFont.setPixelSize(
        pairingFitPixelSize(ipFont, ipText, ipRoom, scaledFontPixelSize(20), scaledFontPixelSize(12)));
    ipLabel->setStyleSheet(kIpLabelSheet.arg(ipFont.pixelSize()));
    ipLabel->setText(QFontMetrics(ipFont).elidedText(ipText, Qt::ElideRight, ipRoom));

    auto *code = new QRWidget(this);
    code->setObjectName(QStringLiteral("qr_code"));
    code->setGeometry(scaledInt(150) / 2 + scaledInt(15), scaledInt(110), scaledInt(250), scaledInt(250));
    if (ipList.isEmpty())
        code->hide();
    else
        code->setString(pairingCode(ipList, className, groupId, port));

    // The 20 is the shadow's margin around the panel, the same at every scale.
    mPanel->setFixedSize(scaledInt(400), scaledInt(380));
    setFixedSize(mPanel->width() + 20, mPanel->height() + 20);
}
