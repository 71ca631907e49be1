// The window's side of an exploration: what it gathers to save one, and how it shows one that
// has been opened.

#include "Unit1.h"
#include "number_text.h"
#include "slider_scales.h"

Exploration TForm1::CurrentExploration() const
{
    return explorer_.State();
}

void TForm1::ShowExploration(const Exploration& exploration)
{
    StopPlaybacks();
    const TChaosModel& model = exploration.Model;
    // The controls first: their change handlers write the settings they show into the
    // exploration, which is then replaced as a whole. The instrument's handler sends the program
    // change, so the sound follows at once.
    TrackBarFrom->SetPosition(SliderPosition(DistanceFromSlider, model.DistanceFrom));
    TrackBarTo->SetPosition(SliderPosition(DistanceToSlider, model.DistanceTo));
    TrackBarStep->SetPosition(SliderPosition(DistanceStepSlider, model.DistanceStep));
    TrackBarColorMultiplier->SetPosition(model.ColorMultiplier);
    // The slider's change would repaint the whole grid a second later, over vertex marks.
    Timer1->SetEnabled(false);
    TrackBarMIDIDelay->SetPosition(exploration.Sound.ScanDelay);
    TrackBarInstrument->SetPosition(exploration.Sound.Instrument);
    RadioGroupColor->SetItemIndex(exploration.View.ColorItem);  // none for a scheme by vertex
    RadioGroupSustain->SetItemIndex(exploration.Sound.Sustain ? 1 : 0);
    RadioGroupProbe->SetItemIndex(exploration.Sound.Probe ? 1 : 0);

    explorer_.Restore(exploration);

    EditFrom->SetText(DistanceText(model.DistanceFrom, DistanceFromSlider.Decimals));
    EditTo->SetText(DistanceText(model.DistanceTo, DistanceToSlider.Decimals));
    EditStep->SetText(DistanceText(model.DistanceStep, DistanceStepSlider.Decimals));
    EditColorScale->SetText(IntToStr(model.ColorMultiplier));
    EditMIDIDelay->SetText(IntToStr(exploration.Sound.ScanDelay));
    EditInstrument->SetText(IntToStr(exploration.Sound.Instrument));
    ShowReadOuts();
    ProgressBar1->SetPosition(0);

    ImageSink& canvas = PaintBox1->Canvas();
    canvas.Refresh();
    std::vector<std::pair<std::int32_t, std::int32_t>> vertices;
    for (std::int32_t i = 0; i < model.VertexCount; ++i)
        vertices.emplace_back(model.VertexX[std::size_t(i)], model.VertexY[std::size_t(i)]);
    marks_.Shown(canvas, vertices, model.IterationCount > 0);
    explorer_.ShowState(canvas);
    PaintBox1->VerticesChanged();
}
