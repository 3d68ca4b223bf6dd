// The Python module namescore: the score of the C library for str and bytes.
// bytes are scored as they are; str is encoded with the codec named by
// `encoding`, strictly, so that a character it cannot represent raises
// UnicodeEncodeError. Scorer.score_many scores without the GIL.
#include <Python.h>
#include <pybind11/pybind11.h>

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

namespace py = pybind11;

namespace {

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

// The bytes of a str or bytes object. Whatever the bytes point into is held
// by an owned reference (the object itself, or the bytes it was encoded
// to), so they stay valid without the GIL for as long as that is kept.
class Encoder {
 public:
  explicit Encoder(std::string encoding) : encoding_(std::move(encoding)) {}

  const std::string& encoding() const { return encoding_; }

  // Raises LookupError for an unknown encoding, and the codec's error for
  // one that does not encode text to bytes.
  void Check() const { AsciiUnchanged(); }

  // A new reference that holds the bytes of `text`, and the bytes; raises
  // TypeError naming `what` for other types and the codec's error
  // (UnicodeEncodeError, LookupError) for a str it cannot encode.
  std::pair<py::object, std::string_view> Bytes(py::handle text,
                                                const char* what) const {
    if (PyBytes_Check(text.ptr())) {
      return {
          py::reinterpret_borrow<py::object>(text),
          std::string_view(PyBytes_AS_STRING(text.ptr()),
                           static_cast<size_t>(PyBytes_GET_SIZE(text.ptr())))};
    }
    if (PyUnicode_Check(text.ptr())) {
      if (PyUnicode_IS_ASCII(text.ptr()) && AsciiUnchanged()) {
        Py_ssize_t length = 0;
        const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
        if (bytes == nullptr) throw py::error_already_set();
        return {py::reinterpret_borrow<py::object>(text),
                std::string_view(bytes, static_cast<size_t>(length))};
      }
      py::object encoded = Encode(text);
      return {encoded, std::string_view(PyBytes_AS_STRING(encoded.ptr()),
                                        static_cast<size_t>(
                                            PyBytes_GET_SIZE(encoded.ptr())))};
    }
    PyErr_Format(PyExc_TypeError, "%s must be str or bytes, not %.200s", what,
                 Py_TYPE(text.ptr())->tp_name);
    throw py::error_already_set();
  }

 private:
  py::object Encode(py::handle text) const {
    py::object encoded = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(text.ptr(), encoding_.c_str(), "strict"));
    if (!encoded) throw py::error_already_set();
    return encoded;
  }

  // Whether the codec gives every ASCII character as its own byte, so that
  // an ASCII str can be scored from its own buffer; asked once.
  bool AsciiUnchanged() const {
    if (ascii_unchanged_ < 0) {
      char ascii[128];
      for (int c = 0; c < 128; ++c) ascii[c] = static_cast<char>(c);
      py::str text(ascii, sizeof ascii);
      py::object encoded = Encode(text);
      ascii_unchanged_ = PyBytes_GET_SIZE(encoded.ptr()) == 128 &&
                         std::string_view(PyBytes_AS_STRING(encoded.ptr()),
                                          128) == std::string_view(ascii, 128);
    }
    return ascii_unchanged_ == 1;
  }

  std::string encoding_;
  mutable int ascii_unchanged_ = -1;  // only touched with the GIL held
};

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
    auto [holder, bytes] = encoder_.Bytes(reference, "reference");
    reference_ = py::bytes(bytes.data(), bytes.size());
    scorer_.reset(
        namescore_scorer_new(bytes.data(), bytes.size(), scan_limit_));
    if (!scorer_) throw std::bad_alloc();
  }

  int32_t Score(py::object name) const {
    auto [holder, bytes] = encoder_.Bytes(name, "name");
    return namescore_scorer_score(scorer_.get(), bytes.data(), bytes.size());
  }

  // Takes the names in blocks: each block is converted with the GIL held
  // (every buffer owned by a reference of the block), then scored without
  // it, so another thread may meanwhile change or drop the names given.
  py::list ScoreMany(py::object names) const {
    py::iterator items = py::iter(names);
    std::vector<int32_t> scores;
    std::vector<py::object> holders;
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    holders.reserve(kBlock);
    texts.reserve(kBlock);
    lengths.reserve(kBlock);
    bool more = true;
    while (more) {
      holders.clear();
      texts.clear();
      lengths.clear();
      while (holders.size() < kBlock) {
        PyObject* item = PyIter_Next(items.ptr());
        if (item == nullptr) {
          if (PyErr_Occurred()) throw py::error_already_set();
          more = false;
          break;
        }
        py::object owned = py::reinterpret_steal<py::object>(item);
        std::string what =
            "names[" + std::to_string(scores.size() + holders.size()) + "]";
        auto [holder, bytes] = encoder_.Bytes(owned, what.c_str());
        holders.push_back(std::move(holder));
        texts.push_back(bytes.data());
        lengths.push_back(bytes.size());
      }
      const size_t done = scores.size();
      scores.resize(done + holders.size());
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

  Encoder encoder_;
  int32_t scan_limit_;
  py::bytes reference_;
  std::unique_ptr<namescore_scorer, ScorerFree> scorer_;
};

int32_t Score(py::object a, py::object b, py::object scan_limit,
              std::string encoding) {
  const int32_t limit = ScanLimit(scan_limit);
  const Encoder encoder(std::move(encoding));
  auto [a_holder, a_bytes] = encoder.Bytes(a, "a");
  auto [b_holder, b_bytes] = encoder.Bytes(b, "b");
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
      .def_property_readonly("encoding", &Scorer::encoding);
}
