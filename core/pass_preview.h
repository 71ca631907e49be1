#pragma once
// The preview of a multiplier: what the first pass of the next Run would add if From stood there
// (one pass of IterationsPerPass iterations from a copy of the state: vertices, point, generator,
// rule, IterationCount), painted in the current scheme on the pass's own maximum, as a frame of an
// "alone" movie is. The state is never touched: a Run after any number of previews gives what it
// gives without them. The object keeps its buffers, so that a preview after the first allocates
// nothing; a slider being dragged asks for one per frame.

#include <memory>

#include "chaos_model.h"
#include "pixel_sink.h"
#include "vertex_credits.h"

class Explorer;

class PassPreview {
public:
    PassPreview();
    ~PassPreview();
    PassPreview(const PassPreview&) = delete;
    PassPreview& operator=(const PassPreview&) = delete;

    // Whether `multiplier` is one the From slider can take (0.01 to 2.00).
    static bool AcceptsMultiplier(double multiplier);

    // Paints the preview of `multiplier` for `explorer`'s state into `sink`, frame included. False,
    // painting nothing, for a multiplier AcceptsMultiplier refuses.
    bool Paint(const Explorer& explorer, double multiplier, PixelSink& sink);

private:
    std::unique_ptr<TChaosModel> pass_;  // a megabyte: on the heap
    VertexCredits credits_;
};
