#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QWidget>

// Shows the QR symbol of a text, drawn from the modules that libqrencode computes and scaled to
// the widget's geometry. The text goes into the symbol as its UTF-8 bytes (byte mode, no
// character-set marker), so a reader that keeps the bytes gets the text back exactly.
class QRWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QRWidget(QWidget *parent = nullptr);

    // Encodes the text and repaints. An empty text, or one too long for any symbol, shows a
    // blank widget (the latter is logged).
    void setString(const QString &text);
    QString string() const { return mText; }

    // Modules per side of the current symbol, without the quiet zone; 0 when none is shown.
    int moduleCount() const { return mModuleCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mText;
    int mModuleCount = 0;
    QVector<bool> mModules; // row by row
};
