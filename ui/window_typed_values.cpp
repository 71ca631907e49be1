// What the user types into the boxes beside the sliders is taken when the user presses Enter or
// leaves the box, not at each keystroke: a half-typed "5" on the way to "50" is not clamped to 10.
// The distances and the colour multiplier then move their sliders, so that Run and a saved file
// use the value the box shows.

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QToolTip>

#include "Unit1.h"
#include "error_box.h"
#include "number_text.h"
#include "printable_text.h"
#include "slider_scales.h"

namespace {

// In the user's number format, or with a point.
bool ReadNumber(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

}  // namespace

void TForm1::BindTypedValues()
{
    EditFrom->OnEditingDone = [this] { ApplyTypedSetting(EditFrom, TrackBarFrom, DistanceFromSlider); };
    EditTo->OnEditingDone = [this] { ApplyTypedSetting(EditTo, TrackBarTo, DistanceToSlider); };
    EditStep->OnEditingDone = [this] { ApplyTypedSetting(EditStep, TrackBarStep, DistanceStepSlider); };
    EditColorScale->OnEditingDone = [this] {
        ApplyTypedSetting(EditColorScale, TrackBarColorMultiplier, ColorMultiplierSlider);
    };
    EditMIDIDelay->OnEditingDone = [this] {
        ApplyTypedSound(EditMIDIDelay, TrackBarMIDIDelay, &TForm1::EditMIDIDelayChange);
    };
    EditInstrument->OnEditingDone = [this] {
        ApplyTypedSound(EditInstrument, TrackBarInstrument, &TForm1::EditInstrumentChange);
    };
}

void TForm1::ApplyTypedSetting(TEdit* box, TTrackBar* slider, const SliderScale& scale)
{
    double value = 0;
    if (ReadNumber(box->Text(), value)) {
        // Far beyond the range the product may not fit a position; the range's end is nearest.
        const double position = std::clamp(std::round(value * scale.Divisor), double(scale.Min), double(scale.Max));
        slider->MoveAsUser(static_cast<int>(position));
        return;
    }
    const QString typed = box->Text();
    const int position = slider->Position();
    box->SetText(scale.Decimals > 0 ? DistanceText(SliderSetting(scale, position), scale.Decimals)
                                    : IntToStr(position));
    // A pasted page of text is quoted a line long, as every message quotes what it was given.
    const QString message = QStringLiteral("“%1” is not a number; %2 stays (%3)")
                                .arg(QString::fromStdString(PrintableText(typed.toStdString())), box->Text(),
                                     QString::fromUtf8(scale.RangeText));
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), message, box);
    Announce(message);
}

void TForm1::ApplyTypedSound(TEdit* box, TTrackBar* slider, void (TForm1::*change)(QObject*))
{
    // Text that is not a number gets the conversion error's box and changes nothing.
    RunHandler([&] { (this->*change)(box); });
    box->SetText(IntToStr(slider->Position()));
}
