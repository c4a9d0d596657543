#pragma once

#include "courseware/fileoperator.h"


class KbdSender;

// Any file without a viewer of our own: the desktop opens it with the program it associates
// with the file, and the phone's words become key strokes to the window in front. Closing it
// closes the window in front when the word comes, or, with "op/use_hwnd" in the data
// directory's file_operator.ini, the window that was in front "op/elapsed_time" ms after the
// file was opened. The operator never reports that its file was closed: a second play of the
// same path opens the file again through resume().
//
// Programs are never started: only documents and media go to the desktop (OpenableFile), as a
// private copy (OpenedCopies), one for the file while it is unchanged, let go when the file is
// closed. A file that cannot be copied (no room, unreadable, refused) is not opened, and the
// teacher is told; so is a file the desktop's opener could not open (no program for its type),
// an answer waited for away from the GUI thread.
class ShellFileOperator : public FileOperator
{
    Q_OBJECT
public:
    explicit ShellFileOperator(const QString &path, QObject *parent = nullptr);
    ~ShellFileOperator() override;

    // What the teacher reads when a file cannot be opened.
    static QString cannotOpenText();

    bool play() override;
    bool close() override;
    void page_down() override;
    void page_up() override;
    void zoom_in() override;
    void zoom_out() override;
    void resume() override;
    void pause() override;
    void volume_up() override;
    void volume_down() override;

protected:
    // Returns after `ms` milliseconds, having run the events that came meanwhile: the caller may
    // have been disposed of by then (check with a QPointer).
    static void waitWithEvents(int ms);
    // The toast saying the file cannot be opened (in a program with windows).
    static void tellCannotOpen();

    KbdSender *mKeys = nullptr;
    bool mUseRememberedWindow = false;
    int mWaitMs = 1000;
    quint32 mRememberedWindow = 0;
    // Whether the last play() handed the file to the desktop: until then no window of the file
    // can be in front, and close() leaves the windows alone.
    bool mOpened = false;
    // Counts the plays, so an opener's late answer speaks only for the latest one.
    int mPlays = 0;
    QString mCopy;
};
