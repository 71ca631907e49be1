#include "help_boxes.h"

#include <QMessageBox>
#include <QWidget>

QString KeyboardHelpText()
{
    return QStringLiteral("<h3>Keyboard shortcuts</h3>"
                          "<table>"
                          "<tr><td>Ctrl+O</td><td>Open Exploration</td></tr>"
                          "<tr><td>Ctrl+S</td><td>Save Exploration</td></tr>"
                          "<tr><td>Ctrl+Shift+S</td><td>Save Exploration As</td></tr>"
                          "<tr><td>Ctrl+Shift+P</td><td>Save Picture</td></tr>"
                          "<tr><td>Ctrl+E</td><td>Export Row (MIDI or WAV)</td></tr>"
                          "<tr><td>Ctrl+Q</td><td>Quit</td></tr>"
                          "<tr><td>Esc</td><td>Stop the playback of a row</td></tr>"
                          "<tr><td>F1</td><td>This list</td></tr>"
                          "<tr><td>Alt+F, Alt+S, Alt+H</td><td>Open the File, Sound and Help menus</td></tr>"
                          "<tr><td>Tab, Shift+Tab</td><td>Move between the controls</td></tr>"
                          "<tr><td>Arrow keys, PageUp, PageDown</td><td>Move the slider that has the focus</td></tr>"
                          "<tr><td>Space</td><td>Press the button that has the focus</td></tr>"
                          "</table>"
                          "<p>Left click in the picture: place a vertex. Right click: play the row as notes.</p>");
}

QString AboutText()
{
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

void ShowKeyboardHelp(QWidget* parent)
{
    QMessageBox box(QMessageBox::NoIcon, QObject::tr("Keyboard Shortcuts"), KeyboardHelpText(), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void ShowAboutBox(QWidget* parent)
{
    QMessageBox::about(parent, QObject::tr("About Chaos Game Explorer"), AboutText());
}
