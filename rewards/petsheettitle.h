#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The title row the pet sheets share (adoption, star history, rules): 24 px captions in a row
// 66 high, ended by the grey close cross and a thin line under the row.
namespace PetSheetTitle {

QLabel *label(const QString &text, const char *colour);
// Ends `titleRow` with a close button that closes `sheet`, and adds the row and the line under
// it to `layout`.
void finish(QWidget *sheet, QHBoxLayout *titleRow, QVBoxLayout *layout);

} // namespace PetSheetTitle
