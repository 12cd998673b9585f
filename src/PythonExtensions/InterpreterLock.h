#pragma once
// The interpreter lock for a scope: taken from any thread, or given up by
// the thread that holds it while it works without touching script objects.

#include <Python.h>

namespace bellyprint {

class InterpreterLock {
public:
    InterpreterLock() : State(PyGILState_Ensure()) {}
    ~InterpreterLock() { PyGILState_Release(State); }
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;

private:
    PyGILState_STATE State;
};

class WithoutInterpreterLock {
public:
    WithoutInterpreterLock() : State(PyEval_SaveThread()) {}
    ~WithoutInterpreterLock() { PyEval_RestoreThread(State); }
    WithoutInterpreterLock(const WithoutInterpreterLock&) = delete;
    WithoutInterpreterLock& operator=(const WithoutInterpreterLock&) = delete;

private:
    PyThreadState* State;
};

}  // namespace bellyprint
