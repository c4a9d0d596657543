/*
 * Builds a panel of badge quotas in one pass: the constructor takes the limits from the cloud
 * client once and fills a white panel with a title and three lines of text. Each line is put
 * together by lineHtml from coloured pieces made by quotaSpan. Nothing here refreshes the numbers,
 * so a changed quota shows only in a newly built widget.
 */
#include "rewards/badgelimitwidget.h"

#include "cloud/badgeapi.h"
#include "cloud/badgelimit.h"
#include "cloud/platmgr.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "shell/featureservices.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The text is escaped because the caption contains a configurable alias. Colour and text go in
// through one two-argument arg(), so a "%2" inside the text stays as written.
QString quotaSpan(const QString &text, const QString &colour)
{
    return QStringLiteral(
               "<span style=\"font-family:'Microsoft Yahei'; font-size:%1px; color:%2;\">%3</span>")
        .arg(scaledFontPixelSize(26))
        .arg(colour, text.toHtmlEscaped());
}

} // namespace

BadgeLimitWidget::BadgeLimitWidget(const FeatureServices &services, int width, int height, QWidget *parent)
    : MaskWidget(parent)
{
    setObjectName(QStringLiteral("badgeLimitWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString word = MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
    const BadgeLimit limit = services.platform.badges()->badgeLimit();

    // Half of each side makes a quarter of the area: 1920 by 1080 gives a panel of 960 by 540.
    mContent->resize(width / 2, height / 2);
    auto *panel = new QWidget(mContent);
    panel->setObjectName(QStringLiteral("limitPanel"));
    panel->setGeometry(0, 0, width / 2, height / 2);
    panel->setStyleSheet(QStringLiteral("border-radius: 15px; background-color: white;"));

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(scaledInt(80), scaledInt(40), scaledInt(80), scaledInt(40));
    layout->setSpacing(scaledInt(20));
    layout->setAlignment(Qt::AlignTop);

    auto *title = new QLabel(word + QStringLiteral("配额信息"), panel);
    title->setObjectName(QStringLiteral("labelTitle"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #333333; font: bold %1px Microsoft Yahei; }")
                             .arg(scaledFontPixelSize(26)));
    layout->addWidget(title, 0, Qt::AlignHCenter);

    const struct
    {
        QString name;
        QString caption;
        int issued;
        int max;
    } lines[] = {
        {QStringLiteral("labelWeek"), word + QStringLiteral("本周已颁发"), limit.issueWeekNum,
         limit.weekMaxNum},
        {QStringLiteral("labelMonth"), word + QStringLiteral("本月已颁发"), limit.issueMonthNum,
         limit.monthMaxNum},
        {QStringLiteral("labelDayNegative"), QStringLiteral("负面") + word + QStringLiteral("今日已颁发"),
         limit.issueDayNegativeNum, limit.dayMaxNegativeNum},
    };
    // Rich text is set explicitly, since one label mixes two colours.
    for (const auto &line : lines) {
        auto *label = new QLabel(panel);
        label->setObjectName(line.name);
        label->setTextFormat(Qt::RichText);
        label->setText(lineHtml(line.caption, line.issued, line.max));
        layout->addWidget(label);
    }
    resize(width, height);
}

// With 3 issued, a limit of 10 ends the line in "3/10", 0 in "3/0" and -1 in "3/无限制".
QString BadgeLimitWidget::lineHtml(const QString &caption, int issued, int limit)
{
    // Only a negative limit means none: a limit of 0 allows no badge at all.
    const QString max = limit < 0 ? QStringLiteral("无限制") : QString::number(limit);
    return quotaSpan(caption, QStringLiteral("#333333")) +
           quotaSpan(QString::number(issued), QStringLiteral("blue")) +
           quotaSpan(QStringLiteral("/"), QStringLiteral("#333333")) + quotaSpan(max, QStringLiteral("blue"));
}
