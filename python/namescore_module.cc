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

// Where the bytes of one text are: in `data`, held by the text itself or by
// `encoded` (the bytes object a str was encoded to), or at `arena_offset`
// in the arena that the caller gave.
struct TextBytes {
  static constexpr size_t kNotInArena = static_cast<size_t>(-1);

  static TextBytes At(const char* data, size_t length) {
    TextBytes bytes;
    bytes.data = data;
    bytes.length = length;
    return bytes;
  }
  static TextBytes InArena(size_t offset, size_t length) {
    TextBytes bytes;
    bytes.arena_offset = offset;
    bytes.length = length;
    return bytes;
  }
  static TextBytes Encoded(py::object encoded) {
    TextBytes bytes = At(PyBytes_AS_STRING(encoded.ptr()),
                         static_cast<size_t>(PyBytes_GET_SIZE(encoded.ptr())));
    bytes.encoded = std::move(encoded);
    return bytes;
  }

  const char* data = nullptr;
  size_t length = 0;
  size_t arena_offset = kNotInArena;
  py::object encoded;

  // The bytes; valid while this and the arena live.
  std::string_view In(const std::string& arena) const {
    return std::string_view(
        arena_offset == kNotInArena ? data : arena.data() + arena_offset,
        length);
  }
};

// Turns str into bytes with the codec named by `encoding`, strictly, and
// takes bytes as they are. Only used with the GIL held.
class Encoder {
 public:
  explicit Encoder(std::string encoding) : encoding_(std::move(encoding)) {}

  const std::string& encoding() const { return encoding_; }

  // Raises LookupError for an unknown encoding, and the codec's error for
  // one that does not encode text to bytes.
  void Check() const { Prepare(); }

  // The bytes of `text`: its own for bytes and, where the codec keeps ASCII
  // as it is, for an ASCII str; else the str encoded, into `arena` where the
  // codec's table allows. Raises TypeError naming `what` (with `index`, when
  // not negative) for a text that is neither str nor bytes, and the codec's
  // error (UnicodeEncodeError) for a str it cannot encode.
  TextBytes Bytes(PyObject* text, std::string* arena, const char* what,
                  Py_ssize_t index = -1) const {
    if (PyBytes_Check(text)) {
      return TextBytes::At(PyBytes_AS_STRING(text),
                           static_cast<size_t>(PyBytes_GET_SIZE(text)));
    }
    if (!PyUnicode_Check(text)) {
      if (index < 0) {
        PyErr_Format(PyExc_TypeError, "%s must be str or bytes, not %.200s",
                     what, Py_TYPE(text)->tp_name);
      } else {
        PyErr_Format(PyExc_TypeError,
                     "%s[%zd] must be str or bytes, not %.200s", what, index,
                     Py_TYPE(text)->tp_name);
      }
      throw py::error_already_set();
    }
    Prepare();
    if (PyUnicode_READY(text) < 0) throw py::error_already_set();
    const size_t length = static_cast<size_t>(PyUnicode_GET_LENGTH(text));
    if (ascii_unchanged_ && PyUnicode_IS_ASCII(text)) {
      return TextBytes::At(static_cast<const char*>(PyUnicode_DATA(text)),
                           length);
    }
    if (table_ && EncodeByTable(text, arena)) {
      return TextBytes::InArena(arena->size() - length, length);
    }
    py::object encoded = py::reinterpret_steal<py::object>(
        charmap_
            ? PyUnicode_AsCharmapString(text, charmap_.ptr())
            : PyUnicode_AsEncodedString(text, encoding_.c_str(), "strict"));
    if (!encoded) throw py::error_already_set();
    if (!PyBytes_Check(encoded.ptr())) {
      PyErr_Format(PyExc_TypeError, "the %s codec did not give bytes",
                   encoding_.c_str());
      throw py::error_already_set();
    }
    return TextBytes::Encoded(std::move(encoded));
  }

 private:
  static constexpr int16_t kUnknown = -1;
  static constexpr int16_t kNoByte = -2;

  // Once: looks the codec up; asks whether it gives every ASCII character as
  // its own byte; and takes the table of a plain charmap codec of the
  // standard library (the Windows code pages among them), which encodes
  // character by character into one byte each, without Python code.
  void Prepare() const {
    if (prepared_) return;
    py::object info = py::module_::import("codecs").attr("lookup")(encoding_);
    char ascii[128];
    for (int c = 0; c < 128; ++c) ascii[c] = static_cast<char>(c);
    py::object probe =
        py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(
            py::str(ascii, sizeof ascii).ptr(), encoding_.c_str(), "strict"));
    if (!probe) throw py::error_already_set();
    const bool ascii_unchanged =
        PyBytes_Check(probe.ptr()) && PyBytes_GET_SIZE(probe.ptr()) == 128 &&
        std::string_view(PyBytes_AS_STRING(probe.ptr()), 128) ==
            std::string_view(ascii, 128);
    py::object charmap;
    py::object encode = info.attr("encode");
    if (py::hasattr(encode, "__self__")) {
      const std::string module =
          py::str(py::type::of(encode.attr("__self__")).attr("__module__"));
      py::dict modules = py::module_::import("sys").attr("modules");
      if (module.rfind("encodings.", 0) == 0 && modules.contains(module)) {
        py::object table =
            py::getattr(modules[module.c_str()], "encoding_table", py::none());
        if (py::str(py::type::of(table).attr("__name__")).cast<std::string>() ==
            "EncodingMap") {
          charmap = table;
        }
      }
    }
    // The calls above may run Python code and so let another thread
    // prepare this Encoder meanwhile; nothing below does.
    if (prepared_) return;
    ascii_unchanged_ = ascii_unchanged;
    charmap_ = std::move(charmap);
    if (charmap_) table_ = std::make_unique<int16_t[]>(0x10000);
    if (table_) std::fill(table_.get(), table_.get() + 0x10000, kUnknown);
    prepared_ = true;
  }

  // Appends `text` encoded to `arena` when the table has one byte for every
  // character of it; else leaves `arena` as it was.
  bool EncodeByTable(PyObject* text, std::string* arena) const {
    const size_t length = static_cast<size_t>(PyUnicode_GET_LENGTH(text));
    const size_t start = arena->size();
    arena->resize(start + length);
    char* out = arena->data() + start;
    bool encoded = false;
    switch (PyUnicode_KIND(text)) {
      case PyUnicode_1BYTE_KIND:
        encoded = EncodeCharacters(PyUnicode_1BYTE_DATA(text), length, out);
        break;
      case PyUnicode_2BYTE_KIND:
        encoded = EncodeCharacters(PyUnicode_2BYTE_DATA(text), length, out);
        break;
      default:
        break;
    }
    if (!encoded) arena->resize(start);
    return encoded;
  }

  template <typename Character>
  bool EncodeCharacters(const Character* characters, size_t length,
                        char* out) const {
    // A local copy: the stores through `out` may alias the member.
    const int16_t* const table = table_.get();
    for (size_t i = 0; i < length; ++i) {
      int16_t byte = table[characters[i]];
      if (byte == kUnknown) byte = Learn(characters[i]);
      if (byte < 0) return false;
      out[i] = static_cast<char>(byte);
    }
    return true;
  }

  // The byte that the codec gives for character `c`, or kNoByte when it
  // gives none or more than one (the whole text then goes to the codec,
  // which raises its own error).
  int16_t Learn(Py_UCS4 c) const {
    py::object one = py::reinterpret_steal<py::object>(
        PyUnicode_FromOrdinal(static_cast<int>(c)));
    if (!one) throw py::error_already_set();
    py::object bytes = py::reinterpret_steal<py::object>(
        PyUnicode_AsCharmapString(one.ptr(), charmap_.ptr()));
    int16_t byte = kNoByte;
    if (!bytes) {
      PyErr_Clear();
    } else if (PyBytes_GET_SIZE(bytes.ptr()) == 1) {
      byte = static_cast<unsigned char>(PyBytes_AS_STRING(bytes.ptr())[0]);
    }
    table_[c] = byte;
    return byte;
  }

  std::string encoding_;
  mutable bool prepared_ = false;
  mutable bool ascii_unchanged_ = false;
  mutable py::object charmap_;
  mutable std::unique_ptr<int16_t[]> table_;  // by character up to U+FFFF
};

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
    std::string arena;
    const TextBytes text = encoder_.Bytes(reference.ptr(), &arena, "reference");
    const std::string_view bytes = text.In(arena);
    reference_ = py::bytes(bytes.data(), bytes.size());
    scorer_.reset(
        namescore_scorer_new(bytes.data(), bytes.size(), scan_limit_));
    if (!scorer_) throw std::bad_alloc();
  }

  int32_t Score(py::object name) const {
    std::string arena;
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
    py::iterator items = py::iter(names);
    std::vector<int32_t> scores;
    std::vector<py::object> holders;
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    std::vector<std::pair<size_t, size_t>> in_arena;  // index, offset
    std::string arena;
    arena.reserve(kBlock * 32);
    bool more = true;
    while (more) {
      holders.clear();
      texts.clear();
      lengths.clear();
      in_arena.clear();
      arena.clear();
      while (texts.size() < kBlock) {
        PyObject* item = PyIter_Next(items.ptr());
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

  Encoder encoder_;
  int32_t scan_limit_;
  py::bytes reference_;
  std::unique_ptr<namescore_scorer, ScorerFree> scorer_;
};

int32_t Score(py::object a, py::object b, py::object scan_limit,
              const std::string& encoding) {
  const int32_t limit = ScanLimit(scan_limit);
  const std::shared_ptr<const Encoder> encoder = EncoderFor(encoding);
  std::string arena;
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
