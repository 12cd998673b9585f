#pragma once
// Ctrl-C during a comparison. Huge comparison parameters can keep one call
// busy for minutes; the comparison asks between its parts and batches of
// transforms whether to stop, and these answer from the interpreter's
// signals, so that KeyboardInterrupt ends it within a moment.

#include <Python.h>

#include <csignal>

#include <boost/python/errors.hpp>

#include "Interruption.h"

namespace bellyprint {

// Runs work (a comparison) on this thread, the interpreter lock held. A
// Ctrl-C stops it and then takes its ordinary course: the script's SIGINT
// handler runs (KeyboardInterrupt by default); when that handler does not
// raise, the work starts again. Only SIGINT is looked at during the work:
// other handlers would run script code in the middle of the comparison.
template <class Work>
auto interruptibly(Work work) -> decltype(work())
{
    for (;;) {
        try {
            const comparison::Interruption byCtrlC([] { return PyOS_InterruptOccurred() != 0; });
            return work();
        } catch (const comparison::Interrupted&) {
            // The signal was taken out of the interpreter's flags to stop
            // the work: handed back, its handler runs now, outside the work.
            PyErr_SetInterruptEx(SIGINT);
            if (PyErr_CheckSignals() < 0)
                boost::python::throw_error_already_set();
        }
    }
}

}  // namespace bellyprint
