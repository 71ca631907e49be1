// The Sound menu: where the notes go, the built-in synthesizer's SoundFont and volume, the notes'
// range, scale and key, and Stop. Machine settings (output, SoundFont, volume) are remembered
// between runs; the pitch settings travel with explorations instead.

#include <QActionGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSpinBox>

#include "error_box.h"
#include "focus_return.h"
#include "main_window.h"
#include "output_choice.h"
#include "pitch_mapping.h"
#include "remembered_sound_choices.h"
#include "sound_system.h"
#include "synth_choice.h"

namespace {

// The bands count is a setting of this machine, stored in QSettings rather than in explorations.
const QString BandsKey = QStringLiteral("sound/bands");

QString Text(std::string_view text)
{
    // The sound tables' captions are UTF-8 string_views that need not end in a null, so the length
    // is passed explicitly.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Puts `mapping` in use, or says in an error box why it cannot be, keeping the one in use.
bool UsePitchMapping(Explorer& core, const PitchMapping& mapping)
{
    // A non-empty text from ScaleMissesRange refuses the mapping and is set after "The" in the
    // message. The mapping in use is untouched, since it is written only below.
    if (const std::string missed = ScaleMissesRange(mapping); !missed.empty()) {
        ShowException(QCoreApplication::translate("TMainWindow",
                                                  "The %1, so a row would sound notes off the scale. The pitch range, "
                                                  "scale and key stay as they were.")
                          .arg(QString::fromStdString(missed)));
        return false;
    }
    // Only a mapping that passed the scale check reaches the exploration's sound settings.
    core.SoundSettingsForEditing().Pitch = mapping;
    return true;
}

// A submenu of exclusive choices, checked as `isCurrent` says each time it opens.
template <typename Item>
void FillChoices(QMenu* menu, const std::vector<Item>& items, const std::function<QString(const Item&)>& caption,
                 const std::function<bool(const Item&)>& isCurrent, const std::function<void(const Item&)>& choose)
{
    // The menu is cleared and refilled at each opening, so its checks follow settings changed
    // elsewhere, such as a loaded exploration or the pitch range dialog.
    menu->clear();
    // The group makes the checkable actions exclusive; parenting it to the menu ties its lifetime
    // to the menu.
    auto* group = new QActionGroup(menu);
    for (const Item& item : items) {
        QAction* action = menu->addAction(caption(item));
        action->setCheckable(true);
        action->setChecked(isCurrent(item));
        group->addAction(action);
        // The item is captured by value because the vector of items is often a temporary that
        // lives only while the menu is filled.
        QObject::connect(action, &QAction::triggered, menu, [choose, item] { choose(item); });
    }
}

}  // namespace

void TMainWindow::CreateSoundMenu()
{
    // Every submenu below builds its choices in aboutToShow, so nothing is looked up until the
    // user opens it.
    QMenu* sound = menuBar()->addMenu(tr("&Sound"));
    // Every row playing, those below the top one included, ends at its current column as its row
    // would end.
    StopAction = sound->addAction(tr("&Stop Playback"), this, [this] { form_->StopPlaybacks(); });
    // Escape stops playback wherever the focus is in the window.
    StopAction->setShortcut(QKeySequence(Qt::Key_Escape));
    sound->addSeparator();

    // The outputs are looked for afresh each time the menu opens: ports come and go.
    OutputMenu = sound->addMenu(tr("&Output"));
    connect(OutputMenu, &QMenu::aboutToShow, this, [this] {
        FillChoices<MidiOutputChoice>(
            OutputMenu, AvailableMidiOutputs(),
            [](const MidiOutputChoice& c) { return QString::fromStdString(MidiOutputCaption(c)); },
            [this](const MidiOutputChoice& c) { return c == form_->Sound().Output(); },
            [this](const MidiOutputChoice& c) { ChooseOutput(c); });
    });
    sound->addAction(tr("Sound&Font…"), this, [this] {
        const QString path = AskForFile(FileQuestion::SoundFont);
        if (!path.isEmpty())
            ChooseSoundFontFile(path);
    });
    VolumeMenu = sound->addMenu(tr("&Volume"));
    connect(VolumeMenu, &QMenu::aboutToShow, this, [this] {
        std::vector<std::int32_t> steps;
        // Volume choices are indices into SynthVolumeSteps; the index is what is set, compared and
        // remembered.
        for (std::size_t i = 0; i < SynthVolumeSteps.size(); ++i)
            steps.push_back(std::int32_t(i));
        FillChoices<std::int32_t>(
            VolumeMenu, steps, [](const std::int32_t& s) { return Text(SynthVolumeSteps[std::size_t(s)].Caption); },
            [this](const std::int32_t& s) { return s == form_->Sound().SynthVolumeStep(); },
            [this](const std::int32_t& s) {
                form_->Sound().SetSynthVolume(s);
                // The step is remembered after it is set, and RestoreSoundChoices hands the same
                // index back at the next start.
                RememberSynthVolume(s);
            });
    });
    sound->addSeparator();

    sound->addAction(tr("Pitch &Range…"), this, [this] { AskForPitchRange(); });
    ScaleMenu = sound->addMenu(tr("S&cale"));
    connect(ScaleMenu, &QMenu::aboutToShow, this, [this] {
        FillChoices<ScaleEntry>(
            ScaleMenu, {Scales.begin(), Scales.end()}, [](const ScaleEntry& s) { return Text(s.Caption); },
            [this](const ScaleEntry& s) { return s.Scale == form_->Core().Sound().Pitch.Scale; },
            [this](const ScaleEntry& s) {
                // Scale and key changes copy the mapping in use, change one field and check the
                // whole mapping. A scale that misses the range is refused, and the next opening
                // still checks the old scale.
                PitchMapping mapping = form_->Core().Sound().Pitch;
                mapping.Scale = s.Scale;
                UsePitchMapping(form_->Core(), mapping);
            });
    });
    KeyMenu = sound->addMenu(tr("&Key"));
    connect(KeyMenu, &QMenu::aboutToShow, this, [this] {
        std::vector<std::int32_t> keys;
        for (std::int32_t k = 0; k < std::int32_t(KeyNames.size()); ++k)
            keys.push_back(k);
        FillChoices<std::int32_t>(
            KeyMenu, keys, [](const std::int32_t& k) { return Text(KeyNames[std::size_t(k)]); },
            [this](const std::int32_t& k) { return k == form_->Core().Sound().Pitch.Key; },
            [this](const std::int32_t& k) {
                PitchMapping mapping = form_->Core().Sound().Pitch;
                mapping.Key = k;
                UsePitchMapping(form_->Core(), mapping);
            });
    });
    // How many bands Shift+right click plays together; remembered between runs.
    BandsMenu = sound->addMenu(tr("&Bands"));
    // The stored count is read once, when the menu is made, and DefaultBands is used when nothing
    // is stored.
    form_->SetBands(QSettings().value(BandsKey, DefaultBands).toInt());
    connect(BandsMenu, &QMenu::aboutToShow, this, [this] {
        std::vector<std::int32_t> counts;
        // Offers every count from MinBands to MaxBands inclusive.
        for (std::int32_t b = MinBands; b <= MaxBands; ++b)
            counts.push_back(b);
        FillChoices<std::int32_t>(
            BandsMenu, counts, [](const std::int32_t& b) { return QString::number(b); },
            [this](const std::int32_t& b) { return b == form_->Bands(); },
            [this](const std::int32_t& b) {
                form_->SetBands(b);
                QSettings().setValue(BandsKey, b);
            });
    });
    // Travels with explorations, like the pitch settings.
    RepeatsMenu = sound->addMenu(tr("Repeated &Notes"));
    connect(RepeatsMenu, &QMenu::aboutToShow, this, [this] {
        FillChoices<RepeatedNotesName>(
            RepeatsMenu, {RepeatedNotesNames.begin(), RepeatedNotesNames.end()},
            [](const RepeatedNotesName& r) { return Text(r.Label); },
            [this](const RepeatedNotesName& r) { return r.Value == form_->Core().Sound().Repeats; },
            [this](const RepeatedNotesName& r) { form_->Core().SoundSettingsForEditing().Repeats = r.Value; });
    });
}

bool TMainWindow::ChooseOutput(const MidiOutputChoice& choice)
{
    std::string error;
    // Switch returns false with a reason in error. The output is remembered only on success, so a
    // port that failed is not tried again at the next start.
    if (!form_->Sound().Switch(choice, form_->Core().Voice(), form_->Core().Sound(), error)) {
        ShowException(QString::fromStdString(error));
        return false;
    }
    RememberMidiOutput(choice);
    return true;
}

bool TMainWindow::ChooseSoundFontFile(const QString& path)
{
    std::string error;
    // The end of a background load is told on the loading thread; the window hears of it in its
    // own.
    const bool started =
        form_->Sound().ChooseSoundFont(path.toStdString(), error, [this](const SoundFontStatus& status) {
            // The queued call runs the lambda in the window's thread; status is captured by value
            // to carry it across from the loading thread.
            QMetaObject::invokeMethod(
                this,
                [this, status] {
                    // Only a SoundFont that finished loading is remembered, so a file that failed
                    // is not tried at the next start.
                    if (status.State == SoundFontLoad::Failed)
                        ShowException(QString::fromStdString(status.Error));
                    else if (status.State == SoundFontLoad::Loaded)
                        RememberSoundFont(status.Path);
                    // SoundFontSettled, when set, hears every status, failed or loaded, after the
                    // window has dealt with it.
                    if (SoundFontSettled)
                        SoundFontSettled(status);
                },
                Qt::QueuedConnection);
        });
    // false means the choice was refused at once with error filled in; true means its outcome
    // comes later through the callback.
    if (!started)
        ShowException(QString::fromStdString(error));
    return started;
}

bool TMainWindow::SetPitchRange(int low, int high)
{
    // The range is checked before the mapping is copied; 72 to 60, for example, is refused with
    // this message.
    if (!ValidPitchRange(low, high)) {
        ShowException(tr("The pitch range %1 to %2 cannot be used: the lowest note must be below the highest, both "
                         "from 0 to 127")
                          .arg(low)
                          .arg(high));
        return false;
    }
    PitchMapping mapping = form_->Core().Sound().Pitch;
    mapping.LowestNote = low;
    mapping.HighestNote = high;
    // A valid range still goes through the scale check, so it can be refused when the scale has no
    // note inside it.
    return UsePitchMapping(form_->Core(), mapping);
}

void TMainWindow::AskForPitchRange()
{
    const FocusReturn back;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Pitch Range"));
    auto* layout = new QFormLayout(&dialog);
    auto* low = new QSpinBox(&dialog);
    auto* high = new QSpinBox(&dialog);
    // The spin boxes already keep each value within 0 to HighestMidiNote; whether low is below
    // high is left to SetPitchRange.
    for (QSpinBox* box : {low, high})
        box->setRange(0, HighestMidiNote);
    low->setValue(form_->Core().Sound().Pitch.LowestNote);
    high->setValue(form_->Core().Sound().Pitch.HighestNote);
    low->setAccessibleName(tr("Lowest note"));
    high->setAccessibleName(tr("Highest note"));
    layout->addRow(tr("&Lowest note (MIDI 0 to 127):"), low);
    layout->addRow(tr("&Highest note:"), high);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    // A range that cannot be used is explained and the dialog stays open with it, to be mended.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (SetPitchRange(low->value(), high->value()))
            dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // exec blocks until the dialog closes, so the lambdas' captures of the local dialog and spin
    // boxes remain valid.
    dialog.exec();
}
