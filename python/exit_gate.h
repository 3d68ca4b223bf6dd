#ifndef NAMESCORE_PYTHON_EXIT_GATE_H_
#define NAMESCORE_PYTHON_EXIT_GATE_H_

// The bulk calls and the end of the interpreter. Once it finalizes, Python
// ends every other thread that takes the GIL with pthread_exit, whose
// unwinding would run the call's destructors without the GIL, and abort the
// process where it meets a frame that may not throw. So the interpreter's
// exit first closes the gate (an atexit handler, which runs before that):
// from then on a bulk call on another thread stops at its next poll for
// signals and never takes the GIL again; its thread waits for the end of
// the process instead, as Python 3.14 has such threads do. The gate waits
// until every call that runs without the GIL has taken it back or stopped.
#include <Python.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace namescore::python {

class ExitGate {
 public:
  // The process's one gate; never destroyed, as calls may still run on other
  // threads while the process exits.
  static ExitGate& Instance() {
    static ExitGate* const gate = new ExitGate();
    return *gate;
  }

  // With the GIL: lets it go for a call, which counts until it has the GIL
  // back or has stopped for good.
  PyThreadState* Release() {
    without_gil_.fetch_add(1);
    return PyEval_SaveThread();
  }

  // Without the GIL: whether a call on this thread must stop and never take
  // the GIL again, the interpreter exiting on another thread.
  bool Closed() const {
    return closed_.load() && closer_.load() != std::this_thread::get_id();
  }

  // Takes the GIL back after a call (`state` from Release); never returns
  // when the gate is closed for this thread.
  void Retake(PyThreadState* state) {
    if (Closed()) {
      without_gil_.fetch_sub(1);
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    PyEval_RestoreThread(state);
    without_gil_.fetch_sub(1);
  }

  // With the GIL, on the thread that ends the interpreter: closes the gate
  // and waits, without the GIL, for the calls that run without it.
  void Close() {
    closer_.store(std::this_thread::get_id());
    closed_.store(true);
    if (without_gil_.load() == 0) return;
    Py_BEGIN_ALLOW_THREADS;
    while (without_gil_.load() != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Py_END_ALLOW_THREADS;
  }

  // In the child of a fork: only the forking thread, which held the GIL,
  // goes on, so no call runs.
  void AfterFork() { without_gil_.store(0); }

 private:
  ExitGate() = default;

  std::atomic<bool> closed_{false};
  std::atomic<std::thread::id> closer_{};
  std::atomic<long> without_gil_{0};
};

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_EXIT_GATE_H_
