#pragma once

#include <QSize>
#include <QString>

class QFont;
class QLabel;

namespace LabelFit {
// The largest pixel size from px down to 60 % of px at which text, in `font`'s family, fits
// `box`: no wider than it, and its ink (not the taller line box of a Chinese font) inside it when
// the line is centred in the box. The smallest size where none fits.
int fittedPixelSize(const QFont &font, const QString &text, const QSize &box, int px);

// Sets the label's style sheet from styleTemplate ("%1" the pixel size) at px, or at the largest
// smaller size (down to 60 % of px) at which text fits the label, and then the text (plain).
// Where it does not fit even so, it is cut with "…" and whole in the tooltip. Fixed label sizes
// that longer counts, times, names or a font with other metrics outgrow. `room`: the width the
// text may take from the label's left, where less than the label (something drawn beside it).
void setFittedText(QLabel *label, const QString &text, const QString &styleTemplate, int px, int room = -1);
} // namespace LabelFit
