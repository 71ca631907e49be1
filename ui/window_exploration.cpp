// The window's side of an exploration: what it gathers to save one, and how it shows one that
// has been opened.

#include "Unit1.h"
#include "chaos_model.h"
#include "grid_painter.h"
#include "number_text.h"
#include "random.h"
#include "slider_scales.h"
#include "sound_state.h"

Exploration TForm1::CurrentExploration() const
{
    Exploration exploration;
    exploration.Model = ChaosModel;
    exploration.Generator = RandomState;
    exploration.Sound.Instrument = SoundState.Instrument;
    exploration.Sound.ScanDelay = SoundState.ScanDelay;
    exploration.Sound.Sustain = SoundState.Sustain;
    exploration.Sound.Probe = SoundState.Probe;
    exploration.Sound.Pitch = SoundState.Pitch;
    exploration.View.ColorItem = RadioGroupColor->ItemIndex();
    exploration.View.ShownIterations = shownIterations_;
    exploration.View.ShownMaxHits = shownMaxHits_;
    return exploration;
}

void TForm1::ShowExploration(const Exploration& exploration)
{
    const TChaosModel& model = exploration.Model;
    // The controls first: their change handlers write the settings they show into the model and
    // the sound state, which are then replaced as a whole. The instrument's handler sends the
    // program change, so the sound follows at once.
    TrackBarFrom->SetPosition(SliderPosition(DistanceFromSlider, model.DistanceFrom));
    TrackBarTo->SetPosition(SliderPosition(DistanceToSlider, model.DistanceTo));
    TrackBarStep->SetPosition(SliderPosition(DistanceStepSlider, model.DistanceStep));
    TrackBarColorMultiplier->SetPosition(model.ColorMultiplier);
    // The slider's change would repaint the whole grid a second later, over vertex marks.
    Timer1->SetEnabled(false);
    TrackBarMIDIDelay->SetPosition(exploration.Sound.ScanDelay);
    TrackBarInstrument->SetPosition(exploration.Sound.Instrument);
    RadioGroupColor->SetItemIndex(exploration.View.ColorItem);
    RadioGroupSustain->SetItemIndex(exploration.Sound.Sustain ? 1 : 0);
    RadioGroupProbe->SetItemIndex(exploration.Sound.Probe ? 1 : 0);

    ChaosModel = model;
    RandomState = exploration.Generator;
    SoundState.Instrument = exploration.Sound.Instrument;
    SoundState.ScanDelay = exploration.Sound.ScanDelay;
    SoundState.Sustain = exploration.Sound.Sustain;
    SoundState.Probe = exploration.Sound.Probe;
    SoundState.Pitch = exploration.Sound.Pitch;

    EditFrom->SetText(DistanceText(model.DistanceFrom, DistanceFromSlider.Decimals));
    EditTo->SetText(DistanceText(model.DistanceTo, DistanceToSlider.Decimals));
    EditStep->SetText(DistanceText(model.DistanceStep, DistanceStepSlider.Decimals));
    EditColorScale->SetText(IntToStr(model.ColorMultiplier));
    EditMIDIDelay->SetText(IntToStr(exploration.Sound.ScanDelay));
    EditInstrument->SetText(IntToStr(exploration.Sound.Instrument));
    shownIterations_ = exploration.View.ShownIterations;
    shownMaxHits_ = exploration.View.ShownMaxHits;
    EditIterations->SetText(NumberText(shownIterations_));
    EditMaxHits->SetText(NumberText(shownMaxHits_));
    ProgressBar1->SetPosition(0);

    // The picture as the window would show it: the painted grid once a sweep has run since the
    // last Reset, otherwise the empty picture with a mark for each vertex.
    ImageSink& canvas = PaintBox1->Canvas();
    canvas.Refresh();
    const bool painted = model.IterationCount > 0;
    if (painted)
        PaintGrid(model.ColorScheme, canvas);
    marks_.clear();
    for (std::int32_t i = 0; i < model.VertexCount; ++i) {
        const int x = model.VertexX[static_cast<std::size_t>(i)], y = model.VertexY[static_cast<std::size_t>(i)];
        // Under a painted grid the marks are gone; their records only keep Undo in step.
        marks_.push_back({x, y, canvas.Pixel(x, y), painted ? ~std::uint64_t{0} : canvas.WholeRepaints()});
        if (!painted)
            canvas.SetPixel(x, y, ColorBlack);
    }
    DrawFrame(canvas);
    PaintBox1->VerticesChanged();
}
