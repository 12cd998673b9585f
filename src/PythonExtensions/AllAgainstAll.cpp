// compareAllPatterns: every pattern of one PatternList against every pattern
// of another on worker threads, with the interpreter lock released while
// they compare. Each worker enters the interpreter once per batch of
// results, behind the comparison's mutex, and calls the script's callback
// with the very objects the script put into the lists.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <boost/python.hpp>

#include "CompareAll.h"
#include "InterpreterLock.h"
#include "Interrupts.h"
#include "PatternComparer.h"
#include "Registrations.h"
#include "StomachPattern.h"
#include "TransformIterator.h"

namespace py = boost::python;

namespace {

using PatternVector = std::vector<std::shared_ptr<cContinousPattern>>;

// One list as the workers see it: the patterns to read and the script
// objects to hand to the callback. Made and dropped on the caller's thread
// with the interpreter lock held: the copied pointers may be the last owners
// of script objects once a callback has emptied the lists.
struct ListForWorkers {
    PatternVector held;
    std::vector<const cContinousPattern*> patterns;
    std::vector<py::object> objects;

    ListForWorkers(const PatternVector& list, const char* which) : held(list)
    {
        for (std::size_t k = 0; k < held.size(); ++k) {
            if (!held[k]) {
                PyErr_Format(PyExc_TypeError, "compareAllPatterns: element %zu of the %s list is None", k, which);
                py::throw_error_already_set();
            }
            patterns.push_back(held[k].get());
            objects.push_back(py::object(held[k]));  // the script's own object where it came from one
        }
    }
};

// Raised out of the sink once the callback has failed; the script's error
// itself waits in ScriptCallback until the caller has the lock again.
struct CallbackFailed {};

class ScriptCallback {
public:
    ScriptCallback(PyObject* callable, const ListForWorkers& first, const ListForWorkers& second)
        : Interpreter(PyThreadState_Get()->interp), Callable(callable), First(first), Second(second)
    {
    }
    // With the lock, after the workers have ended.
    ~ScriptCallback()
    {
        for (const Worker& w : Workers)
            if (w.owned) {
                PyThreadState_Clear(w.state);
                PyThreadState_Delete(w.state);
            }
        Py_XDECREF(Type);
        Py_XDECREF(Value);
        Py_XDECREF(Traceback);
    }

    // On a worker, behind the comparison's mutex.
    void operator()(const PairScore* pairs, std::size_t count)
    {
        InterpreterTaken lock(stateOfThisThread());
        for (std::size_t k = 0; k < count; ++k) {
            const PairScore& r = pairs[k];
            PyObject* score = PyFloat_FromDouble(r.score);
            PyObject* result = score ? PyObject_CallFunctionObjArgs(Callable, First.objects[r.first].ptr(),
                                                                    Second.objects[r.second].ptr(), score, nullptr)
                                     : nullptr;
            Py_XDECREF(score);
            if (!result) {
                keepError();
                throw CallbackFailed();
            }
            Py_DECREF(result);
        }
    }

    // With the lock: the callback's error becomes the pending one.
    void raise()
    {
        PyErr_Restore(Type, Value, Traceback);
        Type = Value = Traceback = nullptr;
        py::throw_error_already_set();
    }

private:
    // The interpreter lock taken with the worker's own thread state for one
    // batch.
    class InterpreterTaken {
    public:
        explicit InterpreterTaken(PyThreadState* state) { PyEval_RestoreThread(state); }
        ~InterpreterTaken() { PyEval_SaveThread(); }
        InterpreterTaken(const InterpreterTaken&) = delete;
        InterpreterTaken& operator=(const InterpreterTaken&) = delete;
    };

    // One thread state per worker for the whole comparison: one made and
    // deleted per batch (as PyGILState_Ensure does on a thread Python does
    // not know) maps and unmaps the interpreter's frame memory every time,
    // and the unmapping stalls every other worker of the process. A thread
    // Python knows (the caller, when no worker could be started) keeps its
    // own, so that PyGILState_Ensure inside the callback finds it.
    PyThreadState* stateOfThisThread()
    {
        const std::thread::id me = std::this_thread::get_id();
        for (const Worker& w : Workers)
            if (w.thread == me)
                return w.state;
        Worker w{me, PyGILState_GetThisThreadState(), false};
        if (!w.state) {
            w.state = PyThreadState_New(Interpreter);
            w.owned = true;
        }
        if (!w.state)
            throw std::bad_alloc();
        Workers.push_back(w);
        return w.state;
    }

    // Printed where it happened, the way Python prints an error; not with
    // PyErr_Print, which would end the process from a worker on SystemExit.
    void keepError()
    {
        PyErr_Fetch(&Type, &Value, &Traceback);
        PyErr_NormalizeException(&Type, &Value, &Traceback);
        if (Traceback)
            PyException_SetTraceback(Value, Traceback);
        PyErr_Display(Type, Value, Traceback);
    }

    struct Worker {
        std::thread::id thread;
        PyThreadState* state;
        bool owned;  // made here, deleted with the callback
    };
    PyInterpreterState* Interpreter;
    std::vector<Worker> Workers;
    PyObject* Callable;
    const ListForWorkers& First;
    const ListForWorkers& Second;
    PyObject* Type = nullptr;
    PyObject* Value = nullptr;
    PyObject* Traceback = nullptr;
};

// The error of a signal handler (KeyboardInterrupt for Ctrl-C), looked for
// on the calling thread while the workers compare. The handlers run there,
// as between any two lines of the script, while no comparison uses the
// thread.
class SignalError {
public:
    // With the lock: it is taken back before this ends.
    ~SignalError()
    {
        Py_XDECREF(Type);
        Py_XDECREF(Value);
        Py_XDECREF(Traceback);
    }
    // Without the interpreter lock; true once a handler has raised.
    bool raised()
    {
        bellyprint::InterpreterLock lock;
        if (PyErr_CheckSignals() == 0)
            return false;
        PyErr_Fetch(&Type, &Value, &Traceback);
        return true;
    }
    bool pending() const { return Type != nullptr; }
    // With the lock.
    void raise()
    {
        PyErr_Restore(Type, Value, Traceback);
        Type = Value = Traceback = nullptr;
        boost::python::throw_error_already_set();
    }

private:
    PyObject* Type = nullptr;
    PyObject* Value = nullptr;
    PyObject* Traceback = nullptr;
};

// One per hardware thread up to 22; BP_COMPARE_WORKERS sets the number for
// the benchmark and the tests.
int workerCount()
{
    if (const char* setting = std::getenv("BP_COMPARE_WORKERS")) {
        const int n = std::atoi(setting);
        if (n > 0)
            return std::min(n, 22);
    }
    return CompareAllWorkerCount(std::thread::hardware_concurrency());
}

void compareAllPatternsWith(const PatternVector& firstList, const PatternVector& secondList, py::object callback,
                            const CompareParameters& params)
{
    const ListForWorkers first(firstList, "first");
    const ListForWorkers second(secondList, "second");
    // Parameters a comparison refuses are reported here, before any worker
    // starts: their own check, then the first pair as the workers will
    // compare it.
    TransformIterator{params};
    if (!first.patterns.empty() && !second.patterns.empty())
        bellyprint::interruptibly([&] { return PreparedQuery(*first.patterns[0], params).compare(*second.patterns[0]); });

    const int workers = workerCount();
    std::cout << "Running Comparison with " << workers << " threads in parallel...\n" << std::endl;

    ScriptCallback sink(callback.ptr(), first, second);
    bool callbackFailed = false;
    SignalError signal;
    {
        bellyprint::WithoutInterpreterLock unlocked;
        try {
            compareAllAgainstAll(first.patterns, second.patterns, params, workers, std::ref(sink), 32,
                                 [&] { return signal.raised(); });
        } catch (const CallbackFailed&) {
            callbackFailed = true;
        } catch (const comparison::Interrupted&) {
        }
    }
    if (signal.pending())
        signal.raise();
    if (callbackFailed)
        sink.raise();
}

void compareAllPatternsOwn(const PatternVector& first, const PatternVector& second, py::object callback)
{
    if (first.empty())
        return;
    if (!first[0]) {
        PyErr_SetString(PyExc_TypeError, "compareAllPatterns: element 0 of the first list is None");
        py::throw_error_already_set();
    }
    compareAllPatternsWith(first, second, callback, first[0]->GetCompareParameters());
}

}  // namespace

void bellyprint::RegisterAllAgainstAll()
{
    py::def("compareAllPatterns", &compareAllPatternsOwn);
    py::def("compareAllPatterns", &compareAllPatternsWith);
}
