/*
 * Shows the teacher the question-bank papers behind a set of filters and opens a preview or a
 * class test from a row. The combo boxes feed each other: a definite subject and level ask for
 * textbooks, the first textbook added fills the units and runs a query, and the answer fills the
 * table. Requests go through ExamListFlow, whose signals come back to the slots here and drive the
 * modal progress dialog. The window deletes itself on close, so the previewers and the test it
 * opens have no parent and live on without it. The running test is held in a pointer shared by all
 * windows of this class.
 */
#include "quiz/examlistwindow.h"

#include "cloud/examrecord.h"
#include "cloud/platmgr.h"
#include "cloud/tikuexam.h"
#include "cloud/tikuoption.h"
#include "cloud/tikutextbook.h"
#include "cloud/usertextbook.h"
#include "common/webaddress.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/labelfit.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/serverconfig.h"
#include "foundation/settings.h"
#include "quiz/examitemmodel.h"
#include "quiz/exampreviewer.h"
#include "quiz/examprocessor.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/linedelegate.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tikupageaddress.h"
#include "shell/pcclass.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidth = 1320;
constexpr int kPanelHeight = 800;
constexpr int kTitleHeight = 50;

// Shared by all list windows and still there after they close. The QPointer does not own the
// processor and turns null by itself when the processor is deleted.
QPointer<ExamProcessor> &runningQuestionBankExam()
{
    static QPointer<ExamProcessor> processor;
    return processor;
}

QString examListLabelStyle()
{
    return QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333; }")
        .arg(scaledFontPixelSize(20));
}

QString examListComboStyle()
{
    // The four places take, in order, the font size, the width of the drop-down area, and the
    // arrow's width and height.
    return QStringLiteral(
               "QComboBox { background-color: white; border: 2px solid #CCCCCC; border-radius: 10px;"
               " color: #333333; font: %1px Microsoft Yahei; padding-left: 15px; }"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right;"
               " width: %2px; border: none; }"
               "QComboBox::down-arrow { image: url(:/images/arrow_down_small.png); width: %3px;"
               " height: %4px; }"
               "QComboBox QAbstractItemView { background-color: white; color: #333333;"
               " selection-background-color: #E5F8F1; selection-color: #333333; }")
        .arg(scaledFontPixelSize(18))
        .arg(scaledInt(30))
        .arg(scaledInt(15))
        .arg(scaledInt(8));
}

} // namespace

ExamListWindow::ExamListWindow(const FeatureServices &services, QWidget *parent)
    : ShadowWindow(parent), mServices(services), mFlow(*services.platform.exams(), services.classContext)
{
    // Every close() here also deletes the window, so nothing may keep a plain pointer to it, and
    // slots call close() as their last step.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("试卷列表"));
    // Drawn 1320 x 800 (with the shadow's margins): on a smaller screen it is laid out smaller.
    const LayoutRateFit fit(QSize(kPanelWidth + 40, kPanelHeight + 40),
                            ScreenPlacement::currentArea().size());

    auto *content = new QWidget;
    content->setGeometry(0, 0, scaledInt(kPanelWidth), scaledInt(kPanelHeight));
    setContentWidget(content);
    resize(scaledInt(kPanelWidth) + 20, scaledInt(kPanelHeight) + 20);

    auto *title = new RoundTitleBar(content);
    title->setObjectName(QStringLiteral("title_bar"));
    title->setGeometry(scaledRect(QRect(0, 0, kPanelWidth, kTitleHeight)));
    title->setTitle(QStringLiteral("试卷列表"));
    title->setDraggable(true);
    connect(title, &RoundTitleBar::close_clicked, this, &QWidget::close);

    auto *body = new QWidget(content);
    body->setGeometry(scaledRect(QRect(0, kTitleHeight, kPanelWidth, kPanelHeight - kTitleHeight)));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFirstRow(body));
    mLine2 = buildSecondRow(body);
    layout->addWidget(mLine2);
    auto *separator = new QWidget(body);
    separator->setFixedHeight(scaledInt(5));
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(QStringLiteral("background-color: #F2F2F2; border-radius: 0px;"));
    layout->addWidget(separator);
    buildTable(body);
    // The table alone has a stretch factor, so it takes the height set free when the second filter
    // row is folded away.
    layout->addWidget(mTable, 1);

    // Modal and without a cancel button: while a request waits the teacher cannot press anything
    // in this window, and only the flow's counter reaching zero takes the dialog away.
    mProgressDialog = new ProgressDialog(this, Qt::FramelessWindowHint);
    mProgressDialog->setText(QStringLiteral("正在查询"));
    mProgressDialog->setCancelButtonVisible(false);
    mProgressDialog->setModal(true);

    // Connected before loadFilters() below, whose request already signals a changed count and has
    // to bring up the dialog.
    connect(&mFlow, &ExamListFlow::pending_changed, this, &ExamListWindow::onPendingChanged);
    connect(&mFlow, &ExamListFlow::filters_arrived, this, &ExamListWindow::onFiltersArrived);
    connect(&mFlow, &ExamListFlow::textbooks_arrived, this, &ExamListWindow::onTextbooksArrived);
    connect(&mFlow, &ExamListFlow::exams_arrived, this, &ExamListWindow::onExamsArrived);
    connect(&mFlow, &ExamListFlow::failed, this, &ExamListWindow::showWarning);
    connect(&mFlow, &ExamListFlow::exam_ready, this, &ExamListWindow::onExamReady);
    // Connected before the combo boxes are filled: choosing the default subject and level then
    // asks for the textbooks in the same way as a choice by hand.
    connect(mSubjectCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ExamListWindow::onSubjectIndexChanged);
    connect(mLevelCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ExamListWindow::onLevelIndexChanged);
    connect(mTextbookCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ExamListWindow::onTextbookIndexChanged);

    // Puts the window's middle on the area's middle. At full size, 1340 x 820 on a 1920 x 1080
    // area starting at 0,0, the centres are (959, 539) and (669, 409), so the window goes to (290,
    // 130).
    move(ScreenPlacement::currentArea().center() - rect().center());

    // The cloud client keeps the filter lists of an earlier opening.
    if (!mFlow.loadFilters())
        fillFilterCombo(FilterCombo::Subject);
    // Comes after the subject: with kept lists the subject is chosen while this box is still
    // empty, so it is the level's choice that asks for the textbooks, and only once.
    if (!mFlow.levels().isEmpty())
        fillFilterCombo(FilterCombo::Level);
    if (!mFlow.tags().isEmpty())
        fillFilterCombo(FilterCombo::Tag);
}

ExamListWindow::~ExamListWindow() = default;

QWidget *ExamListWindow::buildFirstRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(scaledInt(80));
    mUnitCombo = addCombo(row, QStringLiteral("单元"), QStringLiteral("combox_unit"), 30, 20);
    mTagCombo = addCombo(row, QStringLiteral("标签"), QStringLiteral("combox_tag"), 380, 20);
    mTypeCombo = addCombo(row, QStringLiteral("来源"), QStringLiteral("combox_type"), 730, 20);
    // The order is the platform's numbering less one: onBtnQueryClicked() sends entry 0 as source
    // 1. This box has no "全部" entry, so some source is always named.
    mTypeCombo->addItems(
        {QStringLiteral("我的题库"), QStringLiteral("学校题库"), QStringLiteral("系统题库")});
    auto *query = addGreenButton(row, QStringLiteral("查询"), 1120, 20);
    query->setObjectName(QStringLiteral("btnQuery"));
    connect(query, &QPushButton::clicked, this, &ExamListWindow::onBtnQueryClicked);

    mBtnExpand = new QPushButton(QStringLiteral("收起"), row);
    mBtnExpand->setObjectName(QStringLiteral("btnExpand"));
    mBtnExpand->setGeometry(scaledRect(QRect(1220, 20, 40, 50)));
    mBtnExpand->setCursor(Qt::PointingHandCursor);
    const QString expandStyle = QStringLiteral(
        "QPushButton { background: transparent; border: none; color: #00BA7C; font: %1px Microsoft Yahei; }");
    mBtnExpand->setStyleSheet(expandStyle.arg(scaledFontPixelSize(20)));
    // Two characters ("收起" or "展开") in a box two characters wide at the design size: set smaller
    // where the font's characters run wider.
    mBtnExpand->ensurePolished();
    // The size is worked out from the button's own font, which takes on the style sheet's family
    // only once the button is polished.
    mBtnExpand->setStyleSheet(expandStyle.arg(LabelFit::fittedPixelSize(
        mBtnExpand->font(), mBtnExpand->text(), mBtnExpand->size(), scaledFontPixelSize(20))));
    connect(mBtnExpand, &QPushButton::clicked, this, &ExamListWindow::onBtnExpandClicked);

    mBtnExpand2 = new QPushButton(row);
    mBtnExpand2->setObjectName(QStringLiteral("btnExpand2"));
    mBtnExpand2->setGeometry(scaledRect(QRect(1265, 40, 20, 10)));
    mBtnExpand2->setCursor(Qt::PointingHandCursor);
    mBtnExpand2->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    mBtnExpand2->setIcon(QIcon(QStringLiteral(":/images/green_arrow_up.png")));
    mBtnExpand2->setIconSize(mBtnExpand2->size());
    // A QIcon cannot give back the path it came from, so the path is kept beside it;
    // onBtnExpandClicked() changes both together.
    mBtnExpand2->setProperty("picture", QStringLiteral(":/images/green_arrow_up.png"));
    // The word and the arrow are two buttons with one action.
    connect(mBtnExpand2, &QPushButton::clicked, this, &ExamListWindow::onBtnExpandClicked);
    return row;
}

QWidget *ExamListWindow::buildSecondRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("line2"));
    row->setMinimumHeight(scaledInt(80));
    mSubjectCombo = addCombo(row, QStringLiteral("科目"), QStringLiteral("combox_subject"), 30, 10);
    mLevelCombo = addCombo(row, QStringLiteral("年级"), QStringLiteral("combox_level"), 380, 10);
    mTextbookCombo = addCombo(row, QStringLiteral("教材"), QStringLiteral("combox_textbook"), 730, 10);
    // Sits in the second row and so disappears with it when the row is folded.
    auto *compose = addGreenButton(row, QStringLiteral("组卷"), 1120, 10);
    compose->setObjectName(QStringLiteral("btnNew"));
    connect(compose, &QPushButton::clicked, this, &ExamListWindow::onBtnNewClicked);
    return row;
}

QComboBox *ExamListWindow::addCombo(QWidget *row, const QString &label, const QString &name, int x, int y)
{
    auto *text = new QLabel(label, row);
    // Label and box take 50 + 260 = 310 design units, so columns 350 apart leave a gap of 40: a
    // pair at 380 ends at 690 and the next begins at 730.
    text->setGeometry(scaledRect(QRect(x, y, 50, 50)));
    text->setStyleSheet(examListLabelStyle());
    auto *combo = new QComboBox(row);
    combo->setObjectName(name);
    combo->setGeometry(scaledRect(QRect(x + 50, y, 260, 50)));
    combo->setStyleSheet(examListComboStyle());
    return combo;
}

QPushButton *ExamListWindow::addGreenButton(QWidget *row, const QString &text, int x, int y)
{
    auto *button = new QPushButton(text, row);
    button->setGeometry(scaledRect(QRect(x, y, 80, 50)));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #00BA7C; border: none; border-radius: 10px;"
                       " color: white; font: %1px Microsoft Yahei; }"
                       "QPushButton:pressed { background-color: #00FF7C; }"
                       "QPushButton:disabled { background-color: #cccccc; }")
            .arg(scaledFontPixelSize(20)));
    return button;
}

void ExamListWindow::buildTable(QWidget *parent)
{
    mTable = new QTableView(parent);
    mTable->setFocusPolicy(Qt::TabFocus);
    mTable->setFrameShape(QFrame::NoFrame);
    // A child of the table, so it is deleted with it.
    mModel = new ExamItemModel(mTable);
    mModel->setObjectName(QStringLiteral("model"));
    mTable->setModel(mModel);
    // Has to follow setModel(): before that the header has no sections whose width could be set.
    for (int column = 0; column < ExamItemModel::kColumns; ++column)
        mTable->setColumnWidth(column, scaledInt(ExamItemModel::columnWidth(column)));
    mTable->setShowGrid(false);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setSortingEnabled(false);
    mTable->verticalHeader()->setDefaultSectionSize(scaledInt(ExamItemModel::kRowHeight));
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mTable->verticalHeader()->hide();
    // The designed widths add up to 1260 of the panel's 1320, and the start column takes up what
    // is left.
    mTable->horizontalHeader()->setStretchLastSection(true);
    // A disabled header takes no mouse input, so the columns cannot be dragged to other widths.
    mTable->horizontalHeader()->setEnabled(false);
    mTable->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: white; border: none; }"));
    mTable->setItemDelegate(new LineDelegate(mTable));
    connect(mTable, &QTableView::clicked, this, &ExamListWindow::onTableViewClicked);
}

// Reads the grade out of a class name: "三(2)班" gives "三年级". A name without one of the six numerals
// followed by a number in half-width brackets and "班" gives an empty string, which the caller
// takes as no suggestion.
QString ExamListWindow::levelOfClassName(const QString &className)
{
    static const QRegularExpression grade(QStringLiteral("(一|二|三|四|五|六)\\([0-9]+\\)班"));
    const QRegularExpressionMatch match = grade.match(className);
    qInfo().nospace() << "pos: " << (match.hasMatch() ? match.capturedStart() : -1)
                      << " matched: " << match.captured(1);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("年级") : QString();
}

ExamProcessor *ExamListWindow::runningExam()
{
    // Null when no test was started from the list or its processor has been deleted.
    return runningQuestionBankExam().data();
}

// Fills one filter box, "全部" first, then picks a default. The level tries the saved one, then the
// grade in the class name, then the level of the user's own textbook; the subject tries the saved
// one, then the textbook's; the tag stays at "全部". Picking fires the box's change signal, which
// may ask for textbooks.
void ExamListWindow::fillFilterCombo(FilterCombo which)
{
    QComboBox *combo = which == FilterCombo::Subject ? mSubjectCombo
                       : which == FilterCombo::Level ? mLevelCombo
                                                     : mTagCombo;
    const QList<TikuOption> options = which == FilterCombo::Subject ? mFlow.subjects()
                                      : which == FilterCombo::Level ? mFlow.levels()
                                                                    : mFlow.tags();
    combo->clear();
    // Takes place 0, so the option at place n of the flow's list is entry n + 1 here; the slots
    // that read the boxes subtract the 1 again.
    combo->addItem(QStringLiteral("全部"));
    for (const TikuOption &option : options)
        combo->addItem(option.name);

    const Settings *settings = &mServices.settings;
    if (which == FilterCombo::Level) {
        qInfo().noquote().nospace() << "select default level: " << settings->level();
        // In a box that cannot be edited this selects the entry with that text and changes nothing
        // when there is none. An index below 1 afterwards therefore means that no real level was
        // found, and the next source is tried.
        combo->setCurrentText(settings->level());
        if (combo->currentIndex() < 1) {
            const QString fromClass = levelOfClassName(mServices.pcClass.name());
            if (!fromClass.isEmpty())
                combo->setCurrentText(fromClass);
        }
        if (combo->currentIndex() < 1)
            combo->setCurrentText(mFlow.userTextbook().level);
    } else if (which == FilterCombo::Subject) {
        qInfo().noquote().nospace() << "select default subject: " << settings->subject();
        combo->setCurrentText(settings->subject());
        // The class name tells nothing about the subject, so the user's textbook is the only other
        // source.
        if (combo->currentIndex() < 1) {
            qInfo().noquote().nospace() << "select userTextbook: " << mFlow.userTextbook().subject;
            combo->setCurrentText(mFlow.userTextbook().subject);
        }
    }
}

int ExamListWindow::pendingRequests() const
{
    return mFlow.pendingRequests();
}

void ExamListWindow::onPendingChanged(int count)
{
    // Counts all kinds together: if a paper query starts while textbooks are still awaited, the
    // first answer brings the count from 2 to 1 and the dialog stays.
    if (count > 0)
        mProgressDialog->show();
    else
        mProgressDialog->hide();
}

void ExamListWindow::showWarning(const QString &text)
{
    AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"), text, QMessageBox::Ok);
}

void ExamListWindow::onFiltersArrived()
{
    // Subject before level, as in the constructor: the level box is still empty when the subject
    // is chosen, so the textbooks are asked for when the level follows.
    fillFilterCombo(FilterCombo::Subject);
    fillFilterCombo(FilterCombo::Level);
    fillFilterCombo(FilterCombo::Tag);
}

void ExamListWindow::onSubjectIndexChanged(int)
{
    // Index 0 is "全部" and -1 an empty box; textbooks belong to one subject and one level, so
    // either of them clears the list. The units left in their box do no harm to a query, since the
    // flow ignores a unit without a textbook.
    if (mSubjectCombo->currentIndex() < 1 || mLevelCombo->currentIndex() < 1) {
        mTextbookCombo->clear();
        return;
    }
    mFlow.askTextbooks(mSubjectCombo->currentIndex() - 1, mLevelCombo->currentIndex() - 1);
}

void ExamListWindow::onLevelIndexChanged(int index)
{
    onSubjectIndexChanged(index);
}

void ExamListWindow::onTextbooksArrived()
{
    // Clearing signals index -1, which onTextbookIndexChanged() passes over. It also makes the
    // first textbook added become the current one at index 0, and that is what starts the query.
    mTextbookCombo->clear();
    // A copy of its own, because adding the first entry already runs a slot and a new request in
    // the middle of the loop.
    const QList<TikuTextbook> textbooks = mFlow.textbooks();
    // The first textbook added runs the query; the user's own textbook is chosen after it.
    for (const TikuTextbook &textbook : textbooks)
        mTextbookCombo->addItem(textbook.name);
    // When this is another than the first textbook, its units replace the first one's, but no
    // second query goes out.
    mTextbookCombo->setCurrentText(mFlow.userTextbook().name);
}

void ExamListWindow::onTextbookIndexChanged(int index)
{
    qInfo().noquote().nospace() << "onTextbookIndexChanged:   " << index;
    const QList<TikuTextbook> textbooks = mFlow.textbooks();
    // The -1 of a cleared box ends here. This box has no "全部" entry, so its index is the place in
    // the flow's list without a shift.
    if (index < 0 || index >= textbooks.size())
        return;
    const TikuTextbook &textbook = textbooks.at(index);
    qInfo().noquote() << textbook.name;
    mUnitCombo->clear();
    mUnitCombo->addItem(QStringLiteral("全部"));
    for (const TikuUnit &unit : textbook.units)
        mUnitCombo->addItem(unit.name);
    // Place 0 is the one reached when a new list comes in, so papers show without a press. Any
    // other textbook waits for the query button, which lets the teacher pick a unit first.
    if (index == 0)
        onBtnQueryClicked();
}

void ExamListWindow::onBtnQueryClicked()
{
    // Turns entries into places in the flow's lists. Boxes that begin with "全部" lose 1, so entry 3
    // becomes place 2 and "全部" becomes -1, meaning any. The textbook index goes through as it is,
    // and an empty box gives -1 by itself.
    ExamListFlow::Query query;
    query.type = mTypeCombo->currentIndex() + 1;
    query.subjectAt = mSubjectCombo->currentIndex() - 1;
    query.levelAt = mLevelCombo->currentIndex() - 1;
    query.tagAt = mTagCombo->currentIndex() - 1;
    query.textbookAt = mTextbookCombo->currentIndex();
    query.unitAt = mUnitCombo->currentIndex() - 1;
    // Saved as a pair and only when both are definite, so a query over "全部" leaves the earlier
    // defaults for the next opening as they were.
    if (mSubjectCombo->currentIndex() >= 1 && mLevelCombo->currentIndex() >= 1)
        mServices.settings.setLevelAndSubject(mLevelCombo->currentText(), mSubjectCombo->currentText());
    mFlow.query(query);
}

void ExamListWindow::onExamsArrived()
{
    mModel->setExams(mFlow.exams());
}

void ExamListWindow::onTableViewClicked(const QModelIndex &index)
{
    // The last two columns act as buttons although they are plain cells; a click on any other
    // column does nothing.
    if (index.column() == ExamItemModel::kPreviewColumn)
        startPreview(index);
    else if (index.column() == ExamItemModel::kStartColumn)
        startExam(index);
}

void ExamListWindow::startPreview(const QModelIndex &index)
{
    const int id = index.data(ExamItemModel::kIdRole).toInt();
    const QString url = index.data(ExamItemModel::kUrlRole).toString();
    // The title has no role of its own, so it is read as the text of column 1 in the same row.
    const QString title = index.sibling(index.row(), 1).data().toString();
    qInfo().noquote().nospace() << "startPreview: " << id << " " << url;
    // The address is the platform's; only a web page may open in the preview.
    if (!isWebAddress(url)) {
        qWarning().noquote() << "startPreview: not a web address, not opened";
        showWarning(QStringLiteral("预览试卷失败，试卷地址无效"));
        return;
    }
    // No parent, because the close() below deletes this window and would take a child with it.
    auto *previewer = new ExamPreviewer(mServices, title, TikuPageAddress::previewUrl(url), nullptr);
    previewer->showMaximized();
    close();
}

void ExamListWindow::startExam(const QModelIndex &index)
{
    // Checked before anything is asked of the platform, since a class test collects its answers
    // through the station.
    if (mServices.station.connectState() != BaseDevice::Connected) {
        AutoTimeoutMessageBox::warning(this, QStringLiteral("警告"),
                                       QStringLiteral("当前未连接数据基站，无法进行课堂测验"),
                                       QMessageBox::Ok);
        return;
    }
    const int id = index.data(ExamItemModel::kIdRole).toInt();
    qInfo().nospace() << "startExam: " << id;
    mSelectedRow = index.row();
    // Only asks: the test opens in onExamReady() once the paper and the class's record are both
    // in, and a failure arrives as a warning.
    mFlow.startExam(id);
}

void ExamListWindow::onExamReady(const TikuExam &exam, const ExamRecord &record)
{
    // A reference, so that the assignment below changes the shared pointer and not a copy.
    QPointer<ExamProcessor> &running = runningQuestionBankExam();
    // One question-bank test at a time: the earlier one is told to exit while the pointer still
    // leads to it, as it cannot be reached from here once replaced.
    if (running)
        running->onExit();
    running = new ExamProcessor(mServices, exam, record, nullptr);
    running->start(100);
    close();
}

void ExamListWindow::onBtnNewClicked()
{
    // The page belongs to the configured server, so the address is built from its base address at
    // each press.
    const QString url = TikuPageAddress::compositionUrl(ServerConfig::value(ServerConfig::kBaseUrl));
    auto *previewer = new ExamPreviewer(mServices, QStringLiteral("自动组卷"), url, nullptr);
    previewer->showMaximized();
    close();
}

void ExamListWindow::onBtnExpandClicked()
{
    // Asks for the row's own hidden state: isVisible() would also be false whenever the window
    // around it is not shown.
    const bool expanded = !mLine2->isHidden();
    const QString picture = expanded ? QStringLiteral(":/images/green_arrow_down.png")
                                     : QStringLiteral(":/images/green_arrow_up.png");
    mLine2->setVisible(!expanded);
    // The word names what the next press does: "展开" once the row is folded, "收起" while it is open.
    mBtnExpand->setText(expanded ? QStringLiteral("展开") : QStringLiteral("收起"));
    mBtnExpand2->setIcon(QIcon(picture)); // own picture
    mBtnExpand2->setProperty("picture", picture);
}
