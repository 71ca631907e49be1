#pragma once
// The restricted chaos game: which vertex the next move may not head for, given the last two
// chosen. One table names every rule for the menu, the command line and saved explorations.

#include <array>
#include <cstdint>
#include <string_view>

enum class VertexRule { Any, NotSame, NotNext, NotSecondNext, NotNeighbour, NotNeighbourAfterRepeat };

struct VertexRuleInfo {
    VertexRule Rule;
    std::string_view Key;      // for the command line and saved explorations
    std::string_view Caption;  // for the menu
};

inline constexpr std::array<VertexRuleInfo, 6> VertexRules = {{
    {VertexRule::Any, "any", "Any vertex"},
    {VertexRule::NotSame, "not-same", "Not the same vertex twice"},
    {VertexRule::NotNext, "not-next", "Not the vertex after the last one"},
    {VertexRule::NotSecondNext, "not-second-next", "Not the vertex two after the last one"},
    {VertexRule::NotNeighbour, "not-neighbour", "Not a neighbour of the last one"},
    {VertexRule::NotNeighbourAfterRepeat, "not-neighbour-after-repeat", "Not a neighbour after a repeat"},
}};

// The rule with `key`, or nullptr when no rule has it.
const VertexRuleInfo* FindVertexRule(std::string_view key);

// The table's entry for `rule`; an out-of-range value reads as the entry of Any.
const VertexRuleInfo& VertexRuleEntry(VertexRule rule);

// Whether the rule forbids vertex k after p1 (the last chosen) and p2 (the one before) among n
// vertices, indices taken modulo n. Nothing is forbidden while p1 is -1, nor where the rule would
// forbid every vertex or leaves no real choice: n < 2 for NotSame, n < 3 for the others.
bool VertexForbidden(VertexRule rule, std::int32_t k, std::int32_t p1, std::int32_t p2, std::int32_t n);

// Whether the rule can forbid anything at all among n vertices (p1 aside).
bool VertexRuleRestricts(VertexRule rule, std::int32_t n);
