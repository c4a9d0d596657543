/*
 * Builds a help dialog round a sample made of fixed figures, with a text that explains the same
 * figures. The constructor sizes the content and adds the title bar, then fills the rest through
 * one of two builders, chosen by petMode. Both builders use the same sample student name and
 * assemble their explanation from coloured spans. The figures appear once as data for the sample
 * and again as literals in the text, so the two must be changed together.
 */
#include "rewards/helpselector.h"

#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/student.h"
#include "rewards/petbean.h"
#include "rewards/petitem.h"
#include "roster/studentitem.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes one coloured run of rich text; callers join several to highlight single figures within a
// sentence. The size is filled in first, then colour and text in one two-argument call, so that a
// "%3" inside the colour cannot be taken for the text's place. The text is escaped, so callers
// pass plain words.
QString helpSpan(const QString &text, const QString &colour, int px)
{
    return QStringLiteral(
               "<span style=\"font-family:'Microsoft Yahei'; font-size:%1px; color:%2;\">%3</span>")
        .arg(scaledFontPixelSize(px))
        .arg(colour, text.toHtmlEscaped());
}

} // namespace

HelpSelector::HelpSelector(const FeatureServices &services, bool petMode, QWidget *parent)
    : MaskWidget(parent), mServices(services)
{
    setObjectName(QStringLiteral("helpSelector"));
    // Closing destroys the dialog, so it has to be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    const int width = scaledInt(petMode ? 1000 : 500);
    // The heights include the 50-unit title bar: in pet mode 680 leaves 630 for the panel below
    // it.
    mContent->resize(width, scaledInt(petMode ? 680 : 460));

    auto *bar = new RoundTitleBar(mContent);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setGeometry(0, 0, width, scaledInt(50));
    bar->setTitle(QStringLiteral("分值说明"));
    connect(bar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    if (petMode)
        buildPetHelp();
    else
        buildTileHelp();
    // The dialog itself takes the size of its content, which must therefore be set before this.
    resize(mContent->size());
}

QString HelpSelector::sampleName()
{
    return QStringLiteral("张明");
}

void HelpSelector::buildPetHelp()
{
    auto *panel = new QWidget(mContent);
    panel->setObjectName(QStringLiteral("helpPanel"));
    // Starts right under the title bar and fills the rest of the content: 50 + 630 = 680.
    panel->setGeometry(scaledRect(QRect(0, 50, 1000, 630)));
    auto *layout = new QVBoxLayout(panel);
    const int margin = scaledInt(20);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(scaledInt(20));

    auto *intro = new QLabel(panel);
    intro->setObjectName(QStringLiteral("labelIntro"));
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("QLabel { color: #333333; font: %1px Microsoft Yahei; }")
                             .arg(scaledFontPixelSize(20)));
    intro->setText(QStringLiteral(
        "1、本评价系统包含【常规模式】和【萌宠乐园】两种模式，点击下方【萌宠乐园/常规模式】图标进行切换。\n"
        "2、常规模式下，界面显示学生头像、本学期获得的总积分以及评价数量。\n"
        "3、萌宠乐园模式下，分值说明如下："));
    layout->addWidget(intro);

    // Level 2, 10 of 30 points and 3 raised pets are the figures that the explanation below spells
    // out.
    PetBean bean;
    bean.name = sampleName();
    bean.sid = 0;
    bean.sex = 0;
    bean.level = 2;
    bean.curScore = 10;
    bean.maxScore = 30;
    bean.growCompleteCount = 3;
    bean.growStatus = 0;
    bean.petPoints = 0;
    // The catalogue is keyed by id: its first entry is the lowest id.
    const QMap<int, PetData *> &pets = mServices.platform.pets()->petsById();
    // first() must not be called on an empty map, so without a catalogue the sample card gets a
    // null pet.
    bean.pet = pets.isEmpty() ? nullptr : pets.first();
    auto *card = new PetItem(bean, *mServices.platform.pets(), panel);
    card->setObjectName(QStringLiteral("samplePetItem"));
    card->setFixedSize(scaledSize(QSize(220, 270)));
    layout->addWidget(card, 0, Qt::AlignHCenter);

    const QString dark = QStringLiteral("#333333");
    const QString orange = QStringLiteral("#f97f28");
    const QString name = sampleName();
    auto *explain = new QLabel(panel);
    explain->setObjectName(QStringLiteral("labelExplain"));
    explain->setWordWrap(true);
    explain->setTextFormat(Qt::RichText);
    // Orange marks the figures to look for on the card: level 2, 10 points, 3 pets. The 30 points
    // needed for level 3 stay in the dark text.
    explain->setText(
        helpSpan(QStringLiteral("本示例表示学生") + name + QStringLiteral("当前领养的宠物等级为"), dark, 20) +
        helpSpan(QStringLiteral("2级"), orange, 20) +
        helpSpan(QStringLiteral("，升到下一级（3级）需要的积分总计为30分，") + name +
                     QStringLiteral("目前在2级已获得"),
                 dark, 20) +
        helpSpan(QStringLiteral("10分"), orange, 20) +
        helpSpan(QStringLiteral("，已养成宠物个数为"), dark, 20) +
        helpSpan(QStringLiteral("3个"), orange, 20) +
        helpSpan(QStringLiteral("。未领养或已养成状态时，仅显示当前宠物积分。"), dark, 20));
    layout->addWidget(explain);
}

void HelpSelector::buildTileHelp()
{
    // Only the name is set; the other fields keep the defaults of Student.
    Student student;
    student.empName = sampleName();
    auto *tile = new StudentItem(student, true, mContent);
    tile->setObjectName(QStringLiteral("sampleStudentItem"));
    // Centres the tile in the 500-unit content by its real width: at a scale of 1, a tile 120 wide
    // would start at 250 - 60 = 190.
    tile->move(scaledInt(500) / 2 - tile->width() / 2, scaledInt(90));
    // The explanation below names the same figures, 10 badges and 100 points in total.
    tile->setBonusPoints(10, 100);

    // The word for the badge comes from the alias map, so the help uses the same term as the award
    // notices.
    const QString word = MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
    const QString dark = QStringLiteral("#333333");
    const QString red = QStringLiteral("red");
    auto *explain = new QLabel(mContent);
    explain->setObjectName(QStringLiteral("labelExplain"));
    // The tile starts at 90, so a top edge at its height plus 110 leaves a gap of 20 under it.
    // Margins of 25 on both sides leave 450 of the 500 units for the text.
    explain->setGeometry(scaledInt(25), tile->height() + scaledInt(110), scaledInt(450), scaledInt(120));
    explain->setAlignment(Qt::AlignCenter);
    explain->setWordWrap(true);
    explain->setTextFormat(Qt::RichText);
    explain->setText(helpSpan(QStringLiteral("当前示例分值表示学生") + sampleName() +
                                  QStringLiteral("本学期获得") + word + QStringLiteral("总分为"),
                              dark, 28) +
                     helpSpan(QStringLiteral("100分"), red, 28) +
                     helpSpan(QStringLiteral("，总个数为"), dark, 28) +
                     helpSpan(QStringLiteral("10枚"), red, 28));
}
