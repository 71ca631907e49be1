/*
 * Paints the picture one pass at a single multiplier would add, without touching the explorer: its
 * model is copied into a kept heap model with From and To both set to the multiplier, and the
 * chaos game runs from a copy of its generator with progress discarded.
 */
#include "pass_preview.h"

#include "explorer.h"
#include "picture_painter.h"
#include "slider_scales.h"
#include "sweep.h"
#include "sweep_movie.h"

namespace {

// Swallows progress and the finish, so no read-out or listener hears of a preview.
class Unreported final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

}  // namespace

PassPreview::PassPreview() : pass_(std::make_unique<TChaosModel>()) {}

PassPreview::~PassPreview() = default;

bool PassPreview::AcceptsMultiplier(double multiplier)
{
    return multiplier >= SliderSetting(DistanceFromSlider, DistanceFromSlider.Min) &&
           multiplier <= SliderSetting(DistanceFromSlider, DistanceFromSlider.Max);
}

bool PassPreview::Paint(const Explorer& explorer, double multiplier, PixelSink& sink)
{
    if (!AcceptsMultiplier(multiplier))
        return false;
    const TChaosModel& model = explorer.Model();
    TChaosModel& pass = *pass_;
    pass = model;
    pass.DistanceFrom = multiplier;
    pass.DistanceTo = multiplier;
    // A copy: the explorer's generator stays where it was after any number of previews.
    std::uint64_t generator = explorer.Generator();
    Unreported unreported;
    // The schemes by vertex need the pass's credits, and only those: the pass starts from none.
    const bool byVertex = IsVertexScheme(model.ColorScheme);
    if (byVertex) {
        credits_.Zero();
        RunChaosGame(pass, generator, unreported, DefaultSweepThreads(), credits_);
    } else {
        RunChaosGame(pass, generator, unreported, DefaultSweepThreads());
    }
    pass.MaxHits = KeepAddedHits(pass.HitGrid, model.HitGrid);
    PaintPicture(pass, credits_, explorer.Palette(), model.ColorScheme, sink);
    return true;
}
