#pragma once

#include "courseware/shellfileoperator.h"

class KbdSender;
class PPTController;

// A presentation as a full-screen slide show that the phone steers: slides forward, back and to
// a given number (an exam paper's question), the show ended and started again where the
// teacher left it. Through PowerPoint's automation model where PowerPoint runs; elsewhere the
// desktop opens the file, F5 starts the show a second later, the page keys turn the slides, and
// the window in front is closed to end the show; closing the file closes twice, half a second
// apart, the show's window and then the program's. Either way the operator reports when it has
// closed its file.
class PPTFileOperator : public ShellFileOperator
{
    Q_OBJECT
public:
    explicit PPTFileOperator(const QString &path, QObject *parent = nullptr);

    // The waits of the path without PowerPoint, in ms.
    static constexpr int kShowStartDelayMs = 1000;
    static constexpr int kSecondCloseDelayMs = 500;

    bool play() override;
    bool close() override;
    void page_down() override;
    void page_up() override;
    void goto_page(int page) override;
    void resume() override;
    void pause() override;

private:
    // Only for F5: the shell keys stay the shell operator's.
    KbdSender *mShowKeys = nullptr;
    PPTController *mController = nullptr;
};
