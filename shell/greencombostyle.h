#pragma once

#include <QString>

// The style sheet of the green school and class boxes (login window, school choice): white text on
// the brand green, a grey-edged arrow part at the right and a dark slim scroll bar in the list.
QString greenComboBoxStyle();
