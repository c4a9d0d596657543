#include "roster/helptipcontent.h"

#include "foundation/scale.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

void fillHelpTipContent(QWidget *content, const QSize &designSize,
                        const QList<QPair<QString, QString>> &lines)
{
    content->setObjectName(QStringLiteral("helpContent"));
    content->setFixedSize(scaledSize(designSize));
    content->setStyleSheet(
        QStringLiteral("QWidget#helpContent { background-color: white; border-radius: %1px; }")
            .arg(scaledInt(15)));
    const QString font =
        QStringLiteral("font: %1px \"Microsoft Yahei\"; color: #333333; background: transparent;")
            .arg(scaledFontPixelSize(26));

    auto *layout = new QVBoxLayout(content);
    layout->setAlignment(Qt::AlignTop);
    const int margin = scaledInt(40);
    // The lines stand at the top; the room below them is only a margin where the tip is full. On a
    // small screen the rounded sizes leave the last line short of a pixel or two: half the margin
    // below gives it that room without moving anything.
    layout->setContentsMargins(margin, margin, margin, margin / 2);
    layout->setSpacing(scaledInt(20));

    auto *heading = new QLabel(QStringLiteral("操作提示"), content);
    heading->setObjectName(QStringLiteral("labelHeading"));
    heading->setStyleSheet(font);
    layout->addWidget(heading);

    for (const auto &line : lines) {
        auto *label = new QLabel(content);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setStyleSheet(font);
        label->setText(QStringLiteral("<span style=\"font-weight:bold;\">%1</span><span>%2</span>")
                           .arg(line.first.toHtmlEscaped(), line.second.toHtmlEscaped()));
        layout->addWidget(label);
    }
}
