#pragma once
// The black marks of the vertices on the picture, one record per vertex, so that Undo can take
// a mark back while it is still on the picture: where it is, the colour it covered, and the
// picture's repaint count when it was drawn (a later whole repaint has taken it away).

#include <cstdint>
#include <vector>

#include "image_sink.h"

class VertexMarks {
public:
    // A vertex placed at (x, y) as vertex number `count` - 1: its mark is drawn and remembered.
    void Placed(ImageSink& picture, std::int32_t x, std::int32_t y, std::int32_t count);
    // The last vertex taken back, `count` of them before: its mark goes while it is still on
    // the picture.
    void Undone(ImageSink& picture, std::int32_t count);
    // The picture, just cleared, is about to show `vertices` afresh (an opened state): under a
    // painted grid the marks will be gone, and their records only keep Undo in step.
    void Shown(const ImageSink& picture, const std::vector<std::pair<std::int32_t, std::int32_t>>& vertices,
               bool painted);
    void Clear() { marks_.clear(); }

private:
    struct Mark {
        std::int32_t X, Y;
        TColor Covered;
        std::uint64_t Repaint;
    };
    std::vector<Mark> marks_;
};
