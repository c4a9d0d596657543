#pragma once

#include <QString>

class QComboBox;

// The green school and class boxes (login window, school choice): white text on the brand green,
// a grey-edged arrow part at the right, and a white list with a dark slim scroll bar.
QString greenComboBoxStyle();
// Gives the box that look, its list included.
void applyGreenComboBoxStyle(QComboBox *box);
