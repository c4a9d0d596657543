#pragma once

#include <QWidget>

class QLabel;

// The player's window: a video fills the screen; a sound plays in a small window that names
// the file and shows whether it plays and how far it is. Closing the window, or Esc, asks the
// program to end.
class PlayerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerWindow(const QString &fileName, QWidget *parent = nullptr);

    // The native window the video is drawn into, created on first use.
    quint64 videoWindowId();

    void showVideo();
    void showAudio();
    // A duration of 0 or less is not known yet.
    void setProgress(bool paused, double position, double duration);

    // "mm:ss", or "h:mm:ss" from an hour on.
    static QString timeText(double seconds);

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *mSurface = nullptr;
    QWidget *mAudioPanel = nullptr;
    QLabel *mStateLabel = nullptr;
    QLabel *mTimeLabel = nullptr;
};
