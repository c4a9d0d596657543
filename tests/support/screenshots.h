#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// What the window tests under a real X server share: pictures of the screen kept as build
// artefacts named after the screen width (so the runs at 1920x1080 and 1024x768 sit side by
// side), a bright desktop to show translucent windows against, and checks on what was drawn.
namespace Screenshots {

// Every picture taken by the shoot and grab functions below is also a look at the text of every
// shown window (textFitFindings), and so is every window of a test under a real X server as it is
// hidden or deleted (watchWindowsText). Each finding is printed as a warning line starting
// "text-fit" and fails the running test; with ANSWER_TEXT_FIT=report it is only printed.

// Where a screenshot is kept: build/artifacts/<name>_<width>x<height>[@<scale>].png for the screen.
QString artefactPath(const QString &name);

// Shows the window and waits until it is exposed and, for settleMs more, laid out; false when it
// never shows.
bool showSettled(QWidget *window, int settleMs = 300);

// The part of the screen, after settleMs for animations to end, saved under artefactPath(name).
QImage shootRect(const QRect &area, const QString &name, int settleMs = 400);
// The window with the frame the window manager put round it.
QImage shootFrame(const QWidget *window, const QString &name, int settleMs = 400);
// The window's size from the screen's top-left corner, where the tests place it.
QImage shootFromOrigin(const QWidget *window, const QString &name, int settleMs = 0);
// The whole screen.
QImage shootScreen(const QString &name, int settleMs = 0);

// The viewers' windows at a teacher's two screen sizes: a column "windowSize" with rows
// 1920x1080 and 1024x768.
void addWindowSizeRows();
// A shown window put where a maximised one would stand on a screen of `size` (the test's X server
// has no window manager to carry out "maximised"); true once it is exposed.
bool placeAsMaximised(QWidget *window, const QSize &size);
// The top-left part of the screen of `size`, where placeAsMaximised() put the window.
QImage grabTopLeft(const QSize &size);
// <build>/artifacts/<name>_<width>x<height>.png for a window of `size`; the folder is made.
QString sizedArtefactPath(const QString &name, const QSize &size);

// The screen's size in the program's settings file (settings.ini), as the program keeps it.
void writeScreenSize(const QString &settingsFile);
// Labels styled as the program styles them, at the scale set by initScaleRates().
void styleLabels();
// Labels and buttons styled so.
void styleLabelsAndButtons();
// The program sized for the screen this run has, not the fixture's 1920 x 1080: the size written
// to the settings file and read again, the scale rates set from it and the labels styled.
void useRunScreen(const QString &settingsFile);

// A bright desktop over the whole screen, shown, as a teacher's slides would be; owned by the
// caller.
QWidget *newDesktop();

// Whether the exact colour shows anywhere in the picture / in the area of it.
bool hasColour(const QImage &image, const QColor &colour);
bool hasColour(const QImage &image, const QColor &colour, const QRect &area);

// Where the text of a shown window does not fit: every visible label and button whose text, at
// the font it is drawn with, placed as the widget places it (alignment, margins, word wrap, rich
// text; an elided label is measured as shown), is wider than its rectangle or has ink above or
// below it. One line per finding naming the widget, its text and the overflow; empty when all
// fits. Pictures without text are not looked at. With ANSWER_SCREEN_CHECK set (the window tests
// run at every school screen) also a window outside its screen.
QStringList textFitFindings(const QWidget *window);
// The same for one label or button.
QString textFitFinding(const QWidget *widget);
// textFitFindings over every shown top-level window, reported as above; true when none.
bool checkShownWindowsText();
// From now on every window is looked at, and its findings reported as above, when it is hidden
// or deleted; only under a real X server. Called as the application starts in every program
// that links this kit; calling it again does nothing.
void watchWindowsText();

// Whether the label's text fits it at the font it is drawn with (line height included).
bool labelTextFits(const QLabel *label);
// Whether the ink of a label's or button's text fits the widget (Chinese fonts' line height is
// taller than their glyphs).
bool inkFits(const QWidget *widget);

} // namespace Screenshots
