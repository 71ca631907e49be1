#pragma once
// The outputs a command line asks for: checked before any long work, then staged, then put in
// place together, so that a run either delivers every output or changes nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_output.h"
#include "render_options.h"

class RequestedOutputs {
public:
    // Checks --png, --grid, --save, --midi, --wav, --movie, --color-sums, --preview-png, --picture-midi
    // and --picture-wav as given. False, with `refusal`, when one cannot be written or two name the
    // same file.
    bool Check(const RenderOptions& options, std::string& refusal);

    bool Has(std::string_view option) const { return Find(option) != nullptr; }
    // True when the output goes to a regular file, false when it is kept in memory until Commit.
    bool WritesToFile(std::string_view option) const;
    // True when an output goes to standard output, which then carries nothing else.
    bool UseStandardOutput() const;

    // The content of the output `option` asks for, whole or through a file name for a writer
    // that needs one. False, with `error`.
    bool Stage(std::string_view option, std::string_view bytes, std::string& error);
    bool StageFile(std::string_view option, std::string& path, std::string& error);

    // Puts every output in place; streams first, as they are the ones that can fail halfway.
    bool Commit(std::string& error);

private:
    struct Output {
        std::string Option;
        std::unique_ptr<AtomicOutput> Writer;
    };
    AtomicOutput* Find(std::string_view option) const;

    std::vector<Output> outputs_;
};
