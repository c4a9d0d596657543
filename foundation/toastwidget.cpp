#include "foundation/toastwidget.h"

#include "foundation/scale.h"

#include <QDebug>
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
    auto *layout = new QVBoxLayout(mPanel);
    layout->addWidget(label);
    mPanel->resize(scaledInt(400), scaledInt(100));
    resize(mPanel->size() + QSize(20, 20));
}

void ToastWidget::showShort()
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
    QTimer::singleShot(1500, this, &QWidget::close);
}
