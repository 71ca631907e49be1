#pragma once
// The dialog before File > Render Poster…: the poster's size (K), its quality (Q), the scheme,
// 16 bits for the schemes that allow them, and the file; it shows the memory the poster needs and
// refuses one over the limit, or a file that cannot be written, keeping the dialog up.

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "window_poster.h"

class QWidget;

struct PosterOrder {
    PosterRequest Request;
    QString Path;
};

// The line the dialog shows about what the poster counts.
QString PosterContentNote();

// Why `order` cannot be started with `memoryLimit` bytes, as a sentence for a message box, or empty.
QString PosterOrderProblem(const PosterOrder& order, std::uint64_t memoryLimit);

// Nothing when the user cancels. `scheme` is offered first when the poster painter accepts it.
std::optional<PosterOrder> AskForPosterOrder(QWidget* parent, const QString& folder, const std::string& scheme,
                                             std::uint64_t memoryLimit);
