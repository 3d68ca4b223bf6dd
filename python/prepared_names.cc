// namescore.Names: the names of an iterable (bytes-like objects, or str
// encoded with `encoding`, checked before any work), or of a numpy array of
// bytes read straight from its buffer, copied into a C list prepared on
// `workers` threads without the GIL. It never changes; it gives back its
// names by index (str when every name given was str, else bytes; None for
// one given as None or NaN, which no call matches) and pickles as its
// names' bytes and lengths in two bytes objects.
#include "prepared_names.h"

#include <Python.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulk_call.h"
#include "held_instance.h"
#include "names.h"
#include "text_encoder.h"

namespace namescore::python {
namespace {

using List = HeldList;

// Makes the C list of `count` names on `threads` threads, stopped by a
// signal; MemoryError, RuntimeError or the signal's exception on failure.
List MakeList(const char* const* texts, const size_t* lengths, size_t count,
              unsigned threads) {
  namescore_names* made = nullptr;
  RunWithoutGil([&] {
    return namescore_names_new(texts, lengths, count, threads, StopForSignal,
                               nullptr, &made);
  });
  return List(made);
}

// The elements of a one-dimensional numpy array of bytes (dtype kind "S")
// as numpy gives them, without their trailing zero bytes; false, with
// nothing set, for any other object.
bool BytesArray(py::handle names, std::vector<const char*>* texts,
                std::vector<size_t>* lengths, Py_buffer* view) {
  if (!PyObject_CheckBuffer(names.ptr()) || !py::hasattr(names, "dtype")) {
    return false;
  }
  py::object dtype = names.attr("dtype");
  if (!py::hasattr(dtype, "kind") ||
      py::str(dtype.attr("kind")).cast<std::string>() != "S") {
    return false;
  }
  if (PyObject_GetBuffer(names.ptr(), view,
                         PyBUF_ND | PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0) {
    PyErr_Clear();
    return false;
  }
  if (view->ndim != 1 || view->itemsize <= 0) {
    PyBuffer_Release(view);
    return false;
  }
  const size_t width = static_cast<size_t>(view->itemsize);
  const size_t count = static_cast<size_t>(view->shape[0]);
  const char* bytes = static_cast<const char*>(view->buf);
  texts->reserve(count);
  lengths->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char* name = bytes + i * width;
    size_t length = width;
    while (length > 0 && name[length - 1] == '\0') --length;
    texts->push_back(name);
    lengths->push_back(length);
  }
  return true;
}

class Names {
 public:
  Names(py::handle names, std::string encoding, py::handle encoding_errors,
        py::handle workers)
      : encoder_(std::move(encoding), EncodingErrors(encoding_errors)) {
    const unsigned threads = Workers(workers);
    encoder_.Check();
    Py_buffer view;
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    if (BytesArray(names, &texts, &lengths, &view)) {
      try {
        list_ = MakeList(texts.data(), lengths.data(), texts.size(), threads);
      } catch (...) {
        PyBuffer_Release(&view);
        throw;
      }
      PyBuffer_Release(&view);
      return;
    }
    // A list of the names, so that their kinds can be looked at first.
    py::object sequence;
    if (PyList_CheckExact(names.ptr()) || PyTuple_CheckExact(names.ptr()) ||
        IsOneText(names.ptr())) {
      sequence = py::reinterpret_borrow<py::object>(names);
    } else {
      sequence = py::reinterpret_steal<py::object>(
          PySequence_List(py::iter(names).ptr()));
      if (!sequence) throw py::error_already_set();
    }
    NameBlocks blocks(encoder_, sequence, "names", false);
    // The missing names (None, NaN) are held as empty texts and their
    // indices; the others decide the kind of the names given back.
    bool all_text = true;
    for (size_t i = 0; i < blocks.size(); ++i) {
      PyObject* item =
          PyList_Check(sequence.ptr())
              ? PyList_GET_ITEM(sequence.ptr(), static_cast<Py_ssize_t>(i))
              : PyTuple_GET_ITEM(sequence.ptr(), static_cast<Py_ssize_t>(i));
      if (NameBlocks::IsMissing(item)) {
        missing_.push_back(i);
      } else if (!PyUnicode_Check(item)) {
        all_text = false;
      }
    }
    text_ = all_text && missing_.size() < blocks.size();
    blocks.Next(SIZE_MAX);
    list_ = MakeList(blocks.texts(), blocks.lengths(), blocks.count(), threads);
  }

  // From the state State() gives.
  Names(const char* bytes, const std::vector<size_t>& lengths,
        std::string encoding, bool text, std::vector<size_t> missing)
      : encoder_(std::move(encoding)),
        text_(text),
        missing_(std::move(missing)) {
    std::vector<const char*> texts;
    texts.reserve(lengths.size());
    size_t at = 0;
    for (size_t length : lengths) {
      texts.push_back(bytes + at);
      at += length;
    }
    list_ = MakeList(texts.data(), lengths.data(), lengths.size(), 1);
  }

  size_t size() const { return namescore_names_count(list_.get()); }
  const namescore_names* list() const { return list_.get(); }
  const std::string& encoding() const { return encoder_.encoding(); }

  // Whether name `index` was given as None or NaN.
  bool Missing(size_t index) const {
    return std::binary_search(missing_.begin(), missing_.end(), index);
  }
  size_t missing() const { return missing_.size(); }

  py::object Item(size_t index) const {
    if (Missing(index)) return py::none();
    size_t length = 0;
    const char* name = namescore_names_get(list_.get(), index, &length);
    if (!text_) return py::bytes(name, length);
    PyObject* decoded = PyUnicode_Decode(name, static_cast<Py_ssize_t>(length),
                                         encoder_.encoding().c_str(), "strict");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
  }

  // Name `index` (from the end when negative); IndexError beyond the list.
  py::object At(py::handle index) const {
    const long long count = static_cast<long long>(size());
    long long i =
        IntegerArgument(index, "index", LLONG_MIN, LLONG_MAX, "an integer");
    if (i < 0) i += count;
    if (i < 0 || i >= count) {
      PyErr_SetString(PyExc_IndexError, "Names index out of range");
      throw py::error_already_set();
    }
    return Item(static_cast<size_t>(i));
  }

  // (every name's bytes in one bytes object, their lengths as 64-bit
  // little-endian integers in another, the encoding, whether names are str,
  // the indices of the missing names as 64-bit little-endian integers)
  py::tuple State() const {
    const size_t count = size();
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
      size_t length = 0;
      namescore_names_get(list_.get(), i, &length);
      total += length;
    }
    std::string bytes;
    std::string lengths;
    bytes.reserve(total);
    lengths.reserve(count * 8);
    for (size_t i = 0; i < count; ++i) {
      size_t length = 0;
      const char* name = namescore_names_get(list_.get(), i, &length);
      bytes.append(name, length);
      const uint64_t value = length;
      for (int b = 0; b < 8; ++b) {
        lengths.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
      }
    }
    return py::make_tuple(py::bytes(bytes), py::bytes(lengths),
                          encoder_.encoding(), text_,
                          py::bytes(Packed(missing_)));
  }

 private:
  static std::string Packed(const std::vector<size_t>& values) {
    std::string packed;
    packed.reserve(values.size() * 8);
    for (const size_t value : values) {
      for (int b = 0; b < 8; ++b) {
        packed.push_back(static_cast<char>(
            (static_cast<uint64_t>(value) >> (8 * b)) & 0xFF));
      }
    }
    return packed;
  }

  Encoder encoder_;
  bool text_ = false;
  std::vector<size_t> missing_;  // in increasing order
  List list_;
};

[[noreturn]] void BadState(PyObject* kind, const char* message) {
  PyErr_Format(kind, "Names state: %s", message);
  throw py::error_already_set();
}

// The Names that a state of Names.State() describes, as pickle restores
// it; TypeError or ValueError for a state of another shape.
Names FromState(py::handle bytes, py::handle lengths, py::handle encoding,
                py::handle text, py::handle missing) {
  if (!PyBytes_CheckExact(bytes.ptr()) || !PyBytes_CheckExact(lengths.ptr()) ||
      !PyBytes_CheckExact(missing.ptr())) {
    BadState(PyExc_TypeError,
             "the names, their lengths and the missing names must be bytes");
  }
  if (!PyUnicode_CheckExact(encoding.ptr()) || !PyBool_Check(text.ptr())) {
    BadState(PyExc_TypeError, "the encoding must be a str, the kind a bool");
  }
  const std::string_view all(
      PyBytes_AS_STRING(bytes.ptr()),
      static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr())));
  const std::string_view packed(
      PyBytes_AS_STRING(lengths.ptr()),
      static_cast<size_t>(PyBytes_GET_SIZE(lengths.ptr())));
  if (packed.size() % 8 != 0) {
    BadState(PyExc_ValueError, "the lengths are not 8 bytes each");
  }
  std::vector<size_t> sizes(packed.size() / 8);
  size_t total = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    uint64_t value = 0;
    for (int b = 7; b >= 0; --b) {
      value = value << 8 | static_cast<unsigned char>(packed[i * 8 + b]);
    }
    if (value > all.size() - total) {
      BadState(PyExc_ValueError, "the lengths exceed the names' bytes");
    }
    sizes[i] = static_cast<size_t>(value);
    total += sizes[i];
  }
  if (total != all.size()) {
    BadState(PyExc_ValueError, "the lengths do not add up to the names");
  }
  const std::string_view packed_missing(
      PyBytes_AS_STRING(missing.ptr()),
      static_cast<size_t>(PyBytes_GET_SIZE(missing.ptr())));
  if (packed_missing.size() % 8 != 0) {
    BadState(PyExc_ValueError, "the missing names are not 8 bytes each");
  }
  std::vector<size_t> missing_indices(packed_missing.size() / 8);
  for (size_t i = 0; i < missing_indices.size(); ++i) {
    uint64_t value = 0;
    for (int b = 7; b >= 0; --b) {
      value =
          value << 8 | static_cast<unsigned char>(packed_missing[i * 8 + b]);
    }
    if (value >= sizes.size() || (i > 0 && value <= missing_indices[i - 1]) ||
        sizes[value] != 0) {
      BadState(PyExc_ValueError,
               "the missing names are not empty names in increasing order");
    }
    missing_indices[i] = static_cast<size_t>(value);
  }
  return Names(all.data(), sizes, py::str(encoding).cast<std::string>(),
               text.ptr() == Py_True, std::move(missing_indices));
}

// The Names that `self` holds: TypeError for another object and for a
// Names whose __init__ has not run.
const Names& Held(py::handle self) {
  Holding holding;
  const Names* names = HeldInstance<Names>(self.ptr(), &holding);
  if (holding == Holding::kOtherType) {
    PyErr_Format(PyExc_TypeError, "expected a namescore.Names, not %.200s",
                 Py_TYPE(self.ptr())->tp_name);
    throw py::error_already_set();
  }
  if (names == nullptr) {
    PyErr_SetString(PyExc_TypeError,
                    "this Names is not initialised: Names.__init__() was not "
                    "called on it");
    throw py::error_already_set();
  }
  return *names;
}

}  // namespace

const namescore_names* PreparedList(py::handle names) {
  Holding holding;
  HeldInstance<Names>(names.ptr(), &holding);
  if (holding == Holding::kOtherType) return nullptr;
  return Held(names).list();
}

const namescore_names* ListOf(const Encoder& encoder, py::handle names,
                              const char* what, unsigned threads,
                              HeldList* made) {
  if (const namescore_names* list = PreparedList(names)) return list;
  NameBlocks blocks(encoder, names, what, false);
  blocks.Next(SIZE_MAX);
  *made = MakeList(blocks.texts(), blocks.lengths(), blocks.count(), threads);
  return made->get();
}

py::object PreparedItem(py::handle names, size_t index) {
  return Held(names).Item(index);
}

size_t PreparedMissing(py::handle names) { return Held(names).missing(); }

void AddPreparedNames(py::module_& module) {
  py::class_<Names> names_class(
      module, "Names",
      "Names prepared once for many searches: every bulk call takes them in "
      "place of a plain list, with the same results, and passes over most "
      "names without reading them.");
  names_class
      .def(py::init([](py::handle items, std::string encoding,
                       py::handle encoding_errors, py::handle workers) {
             return Names(items, std::move(encoding), encoding_errors, workers);
           }),
           py::arg("names"), py::kw_only(), py::arg("encoding") = "cp1251",
           py::arg("encoding_errors") = "strict", py::arg("workers") = 1,
           "__init__(self, names: Iterable[_Text | None] | "
           "numpy.typing.NDArray[Any], *, encoding: str = 'cp1251', "
           "encoding_errors: _Errors = 'strict', workers: SupportsIndex = 1) "
           "-> None\n\n"
           "Prepares an iterable of names (str encoded with `encoding`, or "
           "bytes-like objects; a numpy array of bytes is read in place) on "
           "`workers` threads (-1: every core) without the GIL.")
      .def(
          "__len__", [](py::handle self) { return Held(self).size(); },
          "__len__(self) -> int\n\nThe number of names.")
      .def(
          "__getitem__",
          [](py::handle self, py::handle index) {
            return Held(self).At(index);
          },
          py::arg("index"),
          "__getitem__(self, index: SupportsIndex) -> str | bytes | None\n\n"
          "Name `index` as given: str for a list made from str, else bytes.")
      .def_property_readonly(
          "encoding", [](py::handle self) { return Held(self).encoding(); })
      .def("__repr__",
           [](py::handle self) {
             Holding holding;
             const Names* names = HeldInstance<Names>(self.ptr(), &holding);
             if (names == nullptr) {
               return py::str("<namescore.Names, not initialised>");
             }
             return py::str("<namescore.Names of {} names>")
                 .format(names->size());
           })
      // Pickled as namescore._names_from_state(*state), a function of the
      // package: one of the extension cannot be pickled by name.
      .def(
          "__reduce__",
          [](py::handle self) {
            const py::tuple state = Held(self).State();
            return py::make_tuple(
                py::module_::import("namescore").attr("_names_from_state"),
                state);
          },
          "__reduce__(self) -> tuple[Callable[..., Names], _NamesState]");
  names_class.attr("__module__") = "namescore";
  module.def("_restore_names", &FromState, py::arg("names"), py::arg("lengths"),
             py::arg("encoding"), py::arg("text"),
             py::arg("missing") = py::bytes(),
             "_restore_names(names: bytes, lengths: bytes, encoding: str, "
             "text: bool, missing: bytes = b'') -> Names\n\n"
             "Restores a pickled Names.");
}

}  // namespace namescore::python
