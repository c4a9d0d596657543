/*
 * Builds a dimmed full-screen window with a white sheet of rules on it, all within the
 * constructor. The constructor sizes the mask, buildSheet lays the title and the scrolling
 * sections on it, and buildLevelTable turns the rows of levelRows into widgets. The wording is
 * fixed text apart from one aliased word, while the table follows the pet settings as they are at
 * that moment; nothing here updates an open page when they change.
 */
#include "rewards/petruleview.h"

#include "cloud/growrule.h"
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/platmgr.h"
#include "foundation/compositorshape.h"
#include "foundation/iwidget.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/touchscrollarea.h"
#include "rewards/petmgr.h"
#include "rewards/petsheettitle.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

// Named for the rules page: the folder compiles as one unit with the other reward windows.
namespace {

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
QLabel *ruleHeading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(
        QStringLiteral("QLabel { margin-left: %1px; font: bold %2px Microsoft Yahei; color: #F25B00; }")
            .arg(scaledInt(40))
            .arg(scaledFontPixelSize(20)));
    return label;
}

QLabel *ruleParagraph(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // One arg() call replaces every %1, so the first value sets both the left and the right margin
    // and the second goes to the font size.
    label->setStyleSheet(
        QStringLiteral(
            "QLabel { margin-left: %1px; margin-right: %1px; font: %2px Microsoft Yahei; color: #333333; }")
            .arg(scaledInt(80))
            .arg(scaledFontPixelSize(20)));
    return label;
}

QLabel *ruleLevelLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedWidth(scaledInt(100));
    // The border is switched off explicitly because the cell around this label has a style without
    // a selector, which Qt applies to its children too. Without this, each level text would get a
    // frame of its own.
    label->setStyleSheet(QStringLiteral("QLabel { color: #333333; font: %1px Microsoft Yahei; border: none;}")
                             .arg(scaledFontPixelSize(16)));
    return label;
}

} // namespace

// Joins both kinds of rule into one list, so that a single loop words and colours the rows.
// Neither the order nor gaps between the rules are checked: the rows come out as the settings list
// them. With no growth rules the table still has its adoption row.
QList<PetRuleView::LevelRow> PetRuleView::levelRows(const GrowRule &adoptRule,
                                                    const QList<GrowRule> &growRules, int maxLevel)
{
    QList<GrowRule> rules{adoptRule};
    rules += growRules;
    QList<LevelRow> rows;
    for (int i = 0; i < rules.size(); ++i) {
        const GrowRule &rule = rules.at(i);
        LevelRow row;
        row.from = QStringLiteral("Lv.%1").arg(rule.low);
        // A rule from 0 to 1 reads "Lv.0" and "Lv.1(领养)"; with maxLevel 8, one from 7 to 8 ends in
        // "Lv.8(养成)". The test for 1 comes first, so a maxLevel of 1 would still be worded as the
        // adoption.
        if (rule.high == 1)
            row.to = QStringLiteral("Lv.%1(领养)").arg(1);
        else if (rule.high == maxLevel)
            row.to = QStringLiteral("Lv.%1(养成)").arg(rule.high);
        else
            row.to = QStringLiteral("Lv.%1").arg(rule.high);
        row.score = QString::number(rule.score);
        // Stripes by position, not by level: the adoption row at index 0 is white, the next one
        // tinted, and so on.
        row.colour = i % 2 == 0 ? QStringLiteral("#FFFFFF") : QStringLiteral("#FFF0E6");
        rows << row;
    }
    return rows;
}

PetRuleView::PetRuleView(const FeatureServices &services, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mServices(services)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the object, so it has to be created with new, and a pointer kept to it
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a compositing manager the screen is dimmed in a picture of it, not blacked out.
    CompositorShape::keepScreenBehind(this);

    const int width = Settings::instance()->screenWidth();
    const int height = Settings::instance()->usableScreenHeight();
    auto *mask = new IWidget(this);
    mask->setObjectName(QStringLiteral("ruleMask"));
    // Qt reads eight hex digits as alpha first: 80 is about half opaque, over black.
    mask->setStyleSheet(QStringLiteral("background-color: #80000000; "));
    // The mask needs its final size before buildSheet runs, which centres and limits the sheet by
    // its parent's width and height.
    mask->setGeometry(0, 0, width, height);
    connect(mask, &IWidget::clicked, this, &QWidget::close);
    qDebug().noquote().nospace() << "petlevelupview w: " << width << " h: " << height;

    buildSheet(mask);
    // The window takes the same size as the mask, so the dimming covers it entirely; only the
    // origin comes from the usable area.
    setGeometry(QRect(ScreenPlacement::usableArea().topLeft(), QSize(width, height)));
}

QWidget *PetRuleView::buildSheet(QWidget *parent)
{
    // Its own clicks stop here, so that only the dimmed area around it closes the page.
    auto *sheet = new IWidget(parent);
    sheet->setObjectName(QStringLiteral("ruleSheet"));
    sheet->setStyleSheet(QStringLiteral("background: white; border-radius: 16px;"));
    // Centred, and no taller than the page: on a 1920-pixel screen that is (390, 20) and 1140 x 1000
    // exactly, while on a smaller one the stepped scale would otherwise push the sheet past the
    // screen's right and lower edges.
    const int top = scaledInt(20);
    const int sheetWidth = scaledInt(1140);
    // With `top` at 20, a page 700 high limits the sheet to 660, which leaves 20 free above and
    // below.
    sheet->setGeometry((parent->width() - sheetWidth) / 2, top, sheetWidth,
                       qMin(scaledInt(1000), parent->height() - 2 * top));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(scaledInt(30), 0, scaledInt(20), 0);
    QLabel *title = PetSheetTitle::label(QStringLiteral("萌宠乐园规则说明"), "red");
    title->setObjectName(QStringLiteral("labelTitle"));
    titleRow->addWidget(title);
    // `this` is passed rather than `sheet`, so the cross closes the whole window and not just the
    // white panel. The call also puts the title row into the layout, so it must come before the
    // sections are added.
    PetSheetTitle::finish(this, titleRow, layout);

    // The sections scroll under the title, with a thin bar in sight, when a small screen or a
    // tall font leaves them too little room; where they fit, nothing moves.
    auto *area = new TouchScrollArea;
    area->setObjectName(QStringLiteral("ruleSections"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->showThinScrollBar(QColor(0, 0, 0, 80));
    // The inner widget follows the area's width, so the paragraphs wrap to it; the horizontal bar
    // is off, and text wider than the area would have no bar to reach it.
    area->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *sections = new QVBoxLayout(inner);
    sections->setContentsMargins(0, 0, 0, 0);
    const QString badgeWord = MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
    sections->addWidget(ruleHeading(QStringLiteral("一、什么是萌宠乐园？")));
    QLabel *first = ruleParagraph(
        QStringLiteral(
            "萌宠乐园是ZerbinTavoro中的趣味成长激励功能。每位同学都可以领养一只属于自己的虚拟宠物，通过良"
            "好的课堂表现、按时完成作业、积极回答问题等方式获得积分，帮助宠物一步步成长、进化。系统自动将颁"
            "发%1获得的积分自动同步成宠物积分。")
            .arg(badgeWord));
    first->setObjectName(QStringLiteral("labelRule1"));
    sections->addWidget(first);

    sections->addWidget(ruleHeading(QStringLiteral("二、宠物成长体系")));
    sections->addWidget(ruleParagraph(QStringLiteral(
        "宠物成长共分为8个等级，领养时当前可用积分达到0->1级所需积分方可领养，达到最高等级后宠物即可“养成”"
        "，“养成”时获得一枚专属“萌宠徽章”，同时可以重新选择一只新宠物，开始再次养成。宠物每升一级，外形"
        "都会发生变化，等级越高越酷炫。")));
    // The alignment keeps the fixed-width table in the middle instead of at the left of its row.
    sections->addWidget(buildLevelTable(), 0, Qt::AlignHCenter);

    sections->addWidget(ruleHeading(QStringLiteral("三、宠物的健康与状态管理")));
    sections->addWidget(ruleParagraph(QStringLiteral(
        "为了让宠物健康成长，学生需要积极表现获取积分来“照顾”它。除了正常生长状态之外，宠物还有生病状态（"
        "若当前等级下，积分为负分，则宠物为生病状态。积分转正后，宠物状态恢复为正常生长），主要目的是引导"
        "大家持续保持良好的学习习惯。")));

    sections->addWidget(ruleHeading(QStringLiteral("四、温馨提示")));
    auto *last =
        new QLabel(QStringList{QStringLiteral("萌宠乐园的设计初衷，是希望大家在快乐中养成好习惯。"),
                               QStringLiteral(" 1. 不必过度追求升级速度，重要的是每天坚持进步一点点；"),
                               QStringLiteral(" 2. 如果对规则有疑问，可随时向客服老师咨询。")}
                       .join(QStringLiteral("\r\n")));
    last->setObjectName(QStringLiteral("labelRule4"));
    last->setWordWrap(true);
    last->setAlignment(Qt::AlignLeft);
    // Values go in by marker number, not by place in the text: the third one, 50, is the bottom
    // margin although %3 stands before %2.
    last->setStyleSheet(
        QStringLiteral("QLabel { margin-left: %1px; margin-bottom: %3px; font: %2px Microsoft Yahei; "
                       "color: #333333; }")
            .arg(scaledInt(80))
            .arg(scaledFontPixelSize(20))
            .arg(scaledInt(50)));
    sections->addWidget(last);
    area->setWidget(inner);
    // The stretch gives the sections all the height the title row and the bottom gap leave.
    layout->addWidget(area, 1);
    // The bar ends above the sheet's rounded corner.
    layout->addSpacing(scaledInt(16));
    return sheet;
}

QWidget *PetRuleView::buildLevelTable()
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("levelTable"));
    // The size does not depend on the number of rules: header and rows share the 352, so more
    // rules make lower rows.
    frame->setFixedSize(scaledInt(400), scaledInt(352));
    frame->setStyleSheet(QStringLiteral("border: 2px solid #FFB374; border-radius: 0px; }"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString headerStyle =
        QStringLiteral(
            "QLabel { color: white; background: #FF8B3E; font: %1px Microsoft Yahei; border: 1px solid "
            "#FFB374;}")
            .arg(scaledFontPixelSize(20));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // The stretches 5 and 3 are repeated in each row below and must change together, or the header
    // no longer lines up with its columns. Of a width of 400 they give about 250 and 150.
    for (const auto &[text, stretch] : {std::pair<QString, int>{QStringLiteral("升级"), 5},
                                        std::pair<QString, int>{QStringLiteral("所需积分"), 3}}) {
        auto *label = new QLabel(text);
        label->setStyleSheet(headerStyle);
        label->setAlignment(Qt::AlignCenter);
        header->addWidget(label, stretch);
    }
    column->addLayout(header);

    // pets() is dereferenced without a check, so the platform must have its pet client before this
    // page is opened.
    const PetConfig &config = mServices.platform.pets()->petConfig();
    const QList<LevelRow> rows =
        levelRows(config.adoptRule, config.growRules, PetMgr(*mServices.platform.pets()).maxLevel());
    for (const LevelRow &row : rows) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);

        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("levelCell"));
        cell->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #FFB374;").arg(row.colour));
        auto *cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(2, 2, 2, 2);
        cellRow->setSpacing(scaledInt(10));
        cellRow->addStretch();
        QLabel *from = ruleLevelLabel(row.from);
        from->setObjectName(QStringLiteral("labelFrom"));
        // Both level labels have the same fixed width. With this one aligned right and the other
        // left, the texts sit close to the arrow, and the arrows of all rows stand in one line.
        from->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cellRow->addWidget(from);
        auto *arrow = new QLabel;
        arrow->setStyleSheet(QStringLiteral("QLabel { border: none;}"));
        arrow->setFixedSize(scaledInt(19), scaledInt(13));
        arrow->setScaledContents(true);
        arrow->setPixmap(QPixmap(QStringLiteral(":/pet/images/pet_upgrade_arrow.png")));
        cellRow->addWidget(arrow);
        QLabel *to = ruleLevelLabel(row.to);
        to->setObjectName(QStringLiteral("labelTo"));
        cellRow->addWidget(to);
        cellRow->addStretch();
        line->addWidget(cell, 5);

        auto *score = new QLabel(row.score);
        score->setObjectName(QStringLiteral("labelScore"));
        score->setAlignment(Qt::AlignCenter);
        // The score takes the same colour as the level cell, so the stripe runs across the whole
        // row.
        score->setStyleSheet(
            QStringLiteral("QLabel { color: #333333; background: %2; font: %1px Microsoft Yahei; "
                           "border: 1px solid #FFB374;}")
                .arg(scaledFontPixelSize(16))
                .arg(row.colour));
        line->addWidget(score, 3);
        column->addLayout(line);
    }
    return frame;
}
