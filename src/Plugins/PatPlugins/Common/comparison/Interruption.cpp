/*
 * A thread-local stack of Interruptions: construction pushes, destruction restores the outer one,
 * and checkInterruption asks only the innermost, throwing Interrupted.
 */
#include "Interruption.h"

#include <utility>

namespace comparison {

namespace {
thread_local const Interruption* current = nullptr;
}

Interruption::Interruption(std::function<bool()> stop) : Stop(std::move(stop)), Outer(current) { current = this; }

Interruption::~Interruption() { current = Outer; }

void checkInterruption()
{
    if (current && current->Stop())
        throw Interrupted();
}

}  // namespace comparison
