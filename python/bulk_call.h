#ifndef NAMESCORE_PYTHON_BULK_CALL_H_
#define NAMESCORE_PYTHON_BULK_CALL_H_

// The arguments that the bulk calls share (score_cutoff, workers, limit),
// checked as Python users expect, and a bulk call run without the GIL,
// stopped by a signal such as Ctrl-C.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "exit_gate.h"
#include "namescore/namescore.h"

namespace namescore::python {

namespace py = pybind11;

// The integer that `value` stands for (any object with __index__), as a
// Python int; TypeError naming `what` for another object.
inline py::object IndexArgument(py::handle value, const char* what) {
  if (!PyIndex_Check(value.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s must be an integer, not %.200s", what,
                 Py_TYPE(value.ptr())->tp_name);
    throw py::error_already_set();
  }
  py::object index =
      py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  return index;
}

// The value of an integer argument (any object with __index__) named
// `what`: TypeError for another object, ValueError outside `least` ..
// `most` (with `range` in the message).
inline long long IntegerArgument(py::handle value, const char* what,
                                 long long least, long long most,
                                 const char* range) {
  py::object index = IndexArgument(value, what);
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || number < least || number > most) {
    PyErr_Format(PyExc_ValueError, "%s must be %s, not %S", what, range,
                 index.ptr());
    throw py::error_already_set();
  }
  return number;
}

// score_cutoff: None (no cutoff, 0), or an integer or a float from 0 to
// 100, a float rounded up to the next whole score, so that every score
// kept is at least the cutoff given.
inline int32_t ScoreCutoff(py::handle value) {
  if (value.is_none()) return 0;
  if (PyFloat_Check(value.ptr())) {
    const double cutoff = PyFloat_AS_DOUBLE(value.ptr());
    if (!(cutoff >= 0 && cutoff <= 100)) {
      PyErr_Format(PyExc_ValueError,
                   "score_cutoff must be None or from 0 to 100, not %R",
                   value.ptr());
      throw py::error_already_set();
    }
    return static_cast<int32_t>(std::ceil(cutoff));
  }
  return static_cast<int32_t>(
      IntegerArgument(value, "score_cutoff", 0, 100, "None or from 0 to 100"));
}

// workers: -1 for every core the process may use (0 for the C calls), or a
// thread count of at least 1.
inline unsigned Workers(py::handle value) {
  const long long workers =
      IntegerArgument(value, "workers", -1, UINT_MAX,
                      "-1 (every core) or a count of threads of at least 1");
  if (workers == 0) {
    PyErr_SetString(PyExc_ValueError,
                    "workers must be -1 (every core) or a count of threads of "
                    "at least 1, not 0");
    throw py::error_already_set();
  }
  return workers < 0 ? 0u : static_cast<unsigned>(workers);
}

// encoding_errors: "strict", "replace" or "ignore", as str.encode takes
// them; TypeError for another type, ValueError for another str.
inline std::string EncodingErrors(py::handle value) {
  if (!PyUnicode_Check(value.ptr())) {
    PyErr_Format(PyExc_TypeError, "encoding_errors must be a str, not %.200s",
                 Py_TYPE(value.ptr())->tp_name);
    throw py::error_already_set();
  }
  const std::string errors = py::cast<std::string>(value);
  if (errors != "strict" && errors != "replace" && errors != "ignore") {
    PyErr_Format(PyExc_ValueError,
                 "encoding_errors must be 'strict', 'replace' or 'ignore', "
                 "not %R",
                 value.ptr());
    throw py::error_already_set();
  }
  return errors;
}

// limit: None for every name, or a count of at least 0, of any size: a
// limit beyond the size of any list keeps every name, as None does.
inline size_t Limit(py::handle value) {
  if (value.is_none()) return SIZE_MAX;
  py::object index = IndexArgument(value, "limit");
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow < 0 || (overflow == 0 && number < 0)) {
    PyErr_Format(PyExc_ValueError, "limit must be None or at least 0, not %S",
                 index.ptr());
    throw py::error_already_set();
  }
  if (overflow > 0 || static_cast<unsigned long long>(number) > SIZE_MAX) {
    return SIZE_MAX;
  }
  return static_cast<size_t>(number);
}

// The interrupt callback of the bulk calls: runs the Python signal handlers
// that are due (in the main thread only, as Python does), and stops the
// call when one raised, as the default handler of SIGINT does, or when the
// interpreter exits on another thread.
extern "C" inline int StopForSignal(void*) {
  if (ExitGate::Instance().Closed()) return 1;
  const PyGILState_STATE state = PyGILState_Ensure();
  const int stop = PyErr_CheckSignals() != 0 ? 1 : 0;
  PyGILState_Release(state);
  return stop;
}

// Runs `call` (a bulk call given StopForSignal; it returns its result code)
// without the GIL, and raises for any result but NAMESCORE_OK: MemoryError,
// RuntimeError when no thread could be started, and the exception of the
// signal handler that stopped it. Never returns on a thread other than the
// one that ends the interpreter once it has begun to (see ExitGate). `call`
// must not throw.
template <typename Call>
void RunWithoutGil(Call&& call) {
  ExitGate& gate = ExitGate::Instance();
  PyThreadState* const state = gate.Release();
  const int result = std::forward<Call>(call)();
  gate.Retake(state);
  switch (result) {
    case NAMESCORE_OK:
      return;
    case NAMESCORE_ERROR_MEMORY:
      throw std::bad_alloc();
    case NAMESCORE_ERROR_THREADS:
      PyErr_SetString(PyExc_RuntimeError,
                      "namescore could not start the threads of its workers");
      throw py::error_already_set();
    case NAMESCORE_INTERRUPTED:
      if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
      throw py::error_already_set();
    default:
      PyErr_Format(PyExc_SystemError, "namescore returned %d", result);
      throw py::error_already_set();
  }
}

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_BULK_CALL_H_
