#pragma once

#include "courseware/shellfileoperator.h"

class WordController;

// A Word document, fitted to the window and steered from the phone: pages down and up, zoom in
// and out, brought to the front when it is played again, closed. Through Word's automation
// model where Word runs; elsewhere the desktop opens the file as for any other, the page keys
// scroll it, and zoom is Ctrl held over one turn of the mouse wheel. Only the automated document
// reports that it was closed: a shell-opened one cannot tell.
class WordFileOperator : public ShellFileOperator
{
    Q_OBJECT
public:
    explicit WordFileOperator(const QString &path, QObject *parent = nullptr);

    // How long Ctrl is held before the wheel turns, in ms.
    static constexpr int kCtrlWheelDelayMs = 50;

    bool play() override;
    bool close() override;
    void page_down() override;
    void page_up() override;
    void zoom_in() override;
    void zoom_out() override;
    void resume() override;
    void pause() override;

private:
    // Left Ctrl down, the pause, one wheel notch (towards the user or away), left Ctrl up.
    static void ctrlWheel(bool towardsUser);

    WordController *mController = nullptr;
};
