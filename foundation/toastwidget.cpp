#include "foundation/toastwidget.h"

#include "foundation/scale.h"

#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ToastWidget::ToastWidget(const QString &text, QWidget *parent) : ShadowWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *label = new QLabel(text, mPanel);
    // Toasts may name files from outside (a phone's uploads): never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #5F5F5F; } ")
                             .arg(scaledFontPixelSize(24)));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(mPanel);
    layout->addWidget(label);
    // A longer text (file names) widens the toast up to twice its width, then wraps.
    // Measured in the style sheet's font, which the label takes only once shown.
    QFont font = label->font();
    font.setPixelSize(scaledFontPixelSize(24));
    const QFontMetrics metrics(font);
    const QMargins margins = layout->contentsMargins();
    const int sides = margins.left() + margins.right();
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int width = qBound(scaledInt(400), widest + sides + scaledInt(20), scaledInt(800));
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, width - sides, 100000), Qt::TextWordWrap | Qt::AlignCenter, text)
            .height();
    const int height = qMax(scaledInt(100), textHeight + margins.top() + margins.bottom() + scaledInt(20));
    mPanel->resize(width, height);
    resize(mPanel->size() + QSize(20, 20));
}

void ToastWidget::showShort(int ms)
{
    qInfo() << "showShort";
    if (!testAttribute(Qt::WA_Moved)) {
        QRect area;
        if (parentWidget())
            area = parentWidget()->window()->geometry();
        else if (QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid())
            move(area.center() - rect().center());
    }
    show();
    QTimer::singleShot(ms, this, &QWidget::close);
}
