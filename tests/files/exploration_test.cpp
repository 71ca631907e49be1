// Saved explorations: what is written comes back bit for bit, and a faulty document is refused
// with a sentence a user can act on.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "base64.h"
#include "exploration.h"
#include "quiet_listener.h"
#include "random.h"
#include "slider_scales.h"
#include "sweep.h"
#include "sweep_rules.h"

namespace {

using nlohmann::json;
using test_support::QuietListener;

// `cells` empty cells, compressed and encoded as a saved grid is.
std::string PackedZeros(std::size_t cells)
{
    std::vector<unsigned char> raw(cells * 4, 0);
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    return Base64Encode(packed);
}

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// An exploration after a real sweep, with every field away from its value at load.
std::unique_ptr<Exploration> SweptExploration()
{
    auto e = std::make_unique<Exploration>();
    TChaosModel& m = e->Model;
    for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}, {7, 9}})
        PlaceVertex(m, x, y);
    m.VertexCount = 3;  // a fourth slot filled, then "undone": the slot keeps its point
    m.DistanceFrom = 45 / 100.0;
    m.DistanceTo = 52 / 100.0;
    m.DistanceStep = 7 / 1000.0;
    m.ColorMultiplier = 17;
    m.ColorScheme = "Log Blue to Red";
    std::uint64_t generator = 0x0123456789ABCDEFull;
    QuietListener quiet;
    RunChaosGame(m, generator, quiet);
    e->Generator = generator;
    e->Sound = {.Instrument = 73,
                .ScanDelay = 44,
                .Sustain = true,
                .Probe = true,
                .Pitch = {.LowestNote = 48, .HighestNote = 84, .Scale = MusicalScale::MajorPentatonic, .Key = 3}};
    e->View = {.ColorItem = 4, .ShownIterations = double(m.IterationCount), .ShownMaxHits = m.MaxHits};
    return e;
}

TEST(ExplorationFile, WhatIsWrittenIsReadBackBitForBit)
{
    const auto saved = SweptExploration();
    const std::string text = WriteExploration(*saved);
    const ExplorationReadResult read = ReadExploration(text);
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_TRUE(*read.Value == *saved);
    EXPECT_EQ(std::memcmp(&read.Value->Model.WalkX, &saved->Model.WalkX, sizeof(double)), 0);

    // And the reopened state goes on exactly as the saved one would have.
    std::uint64_t a = saved->Generator, b = read.Value->Generator;
    QuietListener quiet;
    RunChaosGame(saved->Model, a, quiet);
    RunChaosGame(read.Value->Model, b, quiet);
    EXPECT_TRUE(read.Value->Model == saved->Model);
    EXPECT_EQ(a, b);
}

// The largest count a document may hold leaves room for the longest Run there is, so that a Run
// after opening never takes the count beyond 64 bits.
TEST(ExplorationFile, TheLargestIterationCountLeavesRoomForTheLongestRun)
{
    auto widest = std::make_unique<TChaosModel>();
    widest->DistanceFrom = SliderSetting(DistanceFromSlider, DistanceFromSlider.Min);
    widest->DistanceTo = SliderSetting(DistanceToSlider, DistanceToSlider.Max);
    widest->DistanceStep = SliderSetting(DistanceStepSlider, DistanceStepSlider.Min);
    std::int64_t passes = 0;
    QuietListener quiet;
    sweep_rules::SweepPasses(*widest, quiet, [&passes] { ++passes; });
    EXPECT_LE(passes, LargestRunPasses);
    EXPECT_LE(passes * IterationsPerPass, INT64_MAX - ExplorationMaxIterationCount);

    json doc = json::parse(WriteExploration(*SweptExploration()));
    doc["iterationCount"] = ExplorationMaxIterationCount;
    const ExplorationReadResult read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Model.IterationCount, ExplorationMaxIterationCount);
}

TEST(ExplorationFile, ARestrictedExplorationReopenedContinuesExactly)
{
    // Every rule: saved after a run (the last two vertices set), then after a vertex was taken back
    // (the last one may then lie beyond the count); each reopened copy runs on exactly as the
    // saved one, on one thread and on two.
    for (const VertexRuleInfo& rule : VertexRules) {
        SCOPED_TRACE(rule.Key);
        auto saved = std::make_unique<Exploration>();
        TChaosModel& m = saved->Model;
        for (auto [x, y] : {std::pair{250, 5}, {483, 174}, {394, 448}, {105, 448}, {16, 174}})
            PlaceVertex(m, x, y);
        m.Rule = rule.Rule;
        m.DistanceFrom = m.DistanceTo = 62 / 100.0;
        m.ColorScheme = "Blue to Red";
        std::uint64_t generator = RandomStateAtLoad;
        QuietListener quiet;
        RunChaosGame(m, generator, quiet);
        saved->Generator = generator;
        for (bool undone : {false, true}) {
            SCOPED_TRACE(undone ? "after an undo" : "after a run");
            if (undone)
                UndoLastVertex(m);
            const ExplorationReadResult read = ReadExploration(WriteExploration(*saved));
            ASSERT_TRUE(read.Value) << read.Problem;
            EXPECT_TRUE(*read.Value == *saved);
            for (int threads : {1, 2}) {
                auto original = std::make_unique<Exploration>(*saved);
                auto reopened = std::make_unique<Exploration>(*read.Value);
                RunChaosGame(original->Model, original->Generator, quiet, threads);
                RunChaosGame(reopened->Model, reopened->Generator, quiet, threads);
                EXPECT_TRUE(*reopened == *original) << threads << " thread(s)";
            }
        }
    }
}

TEST(ExplorationFile, WithoutTheRuleFieldsTheRuleIsAnyAndNoVertexWasChosen)
{
    auto saved = SweptExploration();
    json doc = json::parse(WriteExploration(*saved));
    EXPECT_EQ(doc["rule"], "any");
    doc.erase("rule");
    doc.erase("lastVertices");
    const ExplorationReadResult read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Model.Rule, VertexRule::Any);
    EXPECT_EQ(read.Value->Model.LastVertex, -1);
    EXPECT_EQ(read.Value->Model.VertexBeforeLast, -1);
}

TEST(ExplorationFile, AFaultyDocumentIsRefusedWithASentenceNamingTheFault)
{
    const auto saved = SweptExploration();
    const json good = json::parse(WriteExploration(*saved));
    struct Case {
        const char* Fault;
        std::function<std::string()> Text;
        std::string Sentence;  // a part of the sentence
    };
    auto edited = [&](std::function<void(json&)> edit) {
        return [edit, good] {
            json doc = good;
            edit(doc);
            return doc.dump();
        };
    };
    const std::string whole = WriteExploration(*saved);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const Case cases[] = {
        {"cut short", [&] { return whole.substr(0, whole.size() / 2); }, "cut short or damaged"},
        {"empty", [] { return std::string(); }, "cut short or damaged"},
        {"not an object", [] { return std::string("[1, 2]"); }, "not an exploration"},
        {"another format", edited([](json& d) { d["format"] = "something-else"; }), "not an exploration of"},
        {"a newer version", edited([](json& d) { d["version"] = 2; }), "newer Chaos Game Explorer (format version 2)"},
        {"no vertex count", edited([](json& d) { d.erase("vertexCount"); }), "has no vertex count"},
        {"a mistyped vertex count", edited([](json& d) { d["vertexCount"] = "3"; }),
         "vertex count is not a whole number"},
        {"101 vertices", edited([](json& d) { d["vertexCount"] = 101; }), "vertex count is 101, outside 0 to 100"},
        {"a negative vertex count", edited([](json& d) { d["vertexCount"] = -1; }), "outside 0 to 100"},
        {"a vertex outside the picture", edited([](json& d) {
             d["vertexSlots"][2] = {500, 3};
         }),
         "vertex slot 3 lies at (500, 3), outside"},
        {"99 vertex slots", edited([](json& d) { d["vertexSlots"].erase(0); }), "not a list of 100 points"},
        {"a 'from' off the slider's grid", edited([](json& d) { d["distance"]["from"] = 0.505; }),
         "distance 'from' 0.505 is not a setting of its slider"},
        {"a 'to' beyond the slider", edited([](json& d) { d["distance"]["to"] = 2.01; }), "distance 'to' 2.01"},
        {"a step of 0", edited([](json& d) { d["distance"]["step"] = 0.0; }), "distance step"},
        {"a colour multiplier of 0", edited([](json& d) { d["color"]["multiplier"] = 0; }),
         "colour multiplier is 0, outside 1 to 1000"},
        {"an unknown scheme", edited([](json& d) { d["color"]["scheme"] = "Purple"; }), "\"Purple\" is not one of"},
        {"an instrument of 128", edited([](json& d) { d["sound"]["instrument"] = 128; }), "instrument is 128"},
        {"a delay of 5", edited([](json& d) { d["sound"]["delay"] = 5; }), "delay is 5, outside 10 to 500"},
        {"a pitch group that is not a group", edited([](json& d) { d["sound"]["pitch"] = 5; }),
         "pitch settings is not a group of settings"},
        {"a pitch group without its scale", edited([](json& d) { d["sound"]["pitch"].erase("scale"); }),
         "has no scale"},
        {"a lowest note of -1", edited([](json& d) { d["sound"]["pitch"]["low"] = -1; }),
         "lowest note is -1, outside 0 to 126"},
        {"a highest note of 128", edited([](json& d) { d["sound"]["pitch"]["high"] = 128; }),
         "highest note is 128, outside 1 to 127"},
        {"a lowest note above the highest", edited([](json& d) { d["sound"]["pitch"]["low"] = 90; }),
         "lowest note 90 is not below its highest note 84"},
        {"equal lowest and highest notes", edited([](json& d) { d["sound"]["pitch"]["low"] = 84; }),
         "lowest note 84 is not below"},
        {"an unknown scale", edited([](json& d) { d["sound"]["pitch"]["scale"] = "dorian"; }),
         "scale \"dorian\" is not one of the seven scales"},
        {"a scale by its menu caption", edited([](json& d) { d["sound"]["pitch"]["scale"] = "Major pentatonic"; }),
         "scale \"Major pentatonic\""},
        {"a range without a note of its scale", edited([](json& d) {
             d["sound"]["pitch"] = {{"low", 61}, {"high", 62}, {"scale", "minor-pentatonic"}, {"key", "C"}};
         }),
         "its pitch range 61 to 62 holds no note of the minor pentatonic scale in C."},
        {"an unknown key", edited([](json& d) { d["sound"]["pitch"]["key"] = "H"; }), "key \"H\" is not one of C,"},
        {"a key that is not text", edited([](json& d) { d["sound"]["pitch"]["key"] = 3; }), "key is not text"},
        {"a generator beyond 64 bits", edited([](json& d) { d["generator"] = "18446744073709551616"; }),
         "generator state is not a whole number"},
        {"a negative iteration count", edited([](json& d) { d["iterationCount"] = -5; }), "iteration count is -5"},
        {"corrupt base64", edited([](json& d) { d["grid"]["data"] = "abc*"; }), "not base64"},
        {"corrupt zlib", edited([](json& d) {
             d["grid"]["data"] = Base64Encode({1, 2, 3, 4, 5, 6});
         }),
         "compressed data is corrupt"},
        {"a grid of the wrong size", edited([](json& d) { d["grid"]["data"] = PackedZeros(1000); }),
         "holds 1000 cells instead of 250,000"},
        {"a MaxHits that does not match the grid",
         edited([](json& d) { d["maxHits"] = d["maxHits"].get<double>() + 1; }),
         "does not match the grid's largest count"},
        {"an unknown rule", edited([](json& d) { d["rule"] = "not-twice"; }),
         "vertex rule \"not-twice\" is not one of the rules (any, not-same, not-next"},
        {"a rule that is not text", edited([](json& d) { d["rule"] = 2; }), "vertex rule is not text"},
        {"a last vertex beyond the slots", edited([](json& d) {
             d["lastVertices"] = {100, 2};
         }),
         "last two vertices [100,2] are not slots 0 to 99"},
        {"a vertex before the last below -1", edited([](json& d) {
             d["lastVertices"] = {3, -2};
         }),
         "are not slots 0 to 99"},
        {"a huge last vertex", edited([](json& d) {
             d["lastVertices"] = {18446744073709551615ull, 0};
         }),
         "are not slots 0 to 99"},
        {"a vertex before the last without a last one", edited([](json& d) {
             d["lastVertices"] = {-1, 2};
         }),
         "have a vertex before the last one but no last one"},
        {"three last vertices", edited([](json& d) {
             d["lastVertices"] = {1, 2, 3};
         }),
         "last two vertices are not a pair of whole numbers"},
        {"a point at infinity", edited([](json& d) { d["point"]["x"] = "inf"; }), "current point's x is not a number"},
        // What a lenient reader would take, and another reader take otherwise.
        {"text after a NUL byte", [&] { return whole + std::string(1, '\0') + "{}"; },
         "it holds a NUL byte (at byte " + std::to_string(whole.size()) + ")"},
        {"a key given twice", [&] { return "{\"vertexCount\": 0, " + whole.substr(1); },
         "its key \"vertexCount\" appears twice in one group"},
        {"a key given twice in an inner group", [&] { return replaced("\"from\":", "\"to\": 0.5, \"from\":"); },
         "its key \"to\" appears twice"},
        {"an unknown grid layout", edited([](json& d) { d["grid"]["layout"] = "int32be y-major"; }),
         "hit grid's layout \"int32be y-major\" is not \"int32le x-major\""},
        {"no grid layout", edited([](json& d) { d["grid"].erase("layout"); }), "it has no grid layout"},
        {"a number beyond double", [&] { return replaced("\"maxHits\": ", "\"maxHits\": 1e400, \"x\": "); },
         "its number 1e400 is out of range"},
        // Numbers beyond a field's range are refused, never brought into it.
        {"an iteration count of 2^63", edited([](json& d) { d["iterationCount"] = 9223372036854775808ull; }),
         "iteration count is 9223372036854775808, outside 0 to 9223372036655575807"},
        {"an iteration count one more Run could overflow",
         edited([](json& d) { d["iterationCount"] = ExplorationMaxIterationCount + 1; }),
         "iteration count is 9223372036655575808, outside"},
        {"an iteration count beyond 64 bits", edited([](json& d) { d["iterationCount"] = 18446744073709551616.0; }),
         "outside 0 to"},
        {"a vertex slot of 2^64 - 1", edited([](json& d) {
             d["vertexSlots"][0] = {18446744073709551615ull, 3};
         }),
         "vertex slot 1 lies at (18446744073709551615, 3), outside"},
        {"a colour item of 2^64 - 1", edited([](json& d) { d["color"]["item"] = 18446744073709551615ull; }),
         "colour item is 18446744073709551615, outside 0 to 10"},
        {"a megabyte of small values",
         [&] { return replaced("\"point\":", "\"x\": [" + Repeated("0,", 500000) + "0], \"point\":"); },
         "far more values than any exploration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fault);
        const ExplorationReadResult read = ReadExploration(c.Text());
        EXPECT_FALSE(read.Value);
        EXPECT_NE(read.Problem.find(c.Sentence), std::string::npos) << read.Problem;
    }
}

TEST(ExplorationFile, ThePitchGroupIsWrittenOnlyAwayFromTheDefaultAndItsKeyIsReadInAnyCase)
{
    auto e = SweptExploration();
    e->Sound.Pitch = PitchMapping{};
    json doc = json::parse(WriteExploration(*e));
    EXPECT_FALSE(doc["sound"].contains("pitch"));
    ExplorationReadResult read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Sound.Pitch, PitchMapping{});

    e->Sound.Pitch = {.LowestNote = 0, .HighestNote = 127, .Scale = MusicalScale::Blues, .Key = 10};
    doc = json::parse(WriteExploration(*e));
    EXPECT_EQ(doc["sound"]["pitch"], json::parse(R"({"low": 0, "high": 127, "scale": "blues", "key": "A#"})"));
    // The key in another case, or as its flat, is the same key, and is written back as its sharp.
    for (const char* key : {"a#", "Bb"}) {
        doc["sound"]["pitch"]["key"] = key;
        read = ReadExploration(doc.dump());
        ASSERT_TRUE(read.Value) << key << ": " << read.Problem;
        EXPECT_EQ(read.Value->Sound.Pitch, e->Sound.Pitch) << key;
        EXPECT_EQ(json::parse(WriteExploration(*read.Value))["sound"]["pitch"]["key"], "A#") << key;
    }
}

TEST(ExplorationFile, NegativeCountsInTheGridAreRefused)
{
    auto e = SweptExploration();
    e->Model.Cell(12, 34) = -3;
    const ExplorationReadResult read = ReadExploration(WriteExploration(*e));
    EXPECT_FALSE(read.Value);
    EXPECT_NE(read.Problem.find("negative count at (12, 34)"), std::string::npos) << read.Problem;
}

TEST(Base64, RoundTripsEveryLengthAndRefusesNonCanonicalText)
{
    for (std::size_t n = 0; n < 8; ++n) {
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(0xF7 - 31 * i));
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << n << " bytes";
    }
    EXPECT_EQ(Base64Encode({'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(Base64Encode({'M'}), "TQ==");
    for (const char* bad : {"TQ=", "T===", "TR==", "TQ=a", "TQ==TWFu", "TW\nFu", "TWF-"})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
