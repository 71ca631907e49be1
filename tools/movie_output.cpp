/*
 * Records the movie of a run. It stages the --movie output as a file name and opens a writer on
 * it, with the exploration's starting state as the comment. It then runs the sweep into the writer
 * and finishes the encoder. Any failure is reported with the printable movie path in front.
 */
#include "movie_output.h"

#include "movie_writer.h"
#include "printable_text.h"
#include "sweep_movie.h"

bool RecordMovieRun(const RenderOptions& options, RequestedOutputs& outputs, Explorer& core, SweepListener& progress,
                    std::string& error)
{
    std::string staged;
    if (!outputs.StageFile("--movie", staged, error))
        return false;
    MovieWriter writer;
    if (!writer.OpenStaged(staged, *MovieFormatOf(*options.MoviePath), options.MovieFps, WriteExploration(core.State()),
                           error, options.MovieSoundtrack)) {
        error = "cannot write " + PrintableText(*options.MoviePath, PrintablePathLimit) + ": " + error;
        return false;
    }
    const bool recorded = core.RecordMovie(writer, *MovieModeNamed(options.MovieModeName), progress);
    // Finish is called before `recorded` is tested, so it runs even after a failed recording. When
    // it leaves `error` empty, a generic reason is used instead.
    if (!writer.Finish(error) || !recorded) {
        error = "cannot write " + PrintableText(*options.MoviePath, PrintablePathLimit) + ": " +
                (error.empty() ? "the encoder stopped" : error);
        return false;
    }
    return true;
}
