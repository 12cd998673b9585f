#pragma once
// Stopping a long comparison from outside: huge parameters can make one
// comparison run for minutes. While an Interruption lives on a thread, the
// comparisons on that thread ask it between parts and between batches of
// transforms (never inside them, so that the speed is unchanged) and stop
// with comparison::Interrupted once it says so.

#include <exception>
#include <functional>

namespace comparison {

// Not a std::runtime_error: the errors of refused parameters are, and this
// one must not be taken for them.
class Interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "The comparison was interrupted"; }
};

class Interruption {
public:
    // stop is asked on this thread only; it may throw itself.
    explicit Interruption(std::function<bool()> stop);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

private:
    std::function<bool()> Stop;
    const Interruption* Outer;
    friend void checkInterruption();
};

// Throws Interrupted when the innermost Interruption of this thread says
// stop; nothing without one.
void checkInterruption();

}  // namespace comparison
