#include "movie_output.h"

#include "movie_writer.h"
#include "printable_text.h"
#include "random.h"
#include "sweep_movie.h"

bool RecordMovieRun(const RenderOptions& options, RequestedOutputs& outputs, const Exploration& before,
                    SweepListener& progress, std::string& error)
{
    std::string staged;
    if (!outputs.StageFile("--movie", staged, error))
        return false;
    MovieWriter writer;
    if (!writer.OpenStaged(staged, *MovieFormatOf(*options.MoviePath), options.MovieFps, WriteExploration(before),
                           error)) {
        error = "cannot write " + PrintableText(*options.MoviePath, PrintablePathLimit) + ": " + error;
        return false;
    }
    bool recorded = false;
    {
        SweepMovie movie(writer, *MovieModeNamed(options.MovieModeName), ChaosModel);
        RecordSweep(ChaosModel, RandomState, movie, progress);
        recorded = movie.Finish();
    }
    if (!writer.Finish(error) || !recorded) {
        error = "cannot write " + PrintableText(*options.MoviePath, PrintablePathLimit) + ": " +
                (error.empty() ? "the encoder stopped" : error);
        return false;
    }
    return true;
}
