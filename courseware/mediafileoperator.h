#pragma once

#include "courseware/fileoperator.h"

#include <QByteArray>
#include <QProcess>

#include <memory>

class BoundedProcess;
// Audio and video: the player program "Moxiren" beside the main program plays the file (its one
// argument) and takes the phone's words as lines on its standard input ("pause", "resume",
// "volume_up", "volume_down", "ff", "fb", "close"). The player's exit, for whatever reason, is
// the sign that the file was closed; a player that cannot be started reports the same at once,
// and so does a local file that is no real audio or video by its contents and name.
//
// The player's copy of a local file is made on a thread of the global pool (a long video takes
// a while to copy, and the screen must not stall meanwhile): the player starts once the copy is
// made and checked. Words that come meanwhile are dropped; "close" ends the wait and reports; a
// copy finished after its operator went is removed.
//
// The player runs within the kernel's memory bound for players, and a player still there a few
// seconds after "close" is killed: the next file never plays beside a stuck one.
class MediaFileOperator : public FileOperator
{
    Q_OBJECT
public:
    explicit MediaFileOperator(const QString &path, QObject *parent = nullptr);
    ~MediaFileOperator() override;

    // <application directory>/Moxiren
    static QString playerProgram();
    // What the teacher reads when the player could not play the file.
    static QString cannotOpenText();

    bool play() override;
    bool close() override;
    void resume() override;
    void pause() override;
    void volume_up() override;
    void volume_down() override;
    void fast_forward() override;
    void fast_backward() override;

public Q_SLOTS:
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError error);
    void readFromClient();
    // The player has its own close button; nothing here needs one.
    void onBtnCloseClicked();

    // Whether the player's copy is still being made.
    bool isCopying() const { return bool(mCopyJob); }

private:
    struct CopyJob;
    void removeCopy();
    void startPlayer(const QString &file);
    void copyDone(const QString &copy, const QString &why);
    void refuse(const QString &why);

    // One line to the player: the word, CR and LF. Returns the bytes written, -1 for none.
    qint64 writeCommand(const QByteArray &word);
    bool mRefused = false;
    void reportClosed();

    BoundedProcess *mProcess = nullptr;
    bool mReported = false;
    // The copy the player was given, removed once the player has ended.
    QString mCopy;
    // The copy under way, shared with the pool thread that makes it.
    std::shared_ptr<CopyJob> mCopyJob;
};
