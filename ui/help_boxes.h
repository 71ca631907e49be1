#pragma once
// The Help menu's boxes: the keyboard shortcuts, and the program's version with the libraries it
// is built on and their licences.

#include <QString>

class QWidget;

void ShowKeyboardHelp(QWidget* parent);
void ShowAboutBox(QWidget* parent);

// The texts the boxes show, so that they can be checked without opening a box.
QString KeyboardHelpText();
QString AboutText();
