#pragma once

#include <QLabel>

// A one-line label for a text that comes from outside (a student's, team's or pet's name, a
// class, a title): shown as plain text, never as markup, and cut with "…" where it is wider
// than the label, the whole text then in the tooltip. It follows the label's size and font.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return mFullText; }

    // Plain text cut with "…" to `width` pixels at `metrics`.
    static QString elided(const QString &text, const QFontMetrics &metrics, int width);

    // Room for the whole text; a layout may give less, the text is then cut.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();

    QString mFullText;
};

// For a label that stays a plain QLabel: the text as plain text, cut with "…" to the label's
// width at its font (after its style sheet), the whole text in the tooltip where it was cut.
void setElidedPlainText(QLabel *label, const QString &text);
