#ifndef NAMESCORE_PYTHON_MODULE_ARGUMENTS_H_
#define NAMESCORE_PYTHON_MODULE_ARGUMENTS_H_

// What the module's calls share beside the bulk arguments: the defaults,
// the scan limit, the encoder of an encoding, and numpy.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "text_encoder.h"

namespace namescore::python {

namespace py = pybind11;

inline constexpr int32_t kDefaultScanLimit = 255;
inline constexpr const char* kDefaultEncoding = "cp1251";

// The scan limit as a signed 32-bit integer: any object with __index__;
// TypeError for others, OverflowError beyond the 32-bit range.
inline int32_t ScanLimit(py::handle value) {
  py::object index =
      py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long limit = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (limit == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || limit < INT32_MIN || limit > INT32_MAX) {
    PyErr_Format(PyExc_OverflowError,
                 "scan_limit must be from %d to %d, not %S", INT32_MIN,
                 INT32_MAX, index.ptr());
    throw py::error_already_set();
  }
  return static_cast<int32_t>(limit);
}

// The Encoder of the last encoding and error handling that a call was made
// with, so that a loop of calls looks its codec up once. Shared, since a
// codec's Python code may let another thread replace it while one uses it;
// never freed at exit, where it would outlive the interpreter.
inline std::shared_ptr<const Encoder> EncoderFor(
    const std::string& encoding, const std::string& errors = "strict") {
  static auto* last = new std::shared_ptr<const Encoder>();
  if (!*last || (*last)->encoding() != encoding ||
      (*last)->errors() != errors) {
    auto next = std::make_shared<const Encoder>(encoding, errors);
    next->Check();
    *last = next;
    return next;
  }
  return *last;
}

// Removes package `package` and each of its submodules from sys.modules
// (`modules`).
inline void ForgetPackage(const py::dict& modules, std::string_view package) {
  for (const py::handle name : py::list(modules)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_Check(name.ptr())
                           ? PyUnicode_AsUTF8AndSize(name.ptr(), &size)
                           : nullptr;
    if (text == nullptr) {
      PyErr_Clear();
      continue;
    }
    const std::string_view module(text, static_cast<size_t>(size));
    if (module.substr(0, package.size()) == package &&
        (module.size() == package.size() || module[package.size()] == '.') &&
        PyDict_DelItem(modules.ptr(), name.ptr()) < 0) {
      PyErr_Clear();
    }
  }
}

// While it lives, on the main thread (the only one on which Python runs
// signal handlers), SIGINT's Python handler is held back: a Ctrl-C only
// marks it. Release() puts the handler back and, when a Ctrl-C came, runs
// it, raising what it raises (KeyboardInterrupt).
class HeldInterrupt {
 public:
  HeldInterrupt() {
    try {
      py::module_ signal = py::module_::import("signal");
      py::object handler = signal.attr("getsignal")(SIGINT);
      if (!PyCallable_Check(handler.ptr())) return;  // SIG_IGN, SIG_DFL
      const std::shared_ptr<bool> arrived = arrived_;
      signal.attr("signal")(
          SIGINT, py::cpp_function([arrived](py::args) { *arrived = true; }));
      signal_ = std::move(signal);
      handler_ = std::move(handler);
    } catch (py::error_already_set&) {
      // Not the main thread (ValueError): no handler runs here anyway.
    }
  }
  HeldInterrupt(const HeldInterrupt&) = delete;
  HeldInterrupt& operator=(const HeldInterrupt&) = delete;
  ~HeldInterrupt() { PutBack(); }

  void Release() {
    if (PutBack() && *arrived_) {
      PyErr_SetInterrupt();
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }

 private:
  // Whether a handler was held back (and is now put back).
  bool PutBack() noexcept {
    if (!handler_) return false;
    try {
      signal_.attr("signal")(SIGINT, handler_);
    } catch (py::error_already_set&) {
      // Left as it is: nothing better can be done here.
    }
    handler_ = py::object();
    return true;
  }

  std::shared_ptr<bool> arrived_ = std::make_shared<bool>(false);
  py::object signal_;
  py::object handler_;
};

// numpy, which the calls that return arrays need; ImportError naming
// `call` when it is missing. Its first import holds back Ctrl-C until it
// is done; should it fail all the same (an exception of another signal's
// handler, which numpy may turn into an ImportError), it leaves no part of
// numpy in sys.modules, so that the next call imports it anew instead of
// finding it half made. A call takes it first, so that an interrupt is
// taken only once numpy is there (or undone).
inline py::module_ Numpy(const char* call) {
  const auto modules =
      py::reinterpret_borrow<py::dict>(PyImport_GetModuleDict());
  if (modules.contains("numpy")) return py::module_::import("numpy");
  HeldInterrupt held;
  py::module_ numpy;
  try {
    numpy = py::module_::import("numpy");
  } catch (py::error_already_set& error) {
    ForgetPackage(modules, "numpy");
    if (error.matches(PyExc_ImportError)) {
      py::raise_from(error, PyExc_ImportError,
                     ("namescore." + std::string(call) +
                      " needs numpy, which cannot be imported")
                         .c_str());
      throw py::error_already_set();
    }
    throw;
  }
  held.Release();
  return numpy;
}

// The memory of a C-contiguous array (a new numpy array), held while this
// lives; `writable` for an output.
class ArrayView {
 public:
  ArrayView(py::handle array, bool writable) {
    if (PyObject_GetBuffer(array.ptr(), &view_,
                           (writable ? PyBUF_WRITABLE : 0) |
                               PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0) {
      throw py::error_already_set();
    }
  }
  ArrayView(const ArrayView&) = delete;
  ArrayView& operator=(const ArrayView&) = delete;
  ~ArrayView() { PyBuffer_Release(&view_); }

  // Whether it is one-dimensional, of `count` items of `size` bytes.
  bool Holds(size_t count, size_t size) const {
    return view_.ndim == 1 && static_cast<size_t>(view_.itemsize) == size &&
           static_cast<size_t>(view_.len) == count * size;
  }

  template <typename T>
  T* data() const {
    return static_cast<T*>(view_.buf);
  }

 private:
  Py_buffer view_;
};

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_MODULE_ARGUMENTS_H_
