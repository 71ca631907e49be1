// Saved explorations: what is written comes back bit for bit, and a faulty document is refused
// with a sentence a user can act on.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "base64.h"
#include "exploration.h"
#include "image_sink.h"
#include "picture_painter.h"
#include "quiet_listener.h"
#include "random.h"
#include "slider_scales.h"
#include "sweep.h"
#include "sweep_rules.h"
#include "swept_explorations.h"

namespace {

using nlohmann::json;
using test_support::QuietListener;

// `raw` compressed and encoded as a saved grid or credits are.
std::string Packed(const std::vector<unsigned char>& raw)
{
    // compressBound gives room for the worst case, compress writes the real length back into size,
    // and the resize drops the unused tail before the bytes go to base64.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    return Base64Encode(packed);
}

// `cells` empty cells, compressed and encoded as a saved grid is.
std::string PackedZeros(std::size_t cells)
{
    // Four bytes stand for each cell, so 1000 cells are 4000 zero bytes, and a reader then reports
    // a grid of 1000 cells.
    return Packed(std::vector<unsigned char>(cells * 4, 0));
}

// Credits as a document holds them: `layers` layers of zeros but for the credits given as
// {vertex, cell, credit}.
struct GivenCredit {
    // The layer the credit is counted in, one layer for each vertex.
    std::size_t Vertex;
    // Index into the grid, counted as x times PictureSize plus y, as the corner cell in the
    // credits test shows.
    std::size_t Cell;
    std::uint32_t Credit;
};
// Builds a credits payload that other tests can place in a document to provoke one fault of the
// credits, such as a sum beyond a cell's count.
std::string PackedCredits(std::size_t layers, std::initializer_list<GivenCredit> given)
{
    // One plane holds a single byte of every cell of every layer, so with 3 layers it is 3 times
    // CellCount bytes and the whole payload four times that.
    const std::size_t plane = layers * std::size_t(CellCount);
    std::vector<unsigned char> raw(4 * plane, 0);
    // Byte b of each credit goes into plane b, lowest byte first: a credit of 300 puts 44 in plane
    // 0 and 1 in plane 1, and zero in planes 2 and 3.
    for (const GivenCredit& c : given)
        for (std::size_t b = 0; b < 4; ++b)
            raw[b * plane + c.Vertex * std::size_t(CellCount) + c.Cell] =
                static_cast<unsigned char>(c.Credit >> (8 * b));
    // Packed the same way as the grid, so only the layout and the sum rules can make the reader
    // refuse it.
    return Packed(raw);
}

// A packed text cut to half its bytes: zlib data without its end.
std::string CutShort(const std::string& packed)
{
    // The text comes from the writer, so it always decodes and the optional is taken without a
    // check.
    std::vector<unsigned char> bytes = *Base64Decode(packed);
    // Halving drops the end of the zlib stream, its closing checksum among it, so the reader has
    // to notice that the data stops early rather than take what it got.
    bytes.resize(bytes.size() / 2);
    return Base64Encode(bytes);
}

std::string FileText(const std::string& path)
{
    // Opened in binary mode so that the text comes back exactly as stored, with no line endings
    // changed.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document `doc` as version 1 wrote it: without the palette and the credits.
void AsVersion1(json& doc)
{
    doc["version"] = 1;
    doc.erase("palette");
    doc.erase("credits");
}

// Gives the megabyte case its list: "0," repeated 500000 times is a million characters of values.
std::string Repeated(const std::string& text, std::size_t times)
{
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// An exploration after a real sweep, with every field away from its value at load: the hits
// credited to their vertices, the palette not the default.
std::unique_ptr<Exploration> SweptExploration()
{
    // Held on the heap, like every exploration in these tests.
    auto e = std::make_unique<Exploration>();
    TChaosModel& m = e->Model;
    // Four points are placed, but the count is cut back to three just below.
    for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}, {7, 9}})
        PlaceVertex(m, x, y);
    m.VertexCount = 3;  // a fourth slot filled, then "undone": the slot keeps its point
    // Each distance is a setting of its slider, since the reader refuses a value off the slider's
    // grid such as 0.505.
    m.DistanceFrom = 45 / 100.0;
    m.DistanceTo = 52 / 100.0;
    m.DistanceStep = 7 / 1000.0;
    m.ColorMultiplier = 17;
    m.ColorScheme = "Log Blue to Red";
    // A fixed starting state makes the sweep, and so the credits and grid, the same on every run
    // of the test.
    std::uint64_t generator = 0x0123456789ABCDEFull;
    QuietListener quiet;
    // The generator is passed by reference and advanced by the run; the state it ends in is stored
    // just below, so a reopened copy continues from there.
    RunChaosGame(m, generator, quiet, DefaultSweepThreads(), e->Credits);
    e->Generator = generator;
    // One colour is changed so the palette matches no preset, and a reader falling back to a
    // default would be caught.
    e->Palette = RainbowPalette();
    e->Palette[1] = RgbColor(0x12, 0xAB, 0xF0);
    e->Sound = {.Instrument = 73,
                .ScanDelay = 44,
                .Sustain = true,
                .Probe = true,
                .Pitch = {.LowestNote = 48, .HighestNote = 84, .Scale = MusicalScale::MajorPentatonic, .Key = 3},
                .Repeats = RepeatedNotes::StrikeAgain};
    // The view records the counts as they stand after the sweep.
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
    // Compares the bytes rather than the values, so the decimal text written for the double must
    // bring back the very same bits.
    EXPECT_EQ(std::memcmp(&read.Value->Model.WalkX, &saved->Model.WalkX, sizeof(double)), 0);

    // And the reopened state goes on exactly as the saved one would have.
    std::uint64_t a = saved->Generator, b = read.Value->Generator;
    QuietListener quiet;
    RunChaosGame(saved->Model, a, quiet);
    RunChaosGame(read.Value->Model, b, quiet);
    // Equal grids and equal generators after a further run show that nothing needed to go on was
    // lost in the file.
    EXPECT_TRUE(read.Value->Model == saved->Model);
    EXPECT_EQ(a, b);
}

TEST(ExplorationFile, CreditsAndPaletteComeBackExactlyAndPaintTheSamePicture)
{
    // Two vertices and a short range: the hits pile up on the line between them, hundreds to a
    // cell for each vertex.
    auto saved = std::make_unique<Exploration>();
    TChaosModel& m = saved->Model;
    PlaceVertex(m, 30, 40);
    PlaceVertex(m, 470, 420);
    m.DistanceFrom = 50 / 100.0;
    m.DistanceTo = 52 / 100.0;
    m.DistanceStep = 1 / 1000.0;
    // The last colour item is one of the schemes by vertex, so painting reads the credits and not
    // only the grid.
    saved->View.ColorItem = ColorItemCount - 1;
    m.ColorScheme = std::string(ColorItemScheme(saved->View.ColorItem));
    ASSERT_TRUE(IsVertexScheme(m.ColorScheme));
    saved->Generator = RandomStateAtLoad;
    QuietListener quiet;
    // Two threads, with the credits collected as the run goes.
    RunChaosGame(m, saved->Generator, quiet, 2, saved->Credits);
    ASSERT_EQ(saved->Credits.Vertices(), 2);
    // A credit above 255 needs a second byte, so more than one byte plane carries data and the
    // plane order is tested.
    for (std::int32_t v = 0; v < 2; ++v) {
        std::uint32_t largest = 0;
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            largest = std::max(largest, saved->Credits.Credit(v, cell));
        ASSERT_GT(largest, 255u) << "vertex " << v;
    }
    // And a cell at the grid's limit, whose credit takes all four bytes.
    const std::int32_t corner = 7 * PictureSize + 9;
    ASSERT_EQ(m.Cell(7, 9), 0);
    // The reader refuses credits above their cell's count and a MaxHits that differs from the
    // grid's largest count. So the count is raised to INT32_MAX and MaxHits with it, which keeps
    // the credit set below within the rule.
    m.Cell(7, 9) = INT32_MAX;
    m.MaxHits = INT32_MAX;
    saved->Credits.Set(1, corner, 0x7EDCBA98u);
    // The last of the 100 colours is changed, and the document must then show it as six upper-case
    // hex digits with no hash.
    saved->Palette = PastelPalette();
    saved->Palette[99] = RgbColor(0x01, 0xA2, 0xF3);

    const std::string text = WriteExploration(*saved);
    const json doc = json::parse(text);
    EXPECT_EQ(doc["version"], 2);
    EXPECT_EQ(doc["palette"].size(), 100u);
    EXPECT_EQ(doc["palette"][99], "01A2F3");
    EXPECT_EQ(doc["credits"]["layers"], 2);
    const ExplorationReadResult read = ReadExploration(text);
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_TRUE(*read.Value == *saved);
    EXPECT_EQ(read.Value->Credits.Credit(1, corner), 0x7EDCBA98u);
    EXPECT_EQ(read.Value->Palette, saved->Palette);

    // What the user sees: the same picture by vertex, in both schemes.
    for (std::int32_t item = SchemeCount; item < ColorItemCount; ++item) {
        const std::string scheme(ColorItemScheme(item));
        SCOPED_TRACE(scheme);
        // Two separate sinks, so each picture is painted from its own exploration and only the
        // images are compared.
        auto before = std::make_unique<ImageSink>(), after = std::make_unique<ImageSink>();
        PaintPicture(saved->Model, saved->Credits, saved->Palette, scheme, *before);
        PaintPicture(read.Value->Model, read.Value->Credits, read.Value->Palette, scheme, *after);
        EXPECT_TRUE(before->Image() == after->Image());
    }
}

// A file of the first version: its hits have no vertex, its palette is the default.
TEST(ExplorationFile, AVersion1FileOpensWithoutCreditsAndWithTheDefaultPalette)
{
    // VERSION1_EXPLORATION names a stored file written in the first format.
    const std::string text = FileText(VERSION1_EXPLORATION);
    // Guards the fixture itself: it must really declare version 1, or the test would prove nothing
    // about old files.
    ASSERT_NE(text.find("\"version\":1,"), std::string::npos);
    const ExplorationReadResult read = ReadExploration(text);
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Credits.Vertices(), 0);
    EXPECT_TRUE(read.Value->Credits == VertexCredits{});
    EXPECT_EQ(read.Value->Palette, DefaultVertexPalette());
    // The cell count and colour item are values known to be in the fixture; they show that the
    // grid and view were read, not just defaulted.
    EXPECT_EQ(read.Value->Model.Cell(250, 250), 17);
    EXPECT_EQ(read.Value->View.ColorItem, 8);

    // Saved again, it is a document of this version that reads back the same.
    const std::string again = WriteExploration(*read.Value);
    // Writing never keeps the old version; a reopened version 1 file is saved in the current
    // format.
    EXPECT_EQ(json::parse(again)["version"], ExplorationFormatVersion);
    const ExplorationReadResult reread = ReadExploration(again);
    ASSERT_TRUE(reread.Value) << reread.Problem;
    EXPECT_TRUE(*reread.Value == *read.Value);

    // A document of version 2 without the two groups reads the same way: they are optional.
    json doc = json::parse(WriteExploration(*SweptExploration()));
    // Only the two groups added in version 2 are removed; the version field stays at 2.
    doc.erase("palette");
    doc.erase("credits");
    const ExplorationReadResult bare = ReadExploration(doc.dump());
    ASSERT_TRUE(bare.Value) << bare.Problem;
    EXPECT_EQ(bare.Value->Credits.Vertices(), 0);
    EXPECT_EQ(bare.Value->Palette, DefaultVertexPalette());
}

// The colour items and schemes by vertex came with version 2; a file of version 1 keeps to the
// radio group's. Every item, with its own scheme, in both versions.
TEST(ExplorationFile, TheSchemesByVertexAreReadFromVersion2On)
{
    const json good = json::parse(WriteExploration(*SweptExploration()));
    for (std::int32_t version : {1, 2}) {
        for (std::int32_t item = 0; item < ColorItemCount; ++item) {
            const std::string scheme(ColorItemScheme(item));
            SCOPED_TRACE(std::to_string(version) + ": " + scheme);
            json doc = good;
            // A version 1 document also loses its palette and credits, since that version never
            // wrote them.
            if (version == 1)
                AsVersion1(doc);
            doc["color"]["item"] = item;
            doc["color"]["scheme"] = scheme;
            const ExplorationReadResult read = ReadExploration(doc.dump());
            // Version 2 reads every item; version 1 reads only the first SchemeCount items, those
            // of the radio group.
            if (version == 2 || item < SchemeCount) {
                ASSERT_TRUE(read.Value) << read.Problem;
                EXPECT_EQ(read.Value->View.ColorItem, item);
                EXPECT_EQ(read.Value->Model.ColorScheme, scheme);
            } else {
                EXPECT_FALSE(read.Value);
                // An item beyond version 1's range is refused by its scheme's name, with the count
                // of eleven schemes in the message.
                EXPECT_NE(read.Problem.find("its colour scheme \"" + scheme + "\" is not one of the eleven schemes."),
                          std::string::npos)
                    << read.Problem;
            }
        }
    }
    // Beyond the last item of its version, no item is read.
    json doc = good;
    AsVersion1(doc);
    // In version 1, item 11 is one past the last, since that version's items run from 0 to 10.
    doc["color"]["item"] = SchemeCount;
    EXPECT_NE(ReadExploration(doc.dump()).Problem.find("colour item is 11, outside 0 to 10."), std::string::npos);
    doc = good;
    // In version 2 the items run from 0 to 12, so ColorItemCount, which is 13, is the first
    // refused.
    doc["color"]["item"] = ColorItemCount;
    EXPECT_NE(ReadExploration(doc.dump()).Problem.find("colour item is 13, outside 0 to 12."), std::string::npos);
}

// The size of a saved exploration grows with the vertices and with the counts; the largest in
// use still lies well within what the reader takes, and comes back whole.
TEST(ExplorationFile, AHundredVerticesAfterTheWholeRangeAreSavedWithinTheBound)
{
    const auto saved = test_support::HundredVerticesAfterTheWholeRange();
    // Every vertex slot has its layer of credits, so this is the largest credits payload there can
    // be.
    ASSERT_EQ(saved->Credits.Vertices(), VertexSlots);
    const std::string text = WriteExploration(*saved);
    // Kept in the test's XML report and printed as well, so the size can be followed from one
    // build to the next.
    RecordProperty("bytes", std::to_string(text.size()));
    std::printf("A hundred vertices after the whole range: %zu bytes\n", text.size());
    // The document must fit the reader's own limit, or the largest exploration in use could not be
    // reopened.
    EXPECT_LE(text.size(), ExplorationMaxBytes);
    const ExplorationReadResult read = ReadExploration(text);
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_TRUE(*read.Value == *saved);
}

// The largest count a document may hold leaves room for the longest Run there is, so that a Run
// after opening never takes the count beyond 64 bits.
TEST(ExplorationFile, TheLargestIterationCountLeavesRoomForTheLongestRun)
{
    auto widest = std::make_unique<TChaosModel>();
    // The lowest 'from', the highest 'to' and the smallest step give the sweep with the most
    // distances, so the longest Run.
    widest->DistanceFrom = SliderSetting(DistanceFromSlider, DistanceFromSlider.Min);
    widest->DistanceTo = SliderSetting(DistanceToSlider, DistanceToSlider.Max);
    widest->DistanceStep = SliderSetting(DistanceStepSlider, DistanceStepSlider.Min);
    std::int64_t passes = 0;
    QuietListener quiet;
    // The callback is called once per pass, so passes counts the passes of the longest Run.
    sweep_rules::SweepPasses(*widest, quiet, [&passes] { ++passes; });
    EXPECT_LE(passes, LargestRunPasses);
    // The refusal messages put ExplorationMaxIterationCount at 9223372036655575807, which is
    // 199200000 below INT64_MAX. The iterations of the longest Run must fit in that gap, so a
    // count at the limit plus one more Run still stays within 64 bits.
    EXPECT_LE(passes * IterationsPerPass, INT64_MAX - ExplorationMaxIterationCount);

    json doc = json::parse(WriteExploration(*SweptExploration()));
    // The largest count must itself be accepted, so the bound excludes nothing it allows.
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
        // Five vertices, so a rule that depends on the last two has room to exclude some and still
        // choose.
        for (auto [x, y] : {std::pair{250, 5}, {483, 174}, {394, 448}, {105, 448}, {16, 174}})
            PlaceVertex(m, x, y);
        m.Rule = rule.Rule;
        // A single distance keeps each run short while still exercising the rule.
        m.DistanceFrom = m.DistanceTo = 62 / 100.0;
        m.ColorScheme = "Blue to Red";
        std::uint64_t generator = RandomStateAtLoad;
        QuietListener quiet;
        RunChaosGame(m, generator, quiet);
        saved->Generator = generator;
        // The second pass changes the saved model in place, so it runs after the first has been
        // checked.
        for (bool undone : {false, true}) {
            SCOPED_TRACE(undone ? "after an undo" : "after a run");
            // Taking a vertex back may leave LastVertex pointing at a slot beyond the new count,
            // which the file must still carry exactly.
            if (undone)
                UndoLastVertex(m);
            const ExplorationReadResult read = ReadExploration(WriteExploration(*saved));
            ASSERT_TRUE(read.Value) << read.Problem;
            EXPECT_TRUE(*read.Value == *saved);
            for (int threads : {1, 2}) {
                // Copies are run, so that saved stays as written for the next thread count and for
                // the undo pass.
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
    // The writer always writes the rule, even "any".
    EXPECT_EQ(doc["rule"], "any");
    doc.erase("rule");
    doc.erase("lastVertices");
    const ExplorationReadResult read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Model.Rule, VertexRule::Any);
    // -1 marks that no vertex has been chosen yet, for both of the last two.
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
    // Each case gets a fresh copy of the good document, edited only when its text is asked for, so
    // one case's edit never leaks into another's.
    auto edited = [&](std::function<void(json&)> edit) {
        return [edit, good] {
            json doc = good;
            edit(doc);
            return doc.dump();
        };
    };
    const std::string whole = WriteExploration(*saved);
    // The cell with the most hits, and its count.
    const auto busiest = std::size_t(std::max_element(saved->Model.HitGrid.begin(), saved->Model.HitGrid.end()) -
                                     saved->Model.HitGrid.begin());
    const auto most = std::uint32_t(saved->Model.HitGrid[busiest]);
    // The cell is named as (x, y), with x as the index divided by PictureSize, as the reader names
    // it.
    const std::string busiestCell =
        "(" + std::to_string(busiest / PictureSize) + ", " + std::to_string(busiest % PictureSize) + ")";
    // Builds the credits group from given credits. For example, 0xFFFFFFFF and 2 in the busiest
    // cell add up to 4294967297, which 32-bit arithmetic would wrap to 1. The reader must report
    // the full sum rather than pass the wrapped one.
    auto credits = [&](std::size_t layers, std::initializer_list<GivenCredit> given) {
        return edited([layers, data = PackedCredits(layers, given)](json& d) {
            d["credits"]["layers"] = layers;
            d["credits"]["data"] = data;
        });
    };
    // Replaces the first match only, and each caller's text is known to appear in the written
    // document.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each entry holds the fault, a way to make the text, and a part of the sentence expected
    // back, since the whole sentence also names the document.
    const Case cases[] = {
        {"cut short", [&] { return whole.substr(0, whole.size() / 2); }, "cut short or damaged"},
        {"empty", [] { return std::string(); }, "cut short or damaged"},
        {"not an object", [] { return std::string("[1, 2]"); }, "not an exploration"},
        {"another format", edited([](json& d) { d["format"] = "something-else"; }), "not an exploration of"},
        {"a newer version", edited([](json& d) { d["version"] = 3; }),
         "newer Chaos Game Explorer (format version 3); this one reads version 2."},
        {"no vertex count", edited([](json& d) { d.erase("vertexCount"); }), "has no vertex count"},
        {"a mistyped vertex count", edited([](json& d) { d["vertexCount"] = "3"; }),
         "vertex count is not a whole number"},
        {"101 vertices", edited([](json& d) { d["vertexCount"] = 101; }), "vertex count is 101, outside 0 to 100"},
        {"a negative vertex count", edited([](json& d) { d["vertexCount"] = -1; }), "outside 0 to 100"},
        {"a vertex outside the picture", edited([](json& d) {
             // The index counts from 0, but the message counts slots from 1, so index 2 is named
             // slot 3.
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
        {"an unknown repeated notes setting", edited([](json& d) { d["sound"]["repeats"] = "Hold"; }),
         "repeated notes setting \"Hold\" is not \"designed\", \"hold\" or \"strike\"."},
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
             // 61 is below 62, so the range passes the order check and is refused only because no
             // note of the scale lies in it.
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
             // Six bytes that decode as base64 without fault but are not a zlib stream, so the
             // refusal comes at decompression.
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
             // 100 is one past the last slot, 99.
             d["lastVertices"] = {100, 2};
         }),
         "last two vertices [100,2] are not slots 0 to 99"},
        {"a vertex before the last below -1", edited([](json& d) {
             // -1 means no vertex, so -2 is the first value below the range.
             d["lastVertices"] = {3, -2};
         }),
         "are not slots 0 to 99"},
        {"a huge last vertex", edited([](json& d) {
             // Read as a signed 64-bit number, this value would be -1, the mark for no vertex; it
             // must be refused all the same.
             d["lastVertices"] = {18446744073709551615ull, 0};
         }),
         "are not slots 0 to 99"},
        {"a vertex before the last without a last one", edited([](json& d) {
             // A vertex before the last without a last one cannot arise from running, so the pair
             // is refused as a whole.
             d["lastVertices"] = {-1, 2};
         }),
         "have a vertex before the last one but no last one"},
        {"three last vertices", edited([](json& d) {
             // Three numbers are refused for their shape before any of them is checked.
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
             // The x of the first slot is 2^64 - 1, and the message names it in full, so it was
             // neither wrapped nor cut down before the check.
             d["vertexSlots"][0] = {18446744073709551615ull, 3};
         }),
         "vertex slot 1 lies at (18446744073709551615, 3), outside"},
        {"a colour item of 2^64 - 1", edited([](json& d) { d["color"]["item"] = 18446744073709551615ull; }),
         "colour item is 18446744073709551615, outside 0 to 12"},
        // The credits of a cell add up to its count at most, whatever their sum would be in 32 bits.
        {"credits beyond a cell's count", credits(2, {{0, busiest, most}, {1, busiest, 1}}),
         "its vertex credits of " + busiestCell + " add up to " + std::to_string(most + 1) + " hits, more than the " +
             std::to_string(most) + " the grid counts there."},
        {"credits in a cell without hits", credits(1, {{0, 0, 300}}),
         "its vertex credits of (0, 0) add up to 300 hits, more than the 0 the grid counts there."},
        {"credits whose 32-bit sum wraps", credits(3, {{0, busiest, 0xFFFFFFFFu}, {2, busiest, 2}}),
         "add up to 4294967297 hits"},
        {"a credit beyond 2^31", credits(1, {{0, busiest, 0x80000000u}}), "add up to 2147483648 hits"},
        {"101 credit layers", edited([](json& d) { d["credits"]["layers"] = 101; }),
         "its number of credit layers is 101, outside 0 to 100."},
        {"-1 credit layers", edited([](json& d) { d["credits"]["layers"] = -1; }), "outside 0 to 100"},
        {"more credit layers than the data holds", edited([](json& d) { d["credits"]["layers"] = 4; }),
         "its vertex credits hold 3000000 bytes instead of 4000000 bytes (4 for each cell of each of its 4 layers)."},
        {"fewer credit layers than the data holds", edited([](json& d) { d["credits"]["layers"] = 2; }),
         "its vertex credits hold more than 2000000 bytes (4 for each cell of each of its 2 layers)."},
        {"credits cut short", edited([](json& d) { d["credits"]["data"] = CutShort(d["credits"]["data"]); }),
         "its vertex credits are damaged (the compressed data is corrupt or cut short)."},
        {"credits that are not base64", edited([](json& d) { d["credits"]["data"] = "abc*"; }),
         "its vertex credits are damaged (the text is not base64)."},
        {"an unknown credits layout", edited([](json& d) { d["credits"]["layout"] = "uint32le x-major"; }),
         "its vertex credits' layout \"uint32le x-major\" is not \"uint32le byte planes\"."},
        {"credits that are not a group", edited([](json& d) { d["credits"] = 3; }),
         "its set of vertex credits is not a group of settings."},
        {"a palette of 99 colours", edited([](json& d) { d["palette"].erase(0); }),
         "its vertex palette is not a list of 100 colours."},
        {"a palette colour with a letter beyond F", edited([](json& d) { d["palette"][4] = "12345G"; }),
         "its vertex palette's colour 5 \"12345G\" is not a colour written as RRGGBB in hex digits."},
        {"a palette colour with a hash", edited([](json& d) { d["palette"][0] = "#E69F00"; }),
         "colour 1 \"#E69F00\" is not a colour written as RRGGBB"},
        {"a palette colour as a number", edited([](json& d) { d["palette"][2] = 0xFF00FF; }),
         "its vertex palette's colour 3 is not text."},
        {"a megabyte of small values",
         [&] { return replaced("\"point\":", "\"x\": [" + Repeated("0,", 500000) + "0], \"point\":"); },
         "far more values than any exploration"},
    };
    // Each text is made here, when its case runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fault);
        const ExplorationReadResult read = ReadExploration(c.Text());
        EXPECT_FALSE(read.Value);
        // Only a part of the sentence is checked, so the wording around it may change.
        EXPECT_NE(read.Problem.find(c.Sentence), std::string::npos) << read.Problem;
    }
}

TEST(ExplorationFile, ThePitchGroupIsWrittenOnlyAwayFromTheDefaultAndItsKeyIsReadInAnyCase)
{
    auto e = SweptExploration();
    // The default mapping is written by leaving the group out.
    e->Sound.Pitch = PitchMapping{};
    json doc = json::parse(WriteExploration(*e));
    EXPECT_FALSE(doc["sound"].contains("pitch"));
    ExplorationReadResult read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Sound.Pitch, PitchMapping{});

    // Every pitch field is away from its default, so the group is written.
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

TEST(ExplorationFile, TheQualityIsWrittenOnlyAwayFromOneAndReadWithinItsRange)
{
    auto e = SweptExploration();
    json doc = json::parse(WriteExploration(*e));
    // A quality of one is left out of the document.
    EXPECT_FALSE(doc.contains("quality"));
    e->Quality = 16;
    doc = json::parse(WriteExploration(*e));
    EXPECT_EQ(doc["quality"], 16);
    ExplorationReadResult read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Quality, 16);
    // 0 and one above MostQuality lie just outside the range, and each is refused with a message
    // that names the quality.
    for (const int refused : {0, MostQuality + 1}) {
        doc["quality"] = refused;
        read = ReadExploration(doc.dump());
        EXPECT_FALSE(read.Value) << refused;
        EXPECT_NE(read.Problem.find("quality"), std::string::npos) << read.Problem;
    }
    // The iteration count leaves room for the longest run at the file's quality.
    doc["quality"] = MostQuality;
    // At the highest quality a Run takes more iterations, so the count allowed at quality one
    // leaves too little room and is refused.
    doc["iterationCount"] = ExplorationMaxIterationCount;
    EXPECT_FALSE(ReadExploration(doc.dump()).Value);
    // The bound at a quality is itself accepted.
    doc["iterationCount"] = ExplorationMaxIterationCountAt(MostQuality);
    read = ReadExploration(doc.dump());
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(read.Value->Model.IterationCount, ExplorationMaxIterationCountAt(MostQuality));
}

TEST(ExplorationFile, NegativeCountsInTheGridAreRefused)
{
    auto e = SweptExploration();
    // The writer puts out the negative count as it is, so only the reader's check stands between
    // it and the model.
    e->Model.Cell(12, 34) = -3;
    const ExplorationReadResult read = ReadExploration(WriteExploration(*e));
    EXPECT_FALSE(read.Value);
    EXPECT_NE(read.Problem.find("negative count at (12, 34)"), std::string::npos) << read.Problem;
}

TEST(Base64, RoundTripsEveryLengthAndRefusesNonCanonicalText)
{
    // Lengths 0 to 7 cover every remainder modulo 3, so every padding case is round-tripped.
    for (std::size_t n = 0; n < 8; ++n) {
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(0xF7 - 31 * i));
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << n << " bytes";
    }
    EXPECT_EQ(Base64Encode({'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(Base64Encode({'M'}), "TQ==");
    // Each text is refused: wrong padding, padding inside the text, bits left over in the last
    // character, text after the padding, a line break, and a character outside the alphabet.
    for (const char* bad : {"TQ=", "T===", "TR==", "TQ=a", "TQ==TWFu", "TW\nFu", "TWF-"})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
