// The live preview: From moved with View > Live Preview on shows what the first pass of the next
// Run would add at that multiplier, painted alone on its own maximum. The picture underneath, the
// model, the generator and the grid stay as they are.

#include <QTimer>

#include "Unit1.h"

namespace {

// After a move by keyboard (or a click on the groove), how long the preview stays.
constexpr int PreviewLingerMs = 1000;

}  // namespace

void TForm1::BindLivePreview()
{
    previewEnd_ = new QTimer(this);
    previewEnd_->setSingleShot(true);
    previewEnd_->setInterval(PreviewLingerMs);
    connect(previewEnd_, &QTimer::timeout, this, [this] { EndPreview(); });
    TrackBarFrom->OnUserMove = [this](TTrackBar::UserMove move) { FromMoved(move); };
}

void TForm1::SetLivePreview(bool on)
{
    livePreview_ = on;
    if (!on)
        EndPreview();
}

void TForm1::FromMoved(TTrackBar::UserMove move)
{
    if (!livePreview_)
        return;
    if (move == TTrackBar::UserMove::Released) {
        EndPreview();
        return;
    }
    if (move == TTrackBar::UserMove::Stepped)
        previewEnd_->start();
    else
        previewEnd_->stop();
    // Moves come faster than previews are painted while a drag is busy: one preview is due at a
    // time, of From as it is when its turn comes, so that none waits behind a stale one.
    if (previewDue_)
        return;
    previewDue_ = true;
    QTimer::singleShot(0, this, [this] { PaintPreview(); });
}

void TForm1::PaintPreview()
{
    if (!previewDue_)
        return;
    previewDue_ = false;
    if (!livePreview_)
        return;
    if (!preview_)
        preview_ = std::make_unique<PassPreview>();
    if (preview_->Paint(explorer_, explorer_.Model().DistanceFrom, PaintBox1->PreviewCanvas()))
        PaintBox1->ShowPreview();
}

void TForm1::EndPreview()
{
    previewDue_ = false;
    if (previewEnd_ != nullptr)
        previewEnd_->stop();
    PaintBox1->EndPreview();
}
