#pragma once

#include "courseware/teachercard.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QGridLayout;
class QLabel;
class OrvixPlayer;

// The between-lessons class board: a full-screen window that plays the current teacher cards one
// after another, each with the teacher's name, lesson, title and text over it, and every other
// minute lays the honour roll over them. The viewer's close choice leaves as next_display(role).
// It deletes itself when it closes.
class DisplayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DisplayWindow(QWidget *parent = nullptr);

    // Shows the board from its first card unless it is already showing; returns the number of
    // cards. Without cards it shows nothing and returns 0. The cards are not read again here.
    int startDisplay();

    // Honour-roll cards per row: ten, or as many as the layer's width holds where ten do not fit
    // (small screens scale the cards by less than their width).
    static int redflagColumnCount(int layerWidth, int cardWidth, int margin);

    const QList<TeacherCard> &currentCards() const { return cards; }
    int currentIndex() const { return index; }
    OrvixPlayer *player() const { return mPlayer; }
    // Tests shorten the honour roll's period and the pause after a round of players that would
    // not run.
    void setSwitchInterval(int ms) { mSwitchTimer.setInterval(ms); }
    void setRetryPause(int ms) { mRetryTimer.setInterval(ms); }
    const QTimer &switchTimer() const { return mSwitchTimer; }
    const QTimer &retryTimer() const { return mRetryTimer; }
    // The close choice ("请选择") while it is open; the board stands still meanwhile.
    QMessageBox *closeChoice() const { return mChoice; }

Q_SIGNALS:
    // The viewer's close choice: 0 play the board again in three minutes, 1 not again this break.
    void next_display(int role);

public Q_SLOTS:
    // The board folder was replaced: read the cards and the honour roll again; what plays now
    // plays on.
    void updateData();
    void onUpdteDisplay();
    void onTimeoutForSwitchRedflag();
    void onClose();
    void onCloseButtonClicked(QAbstractButton *buttonClicked);
    void onPlayerClose(int code);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Laid out for the geometry the window is given, which a desktop may keep inside its work
    // area (below a top panel) rather than the whole screen the board asks for.
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void layOut(int w, int h);
    void loadCards();
    void loadRedflags();
    void playCurrent();
    // While the close choice is open nothing moves: no next card (a video card's player would
    // cover the choice), no honour roll coming or going, no retry.
    void pauseRotation();
    void resumeRotation();

    QList<TeacherCard> cards;
    int index = 0;
    // Items in a row whose video player would not run; a whole round of them pauses the board.
    int mFailedInRow = 0;

    QPointer<QAbstractButton> mPlayLaterButton;
    QPointer<QAbstractButton> mNotAgainButton;
    QPointer<QMessageBox> mChoice;
    bool mSwitchWasActive = false;
    bool mRetryWasActive = false;
    // An item ended while the choice was open: the next one starts when it closes.
    bool mAdvancePending = false;
    QTimer mSwitchTimer;
    QTimer mRetryTimer;

    OrvixPlayer *mPlayer = nullptr;
    QLabel *mName = nullptr;
    QLabel *mLesson = nullptr;
    QLabel *mTitle = nullptr;
    QLabel *mText = nullptr;
    QWidget *mRedflagLayer = nullptr;
    QGridLayout *mRedflagGrid = nullptr;
    QWidget *mClosePanel = nullptr;
    QWidget *mBackground = nullptr;
    QWidget *mTextPanel = nullptr;
    QLabel *mLogo = nullptr;
};
