#pragma once

#include <QSize>
#include <QString>
#include <Qt>

class QFont;
class QLabel;

namespace LabelFit {
// Whether text, at `font`, fits `box`: each line ("\n" between them) no wider than it, and the
// ink (not the taller line box of a Chinese font) inside it, the lines centred in the box or laid
// out from its top with Qt::AlignTop.
bool fits(const QFont &font, const QString &text, const QSize &box,
          Qt::Alignment vertical = Qt::AlignVCenter);

// The largest pixel size from px down to 60 % of px at which text, in `font`'s family, fits
// `box` as above. The smallest size where none fits.
int fittedPixelSize(const QFont &font, const QString &text, const QSize &box, int px,
                    Qt::Alignment vertical = Qt::AlignVCenter);

// Sets the label's style sheet from styleTemplate ("%1" the pixel size) at px, or at the largest
// smaller size (down to 60 % of px) at which text fits the label, and then the text (plain).
// Where it does not fit even so, it is cut with "…" and whole in the tooltip. Fixed label sizes
// that longer counts, times, names or a font with other metrics outgrow. `room`: the width the
// text may take from the label's left, where less than the label (something drawn beside it).
void setFittedText(QLabel *label, const QString &text, const QString &styleTemplate, int px, int room = -1);

// setFittedText from the size the label's font has with `style` (its own style sheet, without a
// font size): for a label whose box is scaled more than its font.
void fitToLabel(QLabel *label, const QString &text, const QString &style);
} // namespace LabelFit
