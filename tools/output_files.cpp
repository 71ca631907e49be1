/*
 * Checks each requested output path once and keeps an AtomicOutput for each accepted option, in
 * the order of the table in Check. It refuses targets that cannot be written and any two options
 * that resolve to the same file. Later steps find an output by its option name and stage its
 * content, either as bytes or through a file name. Commit then puts every staged output in place,
 * non-file targets before regular files. Check must run first: Has, WritesToFile, Stage and
 * StageFile see only the outputs it accepted.
 */
#include "output_files.h"
#include "printable_text.h"

#include <optional>
#include <utility>

bool RequestedOutputs::Check(const RenderOptions& options, std::string& refusal)
{
    // FluidSynth and FFmpeg write to a file name; the other outputs are produced whole.
    const std::pair<const char*, const std::optional<std::string>*> requested[] = {
        {"--png", &options.PngPath},
        {"--grid", &options.GridPath},
        {"--save", &options.SavePath},
        {"--midi", &options.MidiPath},
        {"--wav", &options.WavPath},
        {"--movie", &options.MoviePath},
        {"--color-sums", &options.ColorSumsPath},
        {"--preview-png", &options.PreviewPngPath},
        {"--picture-midi", &options.PictureMidiPath},
        {"--picture-wav", &options.PictureWavPath}};
    // Cleared so that a repeated Check starts over instead of comparing against outputs from an
    // earlier call.
    outputs_.clear();
    for (const auto& [option, path] : requested) {
        if (!*path)
            continue;
        // A poster's picture is written row by row, too large to be produced whole.
        const bool named = option == std::string_view("--wav") || option == std::string_view("--movie") ||
                           option == std::string_view("--picture-wav") ||
                           (option == std::string_view("--png") && options.Poster);
        OutputTarget target = CheckOutputTarget(**path, named ? Staging::NamedFile : Staging::Bytes);
        if (target.Kind == OutputKind::Refused) {
            refusal = std::string(option) + ": " + target.Reason;
            return false;
        }
        // Each new target is compared with every earlier accepted one, so two options that reach
        // one file are refused. The message says "both name" when the paths are equal as text, and
        // "are the same file" when different paths resolve to one file.
        for (const Output& earlier : outputs_) {
            if (!SameOutput(earlier.Writer->Target(), target))
                continue;
            const std::string& earlierPath = earlier.Writer->Target().Path;
            refusal =
                earlierPath == target.Path
                    ? earlier.Option + " and " + option + " both name " + PrintableText(target.Path, PrintablePathLimit)
                    : earlier.Option + " " + PrintableText(earlierPath, PrintablePathLimit) + " and " + option + " " +
                          PrintableText(target.Path, PrintablePathLimit) + " are the same file";
            return false;
        }
        outputs_.push_back({option, std::make_unique<AtomicOutput>(std::move(target))});
    }
    return true;
}

bool RequestedOutputs::UseStandardOutput() const
{
    for (const Output& output : outputs_) {
        if (output.Writer->Target().Kind == OutputKind::StandardOutput)
            return true;
    }
    return false;
}

bool RequestedOutputs::WritesToFile(std::string_view option) const
{
    const AtomicOutput* output = Find(option);
    return output != nullptr && output->Target().Kind == OutputKind::File;
}

AtomicOutput* RequestedOutputs::Find(std::string_view option) const
{
    for (const Output& output : outputs_) {
        if (output.Option == option)
            return output.Writer.get();
    }
    return nullptr;
}

bool RequestedOutputs::Stage(std::string_view option, std::string_view bytes, std::string& error)
{
    AtomicOutput* output = Find(option);
    if (output == nullptr)
        error = std::string(option) + " was not asked for";
    // An option that was never accepted fails with its own error rather than silently dropping the
    // content.
    return output != nullptr && output->Stage(bytes, error);
}

bool RequestedOutputs::StageFile(std::string_view option, std::string& path, std::string& error)
{
    AtomicOutput* output = Find(option);
    if (output == nullptr)
        error = std::string(option) + " was not asked for";
    return output != nullptr && output->StageFile(path, error);
}

bool RequestedOutputs::Commit(std::string& error)
{
    // Two passes: every target that is not a regular file goes first, then the regular files. A
    // stream that fails partway therefore returns before any regular-file output is committed.
    for (bool streams : {true, false}) {
        for (Output& output : outputs_) {
            if ((output.Writer->Target().Kind != OutputKind::File) != streams)
                continue;
            if (!output.Writer->Commit(error))
                return false;
        }
    }
    return true;
}
