/*
 * Builds the texts of the Help menu's two boxes and shows them. DescribePitch reduces a pitch
 * mapping to its lowest and highest note and, for any scale but the chromatic one, a sentence
 * naming the scale and key. KeyboardHelpText puts those three values into the keyboard and sound
 * explanation, so the formula it prints matches the range in use. Each Show function puts its text
 * in a modal message box and holds a FocusReturn for the whole call.
 */
#include "help_boxes.h"

#include <QMessageBox>
#include <QWidget>

#include "focus_return.h"
#include "pitch_mapping.h"

PitchDescription DescribePitch(const PitchMapping& pitch)
{
    // Starts from the defaults in PitchDescription, so the chromatic sentence stays when the scale
    // is chromatic; Low and High are copied whatever the scale.
    PitchDescription description;
    description.Low = pitch.LowestNote;
    description.High = pitch.HighestNote;
    if (pitch.Scale != MusicalScale::Chromatic) {
        const std::string_view scale = ScaleOf(pitch.Scale).Caption;
        // The key's enum value indexes KeyNames directly, so the key enumerators must follow the
        // order of that table.
        const std::string_view key = KeyNames[static_cast<std::size_t>(pitch.Key)];
        // The scale caption is lower-cased to sit inside the sentence, while the key name keeps
        // its case. Both views are converted with their explicit sizes, as a string_view need not
        // end in a null.
        description.ScaleSentence =
            QStringLiteral("Only the notes of the %1 scale in %2 are played: a note outside it is taken down to the "
                           "nearest note of the scale that is not below the lowest note.")
                .arg(QString::fromUtf8(scale.data(), qsizetype(scale.size())).toLower(),
                     QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
    return description;
}

QString KeyboardHelpText(const PitchDescription& pitch)
{
    // %1 and %2 each appear twice and %3 once; QString::arg replaces every occurrence of the
    // lowest marker left, so the three chained calls fill Low, High and then the scale sentence.
    // With the defaults 35 and 82, a pixel hit once gives log(1) = 0 and plays 35, and the most
    // hit pixel gives log(M)/log(M) = 1 and plays 82.
    return QStringLiteral(
               "<h3>Keyboard</h3>"
               "<table>"
               "<tr><td>Ctrl+O</td><td>Open Exploration</td></tr>"
               "<tr><td>Ctrl+S</td><td>Save Exploration</td></tr>"
               "<tr><td>Ctrl+Shift+S</td><td>Save Exploration As</td></tr>"
               "<tr><td>Ctrl+Shift+P</td><td>Save Picture</td></tr>"
               "<tr><td>Ctrl+E</td><td>Export Row (MIDI or WAV)</td></tr>"
               "<tr><td>Ctrl+Shift+M</td><td>Export Sweep Movie</td></tr>"
               "<tr><td>Ctrl+Q</td><td>Quit</td></tr>"
               "<tr><td>Ctrl+Z</td><td>Undo the last vertex</td></tr>"
               "<tr><td>Ctrl+L</td><td>Live Preview: moving From shows the pass its multiplier would add</td></tr>"
               "<tr><td>Esc</td><td>Stop the playback of a row</td></tr>"
               "<tr><td>F1</td><td>This help</td></tr>"
               "<tr><td>Alt+F, Alt+V, Alt+W, Alt+S, Alt+H</td><td>Open the File, Vertices, View, Sound and Help "
               "menus</td></tr>"
               "<tr><td>Tab, Shift+Tab</td><td>Move between the controls</td></tr>"
               "<tr><td>Arrow keys, PageUp, PageDown</td><td>Move the slider that has the focus</td></tr>"
               "<tr><td>Space</td><td>Press the button that has the focus</td></tr>"
               "</table>"
               "<h3>Exploring the picture</h3>"
               "<p>F6 moves the focus into the picture and back. In the picture a cursor starts in the "
               "middle: the arrow keys move it one pixel, with Shift ten; Home and End go to the ends of the "
               "row, PageUp and PageDown ten rows up or down. Each move tells the hits under the cursor and "
               "their note, and sounds it when Probe is on. Space places a vertex at the cursor, Enter plays "
               "the cursor's row, Shift+Enter (or Shift+right click) plays the whole picture in bands (Sound "
               "&gt; Bands), Esc stops a playback or, with none running, leaves the picture.</p>"
               "<p>S (or Vertices &gt; Step Through) shows the walk one jump at a time over the picture, on a "
               "copy of the exploration: Right or Space takes the next jump, with Shift ten; P plays and pauses "
               "the jumps; Esc leaves, with the exploration as it was. Anything that changes the picture (a "
               "Run, a Reset, a vertex) ends it.</p>"
               "<h3>How hits become notes</h3>"
               "<p>A row is played from left to right, one column every Delay milliseconds. A pixel's hit "
               "count h becomes a note by the logarithm: with M the largest count in the picture, the note "
               "is %1 + (%2 - %1) &times; log(h) / log(M), rounded down, so a pixel hit once sounds the "
               "lowest note, %1, and the most hit pixel the highest, %2. %3 A pixel without hits changes "
               "nothing; a new note starts only where the pitch changes, and without Sustain the note before "
               "it is released then.</p>")
        .arg(pitch.Low)
        .arg(pitch.High)
        .arg(pitch.ScaleSentence);
}

QString AboutText()
{
    // %1 is the version fixed at build time; %2 comes from qVersion, the Qt library loaded at run
    // time, which can differ from the one the program was built against.
    return QStringLiteral("<h3>Chaos Game Explorer %1</h3>"
                          "<p>Place vertices, run the chaos game over a range of distance multipliers and listen to "
                          "its pictures.</p>"
                          "<p>Built on:</p><ul>"
                          "<li>Qt %2 (LGPL 3)</li>"
                          "<li>FluidSynth (LGPL 2.1) with the General MIDI SoundFont of the distribution</li>"
                          "<li>PortAudio (MIT)</li>"
                          "<li>RtMidi (MIT)</li>"
                          "<li>nlohmann/json (MIT)</li>"
                          "<li>zlib (zlib licence)</li>"
                          "<li>CLI11 (BSD 3-clause)</li>"
                          "</ul>")
        .arg(QStringLiteral(CGE_VERSION), QString::fromLatin1(qVersion()));
}

void ShowKeyboardHelp(QWidget* parent, const PitchDescription& pitch)
{
    // Declared before the box, so it is destroyed after the box and outlasts the whole dialog.
    const FocusReturn back;
    QMessageBox box(QMessageBox::NoIcon, QObject::tr("Keyboard and Sound"), KeyboardHelpText(pitch), QMessageBox::Ok,
                    parent);
    // Set outright rather than left to Qt's guess, so the table and headings are always read as
    // HTML.
    box.setTextFormat(Qt::RichText);
    // Blocks until Ok is pressed or the box is closed; the box lives on the stack and goes when
    // the function returns.
    box.exec();
}

void ShowAboutBox(QWidget* parent)
{
    const FocusReturn back;
    // QMessageBox::about runs its own modal box inside this call, so the FocusReturn above spans
    // it as well.
    QMessageBox::about(parent, QObject::tr("About Chaos Game Explorer"), AboutText());
}
