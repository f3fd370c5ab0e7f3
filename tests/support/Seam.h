#pragma once

#include <utility>

namespace detail {
template <typename Setter>
struct SeamSetter;
template <typename Value, typename Argument>
struct SeamSetter<Value (*)(Argument)> {
    using Replaced = Value;
};
} // namespace detail

// Stands in for one of the program's test seams while the guard lives, then puts back what was
// there. Every seam is a setter that returns what it replaced, so one guard serves them all.
template <auto Setter>
class Seam {
public:
    using Value = typename detail::SeamSetter<decltype(Setter)>::Replaced;

    explicit Seam(Value replacement) : m_replaced(Setter(std::move(replacement))) {}
    ~Seam() { Setter(std::move(m_replaced)); }
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

private:
    Value m_replaced;
};
