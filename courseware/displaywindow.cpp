/*
 * Plays the teacher cards in a ring over the whole screen, with the honour roll laid over them in
 * alternate periods. The player drives the ring: its play_finished moves the index on and starts
 * the next card, while one timer flips the honour roll and another delays the next try after a
 * round of failures. Opening the close choice stops the player and both timers and notes what was
 * running; resumeRotation() restores that once the choice is gone. The constructor builds the
 * widgets before it loads anything, since the honour roll needs its grid and the layer's width.
 */
#include "courseware/displaywindow.h"

#include "courseware/boardfiles.h"
#include "courseware/orvixplayer.h"
#include "courseware/redflagwidget.h"
#include "foundation/ambientwindow.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// One tick shows the honour roll, the next hides it, so a full cycle takes two of these periods.
constexpr int kBoardSwitchMs = 60000;
// After a whole round of cards whose video player would not run, the board waits this long
// before it tries again rather than spinning through them.
constexpr int kBoardRetryPauseMs = 60000;
constexpr int kRedflagColumns = 10;
constexpr int kRedflagCardWidth = 170;

QString boardLabelStyle(const char *color, int fontPx)
{
    return QStringLiteral("border: none;                             font-size:%1px;"
                          "                             font-family:Microsoft YaHei;"
                          "                             color: %2; ")
        .arg(scaledFontPixelSize(fontPx))
        .arg(QLatin1String(color));
}

QLabel *boardTextLabel(const char *objectName, const char *color, int fontPx, int shadowOffset, qreal blur,
                       QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setStyleSheet(boardLabelStyle(color, fontPx));
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(Qt::black);
    shadow->setOffset(shadowOffset, shadowOffset);
    shadow->setBlurRadius(blur);
    label->setGraphicsEffect(shadow);
    return label;
}

} // namespace

DisplayWindow::DisplayWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // It plays between lessons with nobody logged in: the strip and panel over it lead to the login.
    AmbientWindow::markBackdrop(this);

    mSwitchTimer.setInterval(kBoardSwitchMs);
    connect(&mSwitchTimer, &QTimer::timeout, this, &DisplayWindow::onTimeoutForSwitchRedflag);
    mRetryTimer.setSingleShot(true);
    mRetryTimer.setInterval(kBoardRetryPauseMs);
    // updateData() may have emptied the list during the pause; then there is nothing to try again
    // and the board closes.
    connect(&mRetryTimer, &QTimer::timeout, this, [this] {
        if (index < cards.size())
            playCurrent();
        else
            close();
    });

    buildWidgets();
    // Escape asks as the close button does, whose panel shows only after a tap on the board.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &DisplayWindow::onClose);
    connect(mPlayer, &OrvixPlayer::play_finished, this, &DisplayWindow::onUpdteDisplay);
    connect(mPlayer, &OrvixPlayer::close_by_user, this, &DisplayWindow::onPlayerClose);

    loadCards();
    loadRedflags();
}

// Children made later lie above earlier ones: the player over the background, then the text, the
// honour roll, the close panel and the logo. Changing the order of creation changes what covers
// what.
void DisplayWindow::buildWidgets()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    auto *background = new QWidget(this);
    mBackground = background;
    background->setObjectName(QStringLiteral("background"));
    background->setAttribute(Qt::WA_StyledBackground);
    background->setStyleSheet(QStringLiteral("background-color: white;"));

    mPlayer = new OrvixPlayer(this);

    auto *textPanel = new QWidget(this);
    mTextPanel = textPanel;
    textPanel->setObjectName(QStringLiteral("textPanel"));
    auto *textLayout = new QVBoxLayout(textPanel);
    textLayout->setAlignment(Qt::AlignTop);
    mName = boardTextLabel("nameLabel", "white", 50, 3, 2, textPanel);
    mLesson = boardTextLabel("lessonLabel", "#01aaff", 30, 1, 1, textPanel);
    mTitle = boardTextLabel("titleLabel", "#01aaff", 30, 1, 1, textPanel);
    mText = boardTextLabel("textLabel", "white", 20, 1, 1, textPanel);
    // A teacher's text is a paragraph: it wraps inside the panel rather than running off screen.
    mText->setWordWrap(true);
    textLayout->addWidget(mName);
    auto *lessonRow = new QHBoxLayout;
    lessonRow->setAlignment(Qt::AlignLeft);
    lessonRow->addWidget(mLesson);
    lessonRow->addWidget(mTitle);
    textLayout->addLayout(lessonRow);
    textLayout->addWidget(mText);

    mRedflagLayer = new QWidget(this);
    mRedflagLayer->setObjectName(QStringLiteral("redflagLayer"));
    mRedflagGrid = new QGridLayout(mRedflagLayer);
    mRedflagGrid->setSpacing(0);
    const int margin = scaledInt(10);
    mRedflagGrid->setContentsMargins(margin, margin, margin, margin);

    mClosePanel = new QWidget(this);
    mClosePanel->setObjectName(QStringLiteral("closePanel"));
    mClosePanel->setAttribute(Qt::WA_StyledBackground);
    mClosePanel->setStyleSheet(QStringLiteral("background-color: #80000000;"));
    mClosePanel->hide();
    auto *closeButton = new QPushButton(QStringLiteral("X"), mClosePanel);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    KeyboardUse::markCancel(closeButton);
    closeButton->setGeometry(scaledInt(25), scaledInt(25), scaledInt(50), scaledInt(50));
    closeButton->setStyleSheet(QStringLiteral("QPushButton { color: white; font: %1px Microsoft Yahei;}")
                                   .arg(scaledFontPixelSize(30)));
    connect(closeButton, &QPushButton::clicked, this, &DisplayWindow::onClose);

    auto *logo = new QLabel(this);
    mLogo = logo;
    logo->setObjectName(QStringLiteral("logo"));
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/edu_logo.png")));
    // Called directly because a hidden window gets its resize event only when it is shown, and
    // loadRedflags() needs the layer's width before that.
    layOut(screen.width(), screen.height());
    setGeometry(screen);
}

// For 1920 by 1080, with scaledInt() leaving sizes as they are, the text panel starts at (50, 730)
// and is 1820 wide and 350 high, down to the bottom edge; the close panel starts at (910, 930),
// centred across.
void DisplayWindow::layOut(int w, int h)
{
    mBackground->setGeometry(0, 0, w, h);
    mPlayer->setGeometry(0, 0, w, h);
    mTextPanel->setGeometry(scaledInt(50), h - scaledInt(350), w - scaledInt(100), scaledInt(350));
    mRedflagLayer->setGeometry(0, 0, w, h);
    mClosePanel->setGeometry(w / 2 - scaledInt(50), h - scaledInt(150), scaledInt(100), scaledInt(100));
    mLogo->setGeometry(0, h - scaledInt(104), scaledInt(252), scaledInt(104));
}

void DisplayWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(width(), height());
}

// Adds to the list it finds, so a caller that reloads has to clear `cards` first. The index goes
// back to 0 because the old one may lie past the end of a shorter list.
void DisplayWindow::loadCards()
{
    index = 0;
    loadCurrentTeacherItems(cards);
    qInfo().noquote() << QStringLiteral("count: %1").arg(cards.size());
}

void DisplayWindow::loadRedflags()
{
    const QString folder = boardFolder();
    QFile file(folder + QStringLiteral("/redflag.xml"));
    // No honour roll in the board: the one shown (if any) stays.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<BoardEntry> entries = parseRedflags(file.readAll());

    while (QLayoutItem *item = mRedflagGrid->takeAt(0)) {
        qInfo() << "remove item";
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    const QString pictures = folder + QStringLiteral("/redflag");
    const int columns =
        redflagColumnCount(mRedflagLayer->width(), scaledInt(kRedflagCardWidth), scaledInt(10));
    for (int i = 0; i < entries.size(); ++i) {
        const BoardEntry &entry = entries.at(i);
        QString why;
        // A name that would leave the picture folder gets its caption without a picture.
        const QString path = boardFilePath(pictures, entry.url, &why);
        if (path.isEmpty())
            qWarning().noquote()
                << QStringLiteral("redflag picture name refused (%1): %2").arg(why, entry.url);
        else
            qInfo().noquote() << path;
        mRedflagGrid->addWidget(new RedflagWidget(path, entry.type, mRedflagLayer), i / columns, i % columns);
    }
    // Keeps the cards at the top of the screen.
    const int rowsUsed = (entries.size() + columns - 1) / columns;
    // Rows are rounded up: 23 entries in 10 columns use (23 + 9) / 10 = 3 rows, 0 to 2, and the
    // stretching spacer goes into row 3.
    mRedflagGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), rowsUsed, 0);
    // An open choice holds everything still, so the timer is only marked to start when the choice
    // closes. Otherwise start() begins a full period anew, even if the timer was running.
    if (mChoice)
        mSwitchWasActive = true;
    else
        mSwitchTimer.start();
}

// A width of 1920 with cards of 170 and margins of 10 gives 1900 / 170 = 11, cut to 10; a width of
// 1280 gives 1260 / 170 = 7. A layer narrower than one card still gets 1, which keeps
// loadRedflags() from dividing by zero.
int DisplayWindow::redflagColumnCount(int layerWidth, int cardWidth, int margin)
{
    if (cardWidth <= 0)
        return kRedflagColumns;
    return qBound(1, (layerWidth - 2 * margin) / cardWidth, kRedflagColumns);
}

int DisplayWindow::startDisplay()
{
    if (cards.isEmpty())
        return 0;
    // A board already on screen keeps its card and its failure count; a hidden one begins at the
    // first card, handed to the player before show().
    if (!isVisible()) {
        index = 0;
        mFailedInRow = 0;
        playCurrent();
    }
    show();
    return cards.size();
}

// Needs a valid index: the callers make sure that the list is not empty and that the index lies
// within it.
void DisplayWindow::playCurrent()
{
    const TeacherCard &card = cards.at(index);
    qInfo().noquote() << card.photo;
    mPlayer->play(card);
    // What the platform wrote is shown as written, never as markup.
    for (QLabel *label : {mName, mLesson, mTitle, mText})
        label->setTextFormat(Qt::PlainText);
    mName->setText(card.name);
    mLesson->setText(card.lesson);
    mTitle->setText(card.title);
    mText->setText(card.text);
}

void DisplayWindow::updateData()
{
    cards.clear();
    loadCards();
    loadRedflags();
}

// With three cards the index goes 0, 1, 2 and back to 0. An item whose player ran sets the failure
// count back to 0; three failures in a row reach the size of the list and start the retry pause.
void DisplayWindow::onUpdteDisplay()
{
    if (mChoice) {
        mAdvancePending = true;
        return;
    }
    mFailedInRow = mPlayer->lastItemFailed() ? mFailedInRow + 1 : 0;
    ++index;
    if (index >= cards.size())
        index = 0;
    // Still out of range after going back to 0 only if the list is empty.
    if (index >= cards.size()) {
        qInfo() << "no board card left, closing";
        close();
        return;
    }
    // The index has already moved on, so with an unchanged list the try after the pause starts at
    // the card that failed first in this round. Clearing the count gives that try a whole round
    // again.
    if (mFailedInRow >= cards.size()) {
        mFailedInRow = 0;
        qWarning().noquote() << QStringLiteral("board video player does not run, next try in %1 s")
                                    .arg(mRetryTimer.interval() / 1000);
        mRetryTimer.start();
        return;
    }
    playCurrent();
}

void DisplayWindow::onTimeoutForSwitchRedflag()
{
    if (mRedflagGrid->count() > 0)
        mRedflagLayer->setVisible(!mRedflagLayer->isVisible());
}

void DisplayWindow::mouseReleaseEvent(QMouseEvent *)
{
    mClosePanel->setVisible(!mClosePanel->isVisible());
}

// The choice is shown, not waited for: a clicked button arrives in onCloseButtonClicked(), and the
// end of the box leads to resumeRotation().
void DisplayWindow::onClose()
{
    // A second press of the close button brings the open choice forward rather than stacking
    // another one.
    if (mChoice) {
        mChoice->raise();
        mChoice->activateWindow();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请选择"),
                                QMessageBox::NoButton, this);
    mPlayLaterButton = box->addButton(QMessageBox::Yes);
    mPlayLaterButton->setText(QStringLiteral("3分钟后播放"));
    // With the NoRole this one is the box's escape button: Escape chooses it.
    mNotAgainButton = box->addButton(QMessageBox::No);
    mNotAgainButton->setText(QStringLiteral("本次课间不再播放"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal without a nested event loop: the board may close itself from the choice. The
    // modality goes first, as setting it puts back the dialog's default buttons.
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                        Qt::WindowStaysOnTopHint);
    connect(box, &QMessageBox::buttonClicked, this, &DisplayWindow::onCloseButtonClicked);
    // Resumed after the choice has been handled: a choice closes the board, and a board that
    // closes starts nothing.
    connect(box, &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, &DisplayWindow::resumeRotation); });
    // Set before the pause: onUpdteDisplay() looks at it, so an item that ends from now on is kept
    // for later instead of starting the next one.
    mChoice = box;
    pauseRotation();
    box->show();
}

void DisplayWindow::pauseRotation()
{
    mPlayer->pause();
    // Noted before the stop, as isActive() is false afterwards; resumeRotation() starts only the
    // timers marked here or by loadRedflags().
    mSwitchWasActive = mSwitchTimer.isActive();
    mSwitchTimer.stop();
    mRetryWasActive = mRetryTimer.isActive();
    mRetryTimer.stop();
    qInfo() << "board paused for the close choice";
}

void DisplayWindow::resumeRotation()
{
    // This call comes late, through the event loop, and may find a new choice open; the end of
    // that one resumes the board.
    if (mChoice && mChoice->isVisible())
        return;
    // Cleared before the pending advance is handled, or onUpdteDisplay() would only set the
    // pending flag again.
    mChoice = nullptr;
    if (!isVisible())
        return;
    qInfo() << "board goes on";
    mPlayer->resume();
    if (mSwitchWasActive)
        mSwitchTimer.start();
    // The pause before another try starts afresh.
    if (mRetryWasActive)
        mRetryTimer.start();
    if (mAdvancePending) {
        mAdvancePending = false;
        onUpdteDisplay();
    }
}

void DisplayWindow::onCloseButtonClicked(QAbstractButton *buttonClicked)
{
    // A null pointer would equal mPlayLaterButton once its box is gone, and so count as an answer.
    if (!buttonClicked)
        return;
    if (buttonClicked == mPlayLaterButton) {
        Q_EMIT next_display(0);
        close();
    } else if (buttonClicked == mNotAgainButton) {
        Q_EMIT next_display(1);
        close();
    }
}

void DisplayWindow::onPlayerClose(int code)
{
    // The player's code 1 becomes role 0, play again later; every other code becomes role 1, not
    // again this break.
    Q_EMIT next_display(code == 1 ? 0 : 1);
    close();
}
