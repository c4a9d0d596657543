/*
 * Builds a small dark window for one analysis text, entirely in the constructor: title, close
 * icon, dividing line and a scroll area holding the text. The text is fixed at construction, so
 * another question needs another window. The close icon leads straight to close(), which also
 * deletes the window, so a pointer kept to it must not be used after that.
 */
#include "quiz/texamquestionanalysiswindow.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"

TExamQuestionAnalysisWindow::TExamQuestionAnalysisWindow(const QString &analysis, QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without this the area outside the rounded corners would be painted, and the half-transparent
    // background would not let the screen show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(scaledInt(400), scaledInt(300));

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(400), scaledInt(300));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    auto *title = new ILabel(this);
    title->setBaseGeometry(scaledInt(5), 0, scaledInt(200), scaledInt(40));
    title->setText(QStringLiteral("问题解析"));
    title->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
            .arg(scaledFontPixelSize(16)));

    auto *close = new ILabel(this);
    close->setBaseGeometry(scaledInt(365), scaledInt(10), scaledInt(20), scaledInt(20));
    close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
    close->setScaledContents(true);
    connect(close, &ILabel::clicked, this, &QWidget::close);
    KeyboardUse::markCancel(close);
    mCloseIcon = close;

    auto *line = new ILabel(this);
    // The thickness is not scaled, so the line stays one pixel thin at every scale.
    line->setBaseGeometry(0, scaledInt(40), scaledInt(400), 1);
    line->setStyleSheet(QStringLiteral("QLabel { background: white }"));

    mScrollArea = new TouchScrollArea(this);
    // Begins right under the title line and, before scaling, ends at 40 + 250 = 290 of 300, with a
    // margin of 10 at the bottom and at both sides.
    mScrollArea->setGeometry(scaledInt(10), scaledInt(40), scaledInt(380), scaledInt(250));
    // Lets the label follow the width of the viewport, which its word wrap depends on; the text
    // then grows downwards and scrolls vertically only.
    mScrollArea->setWidgetResizable(true);
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea { background-color: transparent; border: none; }"
        "QScrollBar:vertical { background: rgba(240, 240, 240, 127); width: 10px; border: none; margin: 0px; "
        "}"
        "QScrollBar::handle:vertical { background: rgba(136, 179, 255, 255); width: 10px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // The viewport is a widget of its own that the QScrollArea rule above does not match; without
    // its own style it could cover the dark panel.
    mScrollArea->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));

    // The label's default text format detects HTML by itself, so an analysis can be plain or rich
    // text. It has no parent until setWidget hands it to the scroll area.
    mText = new QLabel(analysis);
    mText->setWordWrap(true);
    mText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mText->setStyleSheet(QStringLiteral("color: white; font: 18px Microsoft Yahei;"));
    // The text only shows: a rich-text label would otherwise take the press and the moves for its
    // selection, and dragging over an HTML analysis would not scroll.
    mText->setTextInteractionFlags(Qt::NoTextInteraction);
    mScrollArea->setWidget(mText);
}
