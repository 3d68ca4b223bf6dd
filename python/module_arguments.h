#ifndef NAMESCORE_PYTHON_MODULE_ARGUMENTS_H_
#define NAMESCORE_PYTHON_MODULE_ARGUMENTS_H_

// What the module's calls share beside the bulk arguments: the defaults,
// the scan limit, the encoder of an encoding, and numpy.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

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

// numpy, which the calls that return arrays need; ImportError naming
// `call` when it is missing.
inline py::module_ Numpy(const char* call) {
  try {
    return py::module_::import("numpy");
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_ImportError)) throw;
    py::raise_from(error, PyExc_ImportError,
                   ("namescore." + std::string(call) +
                    " needs numpy, which cannot be imported")
                       .c_str());
    throw py::error_already_set();
  }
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
