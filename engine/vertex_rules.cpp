/*
 * Looks up entries of the VertexRules table by key or by enum, and decides whether a candidate
 * vertex is forbidden. VertexForbidden first asks VertexRuleRestricts whether the rule can bite at
 * this vertex count. It then reduces the last chosen index modulo n and judges the candidate by
 * how many places it lies ahead of that vertex.
 */
#include "vertex_rules.h"

const VertexRuleInfo* FindVertexRule(std::string_view key)
{
    for (const VertexRuleInfo& info : VertexRules)
        if (info.Key == key)
            return &info;
    return nullptr;
}

const VertexRuleInfo& VertexRuleEntry(VertexRule rule)
{
    for (const VertexRuleInfo& info : VertexRules)
        if (info.Rule == rule)
            return info;
    // A value that matches no entry falls back to the first entry, which is Any.
    return VertexRules[0];
}

bool VertexRuleRestricts(VertexRule rule, std::int32_t n)
{
    switch (rule) {
    case VertexRule::Any:
        return false;
    case VertexRule::NotSame:
        return n >= 2;
    case VertexRule::NotNext:
    case VertexRule::NotSecondNext:
    case VertexRule::NotNeighbour:
    case VertexRule::NotNeighbourAfterRepeat:
        return n >= 3;
    }
    return false;
}

bool VertexForbidden(VertexRule rule, std::int32_t k, std::int32_t p1, std::int32_t p2, std::int32_t n)
{
    if (p1 < 0 || !VertexRuleRestricts(rule, n))
        return false;
    // p1 and p2 may lie beyond n after the last vertices were taken back; k never does.
    const std::int32_t last = p1 % n;
    // Adding n keeps the dividend non-negative, since k and last are both below n. For n = 5, last
    // = 4 and k = 0, ahead = (0 - 4 + 5) % 5 = 1, so k is the vertex after the last one.
    const std::int32_t ahead = (k - last + n) % n;  // k = p1 + ahead, modulo n
    const bool neighbour = ahead == 1 || ahead == n - 1;
    switch (rule) {
    case VertexRule::Any:
        return false;
    case VertexRule::NotSame:
        return ahead == 0;
    case VertexRule::NotNext:
        return ahead == 1;
    case VertexRule::NotSecondNext:
        return ahead == 2;
    case VertexRule::NotNeighbour:
        return neighbour;
    case VertexRule::NotNeighbourAfterRepeat:
        // This applies only when the two previous choices name the same vertex modulo n. A p2 of
        // -1 never matches.
        return p2 >= 0 && p2 % n == last && neighbour;
    }
    return false;
}
