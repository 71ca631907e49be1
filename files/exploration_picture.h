#pragma once
// The 500 x 500 picture as a PNG file with the exploration it shows in a text chunk, so that
// opening the picture restores the exploration.

#include <string>

#include "exploration.h"
#include "image_sink.h"

// The PNG bytes of `picture` (every pixel, frame included) with `exploration`'s document embedded
// under ExplorationPngKeyword; empty if the picture could not be encoded.
std::string PictureBytesWithExploration(const ImageSink& picture, const Exploration& exploration);

// The same PNG without an exploration, for a picture that shows no state of its own (a preview).
std::string PictureBytes(const ImageSink& picture);
