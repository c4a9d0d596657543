#include "quiz/griditem.h"

#include "foundation/elidedlabel.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"

GridItem::GridItem(const QString &name, const QPixmap &picture, QWidget *parent) : IWidget(parent)
{
    auto *image = new ILabel(this);
    image->setObjectName(QStringLiteral("image"));
    image->setBaseGeometry(scaledInt(5), scaledInt(5), scaledInt(117), scaledInt(155));
    image->setAlignment(Qt::AlignCenter);
    // The label follows the cell when the list window grows.
    image->setScaledContents(true);

    auto *label = new ILabel(this);
    label->setObjectName(QStringLiteral("label"));
    // Down to the cell's bottom: a 20-pixel row cut the tops off the characters of the name.
    label->setBaseGeometry(scaledInt(5), scaledInt(160), scaledInt(117), scaledInt(29));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(16));
    label->setBaseFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: rgb(240, 240, 240);"));
    mName = name;
    setElidedPlainText(label, name);
    setPicture(picture);
}

void GridItem::setPicture(const QPixmap &picture)
{
    if (picture.isNull())
        return;
    auto *image = findChild<ILabel *>(QStringLiteral("image"), Qt::FindDirectChildrenOnly);
    image->setPixmap(
        picture.scaled(scaledInt(117), scaledInt(155), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void GridItem::scale(float sx, float sy)
{
    IWidget::scale(sx, sy);
    for (const char *child : {"image", "label"}) {
        if (auto *label = findChild<ILabel *>(QLatin1String(child), Qt::FindDirectChildrenOnly))
            label->scale(sx, sy);
    }
    // The name is cut again for the label's new width and font.
    if (auto *label = findChild<ILabel *>(QStringLiteral("label"), Qt::FindDirectChildrenOnly))
        setElidedPlainText(label, mName);
}
