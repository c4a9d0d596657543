#pragma once

#include <QString>

class QLabel;

namespace NameSentence {
// Shows "before name after" in the label as one line of rich text at `px` pixels, the name in
// nameColour and the words around it in textColour. A name too long for `width` together with
// the words is cut with "…" (the words never are), and the whole name is then the label's
// tooltip. The name is shown as it is typed, never read as markup.
void show(QLabel *label, const QString &before, const QString &name, const QString &after, int px,
          const QString &textColour, const QString &nameColour, int width);
} // namespace NameSentence
