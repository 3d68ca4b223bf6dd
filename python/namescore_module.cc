// The Python module namescore: the score of the C library for str and bytes.
// bytes are scored as they are; str is encoded with the codec named by
// `encoding`, strictly, so that a character it cannot represent raises
// UnicodeEncodeError. Scorer.score_many scores without the GIL.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "namescore/namescore.h"
#include "text_encoder.h"

namespace py = pybind11;

namespace {

using namescore::python::Arena;
using namescore::python::Encoder;
using namescore::python::TextBytes;

constexpr int32_t kDefaultScanLimit = 255;
constexpr const char* kDefaultEncoding = "cp1251";

// The scan limit as a signed 32-bit integer: any object with __index__;
// TypeError for others, OverflowError beyond the 32-bit range.
int32_t ScanLimit(py::handle value) {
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

// The Encoder of the last encoding that score() was called with, so that a
// loop of calls looks its codec up once. Shared, since a codec's Python code
// may let another thread replace it while one uses it; never freed at exit,
// where it would outlive the interpreter.
std::shared_ptr<const Encoder> EncoderFor(const std::string& encoding) {
  static auto* last = new std::shared_ptr<const Encoder>();
  if (!*last || (*last)->encoding() != encoding) {
    auto next = std::make_shared<const Encoder>(encoding);
    next->Check();
    *last = next;
    return next;
  }
  return *last;
}

// The item at `*index` of a list or tuple, a new reference, and the index
// moved on; nullptr at the end. The size is read anew each time, as the
// list's own iterator does, so a list changed meanwhile is read as that
// iterator would read it. The object a few items ahead is fetched into the
// cache meanwhile: with many names, waiting for memory costs more than
// converting them.
PyObject* NextIndexed(PyObject* sequence, Py_ssize_t* index) {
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

struct ScorerFree {
  void operator()(namescore_scorer* scorer) const {
    namescore_scorer_free(scorer);
  }
};

class Scorer {
 public:
  Scorer(py::object reference, py::object scan_limit, std::string encoding)
      : encoder_(std::move(encoding)), scan_limit_(ScanLimit(scan_limit)) {
    encoder_.Check();
    Arena arena;
    const TextBytes text = encoder_.Bytes(reference.ptr(), &arena, "reference");
    const std::string_view bytes = text.In(arena);
    reference_ = py::bytes(bytes.data(), bytes.size());
    scorer_.reset(
        namescore_scorer_new(bytes.data(), bytes.size(), scan_limit_));
    if (!scorer_) throw std::bad_alloc();
  }

  int32_t Score(py::object name) const {
    Arena arena;
    const TextBytes text = encoder_.Bytes(name.ptr(), &arena, "name");
    const std::string_view bytes = text.In(arena);
    return namescore_scorer_score(scorer_.get(), bytes.data(), bytes.size());
  }

  // Takes the names in blocks: each block is converted with the GIL held
  // (every buffer held by a reference of the block or in its arena), then
  // scored without it, so another thread may meanwhile change or drop the
  // names given.
  py::list ScoreMany(py::object names) const {
    if (PyUnicode_Check(names.ptr()) || PyBytes_Check(names.ptr())) {
      // Its characters would each be scored as a name: surely a mistake.
      PyErr_Format(PyExc_TypeError,
                   "names must be an iterable of names, not one %.200s",
                   Py_TYPE(names.ptr())->tp_name);
      throw py::error_already_set();
    }
    // A list or tuple is read by index, as its iterator would read it (the
    // size read anew for every item), so that the items ahead can be
    // fetched into the cache while one is converted.
    const bool indexed =
        PyList_CheckExact(names.ptr()) || PyTuple_CheckExact(names.ptr());
    py::object items = indexed ? names : py::iter(names);
    Py_ssize_t next_index = 0;
    std::vector<int32_t> scores;
    // As many as the names say they are, within reason: a hint is no promise.
    const Py_ssize_t expected = PyObject_LengthHint(names.ptr(), 0);
    if (expected < 0) throw py::error_already_set();
    scores.reserve(std::min(static_cast<size_t>(expected), kMostReserved));
    std::vector<py::object> holders;
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    std::vector<std::pair<size_t, size_t>> in_arena;  // index, offset
    holders.reserve(kBlock);
    texts.reserve(kBlock);
    lengths.reserve(kBlock);
    Arena arena(kBlock * 32);
    bool more = true;
    while (more) {
      holders.clear();
      texts.clear();
      lengths.clear();
      in_arena.clear();
      arena.clear();
      while (texts.size() < kBlock) {
        PyObject* item = indexed ? NextIndexed(items.ptr(), &next_index)
                                 : PyIter_Next(items.ptr());
        if (item == nullptr) {
          if (PyErr_Occurred()) throw py::error_already_set();
          more = false;
          break;
        }
        py::object owned = py::reinterpret_steal<py::object>(item);
        TextBytes text = encoder_.Bytes(
            item, &arena, "names",
            static_cast<Py_ssize_t>(scores.size() + texts.size()));
        if (text.arena_offset != TextBytes::kNotInArena) {
          in_arena.emplace_back(texts.size(), text.arena_offset);
        } else {
          holders.push_back(text.encoded ? std::move(text.encoded)
                                         : std::move(owned));
        }
        texts.push_back(text.data);
        lengths.push_back(text.length);
      }
      // The arena has stopped growing: its texts get their addresses now.
      for (const auto& [index, offset] : in_arena) {
        texts[index] = arena.data() + offset;
      }
      const size_t done = scores.size();
      scores.resize(done + texts.size());
      {
        py::gil_scoped_release unlocked;
        namescore_scorer_score_many(scorer_.get(), texts.data(), lengths.data(),
                                    texts.size(), scores.data() + done);
      }
    }
    py::list result(scores.size());
    for (size_t i = 0; i < scores.size(); ++i) {
      PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i),
                      PyLong_FromLong(scores[i]));
    }
    return result;
  }

  const py::bytes& reference() const { return reference_; }
  int32_t scan_limit() const { return scan_limit_; }
  const std::string& encoding() const { return encoder_.encoding(); }

 private:
  static constexpr size_t kBlock = 4096;
  static constexpr size_t kMostReserved = size_t{1} << 24;

  Encoder encoder_;
  int32_t scan_limit_;
  py::bytes reference_;
  std::unique_ptr<namescore_scorer, ScorerFree> scorer_;
};

int32_t Score(py::object a, py::object b, py::object scan_limit,
              const std::string& encoding) {
  const int32_t limit = ScanLimit(scan_limit);
  const std::shared_ptr<const Encoder> encoder = EncoderFor(encoding);
  Arena arena;
  const TextBytes first = encoder->Bytes(a.ptr(), &arena, "a");
  const TextBytes second = encoder->Bytes(b.ptr(), &arena, "b");
  const std::string_view a_bytes = first.In(arena);
  const std::string_view b_bytes = second.In(arena);
  return namescore_score(a_bytes.data(), a_bytes.size(), b_bytes.data(),
                         b_bytes.size(), limit);
}

}  // namespace

PYBIND11_MODULE(namescore, module) {
  module.doc() =
      "The similarity score of the namescore batch tool: how much of one text "
      "is found again in another, from 0 to 100. Texts are bytes, or str "
      "encoded with `encoding` (Windows-1251 by default); both are trimmed "
      "of the bytes 0-32 at their ends, as the batch run does.";
  module.attr("__version__") = namescore_version();
  module.def("score", &Score, py::arg("a"), py::arg("b"),
             py::arg("scan_limit") = kDefaultScanLimit,
             py::arg("encoding") = kDefaultEncoding,
             "The score of `a` (the reference) and `b`.");
  py::class_<Scorer>(module, "Scorer",
                     "A reference prepared once for scoring many names.")
      .def(py::init<py::object, py::object, std::string>(),
           py::arg("reference"), py::arg("scan_limit") = kDefaultScanLimit,
           py::arg("encoding") = kDefaultEncoding)
      .def("score", &Scorer::Score, py::arg("name"),
           "score(reference, name, scan_limit, encoding) for one name.")
      .def("score_many", &Scorer::ScoreMany, py::arg("names"),
           "The scores of an iterable of names, as a list; scores without "
           "holding the GIL.")
      .def_property_readonly("reference", &Scorer::reference,
                             "The reference as bytes, as given.")
      .def_property_readonly("scan_limit", &Scorer::scan_limit)
      .def_property_readonly("encoding", &Scorer::encoding)
      .def("__repr__",
           [](const Scorer& scorer) {
             return py::str(
                        "namescore.Scorer({!r}, scan_limit={}, "
                        "encoding={!r})")
                 .format(scorer.reference(), scorer.scan_limit(),
                         scorer.encoding());
           })
      // A Scorer travels (to the workers of a cluster, say) as its
      // reference bytes, scan limit and encoding.
      .def(py::pickle(
          [](const Scorer& scorer) {
            return py::make_tuple(scorer.reference(), scorer.scan_limit(),
                                  scorer.encoding());
          },
          [](const py::tuple& state) {
            if (state.size() != 3) throw std::runtime_error("bad Scorer state");
            return Scorer(state[0], state[1], state[2].cast<std::string>());
          }));
}
