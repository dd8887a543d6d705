// velmora::toss: the single point through which the general library throws.
// Thread-safety: stateless; callable from any thread.
#pragma once

namespace velmora {

// Throws a copy of `e` whose type is E, the class named by the template
// argument, not the dynamic class of `e`: toss<std::runtime_error>(err)
// throws a plain std::runtime_error.
template <class E>
[[noreturn]] void toss(const E& e)
{
    throw E(e);
}

}  // namespace velmora
