#include "exploration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "base64.h"
#include "color_schemes.h"
#include "picture_painter.h"
#include "printable_text.h"
#include "slider_scales.h"
#include "vertex_rules.h"

std::string GridAsBytes(const TChaosModel& model)
{
    std::string bytes(std::size_t(CellCount) * 4, '\0');
    for (std::size_t i = 0; i < std::size_t(CellCount); ++i) {
        const auto v = static_cast<std::uint32_t>(model.HitGrid[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<char>(v >> (8 * b));
    }
    return bytes;
}

namespace {

using nlohmann::json;

// Thrown with the sentence an error box shows; nothing from a faulty document is kept.
struct Fault {
    std::string Sentence;
};

[[noreturn]] void Fail(std::string sentence)
{
    throw Fault{std::move(sentence)};
}

// `raw` zlib-compressed at `level`, base64-encoded.
std::string Compressed(const unsigned char* raw, std::size_t size, int level, const char* what)
{
    uLongf packedSize = compressBound(uLong(size));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw, uLong(size), level) != Z_OK)
        throw std::runtime_error(std::string("zlib could not compress the ") + what);
    packed.resize(packedSize);
    return Base64Encode(packed);
}

std::string CompressedGrid(const TChaosModel& model)
{
    const std::string raw = GridAsBytes(model);
    // zlib's default level: on a swept grid the best level takes twenty times as long (half a
    // second on each save) for a file 3 % smaller.
    return Compressed(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), Z_DEFAULT_COMPRESSION,
                      "hit grid");
}

// The most bytes zlib unpacks from one byte of input (its deflate format's limit is about 1032).
constexpr std::size_t LargestInflateRatio = 1040;

// Unpacks the base64 text of zlib data (`subject` names it in a fault: "its hit grid is"), which
// must hold exactly `expected` bytes; damaged data is a fault, and so is another size: `sizeFault`
// gives that sentence for the bytes found (nullopt: more than expected). Memory grows with what
// is unpacked, never beyond `expected` + 1 bytes.
template <class SizeFault>
std::vector<unsigned char> Unpacked(const std::string& text, std::size_t expected, const std::string& subject,
                                    SizeFault&& sizeFault)
{
    const std::optional<std::vector<unsigned char>> packed = Base64Decode(text);
    if (!packed)
        Fail(subject + " damaged (the text is not base64).");
    std::vector<unsigned char> raw;
    // Reserved once, so that the growth below moves nothing; small data cannot claim much.
    raw.reserve(std::min(expected + 1, packed->size() * LargestInflateRatio + 1));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        Fail("it could not be unpacked (zlib is not available).");
    stream.next_in = const_cast<unsigned char*>(packed->data());
    stream.avail_in = uInt(packed->size());
    int status = Z_OK;
    while (status == Z_OK && raw.size() <= expected) {
        const std::size_t before = raw.size();
        const std::size_t room = std::min<std::size_t>(expected + 1 - before, std::size_t{1} << 20);
        raw.resize(before + room);
        stream.next_out = raw.data() + before;
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        raw.resize(before + room - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;  // cut short: no more input, no end of the stream
    }
    const bool allInputUsed = stream.avail_in == 0;
    inflateEnd(&stream);
    if (raw.size() > expected)
        Fail(sizeFault(std::nullopt));
    if (status != Z_STREAM_END || !allInputUsed)
        Fail(subject + " damaged (the compressed data is corrupt or cut short).");
    if (raw.size() != expected)
        Fail(sizeFault(std::optional<std::size_t>(raw.size())));
    return raw;
}

// Inflates exactly CellCount x 4 bytes; anything shorter, longer or damaged is a fault.
void ExpandGrid(const std::string& text, TChaosModel& model)
{
    const std::vector<unsigned char> raw =
        Unpacked(text, std::size_t(CellCount) * 4, "its hit grid is", [](std::optional<std::size_t> bytes) {
            return bytes ? "its hit grid holds " + std::to_string(*bytes / 4) + " cells instead of 250,000."
                         : std::string("its hit grid holds more than 250,000 cells.");
        });
    for (std::size_t i = 0; i < std::size_t(CellCount); ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= std::uint32_t(raw[i * 4 + b]) << (8 * b);
        model.HitGrid[i] = static_cast<std::int32_t>(v);
    }
}

// How the grid's bytes are laid out: the only layout there is.
constexpr const char* GridLayout = "int32le x-major";

std::string Its(const char* what)
{
    return "its " + std::string(what);
}

// A whole number as the document holds it, or nullopt when it lies beyond 64-bit signed range
// (or is not whole): such a number is refused, never brought into range.
std::optional<std::int64_t> WholeValue(const json& v)
{
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return std::int64_t(v.get<std::uint64_t>());
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    return std::nullopt;
}

// A whole number too large for 64 bits is read as a floating-point one: it is out of range, not
// a fraction.
bool BeyondWholeRange(const json& v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() > std::uint64_t(INT64_MAX);
    if (!v.is_number_float())
        return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) >= 0x1p63;
}

// Typed access to the document's fields, each failing with a sentence that names the field.
class Fields {
public:
    explicit Fields(const json& object) : object_(object) {}

    const json& Get(const char* key, const char* what) const
    {
        auto it = object_.find(key);
        if (it == object_.end())
            Fail("it has no " + std::string(what) + ".");
        return *it;
    }
    bool Has(const char* key) const { return object_.contains(key); }

    std::int64_t Whole(const char* key, const char* what, std::int64_t low, std::int64_t high) const
    {
        const json& v = Get(key, what);
        const std::optional<std::int64_t> n = WholeValue(v);
        if (!n && !BeyondWholeRange(v))
            Fail(Its(what) + " is not a whole number.");
        if (!n || *n < low || *n > high)
            Fail(Its(what) + " is " + v.dump() + ", outside " + std::to_string(low) + " to " + std::to_string(high) +
                 ".");
        return *n;
    }
    double Number(const char* key, const char* what) const
    {
        const json& v = Get(key, what);
        if (!v.is_number())
            Fail(Its(what) + " is not a number.");
        const double d = v.get<double>();
        if (!std::isfinite(d))
            Fail(Its(what) + " is not a finite number.");
        return d;
    }
    bool Flag(const char* key, const char* what) const
    {
        const json& v = Get(key, what);
        if (!v.is_boolean())
            Fail(Its(what) + " is neither true nor false.");
        return v.get<bool>();
    }
    std::string Text(const char* key, const char* what) const { return TextInPlace(key, what); }
    // The text where the document holds it, for data of many megabytes.
    const std::string& TextInPlace(const char* key, const char* what) const
    {
        const json& v = Get(key, what);
        if (!v.is_string())
            Fail(Its(what) + " is not text.");
        return v.get_ref<const std::string&>();
    }
    Fields Object(const char* key, const char* what) const
    {
        const json& v = Get(key, what);
        if (!v.is_object())
            Fail(Its(what) + " is not a group of settings.");
        return Fields(v);
    }

private:
    const json& object_;
};

// A setting that a slider stores as position / divisor must be exactly such a quotient.
double SliderValue(const Fields& f, const char* key, const char* what, const SliderScale& scale)
{
    const double value = f.Number(key, what);
    const double position = std::round(value * scale.Divisor);
    if (position < scale.Min || position > scale.Max || SliderSetting(scale, std::int32_t(position)) != value)
        Fail("its " + std::string(what) + " " + f.Get(key, what).dump() + " is not a setting of its slider (" +
             scale.RangeText + ").");
    return value;
}

PitchMapping ReadPitch(const Fields& pitch)
{
    PitchMapping mapping;
    mapping.LowestNote = std::int32_t(pitch.Whole("low", "lowest note", 0, HighestMidiNote - 1));
    mapping.HighestNote = std::int32_t(pitch.Whole("high", "highest note", 1, HighestMidiNote));
    if (!ValidPitchRange(mapping.LowestNote, mapping.HighestNote))
        Fail("its lowest note " + std::to_string(mapping.LowestNote) + " is not below its highest note " +
             std::to_string(mapping.HighestNote) + ".");
    const std::string scale = pitch.Text("scale", "scale");
    const ScaleEntry* entry = FindScale(scale);
    if (entry == nullptr)
        Fail("its scale " + QuotedValue(scale) + " is not one of the seven scales.");
    mapping.Scale = entry->Scale;
    const std::string key = pitch.Text("key", "key");
    const std::optional<std::int32_t> pitchClass = ParseKeyName(key);
    if (!pitchClass)
        Fail("its key " + QuotedValue(key) +
             " is not one of C, C#, D, D#, E, F, F#, G, G#, A, A# and B (or the flats Db, Eb, Gb, Ab, Bb).");
    mapping.Key = *pitchClass;
    if (const std::string missed = ScaleMissesRange(mapping); !missed.empty())
        Fail("its " + missed + ".");
    return mapping;
}

std::string RuleKeys()
{
    std::string keys;
    for (const VertexRuleInfo& info : VertexRules)
        keys += (keys.empty() ? "" : ", ") + std::string(info.Key);
    return keys;
}

// The restricted chaos game's rule and last two vertices, optional: absent, they are the values at
// load. The last two may lie beyond the vertex count (a vertex taken back after a run), never
// beyond the slots.
void ReadVertexRule(const Fields& top, TChaosModel& m)
{
    if (top.Has("rule")) {
        const std::string key = top.Text("rule", "vertex rule");
        const VertexRuleInfo* rule = FindVertexRule(key);
        if (rule == nullptr)
            Fail("its vertex rule " + QuotedValue(key) + " is not one of the rules (" + RuleKeys() + ").");
        m.Rule = rule->Rule;
    }
    if (top.Has("lastVertices")) {
        const json& last = top.Get("lastVertices", "last two vertices");
        if (!last.is_array() || last.size() != 2 || !(WholeValue(last[0]) || BeyondWholeRange(last[0])) ||
            !(WholeValue(last[1]) || BeyondWholeRange(last[1])))
            Fail("its last two vertices are not a pair of whole numbers.");
        for (const json& index : last)
            if (const std::optional<std::int64_t> slot = WholeValue(index); !slot || *slot < -1 || *slot >= VertexSlots)
                Fail("its last two vertices " + last.dump() + " are not slots 0 to " + std::to_string(VertexSlots - 1) +
                     " (or -1 for none).");
        m.LastVertex = last[0].get<std::int32_t>();
        m.VertexBeforeLast = last[1].get<std::int32_t>();
        if (m.LastVertex == -1 && m.VertexBeforeLast != -1)
            Fail("its last two vertices " + last.dump() + " have a vertex before the last one but no last one.");
    }
}

// How the credits' bytes are laid out: with L layers, the credit of vertex v in cell c (x-major,
// as the grid) as a little-endian uint32 whose byte b lies at (b x L + v) x CellCount + c. Byte
// planes: the high bytes, mostly zero, come together and compress to little.
constexpr const char* CreditsLayout = "uint32le byte planes";

std::string CompressedCredits(const VertexCredits& credits)
{
    const std::size_t cells = std::size_t(CellCount);
    const std::size_t plane = std::size_t(credits.Vertices()) * cells;
    std::vector<unsigned char> raw(4 * plane);
    std::vector<std::uint32_t> layer(cells);
    for (std::int32_t v = 0; v < credits.Vertices(); ++v) {
        credits.Credits(v, 0, CellCount, layer.data());
        unsigned char* out = raw.data() + std::size_t(v) * cells;
        for (std::size_t c = 0; c < cells; ++c)
            for (std::size_t b = 0; b < 4; ++b)
                out[b * plane + c] = static_cast<unsigned char>(layer[c] >> (8 * b));
    }
    // The fastest level: for 100 vertices after the whole slider range (100 MB of planes) the
    // default level takes 3.5 s instead of 0.9 s, for a document 15 % smaller.
    return Compressed(raw.data(), raw.size(), Z_BEST_SPEED, "vertex credits");
}

// The credits of a document whose hit grid has been read: their totals may not exceed the counts.
void ReadCredits(const Fields& group, const TChaosModel& model, VertexCredits& credits)
{
    if (group.Text("encoding", "credits encoding") != "zlib+base64")
        Fail("its vertex credits are stored in an encoding this version does not read.");
    if (const std::string layout = group.Text("layout", "credits layout"); layout != CreditsLayout)
        Fail("its vertex credits' layout " + QuotedValue(layout) + " is not " + QuotedValue(CreditsLayout) + ".");
    const auto layers = std::size_t(group.Whole("layers", "number of credit layers", 0, VertexSlots));
    const std::size_t cells = std::size_t(CellCount);
    const std::size_t plane = layers * cells;
    const std::string expected =
        std::to_string(4 * plane) + " bytes (4 for each cell of each of its " + std::to_string(layers) + " layers).";
    const std::vector<unsigned char> raw =
        Unpacked(group.TextInPlace("data", "credits data"), 4 * plane, "its vertex credits are",
                 [&expected](std::optional<std::size_t> bytes) {
                     return "its vertex credits hold " +
                            (bytes ? std::to_string(*bytes) + " bytes instead of " : std::string("more than ")) +
                            expected;
                 });
    credits.Reserve(std::int32_t(layers));
    std::vector<std::uint64_t> totals(cells);
    for (std::size_t v = 0; v < layers; ++v) {
        const unsigned char* in = raw.data() + v * cells;
        for (std::size_t c = 0; c < cells; ++c) {
            const std::uint32_t credit = std::uint32_t(in[c]) | std::uint32_t(in[plane + c]) << 8 |
                                         std::uint32_t(in[2 * plane + c]) << 16 |
                                         std::uint32_t(in[3 * plane + c]) << 24;
            if (credit != 0) {
                totals[c] += credit;
                credits.Set(std::int32_t(v), std::int32_t(c), credit);
            }
        }
    }
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y)
            if (const std::uint64_t total = totals[std::size_t(x) * PictureSize + std::size_t(y)];
                total > std::uint64_t(model.Cell(x, y)))
                Fail("its vertex credits of (" + std::to_string(x) + ", " + std::to_string(y) + ") add up to " +
                     std::to_string(total) + " hits, more than the " + std::to_string(model.Cell(x, y)) +
                     " the grid counts there.");
}

// A colour as the palette writes it: "RRGGBB" in hex digits.
std::string HexColor(TColor color)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t channel : {RedOf(color), GreenOf(color), BlueOf(color)}) {
        text += digits[channel >> 4];
        text += digits[channel & 15];
    }
    return text;
}

std::optional<TColor> ColorOfHex(const std::string& text)
{
    if (text.size() != 6)
        return std::nullopt;
    std::uint32_t rgb = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        rgb = rgb << 4 | std::uint32_t(digit);
    }
    return RgbColor(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

VertexPalette ReadPalette(const json& list)
{
    if (!list.is_array() || list.size() != std::size_t(VertexSlots))
        Fail("its vertex palette is not a list of " + std::to_string(VertexSlots) + " colours.");
    VertexPalette palette{};
    for (std::size_t slot = 0; slot < palette.size(); ++slot) {
        const std::string colour = "its vertex palette's colour " + std::to_string(slot + 1);
        if (!list[slot].is_string())
            Fail(colour + " is not text.");
        const std::optional<TColor> color = ColorOfHex(list[slot].get<std::string>());
        if (!color)
            Fail(colour + " " + QuotedValue(list[slot].get<std::string>()) +
                 " is not a colour written as RRGGBB in hex digits.");
        palette[slot] = *color;
    }
    return palette;
}

// The document's JSON; a key given twice in one object is a fault (a reader that kept the last
// would take another value than one that kept the first), and so is a number out of range.
json ParseDocument(std::string_view text)
{
    std::vector<std::vector<std::string>> keys;  // of each object open around the parser
    std::size_t values = 0;
    const json::parser_callback_t check = [&keys, &values](int, json::parse_event_t event, json& parsed) {
        // A document holds a few hundred values; a megabyte of small ones would take a hundred
        // megabytes as a tree.
        if (++values > ExplorationMaxValues)
            Fail("it is not an exploration: it holds far more values than any exploration.");
        switch (event) {
        case json::parse_event_t::object_start:
            keys.emplace_back();
            break;
        case json::parse_event_t::object_end:
            keys.pop_back();
            break;
        case json::parse_event_t::key: {
            const std::string& key = parsed.get_ref<const std::string&>();
            std::vector<std::string>& seen = keys.back();
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                Fail("it is not an exploration: its key " + QuotedValue(key) + " appears twice in one group.");
            seen.push_back(key);
            break;
        }
        default:
            break;
        }
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), check);
    } catch (const json::out_of_range& error) {
        // "number overflow parsing '1e400'": the number is between the last quotation marks.
        const std::string what = error.what();
        const std::size_t close = what.rfind('\'');
        const std::size_t open =
            close == std::string::npos || close == 0 ? std::string::npos : what.rfind('\'', close - 1);
        const std::string number = open == std::string::npos ? std::string() : what.substr(open + 1, close - open - 1);
        Fail("it is not an exploration: its number " + PrintableText(number) + " is out of range.");
    } catch (const json::exception&) {
        Fail("it is not an exploration: its text is cut short or damaged.");
    }
}

std::int32_t LargestCount(const TChaosModel& model)
{
    return *std::max_element(model.HitGrid.begin(), model.HitGrid.end());
}

}  // namespace

std::string WriteExploration(const Exploration& e)
{
    const TChaosModel& m = e.Model;
    nlohmann::ordered_json vertices = nlohmann::ordered_json::array();
    for (std::int32_t i = 0; i < VertexSlots; ++i)
        vertices.push_back({m.VertexX[i], m.VertexY[i]});
    nlohmann::ordered_json palette = nlohmann::ordered_json::array();
    for (const TColor color : e.Palette)
        palette.push_back(HexColor(color));
    nlohmann::ordered_json doc = {
        {"format", ExplorationFormatName},
        {"version", ExplorationFormatVersion},
        {"vertexCount", m.VertexCount},
        {"vertexSlots", vertices},
        {"point", {{"x", m.WalkX}, {"y", m.WalkY}}},
        // A string: 64-bit numbers lose their low bits in many JSON readers.
        {"generator", std::to_string(e.Generator)},
        {"iterationCount", m.IterationCount},
        {"maxHits", m.MaxHits},
        {"distance",
         {{"from", m.DistanceFrom},
          {"to", m.DistanceTo},
          {"step", m.DistanceStep},
          {"multiplier", m.DistanceMultiplier}}},
        {"color", {{"scheme", m.ColorScheme}, {"item", e.View.ColorItem}, {"multiplier", m.ColorMultiplier}}},
        {"readouts", {{"iterations", e.View.ShownIterations}, {"maxHits", e.View.ShownMaxHits}}},
        {"rule", VertexRuleEntry(m.Rule).Key},
        {"lastVertices", {m.LastVertex, m.VertexBeforeLast}},
        {"sound",
         {{"instrument", e.Sound.Instrument},
          {"delay", e.Sound.ScanDelay},
          {"sustain", e.Sound.Sustain},
          {"probe", e.Sound.Probe},
          {"repeats", std::string(NameOf(e.Sound.Repeats))}}},
        {"grid", {{"encoding", "zlib+base64"}, {"layout", GridLayout}, {"data", CompressedGrid(m)}}},
        {"palette", palette},
        {"credits",
         {{"encoding", "zlib+base64"},
          {"layout", CreditsLayout},
          {"layers", e.Credits.Vertices()},
          {"data", CompressedCredits(e.Credits)}}},
    };
    // Only where it is not the window's: a document of the usual runs stays as it was.
    if (e.Quality != 1)
        doc["quality"] = e.Quality;
    // A file with the default notes stays as it always was, for readers that know no pitch.
    if (e.Sound.Pitch != PitchMapping{}) {
        doc["sound"]["pitch"] = {{"low", e.Sound.Pitch.LowestNote},
                                 {"high", e.Sound.Pitch.HighestNote},
                                 {"scale", ScaleOf(e.Sound.Pitch.Scale).Key},
                                 {"key", KeyNames[std::size_t(e.Sound.Pitch.Key)]}};
    }
    return doc.dump(2) + "\n";
}

ExplorationReadResult ReadExploration(std::string_view text)
{
    ExplorationReadResult result;
    if (text.size() > ExplorationMaxBytes) {
        result.Problem = "it is far larger than any exploration.";
        return result;
    }
    // JSON text holds no NUL; a reader that stopped there would take a document with anything
    // after it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        result.Problem = "it is not an exploration: it holds a NUL byte (at byte " + std::to_string(nul) + ").";
        return result;
    }
    json doc;
    try {
        doc = ParseDocument(text);
    } catch (const Fault& fault) {
        result.Problem = fault.Sentence;
        return result;
    }
    try {
        if (!doc.is_object())
            Fail("it is not an exploration.");
        const Fields top(doc);
        if (!top.Has("format") || !doc["format"].is_string() ||
            doc["format"].get<std::string>() != ExplorationFormatName)
            Fail("it is not an exploration of Chaos Game Explorer.");
        const std::int64_t version = top.Whole("version", "format version", 1, INT32_MAX);
        if (version > ExplorationFormatVersion)
            Fail("it was saved by a newer Chaos Game Explorer (format version " + std::to_string(version) +
                 "); this one reads version " + std::to_string(ExplorationFormatVersion) + ".");

        auto e = std::make_unique<Exploration>();
        TChaosModel& m = e->Model;
        m.VertexCount = std::int32_t(top.Whole("vertexCount", "vertex count", 0, VertexSlots));
        const json& slots = top.Get("vertexSlots", "vertex slots");
        if (!slots.is_array() || slots.size() != std::size_t(VertexSlots))
            Fail("its vertex slots are not a list of 100 points.");
        for (std::int32_t i = 0; i < VertexSlots; ++i) {
            const json& p = slots[std::size_t(i)];
            if (!p.is_array() || p.size() != 2 || !(WholeValue(p[0]) || BeyondWholeRange(p[0])) ||
                !(WholeValue(p[1]) || BeyondWholeRange(p[1])))
                Fail("its vertex slot " + std::to_string(i + 1) + " is not a pair of whole numbers.");
            const std::optional<std::int64_t> x = WholeValue(p[0]), y = WholeValue(p[1]);
            if (!x || !y || *x < 0 || *x >= PictureSize || *y < 0 || *y >= PictureSize)
                Fail("its vertex slot " + std::to_string(i + 1) + " lies at (" + p[0].dump() + ", " + p[1].dump() +
                     "), outside the 500 x 500 picture.");
            m.VertexX[std::size_t(i)] = std::int32_t(*x);
            m.VertexY[std::size_t(i)] = std::int32_t(*y);
        }
        const Fields point = top.Object("point", "current point");
        m.WalkX = point.Number("x", "current point's x");
        m.WalkY = point.Number("y", "current point's y");
        const std::string generator = top.Text("generator", "generator state");
        {
            std::uint64_t g = 0;
            bool ok = !generator.empty() && generator.size() <= 20;
            for (char c : generator) {
                if (c < '0' || c > '9' || g > (UINT64_MAX - std::uint64_t(c - '0')) / 10) {
                    ok = false;
                    break;
                }
                g = g * 10 + std::uint64_t(c - '0');
            }
            if (!ok)
                Fail("its generator state is not a whole number from 0 to 18446744073709551615.");
            e->Generator = g;
        }
        // The quality of the runs came in version 2; absent, a pass is 100,000 iterations.
        if (version >= 2 && top.Has("quality"))
            e->Quality = std::int32_t(top.Whole("quality", "quality", 1, MostQuality));
        m.IterationCount =
            top.Whole("iterationCount", "iteration count", 0, ExplorationMaxIterationCountAt(e->Quality));
        m.MaxHits = top.Number("maxHits", "maximum hit count");

        const Fields distance = top.Object("distance", "distance settings");
        m.DistanceFrom = SliderValue(distance, "from", "distance 'from'", DistanceFromSlider);
        m.DistanceTo = SliderValue(distance, "to", "distance 'to'", DistanceToSlider);
        m.DistanceStep = SliderValue(distance, "step", "distance step", DistanceStepSlider);
        m.DistanceMultiplier = distance.Number("multiplier", "distance multiplier");

        const Fields color = top.Object("color", "colour settings");
        m.ColorScheme = color.Text("scheme", "colour scheme");
        // The schemes by vertex came with the credits, in version 2.
        if (version < 2 && FindColorScheme(m.ColorScheme) == nullptr)
            Fail("its colour scheme " + QuotedValue(m.ColorScheme) + " is not one of the eleven schemes.");
        if (version >= 2 && ColorItemOf(m.ColorScheme) < 0)
            Fail("its colour scheme " + QuotedValue(m.ColorScheme) + " is not one of the " +
                 std::to_string(ColorItemCount) + " schemes.");
        e->View.ColorItem =
            std::int32_t(color.Whole("item", "colour item", 0, version < 2 ? SchemeCount - 1 : ColorItemCount - 1));
        m.ColorMultiplier = std::int32_t(
            color.Whole("multiplier", "colour multiplier", ColorMultiplierSlider.Min, ColorMultiplierSlider.Max));

        const Fields readouts = top.Object("readouts", "read-outs");
        e->View.ShownIterations = readouts.Number("iterations", "iterations read-out");
        e->View.ShownMaxHits = readouts.Number("maxHits", "maximum read-out");
        for (double shown : {e->View.ShownIterations, e->View.ShownMaxHits})
            if (shown < 0 || shown != std::floor(shown))
                Fail("its read-outs are not whole numbers of at least 0.");

        ReadVertexRule(top, m);

        const Fields sound = top.Object("sound", "sound settings");
        e->Sound.Instrument =
            std::int32_t(sound.Whole("instrument", "instrument", InstrumentSlider.Min, InstrumentSlider.Max));
        e->Sound.ScanDelay = std::int32_t(sound.Whole("delay", "delay", MidiDelaySlider.Min, MidiDelaySlider.Max));
        e->Sound.Sustain = sound.Flag("sustain", "sustain setting");
        e->Sound.Probe = sound.Flag("probe", "probe setting");
        if (sound.Has("pitch"))
            e->Sound.Pitch = ReadPitch(sound.Object("pitch", "pitch settings"));
        // Repeated notes came in version 2; absent, a row plays them as it always did.
        if (version >= 2 && sound.Has("repeats")) {
            const std::string repeats = sound.Text("repeats", "repeated notes setting");
            const std::optional<RepeatedNotes> mode = RepeatedNotesFromName(repeats);
            if (!mode)
                Fail("its repeated notes setting " + QuotedValue(repeats) +
                     " is not \"designed\", \"hold\" or \"strike\".");
            e->Sound.Repeats = *mode;
        }

        const Fields grid = top.Object("grid", "hit grid");
        if (grid.Text("encoding", "grid encoding") != "zlib+base64")
            Fail("its hit grid is stored in an encoding this version does not read.");
        if (const std::string layout = grid.Text("layout", "grid layout"); layout != GridLayout)
            Fail("its hit grid's layout " + QuotedValue(layout) + " is not " + QuotedValue(GridLayout) + ".");
        ExpandGrid(grid.TextInPlace("data", "grid data"), m);
        for (std::int32_t x = 0; x < PictureSize; ++x)
            for (std::int32_t y = 0; y < PictureSize; ++y)
                if (m.Cell(x, y) < 0)
                    Fail("its hit grid has a negative count at (" + std::to_string(x) + ", " + std::to_string(y) +
                         ").");
        const double largest = std::max<double>(1.0, LargestCount(m));
        if (m.MaxHits != largest)
            Fail("its maximum hit count " + top.Get("maxHits", "").dump() +
                 " does not match the grid's largest count " + std::to_string(std::int64_t(largest)) + ".");
        // Absent (and in version 1): the default palette, and hits that no vertex is credited with.
        if (version >= 2 && top.Has("palette"))
            e->Palette = ReadPalette(top.Get("palette", "vertex palette"));
        if (version >= 2 && top.Has("credits"))
            ReadCredits(top.Object("credits", "set of vertex credits"), m, e->Credits);
        result.Value = std::move(e);
    } catch (const Fault& fault) {
        result.Problem = fault.Sentence;
    }
    return result;
}
