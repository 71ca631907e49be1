#pragma once
// A second thread for the painter. A paint is cut into parts that write disjoint pixels; the
// calling thread and one helper thread, started once and woken per paint, take parts in turn until
// none is left, and the call returns only when every part is done. Which thread paints which part
// changes nothing in the result. When the helper is busy elsewhere or slow to wake, the calling
// thread simply does more of the parts itself.

#include <cstdint>
#include <type_traits>

namespace paint_detail {
void RunPartsImpl(std::int32_t parts, void (*run)(void*, std::int32_t), void* work);
}

// Calls part(i) once for every i from 0 to parts - 1, on this thread or the helper, and returns
// when all calls have returned. `part` must not throw.
template <class Part>
void RunInParts(std::int32_t parts, Part&& part)
{
    paint_detail::RunPartsImpl(
        parts, [](void* work, std::int32_t i) { (*static_cast<std::remove_reference_t<Part>*>(work))(i); },
        const_cast<void*>(static_cast<const void*>(&part)));
}
