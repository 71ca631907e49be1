#pragma once
// The Help menu's boxes: the keyboard and how hit counts become notes, and the program's version with the libraries it
// is built on and their licences.

#include <QString>

class QWidget;

// The notes a row is played in, for the explanation.
struct PitchDescription {
    int Low = 35;
    int High = 82;
    QString ScaleSentence = QStringLiteral("Every semitone between them is used (the chromatic scale).");
};

// The notes `pitch` plays.
PitchDescription DescribePitch(const struct PitchMapping& pitch);

void ShowKeyboardHelp(QWidget* parent, const PitchDescription& pitch = {});
void ShowAboutBox(QWidget* parent);

// The texts the boxes show, so that they can be checked without opening a box.
QString KeyboardHelpText(const PitchDescription& pitch = {});
QString AboutText();
