#ifndef NAMESCORE_PYTHON_NAMES_H_
#define NAMESCORE_PYTHON_NAMES_H_

// An iterable of names as the arrays of texts and lengths that the C calls
// take, a block at a time; None and float NaN as empty texts, which no
// call matches. Every name is checked before the first block is
// given, so that a bad name raises before any work (bytes and ASCII str,
// read in place, without taking a reference); each block is then
// converted with the GIL held, every buffer it points into held by this
// object, so that it may be scored without the GIL while other threads
// change or drop the objects given. A block is scored right after it is
// converted, while its objects are still in the cache. Both the check and
// the conversion run the signal handlers that are due every 4096 names, as
// the scoring does between its blocks, so Ctrl-C stops them too.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "text_encoder.h"

namespace namescore::python {

namespace py = pybind11;

// For tests: when above 0, the poll for signals (of a conversion, or of the
// list of scores) that brings it to 0 finds SIGINT pending first, as if it
// had arrived just then.
inline long interrupt_at_poll = 0;

// Runs the signal handlers that are due (on the main thread; elsewhere
// none), raising the exception of one that raised.
inline void PollSignals() {
  if (interrupt_at_poll > 0 && --interrupt_at_poll == 0) PyErr_SetInterrupt();
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

class NameBlocks {
 public:
  // How many names are converted between two polls for signals.
  static constexpr size_t kPollEvery = 4096;
  // The names best converted and then scored at a time: on one thread a
  // block, which stays in the cache; on more, a chunk, long enough that
  // starting the threads for it costs little beside converting it.
  static constexpr size_t kBlock = 4096;
  static constexpr size_t kChunk = 131072;
  static size_t ScoredAtATime(unsigned threads) {
    return threads == 1 ? kBlock : kChunk;
  }

  // Reads `names` (`what` names the argument in errors) as a list or tuple,
  // any other iterable made a list first, and converts every name once to
  // check it: TypeError for one text given as the names (its characters
  // would each be scored as a name) and for a name that is neither str nor
  // bytes-like, the encoder's errors for one it cannot encode, whatever
  // iterating raises, and the exception of a signal handler. With
  // `keep_items`, item() gives back each object of the block as given.
  NameBlocks(const Encoder& encoder, py::handle names, const char* what,
             bool keep_items)
      : encoder_(encoder), what_(what), keep_items_(keep_items) {
    if (IsOneText(names.ptr())) {
      PyErr_Format(PyExc_TypeError,
                   "%s must be an iterable of names, not one %.200s", what,
                   Py_TYPE(names.ptr())->tp_name);
      throw py::error_already_set();
    }
    if (PyList_CheckExact(names.ptr()) || PyTuple_CheckExact(names.ptr())) {
      sequence_ = py::reinterpret_borrow<py::object>(names);
    } else {
      sequence_ = py::reinterpret_steal<py::object>(
          PySequence_List(py::iter(names).ptr()));
      if (!sequence_) throw py::error_already_set();
    }
    encoder_.Check();
    Arena scratch;
    for (Py_ssize_t index = 0;; ++index) {
      if (index != 0 && static_cast<size_t>(index) % kPollEvery == 0) {
        PollSignals();
      }
      PyObject* item = At(sequence_.ptr(), index);
      if (item == nullptr) break;
      if (IsMissing(item)) {
        ++missing_;
        continue;
      }
      size_t length = 0;
      if (encoder_.PlainBytes(item, &length) != nullptr) continue;
      py::object owned = py::reinterpret_borrow<py::object>(item);
      scratch.clear();
      encoder_.Bytes(item, &scratch, what_, index);
    }
  }

  // How many names there were when they were checked.
  size_t size() const { return static_cast<size_t>(Size(sequence_.ptr())); }

  // Whether a name is one that no call matches: None or a float NaN. It is
  // given as an empty text, which scores 0 against any other.
  static bool IsMissing(PyObject* item) {
    return item == Py_None ||
           (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item)));
  }
  // How many of the names checked were missing.
  size_t missing() const { return missing_; }

  // Converts the next block of at most `most` names (at least 1); false
  // when there are none left. The names are read by index, the size of the
  // list read anew for every one, as the list's own iterator reads it.
  // Raises as the check does.
  bool Next(size_t most) {
    first_ += texts_.size();
    texts_.clear();
    lengths_.clear();
    holders_.clear();
    items_.clear();
    arena_.clear();
    std::vector<std::pair<size_t, size_t>> in_arena;  // index, offset
    while (texts_.size() < most) {
      if (!texts_.empty() &&
          static_cast<size_t>(next_index_) % kPollEvery == 0) {
        PollSignals();
      }
      PyObject* item = At(sequence_.ptr(), next_index_);
      if (item == nullptr) break;
      ++next_index_;
      if (IsMissing(item)) {  // an empty text, which scores 0 with any
        if (keep_items_) {
          items_.push_back(py::reinterpret_borrow<py::object>(item));
        }
        texts_.push_back(nullptr);
        lengths_.push_back(0);
        continue;
      }
      size_t length = 0;
      if (const char* bytes = encoder_.PlainBytes(item, &length)) {
        // Read in place, no Python code run: scored where they are, the
        // name held by the block meanwhile.
        (keep_items_ ? items_ : holders_)
            .push_back(py::reinterpret_borrow<py::object>(item));
        texts_.push_back(bytes);
        lengths_.push_back(length);
        continue;
      }
      py::object owned = py::reinterpret_borrow<py::object>(item);
      TextBytes text =
          encoder_.Bytes(item, &arena_, what_,
                         static_cast<Py_ssize_t>(first_ + texts_.size()));
      if (text.arena_offset != TextBytes::kNotInArena) {
        in_arena.emplace_back(texts_.size(), text.arena_offset);
      } else if (text.encoded) {
        holders_.push_back(std::move(text.encoded));
      } else if (!keep_items_) {
        holders_.push_back(owned);
      }
      if (keep_items_) items_.push_back(std::move(owned));
      texts_.push_back(text.data);
      lengths_.push_back(text.length);
    }
    // The arena has stopped growing: its texts get their addresses now.
    for (const auto& [index, offset] : in_arena) {
      texts_[index] = arena_.data() + offset;
    }
    return !texts_.empty();
  }

  // The block: its names' index in the whole, count, texts and lengths.
  size_t first() const { return first_; }
  size_t count() const { return texts_.size(); }
  const char* const* texts() const { return texts_.data(); }
  const size_t* lengths() const { return lengths_.data(); }
  // The object given as name `index` of the block; only with `keep_items`.
  const py::object& item(size_t index) const { return items_[index]; }

 private:
  static Py_ssize_t Size(PyObject* sequence) {
    return PyList_CheckExact(sequence) ? PyList_GET_SIZE(sequence)
                                       : PyTuple_GET_SIZE(sequence);
  }

  // The item at `index` of a list or tuple, borrowed; nullptr at the end.
  // The size is read anew for every one, as the list's own iterator reads
  // it. The object some way ahead is fetched into the cache meanwhile: with
  // many names, waiting for memory costs more than converting them, and a
  // name is converted far quicker than memory answers.
  static PyObject* At(PyObject* sequence, Py_ssize_t index) {
    constexpr Py_ssize_t kAhead = 64;
    const Py_ssize_t size = Size(sequence);
    if (index >= size) return nullptr;
    PyObject* const* items = PyList_CheckExact(sequence)
                                 ? &PyList_GET_ITEM(sequence, 0)
                                 : &PyTuple_GET_ITEM(sequence, 0);
    if (index + kAhead < size) {
      const char* ahead = reinterpret_cast<const char*>(items[index + kAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    return items[index];
  }

  const Encoder& encoder_;
  const char* what_;
  bool keep_items_;
  py::object sequence_;
  Py_ssize_t next_index_ = 0;
  size_t missing_ = 0;
  size_t first_ = 0;
  Arena arena_{4096 * 32};
  std::vector<const char*> texts_;
  std::vector<size_t> lengths_;
  std::vector<py::object> holders_;  // whose buffers texts_ point into
  std::vector<py::object> items_;    // as given, with keep_items
};

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_NAMES_H_
