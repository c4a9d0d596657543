#pragma once

#include <QString>

class QLabel;

namespace LabelFit {
// Sets the label's style sheet from styleTemplate ("%1" the pixel size) at px, or at the largest
// smaller size (down to 60 % of px) at which text fits the label's width, and then the text.
// The small class-test windows have fixed label widths that longer counts and times outgrow.
void setFittedText(QLabel *label, const QString &text, const QString &styleTemplate, int px);
} // namespace LabelFit
