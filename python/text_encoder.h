#ifndef NAMESCORE_PYTHON_TEXT_ENCODER_H_
#define NAMESCORE_PYTHON_TEXT_ENCODER_H_

// str and bytes-like objects to the bytes that are scored: bytes as they
// are, other buffers of single bytes copied, str encoded strictly with a
// codec, from the objects' own buffers or an arena wherever that gives the
// codec's bytes exactly.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace namescore::python {

namespace py = pybind11;

// Bytes appended one text after another, not cleared first; the texts move
// when it grows, so they are found by their offsets.
class Arena {
 public:
  explicit Arena(size_t capacity = 0) { Grow(capacity); }

  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }
  void Shrink(size_t size) { size_ = size; }

  // Room for `length` more bytes at the end, which are now part of it.
  char* Append(size_t length) {
    if (length > capacity_ - size_)
      Grow(std::max(2 * capacity_, size_ + length));
    char* end = data_.get() + size_;
    size_ += length;
    return end;
  }

 private:
  void Grow(size_t capacity) {
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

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
  std::string_view In(const Arena& arena) const {
    return std::string_view(
        arena_offset == kNotInArena ? data : arena.data() + arena_offset,
        length);
  }
};

// Sixteen bytes of characters of one size, as one vector.
template <typename Character>
struct SixteenBytesOf;
template <>
struct SixteenBytesOf<Py_UCS1> {
  using Type = Py_UCS1 __attribute__((vector_size(16)));
};
template <>
struct SixteenBytesOf<Py_UCS2> {
  using Type = Py_UCS2 __attribute__((vector_size(16)));
};

// The buffer of an object, released when this goes; raises the object's
// error when it has none to give.
class BufferView {
 public:
  explicit BufferView(PyObject* object) {
    if (PyObject_GetBuffer(object, &view_, PyBUF_FULL_RO) < 0) {
      throw py::error_already_set();
    }
  }
  ~BufferView() { PyBuffer_Release(&view_); }
  BufferView(const BufferView&) = delete;
  BufferView& operator=(const BufferView&) = delete;

  Py_buffer& get() { return view_; }

  // Whether its items are single bytes: of size 1 and format B, b or c, with
  // or without a byte order.
  bool OfSingleBytes() const {
    if (view_.itemsize != 1) return false;
    const char* format = view_.format;
    if (format == nullptr) return true;
    if (*format != '\0' && std::strchr("@=<>!", *format) != nullptr) ++format;
    return (format[0] == 'B' || format[0] == 'b' || format[0] == 'c') &&
           format[1] == '\0';
  }

 private:
  Py_buffer view_;
};

// Whether `object` is one text: str, or bytes-like (bytes, or any buffer of
// single bytes).
inline bool IsOneText(PyObject* object) {
  if (PyUnicode_Check(object) || PyBytes_Check(object)) return true;
  if (!PyObject_CheckBuffer(object)) return false;
  try {
    return BufferView(object).OfSingleBytes();
  } catch (const py::error_already_set&) {
    PyErr_Clear();
    return false;
  }
}

// Turns str into bytes with the codec named by `encoding`, with the error
// handling `errors` of str.encode ("strict", "replace" or "ignore": a
// character the codec lacks raises, becomes the codec's replacement or is
// left out), and takes bytes-like objects as their bytes. Only used with
// the GIL held.
class Encoder {
 public:
  explicit Encoder(std::string encoding, std::string errors = "strict")
      : encoding_(std::move(encoding)), errors_(std::move(errors)) {}

  const std::string& encoding() const { return encoding_; }
  const std::string& errors() const { return errors_; }

  // Raises LookupError for an unknown encoding, and the codec's error for
  // one that does not encode text to bytes.
  void Check() const { Prepare(); }

  // The bytes of `text` when they can be read in place without running any
  // Python code (bytes, and an ASCII str where the codec keeps ASCII as it
  // is, once Check() has run): their start, `*length` set; else nullptr.
  const char* PlainBytes(PyObject* text, size_t* length) const {
    if (PyBytes_CheckExact(text)) {
      *length = static_cast<size_t>(PyBytes_GET_SIZE(text));
      return PyBytes_AS_STRING(text);
    }
    if (prepared_ && ascii_unchanged_ && PyUnicode_CheckExact(text) &&
        PyUnicode_IS_READY(text) && PyUnicode_IS_ASCII(text)) {
      *length = static_cast<size_t>(PyUnicode_GET_LENGTH(text));
      return static_cast<const char*>(PyUnicode_DATA(text));
    }
    return nullptr;
  }

  // The bytes of `text`: for a bytes-like object other than bytes (any
  // buffer of single bytes) a copy of them in `arena`; its own for bytes and,
  // where the codec keeps ASCII as it is, for an ASCII str; else the str
  // encoded, into `arena` where the codec's table allows. Raises TypeError
  // naming `what` (with `index`, when not negative) for a text that is neither
  // str nor bytes-like and for a buffer of items other than single bytes, the
  // buffer's own error for one that cannot be read, and the codec's error
  // (UnicodeEncodeError) for a str it cannot encode.
  TextBytes Bytes(PyObject* text, Arena* arena, const char* what,
                  Py_ssize_t index = -1) const {
    if (PyBytes_Check(text)) {
      return TextBytes::At(PyBytes_AS_STRING(text),
                           static_cast<size_t>(PyBytes_GET_SIZE(text)));
    }
    if (!PyUnicode_Check(text)) {
      if (PyObject_CheckBuffer(text)) {
        return BufferBytes(text, arena, Named(what, index).c_str());
      }
      PyErr_Format(PyExc_TypeError,
                   "%s must be str or a bytes-like object, not %.200s",
                   Named(what, index).c_str(), Py_TYPE(text)->tp_name);
      throw py::error_already_set();
    }
    if (!prepared_) Prepare();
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
        charmap_ && errors_ == "strict"
            ? PyUnicode_AsCharmapString(text, charmap_.ptr())
            : PyUnicode_AsEncodedString(text, encoding_.c_str(),
                                        errors_.c_str()));
    if (!encoded) RaiseNamingText(what, index);
    if (!PyBytes_Check(encoded.ptr())) {
      PyErr_Format(PyExc_TypeError, "the %s codec did not give bytes",
                   encoding_.c_str());
      throw py::error_already_set();
    }
    return TextBytes::Encoded(std::move(encoded));
  }

 private:
  static constexpr int16_t kUnknown = -1;

  // "what" or "what[index]".
  static std::string Named(const char* what, Py_ssize_t index) {
    std::string named(what);
    if (index >= 0) named += "[" + std::to_string(index) + "]";
    return named;
  }

  // Raises the codec's error in flight, a UnicodeEncodeError with the text
  // named at the end of its reason, as the other errors name it: "...
  // character maps to <undefined> (in names[3])". Only the reason changes:
  // the encoding, the text and the positions stay the codec's.
  [[noreturn]] static void RaiseNamingText(const char* what, Py_ssize_t index) {
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
      throw py::error_already_set();
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    py::object reason = py::reinterpret_steal<py::object>(
        value != nullptr ? PyUnicodeEncodeError_GetReason(value) : nullptr);
    py::object named =
        reason ? py::reinterpret_steal<py::object>(PyUnicode_FromFormat(
                     "%U (in %s)", reason.ptr(), Named(what, index).c_str()))
               : py::object();
    const char* text = named ? PyUnicode_AsUTF8(named.ptr()) : nullptr;
    if (text == nullptr || PyUnicodeEncodeError_SetReason(value, text) < 0) {
      PyErr_Clear();  // the codec's own error, unchanged, is still better
    }
    PyErr_Restore(type, value, traceback);
    throw py::error_already_set();
  }

  // The bytes of a buffer of single bytes, copied to `arena` (in C order,
  // whatever its strides), since the buffer's owner may change them while
  // they are scored without the GIL.
  static TextBytes BufferBytes(PyObject* text, Arena* arena,
                               const char* named) {
    BufferView view(text);
    if (!view.OfSingleBytes()) {
      PyErr_Format(PyExc_TypeError,
                   "%s must be a buffer of single bytes, not of %zd-byte "
                   "items of format '%s'",
                   named, view.get().itemsize,
                   view.get().format ? view.get().format : "B");
      throw py::error_already_set();
    }
    const size_t length = static_cast<size_t>(view.get().len);
    const size_t start = arena->size();
    char* out = arena->Append(length);
    if (PyBuffer_ToContiguous(out, &view.get(), view.get().len, 'C') < 0) {
      arena->Shrink(start);
      throw py::error_already_set();
    }
    return TextBytes::InArena(start, length);
  }

  static constexpr int16_t kNoByte = -2;

  // Characters first .. first + length - 1, given as the bytes byte .. byte
  // + length - 1.
  struct Run {
    uint32_t first = 0;
    uint32_t length = 0;
    uint32_t byte = 0;
  };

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
    py::object decoding;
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
          decoding = py::getattr(modules[module.c_str()], "decoding_table",
                                 py::none());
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
    if (table_ && ascii_unchanged_) run_ = FindRun(decoding);
    prepared_ = true;
  }

  // The longest run of characters beyond ASCII that the codec gives as
  // consecutive bytes (U+0410-U+044F as 0xC0-0xFF in Windows-1251), as the
  // codec's own decoding table suggests and each of its characters confirms;
  // empty if there is none.
  Run FindRun(const py::object& decoding) const {
    Run best;
    if (!decoding || !PyUnicode_Check(decoding.ptr()) ||
        PyUnicode_READY(decoding.ptr()) < 0 ||
        PyUnicode_GET_LENGTH(decoding.ptr()) != 256) {
      PyErr_Clear();
      return best;
    }
    auto decoded = [&decoding](int byte) {
      return static_cast<uint32_t>(PyUnicode_READ_CHAR(decoding.ptr(), byte));
    };
    for (int start = 0x80; start < 256;) {
      int end = start + 1;
      while (end < 256 && decoded(end) == decoded(start) + (end - start)) ++end;
      if (end - start > static_cast<int>(best.length)) {
        best = Run{decoded(start), static_cast<uint32_t>(end - start),
                   static_cast<uint32_t>(start)};
      }
      start = end;
    }
    if (best.length < 16 || best.first + best.length > 0x10000) return Run{};
    for (uint32_t k = 0; k < best.length; ++k) {
      if (Learn(best.first + k) != static_cast<int16_t>(best.byte + k)) {
        return Run{};
      }
    }
    return best;
  }

  // Appends `text` encoded to `arena` when the table has one byte for every
  // character of it; else leaves `arena` as it was.
  bool EncodeByTable(PyObject* text, Arena* arena) const {
    const size_t length = static_cast<size_t>(PyUnicode_GET_LENGTH(text));
    const size_t start = arena->size();
    char* out = arena->Append(length);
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
    if (!encoded) arena->Shrink(start);
    return encoded;
  }

  // Encodes the text from its start while each 16 bytes of it are ASCII or
  // in the run, 16 bytes at a time; returns how many characters it did.
  template <typename Character>
  size_t EncodeByRun(const Character* characters, size_t length,
                     char* out) const {
    using Characters = typename SixteenBytesOf<Character>::Type;
    constexpr size_t kLanes = 16 / sizeof(Character);
    constexpr uint32_t kMost = (uint32_t{1} << (8 * sizeof(Character))) - 1;
    if (run_.length == 0 || run_.first + run_.length - 1 > kMost) return 0;
    const auto first = static_cast<Character>(run_.first);
    const auto run_length = static_cast<Character>(run_.length);
    const auto shift = static_cast<Character>(run_.byte - run_.first);
    size_t i = 0;
    for (; i + kLanes <= length; i += kLanes) {
      Characters text;
      std::memcpy(&text, characters + i, sizeof text);
      const auto ascii = reinterpret_cast<Characters>(text < 0x80);
      const auto in_run = reinterpret_cast<Characters>(
          static_cast<Characters>(text - first) < run_length);
      const Characters either = ascii | in_run;
      uint64_t known[2];
      std::memcpy(known, &either, sizeof known);
      if ((known[0] & known[1]) != ~uint64_t{0}) break;
      const Characters bytes =
          (text & ascii) | (static_cast<Characters>(text + shift) & in_run);
      if constexpr (sizeof(Character) == 1) {
        std::memcpy(out + i, &bytes, kLanes);
      } else {
        using Bytes = uint8_t __attribute__((vector_size(16 / 2)));
        const Bytes narrow = __builtin_convertvector(bytes, Bytes);
        std::memcpy(out + i, &narrow, kLanes);
      }
    }
    return i;
  }

  template <typename Character>
  bool EncodeCharacters(const Character* characters, size_t length,
                        char* out) const {
    // The common case, every byte known, in loops that call nothing.
    const int16_t* const table = table_.get();
    const size_t start = EncodeByRun(characters, length, out);
    int16_t any_unknown = 0;
    for (size_t i = start; i < length; ++i) {
      const int16_t byte = table[characters[i]];
      any_unknown = static_cast<int16_t>(any_unknown | byte);
      out[i] = static_cast<char>(byte);
    }
    if (any_unknown >= 0) return true;
    for (size_t i = start; i < length; ++i) {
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
  std::string errors_;
  mutable bool prepared_ = false;
  mutable bool ascii_unchanged_ = false;
  mutable py::object charmap_;
  mutable std::unique_ptr<int16_t[]> table_;  // by character up to U+FFFF
  mutable Run run_;
};

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_TEXT_ENCODER_H_
