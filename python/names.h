#ifndef NAMESCORE_PYTHON_NAMES_H_
#define NAMESCORE_PYTHON_NAMES_H_

// An iterable of names as the arrays of texts and lengths that the C calls
// take, converted with the GIL held; every buffer they point into is held
// by this object, so the names may be scored without the GIL while other
// threads change or drop the objects given.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "text_encoder.h"

namespace namescore::python {

namespace py = pybind11;

class Names {
 public:
  // Converts every name of `names` (`what` names the argument in errors):
  // TypeError for one text given as the names (its characters would each be
  // scored as a name) and for a name that is neither str nor bytes-like,
  // the encoder's errors for one it cannot encode, and whatever iterating
  // raises. With `keep_items`, item(i) gives back each object as given.
  Names(const Encoder& encoder, py::handle names, const char* what,
        bool keep_items)
      : arena_(kFirstArena) {
    if (IsOneText(names.ptr())) {
      PyErr_Format(PyExc_TypeError,
                   "%s must be an iterable of names, not one %.200s", what,
                   Py_TYPE(names.ptr())->tp_name);
      throw py::error_already_set();
    }
    // A list or tuple is read by index, as its iterator would read it (the
    // size read anew for every item), so that the items ahead can be
    // fetched into the cache while one is converted.
    const bool indexed =
        PyList_CheckExact(names.ptr()) || PyTuple_CheckExact(names.ptr());
    py::object items =
        indexed ? py::reinterpret_borrow<py::object>(names) : py::iter(names);
    // As many as the names say they are, within reason: a hint is no promise.
    const Py_ssize_t expected = PyObject_LengthHint(names.ptr(), 0);
    if (expected < 0) throw py::error_already_set();
    const size_t reserved =
        std::min(static_cast<size_t>(expected), kMostReserved);
    texts_.reserve(reserved);
    lengths_.reserve(reserved);
    if (keep_items) items_.reserve(reserved);
    std::vector<std::pair<size_t, size_t>> in_arena;  // index, offset
    Py_ssize_t next_index = 0;
    for (;;) {
      PyObject* item = indexed ? NextIndexed(items.ptr(), &next_index)
                               : PyIter_Next(items.ptr());
      if (item == nullptr) {
        if (PyErr_Occurred()) throw py::error_already_set();
        break;
      }
      py::object owned = py::reinterpret_steal<py::object>(item);
      TextBytes text = encoder.Bytes(item, &arena_, what,
                                     static_cast<Py_ssize_t>(texts_.size()));
      if (text.arena_offset != TextBytes::kNotInArena) {
        in_arena.emplace_back(texts_.size(), text.arena_offset);
      } else if (text.encoded) {
        holders_.push_back(std::move(text.encoded));
      } else if (!keep_items) {
        holders_.push_back(owned);
      }
      if (keep_items) items_.push_back(std::move(owned));
      texts_.push_back(text.data);
      lengths_.push_back(text.length);
    }
    // The arena has stopped growing: its texts get their addresses now.
    for (const auto& [index, offset] : in_arena) {
      texts_[index] = arena_.data() + offset;
    }
  }

  size_t size() const { return texts_.size(); }
  const char* const* texts() const { return texts_.data(); }
  const size_t* lengths() const { return lengths_.data(); }
  // The object given as name `index`; only when made with `keep_items`.
  const py::object& item(size_t index) const { return items_[index]; }

 private:
  static constexpr size_t kFirstArena = size_t{1} << 16;
  static constexpr size_t kMostReserved = size_t{1} << 24;

  // The item at `*index` of a list or tuple, a new reference, and the index
  // moved on; nullptr at the end. The size is read anew each time, as the
  // list's own iterator does, so a list changed meanwhile is read as that
  // iterator would read it. The object a few items ahead is fetched into
  // the cache meanwhile: with many names, waiting for memory costs more than
  // converting them.
  static PyObject* NextIndexed(PyObject* sequence, Py_ssize_t* index) {
    constexpr Py_ssize_t kAhead = 8;
    const bool list = PyList_CheckExact(sequence);
    const Py_ssize_t size =
        list ? PyList_GET_SIZE(sequence) : PyTuple_GET_SIZE(sequence);
    if (*index >= size) return nullptr;
    PyObject* const* items =
        list ? &PyList_GET_ITEM(sequence, 0) : &PyTuple_GET_ITEM(sequence, 0);
    if (*index + kAhead < size) {
      const char* ahead = reinterpret_cast<const char*>(items[*index + kAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    PyObject* item = items[(*index)++];
    Py_INCREF(item);
    return item;
  }

  Arena arena_;
  std::vector<const char*> texts_;
  std::vector<size_t> lengths_;
  std::vector<py::object> holders_;  // whose buffers texts_ point into
  std::vector<py::object> items_;    // as given, with keep_items
};

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_NAMES_H_
