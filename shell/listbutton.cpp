#include "shell/listbutton.h"

#include "foundation/scale.h"
#include "shell/menuentry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QtMath>
#include <QLabel>
#include <QPixmap>

namespace {
const char kTileWhite[] = "rgb(255, 255, 255)";
const char kTileGreen[] = "rgb(68, 202, 135)";
// Captions longer than this wrap onto a second line in a taller tile.
constexpr int kOneLineTitle = 5;

// The height `lines` lines of the caption take in its font. The Chinese characters come from a
// fallback font whose line is taller than the named font's, so the line is measured laid out with
// them. At a small layout rate the designed height was less than that and cut the caption's foot.
int captionHeight(int fontPx, int lines)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(fontPx);
    QTextLayout layout(QStringLiteral("课堂Ag"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal height = QFontMetricsF(font).height();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        height = qMax(height, line.height());
    }
    layout.endLayout();
    return qCeil(height * lines);
}
} // namespace

ListButton::ListButton(QWidget *parent, MenuEntry *entry)
    : IWidget(parent), mIconLabel(new QLabel(this)), mTitleLabel(new QLabel(this)), mEntry(entry),
      mFontPx(scaledFontPixelSize(16))
{
    mIconLabel->setObjectName(QStringLiteral("icon"));
    mTitleLabel->setObjectName(QStringLiteral("title"));
    mIconLabel->setScaledContents(true);
    mTitleLabel->setAlignment(Qt::AlignCenter);
    mTitleLabel->setTextFormat(Qt::PlainText);
    mTitleLabel->setText(entry->title);

    if (entry->style == MenuEntry::InlineButton) {
        mTitleLabel->setGeometry(scaledInt(15), scaledInt(5), scaledInt(45), scaledInt(30));
        mTitleLabel->setStyleSheet(captionStyle(kTileWhite));
        mIconLabel->setGeometry(scaledInt(65), scaledInt(10), scaledInt(20), scaledInt(20));
        showIcon(entry->icon);
        setFixedSize(scaledInt(100), scaledInt(40));
        return;
    }

    mIconLabel->setGeometry(scaledInt(28), scaledInt(10), scaledInt(44), scaledInt(44));
    showIcon(entry->icon);
    mFontPx = scaledFontPixelSize(14);
    mTitleLabel->setStyleSheet(captionStyle(kTileWhite));
    const bool oneLine = entry->title.size() <= kOneLineTitle;
    mTitleLabel->setWordWrap(!oneLine);
    const int titleHeight = qMax(scaledInt(oneLine ? 20 : 40), captionHeight(mFontPx, oneLine ? 1 : 2));
    mTitleLabel->setGeometry(scaledInt(5), scaledInt(54), scaledInt(90), titleHeight);
    setFixedSize(scaledInt(100), qMax(scaledInt(oneLine ? 80 : 100), scaledInt(54) + titleHeight));
}

void ListButton::setText(QString text)
{
    mTitleLabel->setText(text);
}

QString ListButton::captionStyle(const char *color) const
{
    return QStringLiteral("QLabel { color: %1; font-family: Microsoft YaHei;font-size:%2px;}")
        .arg(QLatin1String(color))
        .arg(mFontPx);
}

void ListButton::showIcon(const QString &path)
{
    mIconLabel->setPixmap(QPixmap(path)); // own picture
}

void ListButton::mousePressEvent(QMouseEvent *event)
{
    IWidget::mousePressEvent(event);
    mTitleLabel->setStyleSheet(captionStyle(kTileGreen));
    if (!mEntry->pressedIcon.isEmpty())
        showIcon(mEntry->pressedIcon);
}

void ListButton::mouseReleaseEvent(QMouseEvent *event)
{
    IWidget::mouseReleaseEvent(event);
    mTitleLabel->setStyleSheet(captionStyle(kTileWhite));
    showIcon(mEntry->icon);
}
