#pragma once

#include <QObject>
#include <QString>

// One open file pushed or opened from the teacher's phone: shows it and carries out the phone's
// remote-control words on it. The command executor creates one per path, calls `play()` once,
// forwards the phone's words to the operations below and disposes of the operator after
// `closed_by_user`. The operations keep this order; the base does nothing (`play` and `close`
// return true), and each kind of file overrides what it can do.
class FileOperator : public QObject
{
    Q_OBJECT
public:
    explicit FileOperator(const QString &path, QObject *parent = nullptr);
    ~FileOperator() override;

    virtual bool play();
    virtual bool close();
    virtual void page_down();
    virtual void page_up();
    virtual void goto_page(int page);
    virtual void zoom_in();
    virtual void zoom_out();
    virtual void resume();
    virtual void pause();
    virtual void volume_up();
    virtual void volume_down();
    virtual void fast_forward();
    virtual void fast_backward();

    // The path or URL as passed to the constructor.
    QString path() const { return mPath; }
    // The last component of the path: the title of the internal viewers' windows.
    QString fileName() const;

Q_SIGNALS:
    // The file was closed; the receiver disposes of the operator once control is back in the
    // event loop, so the emitting function may still use the operator.
    void closed_by_user(QString path);

protected:
    QString mPath;
};
