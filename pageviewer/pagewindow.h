#pragma once

#include <QMainWindow>
#include <QUrl>

class QProgressBar;
class WebPageView;

// The window the teacher sees a page in: frameless unless asked for a frame, a thin load progress
// bar over the page, placed and titled as the main program says. Closing it (from the keyboard or
// the window manager) is reported through `closedByTeacher()` unless the main program asked for
// it.
class PageWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PageWindow(bool framed = false, QWidget *parent = nullptr);
    ~PageWindow() override;

    // Null when the web engine could not be loaded.
    WebPageView *view() const { return mView; }
    // A local file.
    void open(const QString &path);
    // A page of an http(s) address; anything else is not loaded (reported as a failed load).
    void openAddress(const QUrl &url);
    void place(const QRect &geometry, bool maximized);
    // Closes without reporting it as the teacher's.
    void closeAsAsked();

Q_SIGNALS:
    void loaded(bool ok, const QUrl &url);
    void closedByTeacher();
    // The page's renderer ended (killed, crashed): the window shows nothing any more.
    void rendererEnded(const QString &how);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load(const QUrl &url);

    WebPageView *mView = nullptr;
    QProgressBar *mProgress;
    bool mClosingAsAsked = false;
};
