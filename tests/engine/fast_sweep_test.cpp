// The production sweep runs segments of a pass side by side from guessed starting points and
// checks every join; whatever it does inside, its result must be the plain sweep's to the last bit,
// and so must the credits of every hit to its vertex, where it keeps them.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "engine_test_support.h"
#include "sweep_wide_walkers.h"
#include "vertex_credits.h"

namespace {

using namespace engine_test;

std::vector<Vertex> ManyVertices(int count)
{
    // Spread over the picture by a fixed recipe, with a few repeats among them.
    std::vector<Vertex> vertices;
    for (int k = 0; k < count; ++k)
        vertices.push_back({(k * 137 + 11) % 500, (k * 251 + 7) % 500});
    return vertices;
}

const std::vector<Vertex> Seven = {{0, 0}, {499, 0}, {499, 499}, {0, 499}, {250, 250}, {120, 380}, {0, 0}};

struct SweepCase {
    const char* Name;
    std::vector<Vertex> Vertices;
    double From, To, Step;
    int Runs = 1;
    // Applied before the first run.
    std::int64_t IterationCount = 0;
    double WalkX = 250.0, WalkY = 250.0;
    bool ResetBetweenRuns = false;
    // Written over VertexCount after placing the vertices, as code writing the model directly may.
    std::int32_t VertexCount = -1;
    VertexRule Rule = VertexRule::Any;
    // The last vertex taken back before every run after the first: the last two choices may then
    // lie beyond the vertex count.
    bool UndoBetweenRuns = false;
    // The test that runs the case: its group's among the hand-written ones, or its rule's (by key).
    std::string_view Group = {};
};

double Slider(int position, double scale)
{
    return position / scale;
}

std::vector<SweepCase> Cases()
{
    const double h = 100.0;   // from and to sliders
    const double t = 1000.0;  // step slider
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<SweepCase> cases;
    // One test per group, each a few seconds long; a case joins the group named last, under the
    // rule named last.
    std::string_view group;
    VertexRule rule = VertexRule::Any;
    auto add = [&cases, &group, &rule](SweepCase c) {
        c.Group = group;
        c.Rule = rule;
        cases.push_back(std::move(c));
    };
    group = "single-multipliers";
    add({"triangle at the default multiplier", Triangle, Slider(50, h), Slider(50, h), Slider(1, t)});
    add({"triangle at 0.01", Triangle, Slider(1, h), Slider(1, h), Slider(1, t)});
    add({"triangle at 1.00", Triangle, Slider(100, h), Slider(100, h), Slider(1, t)});
    add({"triangle at 1.50", Triangle, Slider(150, h), Slider(150, h), Slider(1, t)});
    add({"triangle at 1.99", Triangle, Slider(199, h), Slider(199, h), Slider(1, t)});
    add({"triangle at 2.00", Triangle, Slider(200, h), Slider(200, h), Slider(1, t)});
    // The two costliest cases, a group each.
    group = "low-multipliers";
    add({"triangle 0.01 to 0.40, many passes", Triangle, Slider(1, h), Slider(40, h), Slider(1, t)});
    group = "high-multipliers";
    add({"triangle 1.60 to 2.00, many passes", Triangle, Slider(160, h), Slider(200, h), Slider(1, t)});
    group = "whole-range";
    add({"triangle whole range in large steps", Triangle, Slider(1, h), Slider(200, h), Slider(9, t)});
    add({"no vertex across the range", {}, Slider(1, h), Slider(200, h), Slider(50, t)});
    add({"one vertex across the range", {{100, 100}}, Slider(1, h), Slider(200, h), Slider(50, t)});
    add({"two vertices across the range", {{0, 0}, {499, 499}}, Slider(1, h), Slider(200, h), Slider(25, t)});
    add({"two vertices on the same corner", {{0, 0}, {0, 0}}, Slider(1, h), Slider(200, h), Slider(100, t)});
    group = "many-vertices";
    add({"seven vertices with a repeat", Seven, Slider(1, h), Slider(200, h), Slider(20, t)});
    // The wide walkers (sweep_wide_walkers.h) take up to sixteen vertices, the last of them from a
    // second register.
    add({"sixteen vertices", ManyVertices(16), Slider(1, h), Slider(200, h), Slider(20, t)});
    add({"seventeen vertices", ManyVertices(17), Slider(1, h), Slider(200, h), Slider(40, t)});
    add({"a hundred vertices", ManyVertices(100), Slider(1, h), Slider(200, h), Slider(20, t)});
    add({"a hundred vertices near 2.00", ManyVertices(100), Slider(195, h), Slider(200, h), Slider(1, t)});
    group = "runs";
    add({"triangle, second run continues the first", Triangle, Slider(40, h), Slider(60, h), Slider(7, t), 2});
    add({"triangle, run right after a reset", Triangle, Slider(30, h), Slider(45, h), Slider(50, t), 2, 0, 250.0, 250.0,
         true});
    add({"triangle, idle iterations end inside a pass", Triangle, Slider(40, h), Slider(45, h), Slider(1, t), 1,
         -150000});
    add({"triangle, a few counted iterations only", Triangle, Slider(50, h), Slider(50, h), Slider(1, t), 1,
         CountingThreshold - 1 + 20 - IterationsPerPass});
    // Guesses that cannot have met the true walk: the point creeps towards 0 by exact halvings,
    // or starts so far away that the warm-up cannot bring it in.
    group = "guesses-that-miss";
    add({"two vertices on the same corner at 0.50", {{0, 0}, {0, 0}}, Slider(50, h), Slider(50, h), Slider(1, t)});
    add({"point very far away", Triangle, Slider(50, h), Slider(60, h), Slider(5, t), 1, 100000, 1e300, -1e300});
    group = "picture-edges";
    add({"point far outside the picture", Triangle, Slider(10, h), Slider(30, h), Slider(10, t), 1, 100000, -1e6, 3e7});
    // Passes at multipliers up to 1 skip the bounds test only when every vertex and the start
    // point lie in the picture; these sit on and just beyond its edges.
    add({"point on the far edges of the picture",
         {{499, 499}, {499, 0}, {0, 499}},
         Slider(1, h),
         Slider(100, h),
         Slider(9, t),
         1,
         100000,
         499.99999999999994,
         499.99999999999994});
    add({"point at minus zero counts in the first pixel",
         {{0, 0}, {0, 499}},
         Slider(50, h),
         Slider(100, h),
         Slider(25, t),
         1,
         100000,
         -0.0,
         -0.0});
    // Creeps towards the left edge from outside and never reaches it below 1.00, although its
    // column truncates to 0.
    add({"point just left of the picture",
         {{0, 0}, {0, 499}},
         Slider(50, h),
         Slider(100, h),
         Slider(25, t),
         1,
         100000,
         -0.75,
         250.0});
    add({"vertices beyond the picture's edges",
         {{0, 0}, {500, 499}, {250, -1}},
         Slider(1, h),
         Slider(100, h),
         Slider(9, t)});
    // Settings the sliders never produce: the fast sweep still must not differ.
    group = "settings-the-sliders-never-make";
    add({"multiplier 0", Triangle, 0.0, 0.0, 0.001});
    add({"negative multiplier", Triangle, -0.5, -0.5, 0.001});
    add({"tiny multiplier", Triangle, 1e-5, 1e-5, 0.001});
    add({"multiplier beyond 2 runs off to infinity", Triangle, 2.5, 3.0, 0.25});
    add({"point not a number", Triangle, 0.5, 0.5, 0.001, 1, 100000, nan, 1.0});
    add({"point infinite", Triangle, 0.5, 0.5, 0.001, 1, 100000, inf, -inf});
    add({"vertex count beyond the slots", ManyVertices(100), 0.5, 0.5, 0.001, 1, 0, 250.0, 250.0, false,
         VertexSlots + 20});
    // Every rule on the layouts where its redraws matter, on the degenerate sizes where it forbids
    // nothing, and across runs, resets and undos that leave the last two choices in every state.
    const std::vector<Vertex> square = {{0, 0}, {499, 0}, {499, 499}, {0, 499}};
    const std::vector<Vertex> pentagon = {{250, 5}, {483, 174}, {394, 448}, {106, 448}, {17, 174}};
    for (const VertexRuleInfo& info : VertexRules) {
        group = info.Key;
        rule = info.Rule;
        add({"square across the range", square, Slider(1, h), Slider(200, h), Slider(200, t)});
        add({"pentagon at 0.62, second run continues", pentagon, Slider(62, h), Slider(62, h), Slider(1, t), 2});
        add({"triangle 0.40 to 0.60, many passes", Triangle, Slider(40, h), Slider(60, h), Slider(20, t)});
        add({"seven vertices with a repeat", Seven, Slider(1, h), Slider(200, h), Slider(400, t)});
        add({"a hundred vertices", ManyVertices(100), Slider(30, h), Slider(70, h), Slider(100, t)});
        add({"one vertex", {{100, 100}}, Slider(50, h), Slider(150, h), Slider(250, t)});
        add({"two vertices", {{0, 0}, {499, 499}}, Slider(1, h), Slider(200, h), Slider(250, t)});
        add({"no vertex", {}, Slider(50, h), Slider(60, h), Slider(50, t)});
        add({"pentagon, idle iterations end inside a pass", pentagon, Slider(40, h), Slider(45, h), Slider(10, t), 1,
             -150000});
        add({"square, a few counted iterations only", square, Slider(50, h), Slider(50, h), Slider(1, t), 1,
             CountingThreshold - 1 + 2 - IterationsPerPass});
        add({"square, runs after a reset", square, Slider(30, h), Slider(45, h), Slider(50, t), 2, 0, 250.0, 250.0,
             true});
        SweepCase undone{"pentagon, runs after taking back a vertex each",
                         pentagon,
                         Slider(50, h),
                         Slider(70, h),
                         Slider(100, t),
                         3};
        undone.UndoBetweenRuns = true;
        add(undone);
    }
    return cases;
}

// Everything a sweep leaves behind: the model, the generator, and what its listener heard, run by
// run. With EachPass the listener asks for every pass and notes the state at each pass end.
struct Outcome {
    struct PassState {
        std::uint64_t GridHash;
        std::uint64_t MaxHits;
        std::int64_t IterationCount;
        std::uint64_t WalkX, WalkY, Multiplier;
        std::size_t ProgressBefore;  // progress reports already made: PassFinished comes first
        bool operator==(const PassState&) const = default;
    };

    std::unique_ptr<TChaosModel> Model;
    std::unique_ptr<VertexCredits> Credits;  // where the sweep credited
    std::uint64_t Generator = RandomStateAtLoad;
    std::vector<std::vector<std::int32_t>> Progress;
    std::vector<std::vector<std::uint64_t>> PassMultipliers;
    std::vector<int> FinishedCalls;
    std::vector<std::uint64_t> FinishedMaxHits;
    std::vector<std::int64_t> FinishedIterations;
    std::vector<PassState> Passes;
};

class OutcomeListener final : public SweepListener {
public:
    OutcomeListener(const TChaosModel& model, bool eachPass, std::vector<Outcome::PassState>& passes)
        : model_(model), eachPass_(eachPass), passes_(passes)
    {}

    void SweepProgress(std::int32_t percent) override
    {
        Progress.push_back(percent);
        PassMultipliers.push_back(Bits(model_.DistanceMultiplier));
    }
    void SweepFinished(double maxHits, std::int64_t iterationCount) override
    {
        ++FinishedCalls;
        FinishedMaxHits = Bits(maxHits);
        FinishedIterations = iterationCount;
    }
    bool WantsEachPass() const override { return eachPass_; }
    void PassFinished(const TChaosModel& model) override
    {
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the counts
        for (std::int32_t cell : model.HitGrid)
            hash = (hash ^ std::uint32_t(cell)) * 1099511628211ull;
        passes_.push_back({hash, Bits(model.MaxHits), model.IterationCount, Bits(model.WalkX), Bits(model.WalkY),
                           Bits(model.DistanceMultiplier), Progress.size()});
    }

    std::vector<std::int32_t> Progress;
    std::vector<std::uint64_t> PassMultipliers;
    int FinishedCalls = 0;
    std::uint64_t FinishedMaxHits = 0;
    std::int64_t FinishedIterations = -1;

private:
    const TChaosModel& model_;
    bool eachPass_;
    std::vector<Outcome::PassState>& passes_;
};

// The model a case starts from.
std::unique_ptr<TChaosModel> CaseModel(const SweepCase& c)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, c.Vertices);
    if (c.VertexCount >= 0)
        model->VertexCount = c.VertexCount;
    model->DistanceFrom = c.From;
    model->DistanceTo = c.To;
    model->DistanceStep = c.Step;
    model->IterationCount = c.IterationCount;
    model->WalkX = c.WalkX;
    model->WalkY = c.WalkY;
    model->Rule = c.Rule;
    return model;
}

enum class EachPass { Asked, NotAsked };

using CreditedSweepFunction = void (*)(TChaosModel&, std::uint64_t&, SweepListener&, VertexCredits&);

// A sweep with and without credits.
struct SweepForms {
    const char* Name;
    SweepFunction Run;
    CreditedSweepFunction RunCredited;
};

enum class Credits { Kept, NotKept };

Outcome RunCase(const SweepCase& c, const SweepForms& sweep, EachPass eachPass, Credits credits)
{
    Outcome out;
    out.Model = CaseModel(c);
    if (credits == Credits::Kept)
        out.Credits = std::make_unique<VertexCredits>();
    TChaosModel& model = *out.Model;
    for (int run = 0; run < c.Runs; ++run) {
        if (run > 0 && c.ResetBetweenRuns) {
            ResetChaosGame(model);
            if (out.Credits)
                out.Credits->Clear();
        }
        if (run > 0 && c.UndoBetweenRuns)
            UndoLastVertex(model);
        OutcomeListener listener(model, eachPass == EachPass::Asked, out.Passes);
        if (out.Credits)
            sweep.RunCredited(model, out.Generator, listener, *out.Credits);
        else
            sweep.Run(model, out.Generator, listener);
        out.Progress.push_back(listener.Progress);
        out.PassMultipliers.push_back(listener.PassMultipliers);
        out.FinishedCalls.push_back(listener.FinishedCalls);
        out.FinishedMaxHits.push_back(listener.FinishedMaxHits);
        out.FinishedIterations.push_back(listener.FinishedIterations);
    }
    return out;
}

// Equal to the last bit, passes and all; a point that is not a number included.
void ExpectSame(const Outcome& fast, const Outcome& plain, const SweepCase& c)
{
    const TChaosModel& a = *fast.Model;
    const TChaosModel& b = *plain.Model;
    int differentCells = 0;
    for (std::int32_t i = 0; i < CellCount; ++i)
        differentCells += a.HitGrid[i] != b.HitGrid[i];
    EXPECT_EQ(differentCells, 0);
    EXPECT_EQ(Bits(a.MaxHits), Bits(b.MaxHits));
    EXPECT_EQ(a.IterationCount, b.IterationCount);
    EXPECT_EQ(Bits(a.WalkX), Bits(b.WalkX));
    EXPECT_EQ(Bits(a.WalkY), Bits(b.WalkY));
    EXPECT_EQ(Bits(a.DistanceMultiplier), Bits(b.DistanceMultiplier));
    EXPECT_EQ(fast.Generator, plain.Generator);
    EXPECT_EQ(a.LastVertex, b.LastVertex);
    EXPECT_EQ(a.VertexBeforeLast, b.VertexBeforeLast);
    EXPECT_EQ(fast.Progress, plain.Progress);
    EXPECT_EQ(fast.PassMultipliers, plain.PassMultipliers);
    EXPECT_EQ(fast.FinishedCalls, plain.FinishedCalls);
    EXPECT_EQ(fast.FinishedMaxHits, plain.FinishedMaxHits);
    EXPECT_EQ(fast.FinishedIterations, plain.FinishedIterations);
    EXPECT_TRUE(fast.Passes == plain.Passes);
    // The vertices, settings and display fields are the sweep's to read, not to change.
    EXPECT_EQ(a.VertexX, b.VertexX);
    EXPECT_EQ(a.VertexCount, b.VertexCount);
    EXPECT_EQ(a.DistanceFrom, c.From);
    EXPECT_EQ(a.ColorMultiplier, 1);
    if (fast.Credits && plain.Credits) {
        EXPECT_TRUE(*fast.Credits == *plain.Credits) << "the credits differ";
    }
}

template <int Threads>
void Production(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, Threads);
}

template <int Threads>
void CreditingProduction(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                         VertexCredits& credits)
{
    RunChaosGame(model, randomState, listener, Threads, credits);
}

void CreditingStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                              VertexCredits& credits)
{
    RunChaosGameStraightforward(model, randomState, listener, credits);
}

// The production sweep with the wide walkers forbidden: on a processor that has AVX-512 the sweep
// would otherwise take them for every pass they suit, and the pair walkers would go untested there.
template <int Threads>
void PairWalkersOnly(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    struct Forbidden {
        Forbidden() { fast_sweep::AllowWideWalkers(false); }
        ~Forbidden() { fast_sweep::AllowWideWalkers(true); }
    } forbidden;
    RunChaosGame(model, randomState, listener, Threads);
}

const SweepForms ProductionOneThread = {"one thread", Production<1>, CreditingProduction<1>};
const SweepForms ProductionTwoThreads = {"two threads", Production<2>, CreditingProduction<2>};
const SweepForms ProductionSweeps[] = {ProductionOneThread, ProductionTwoThreads};
// The wide walkers take only uncredited sweeps that need no pass whole: the pair walkers' forms
// for the same.
const SweepForms PairWalkerSweeps[] = {{"one thread, pair walkers", PairWalkersOnly<1>, nullptr},
                                       {"two threads, pair walkers", PairWalkersOnly<2>, nullptr}};
const SweepForms PlainSweep = {"plain", RunChaosGameStraightforward, CreditingStraightforward};

// One test per group of cases, so that the cases spread over the cores and each test stays far
// inside its time limit where the sweep runs many times slower (under emulation or a sanitizer);
// a failure names its case.
class FastSweepCases : public testing::TestWithParam<std::string_view> {
protected:
    static std::vector<SweepCase> GroupCases()
    {
        std::vector<SweepCase> cases = Cases();
        std::erase_if(cases, [](const SweepCase& c) { return c.Group != GetParam(); });
        return cases;
    }
};

std::vector<std::string_view> CaseGroups()
{
    std::vector<std::string_view> groups;
    for (const SweepCase& c : Cases()) {
        if (std::find(groups.begin(), groups.end(), c.Group) == groups.end())
            groups.push_back(c.Group);
    }
    return groups;
}

std::string GroupTestName(const testing::TestParamInfo<std::string_view>& info)
{
    std::string name(info.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Groups, FastSweepCases, testing::ValuesIn(CaseGroups()), GroupTestName);

// The plain sweep runs once, crediting and asking for every pass; the production sweep on one and
// two threads must give its result, reports, pass ends and credits, whether or not each pass is
// asked for, and the same result where it keeps no credits.
void CompareWithThePlainSweep(const SweepCase& c)
{
    const Outcome plain = RunCase(c, PlainSweep, EachPass::Asked, Credits::Kept);
    ASSERT_FALSE(plain.Passes.empty());
    for (const SweepForms& production : ProductionSweeps) {
        SCOPED_TRACE(production.Name);
        {
            SCOPED_TRACE("each pass asked for, credits kept");
            ExpectSame(RunCase(c, production, EachPass::Asked, Credits::Kept), plain, c);
        }
        for (Credits credits : {Credits::Kept, Credits::NotKept}) {
            SCOPED_TRACE(credits == Credits::Kept ? "credits kept" : "credits not kept");
            Outcome usual = RunCase(c, production, EachPass::NotAsked, credits);
            EXPECT_TRUE(usual.Passes.empty());
            usual.Passes = plain.Passes;
            ExpectSame(usual, plain, c);
        }
    }
    if (!fast_sweep::WideWalkersAvailable())
        return;  // the forms above were the pair walkers' already
    for (const SweepForms& production : PairWalkerSweeps) {
        SCOPED_TRACE(production.Name);
        Outcome usual = RunCase(c, production, EachPass::NotAsked, Credits::NotKept);
        usual.Passes = plain.Passes;
        ExpectSame(usual, plain, c);
    }
}

TEST_P(FastSweepCases, GiveThePlainSweepsResultAndPassesBitForBit)
{
    for (const SweepCase& c : GroupCases()) {
        SCOPED_TRACE(c.Name);
        CompareWithThePlainSweep(c);
    }
}

// The same comparison without the slow plain sweep, for the ThreadSanitizer run: two threads
// handing passes and segments between them give what one thread gives.
TEST_P(FastSweepCases, GiveOnTwoThreadsWhatTheyGiveOnOne)
{
    for (const SweepCase& c : GroupCases()) {
        SCOPED_TRACE(c.Name);
        for (EachPass eachPass : {EachPass::Asked, EachPass::NotAsked}) {
            SCOPED_TRACE(eachPass == EachPass::Asked ? "each pass asked for" : "each pass not asked for");
            const Credits credits = eachPass == EachPass::Asked ? Credits::Kept : Credits::NotKept;
            ExpectSame(RunCase(c, ProductionTwoThreads, eachPass, credits),
                       RunCase(c, ProductionOneThread, eachPass, credits), c);
        }
    }
}

TEST(FastSweep, GridNearTheCellLimitSaturatesExactlyAsThePlainSweep)
{
    // Cells close to the limit make the fast sweep add with saturation; one cell preset above
    // MaxHits (which no sweep produces) must not leak into MaxHits either.
    constexpr std::int32_t limit = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* Name;
        std::vector<Vertex> Vertices;
        int From, To, Step;  // slider positions
        std::vector<Vertex> PresetCells;
        std::int32_t Preset;
        double MaxHits;
        bool ReachesLimit;  // the first preset cell ends at the limit, so saturation really happened
    };
    // Sierpinski's triangle at 0.5 passes through its corner cells again and again; one vertex
    // puts every hit on its own cell once the point has landed there.
    const std::vector<Vertex> corners = {{0, 0}, {499, 0}};
    const std::vector<Vertex> lone = {{100, 100}};
    const std::vector<Case> cases = {
        {"cell and maximum a pass away from the limit", Triangle, 40, 60, 5, corners, limit - 50000, limit - 50000.0,
         false},
        {"cell a few hits from the limit", Triangle, 40, 60, 5, corners, limit - 3, limit - 3.0, true},
        {"cell above MaxHits", Triangle, 40, 60, 5, corners, limit - 10, 5.0, true},
        // At 1.00, 1.50 and 2.00 the point stays on the vertex; the last pass runs in one piece.
        {"one vertex's cell reaches the limit after passes of bare increments", lone, 100, 200, 500, lone,
         limit - 250000, limit - 250000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto prepare = [&c] {
            auto model = ModelAtLoad();
            PlaceAll(*model, c.Vertices);
            SetRange(*model, c.From, c.To, c.Step);
            for (const Vertex& cell : c.PresetCells)
                model->Cell(cell.X, cell.Y) = c.Preset;
            model->MaxHits = c.MaxHits;
            return model;
        };
        const auto before = prepare();
        auto plainModel = prepare();
        std::uint64_t plainState = RandomStateAtLoad;
        RecordingListener plainListener(*plainModel);
        VertexCredits plainCredits;
        RunChaosGameStraightforward(*plainModel, plainState, plainListener, plainCredits);
        EXPECT_EQ(plainModel->Cell(c.PresetCells[0].X, c.PresetCells[0].Y) == limit, c.ReachesLimit);
        // On two threads without credits the helper's hits wait in a grid of their own, which must be
        // added in before the first saturating pass.
        for (int threads : {1, 2}) {
            for (bool credited : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << threads << " thread(s), credits " << (credited ? "kept" : "not kept"));
                auto fastModel = prepare();
                std::uint64_t fastState = RandomStateAtLoad;
                RecordingListener fastListener(*fastModel);
                VertexCredits fastCredits;
                if (credited)
                    RunChaosGame(*fastModel, fastState, fastListener, threads, fastCredits);
                else
                    RunChaosGame(*fastModel, fastState, fastListener, threads);
                EXPECT_EQ(fastModel->HitGrid, plainModel->HitGrid);
                EXPECT_EQ(fastModel->MaxHits, plainModel->MaxHits);
                EXPECT_EQ(fastListener.FinishedMaxHits, plainListener.FinishedMaxHits);
                if (!credited)
                    continue;
                // Every hit that raised a cell is credited once, and a hit on a full cell not at all.
                EXPECT_TRUE(fastCredits == plainCredits);
                std::int32_t wrongCells = 0;
                for (std::int32_t cell = 0; cell < CellCount; ++cell) {
                    std::int64_t credits = 0;
                    for (std::int32_t v = 0; v < fastCredits.Vertices(); ++v)
                        credits += fastCredits.Credit(v, cell);
                    wrongCells += credits != std::int64_t{fastModel->HitGrid[cell]} - before->HitGrid[cell];
                }
                EXPECT_EQ(wrongCells, 0);
            }
        }
    }
}

}  // namespace
