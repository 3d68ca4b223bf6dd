// The extension namescore._namescore, whose calls the package namescore
// offers: the score of the C library for str and bytes-like objects.
// bytes-like objects are scored as their bytes; str is encoded with the
// codec named by `encoding`, strictly, so that a character it cannot
// represent raises UnicodeEncodeError. The bulk calls (Scorer.score_many,
// extract, extract_one, cdist) only convert arguments: the C library
// scores, on as many threads as asked, without the GIL. No call, however
// wrong, may end the interpreter: every misuse raises a Python exception.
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
#include <unordered_map>
#include <utility>
#include <vector>

#include "bulk_call.h"
#include "held_instance.h"
#include "module_arguments.h"
#include "names.h"
#include "namescore/namescore.h"
#include "pair_calls.h"
#include "prepared_names.h"
#include "text_encoder.h"

namespace py = pybind11;

namespace {

using namescore::python::Arena;
using namescore::python::ArrayView;
using namescore::python::Encoder;
using namescore::python::EncoderFor;
using namescore::python::EncodingErrors;
using namescore::python::kDefaultEncoding;
using namescore::python::kDefaultScanLimit;
using namescore::python::Limit;
using namescore::python::NameBlocks;
using namescore::python::Numpy;
using namescore::python::PollSignals;
using namescore::python::PreparedItem;
using namescore::python::PreparedList;
using namescore::python::PreparedMissing;
using namescore::python::RunWithoutGil;
using namescore::python::ScanLimit;
using namescore::python::ScoreCutoff;
using namescore::python::StopForSignal;
using namescore::python::TextBytes;
using namescore::python::Workers;

struct BestFree {
  void operator()(namescore_best* best) const { namescore_best_free(best); }
};

struct ScorerFree {
  void operator()(namescore_scorer* scorer) const {
    namescore_scorer_free(scorer);
  }
};

// Scores as a list of int, polled for signals as the names were: a list
// of millions takes a while.
py::list ScoreList(const std::vector<int32_t>& scores) {
  py::list result(scores.size());
  for (size_t i = 0; i < scores.size(); ++i) {
    if (i != 0 && i % NameBlocks::kPollEvery == 0) PollSignals();
    PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i),
                    PyLong_FromLong(scores[i]));
  }
  return result;
}

class Scorer {
 public:
  Scorer(py::object reference, py::object scan_limit, std::string encoding,
         py::handle encoding_errors)
      : encoder_(std::move(encoding), EncodingErrors(encoding_errors)),
        scan_limit_(ScanLimit(scan_limit)) {
    encoder_.Check();
    Arena arena;
    const TextBytes text = encoder_.Bytes(reference.ptr(), &arena, "reference");
    const std::string_view bytes = text.In(arena);
    reference_ = py::bytes(bytes.data(), bytes.size());
    scorer_.reset(
        namescore_scorer_new(bytes.data(), bytes.size(), scan_limit_));
    if (!scorer_) throw std::bad_alloc();
  }

  int32_t Score(py::object name, py::handle score_cutoff) const {
    const int32_t cutoff = ScoreCutoff(score_cutoff);
    Arena arena;
    const TextBytes text = encoder_.Bytes(name.ptr(), &arena, "name");
    const std::string_view bytes = text.In(arena);
    return namescore_scorer_score_cutoff(scorer_.get(), bytes.data(),
                                         bytes.size(), cutoff);
  }

  // Every name is checked before the first is scored, so that a bad name
  // raises before any work; then the names are scored without the GIL, a
  // block at a time (a chunk on more threads), each right after it is
  // converted.
  py::list ScoreMany(py::handle names, py::handle score_cutoff,
                     py::handle workers) const {
    const int32_t cutoff = ScoreCutoff(score_cutoff);
    const unsigned threads = Workers(workers);
    std::vector<int32_t> scores;
    if (const namescore_names* list = PreparedList(names)) {
      scores.resize(namescore_names_count(list));
      RunWithoutGil([&] {
        return namescore_scorer_score_many_names(scorer_.get(), list, cutoff,
                                                 threads, StopForSignal,
                                                 nullptr, scores.data());
      });
      return ScoreList(scores);
    }
    NameBlocks blocks(encoder_, names, "names", false);
    scores.reserve(blocks.size());
    while (blocks.Next(NameBlocks::ScoredAtATime(threads))) {
      const size_t done = scores.size();
      scores.resize(done + blocks.count());
      RunWithoutGil([&] {
        return namescore_scorer_score_many_cutoff(
            scorer_.get(), blocks.texts(), blocks.lengths(), blocks.count(),
            cutoff, threads, StopForSignal, nullptr, scores.data() + done);
      });
    }
    return ScoreList(scores);
  }

  // The best `limit` names as (name as given, score, index), best first,
  // None and NaN left out. The library keeps the best of the blocks so far
  // (on one thread, for a limit of at most a block, a block at a time as
  // score_many), so that once `limit` are held a later name must beat the
  // worst of them; the objects of the names held are kept with them.
  py::list Extract(py::handle names, py::handle limit, py::handle score_cutoff,
                   py::handle workers) const {
    const size_t most = Limit(limit);
    const int32_t cutoff = ScoreCutoff(score_cutoff);
    const unsigned threads = Workers(workers);
    if (const namescore_names* list = PreparedList(names)) {
      // Missing names, as in a plain list, are left out.
      const size_t missing = PreparedMissing(names);
      const size_t kept =
          cutoff > 0 || most > SIZE_MAX - missing ? most : most + missing;
      std::vector<namescore_match> found_in_list(
          std::min(kept, namescore_names_count(list)));
      size_t found = 0;
      RunWithoutGil([&] {
        return namescore_scorer_extract_names(scorer_.get(), list, cutoff, kept,
                                              threads, StopForSignal, nullptr,
                                              found_in_list.data(), &found);
      });
      py::list result;
      for (size_t i = 0; i < found && result.size() < most; ++i) {
        if (i != 0 && i % NameBlocks::kPollEvery == 0) PollSignals();
        const namescore_match& match = found_in_list[i];
        py::object item = PreparedItem(names, match.index);
        if (item.is_none()) continue;
        result.append(py::make_tuple(item, match.score, match.index));
      }
      return result;
    }
    NameBlocks blocks(encoder_, names, "names", true);
    // A missing name scores 0, so at a cutoff of 0 it may take a place: as
    // many more are kept as there are missing names, and then left out.
    const size_t kept = cutoff > 0 || most > SIZE_MAX - blocks.missing()
                            ? most
                            : most + blocks.missing();
    const std::unique_ptr<namescore_best, BestFree> best(
        namescore_best_new(kept));
    if (!best) throw std::bad_alloc();
    const size_t block = kept <= NameBlocks::ScoredAtATime(threads)
                             ? NameBlocks::ScoredAtATime(threads)
                         : kept <= NameBlocks::kChunk ? NameBlocks::kChunk
                                                      : SIZE_MAX;
    std::vector<namescore_match> held;
    std::vector<py::object> held_items;  // the objects of `held`, in turn
    while (kept > 0 && blocks.Next(block)) {
      RunWithoutGil([&] {
        return namescore_best_add(best.get(), scorer_.get(), blocks.texts(),
                                  blocks.lengths(), blocks.count(), cutoff,
                                  threads, StopForSignal, nullptr);
      });
      std::vector<namescore_match> now(namescore_best_count(best.get()));
      namescore_best_matches(best.get(), now.data());
      // Those held before this block, by index (at most a block of them).
      std::unordered_map<size_t, py::object> before;
      for (size_t i = 0; i < held.size(); ++i) {
        before.emplace(held[i].index, std::move(held_items[i]));
      }
      std::vector<py::object> now_items;
      now_items.reserve(now.size());
      for (const namescore_match& match : now) {
        now_items.push_back(match.index >= blocks.first()
                                ? blocks.item(match.index - blocks.first())
                                : std::move(before[match.index]));
      }
      held.swap(now);
      held_items.swap(now_items);
    }
    py::list result;
    for (size_t i = 0; i < held.size() && result.size() < most; ++i) {
      if (i != 0 && i % NameBlocks::kPollEvery == 0) PollSignals();
      if (NameBlocks::IsMissing(held_items[i].ptr())) continue;
      result.append(
          py::make_tuple(held_items[i], held[i].score, held[i].index));
    }
    return result;
  }

  py::object ExtractOne(py::handle names, py::handle score_cutoff,
                        py::handle workers) const {
    py::list best = Extract(names, py::int_(1), score_cutoff, workers);
    if (best.empty()) return py::none();
    return best[0];
  }

  const py::bytes& reference() const { return reference_; }
  int32_t scan_limit() const { return scan_limit_; }
  const std::string& encoding() const { return encoder_.encoding(); }
  const std::string& encoding_errors() const { return encoder_.errors(); }

 private:
  Encoder encoder_;
  int32_t scan_limit_;
  py::bytes reference_;
  std::unique_ptr<namescore_scorer, ScorerFree> scorer_;
};

int32_t Score(py::object a, py::object b, py::object scan_limit,
              const std::string& encoding, py::handle score_cutoff,
              py::handle encoding_errors) {
  const int32_t limit = ScanLimit(scan_limit);
  const int32_t cutoff = ScoreCutoff(score_cutoff);
  const std::string errors = EncodingErrors(encoding_errors);
  const std::shared_ptr<const Encoder> encoder = EncoderFor(encoding, errors);
  Arena arena;
  const TextBytes first = encoder->Bytes(a.ptr(), &arena, "a");
  const TextBytes second = encoder->Bytes(b.ptr(), &arena, "b");
  const std::string_view a_bytes = first.In(arena);
  const std::string_view b_bytes = second.In(arena);
  return namescore_score_cutoff(a_bytes.data(), a_bytes.size(), b_bytes.data(),
                                b_bytes.size(), limit, cutoff);
}

// `rows` by `columns` scores written by `fill` into a new numpy array of
// uint8.
template <typename Fill>
py::object MatrixOf(const py::module_& numpy, size_t rows, size_t columns,
                    Fill&& fill) {
  py::object matrix =
      numpy.attr("empty")(py::make_tuple(rows, columns), numpy.attr("uint8"));
  if (rows == 0 || columns == 0) return matrix;
  Py_buffer view;
  if (PyObject_GetBuffer(matrix.ptr(), &view,
                         PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) < 0) {
    throw py::error_already_set();
  }
  try {
    fill(static_cast<uint8_t*>(view.buf));
  } catch (...) {
    PyBuffer_Release(&view);
    throw;
  }
  PyBuffer_Release(&view);
  return matrix;
}

// cdist with a prepared list on one side or both: the other side, when
// plain, prepared for the call.
py::object PreparedCdist(const Encoder& encoder, const py::module_& numpy,
                         py::handle references, py::handle names, int32_t limit,
                         int32_t cutoff, unsigned threads) {
  namescore::python::HeldList made_rows, made_columns;
  const namescore_names* rows = namescore::python::ListOf(
      encoder, references, "references", threads, &made_rows);
  const namescore_names* columns = namescore::python::ListOf(
      encoder, names, "names", threads, &made_columns);
  return MatrixOf(numpy, namescore_names_count(rows),
                  namescore_names_count(columns), [&](uint8_t* scores) {
                    RunWithoutGil([&] {
                      return namescore_cdist_names(rows, columns, limit, cutoff,
                                                   threads, StopForSignal,
                                                   nullptr, scores);
                    });
                  });
}

// The scores of every reference against every name, as a numpy array of
// uint8 of shape (references, names).
py::object Cdist(py::handle references, py::handle names, py::handle scan_limit,
                 py::handle score_cutoff, py::handle workers,
                 const std::string& encoding, py::handle encoding_errors) {
  // First: an interrupt is taken only once numpy is there (or undone).
  const py::module_ numpy = Numpy("cdist");
  const int32_t limit = ScanLimit(scan_limit);
  const int32_t cutoff = ScoreCutoff(score_cutoff);
  const unsigned threads = Workers(workers);
  const std::shared_ptr<const Encoder> encoder =
      EncoderFor(encoding, EncodingErrors(encoding_errors));
  if (PreparedList(references) != nullptr || PreparedList(names) != nullptr) {
    return PreparedCdist(*encoder, numpy, references, names, limit, cutoff,
                         threads);
  }
  NameBlocks rows(*encoder, references, "references", false);
  NameBlocks columns(*encoder, names, "names", false);
  rows.Next(SIZE_MAX);
  columns.Next(SIZE_MAX);
  return MatrixOf(numpy, rows.count(), columns.count(), [&](uint8_t* scores) {
    RunWithoutGil([&] {
      return namescore_cdist(rows.texts(), rows.lengths(), rows.count(),
                             columns.texts(), columns.lengths(),
                             columns.count(), limit, cutoff, threads,
                             StopForSignal, nullptr, scores);
    });
  });
}

// The `self` of a Scorer's method: any object, so that the method itself
// can refuse one that is no Scorer or whose __init__ has not run.
struct ScorerSelf {
  PyObject* object = nullptr;
};

}  // namespace

namespace pybind11::detail {
template <>
struct type_caster<ScorerSelf> {
  PYBIND11_TYPE_CASTER(ScorerSelf, const_name("Scorer"));
  bool load(handle source, bool) {
    value.object = source.ptr();
    return true;
  }
};
}  // namespace pybind11::detail

namespace {

// The Scorer that `self` holds. TypeError when `self` is no Scorer, or one
// whose __init__ has not run (Scorer.__new__(Scorer), as code that copies
// or restores objects may make).
const Scorer& Held(ScorerSelf self) {
  namescore::python::Holding holding;
  const Scorer* scorer =
      namescore::python::HeldInstance<Scorer>(self.object, &holding);
  if (holding == namescore::python::Holding::kOtherType) {
    PyErr_Format(PyExc_TypeError, "expected a namescore.Scorer, not %.200s",
                 Py_TYPE(self.object)->tp_name);
    throw py::error_already_set();
  }
  if (scorer == nullptr) {
    PyErr_SetString(PyExc_TypeError,
                    "this Scorer is not initialised: Scorer.__init__() was "
                    "not called on it");
    throw py::error_already_set();
  }
  return *scorer;
}

bool Initialised(ScorerSelf self) {
  try {
    Held(self);
    return true;
  } catch (const py::error_already_set&) {
    return false;
  }
}

// The state that a Scorer is pickled and copied as: its reference bytes,
// scan limit and encoding, and the attributes of a subclass's instance when
// it has any.
py::tuple State(ScorerSelf self) {
  const Scorer& scorer = Held(self);
  py::tuple state = py::make_tuple(scorer.reference(), scorer.scan_limit(),
                                   scorer.encoding());
  py::object attributes =
      py::getattr(py::handle(self.object), "__dict__", py::none());
  const bool has_attributes =
      PyDict_Check(attributes.ptr()) && PyDict_GET_SIZE(attributes.ptr()) != 0;
  // The error handling only when it is not the default, so that a state
  // of strict encoding is as it was before there was a choice.
  if (scorer.encoding_errors() != "strict") {
    state = py::make_tuple(state[0], state[1], state[2],
                           has_attributes ? attributes : py::dict(),
                           scorer.encoding_errors());
  } else if (has_attributes) {
    state = py::make_tuple(state[0], state[1], state[2], attributes);
  }
  return state;
}

[[noreturn]] void BadState(PyObject* kind, const char* message) {
  PyErr_Format(kind, "Scorer state: %s", message);
  throw py::error_already_set();
}

// Makes an uninitialised Scorer the one that `state` describes, as pickle
// and copy restore it. TypeError or ValueError for a state of another shape
// and for a Scorer already initialised; the encoding's own error for one
// that cannot encode.
void Restore(ScorerSelf self, py::handle state) {
  const py::type scorer_type = py::type::of<Scorer>();
  if (!PyObject_TypeCheck(self.object,
                          reinterpret_cast<PyTypeObject*>(scorer_type.ptr()))) {
    Held(self);  // raises
  }
  if (Initialised(self)) {
    BadState(PyExc_TypeError,
             "__setstate__() restores a Scorer made by Scorer.__new__(), not "
             "one already initialised");
  }
  if (!PyTuple_Check(state.ptr())) {
    PyErr_Format(PyExc_TypeError, "Scorer state must be a tuple, not %.200s",
                 Py_TYPE(state.ptr())->tp_name);
    throw py::error_already_set();
  }
  const Py_ssize_t size = PyTuple_GET_SIZE(state.ptr());
  if (size < 3 || size > 5) {
    PyErr_Format(PyExc_ValueError,
                 "Scorer state must be a tuple of 3 to 5 items, not %zd", size);
    throw py::error_already_set();
  }
  PyObject* reference = PyTuple_GET_ITEM(state.ptr(), 0);
  PyObject* scan_limit = PyTuple_GET_ITEM(state.ptr(), 1);
  PyObject* encoding = PyTuple_GET_ITEM(state.ptr(), 2);
  if (!PyBytes_CheckExact(reference)) {
    BadState(PyExc_TypeError, "the reference (item 0) must be bytes");
  }
  if (!PyLong_CheckExact(scan_limit)) {
    BadState(PyExc_TypeError, "the scan limit (item 1) must be an int");
  }
  int overflow = 0;
  const long long limit = PyLong_AsLongLongAndOverflow(scan_limit, &overflow);
  if (overflow != 0 || limit < INT32_MIN || limit > INT32_MAX) {
    BadState(PyExc_ValueError,
             "the scan limit (item 1) must be a signed 32-bit integer");
  }
  if (!PyUnicode_CheckExact(encoding)) {
    BadState(PyExc_TypeError, "the encoding (item 2) must be a str");
  }
  PyObject* attributes = size >= 4 ? PyTuple_GET_ITEM(state.ptr(), 3) : nullptr;
  PyObject* errors = size == 5 ? PyTuple_GET_ITEM(state.ptr(), 4) : nullptr;
  if (errors != nullptr && !PyUnicode_CheckExact(errors)) {
    BadState(PyExc_TypeError, "the encoding errors (item 4) must be a str");
  }
  if (attributes != nullptr && size == 5 && PyDict_CheckExact(attributes) &&
      PyDict_GET_SIZE(attributes) == 0) {
    attributes = nullptr;  // no attributes, only the error handling
  }
  if (attributes != nullptr) {
    if (!PyDict_Check(attributes)) {
      BadState(PyExc_TypeError, "the attributes (item 3) must be a dict");
    }
    if (!py::hasattr(py::handle(self.object), "__dict__")) {
      BadState(PyExc_ValueError,
               "attributes (item 3) are only for an instance of a subclass");
    }
  }
  try {
    scorer_type.attr("__init__")(
        py::handle(self.object), py::handle(reference), py::handle(scan_limit),
        py::handle(encoding),
        py::arg("encoding_errors") =
            errors != nullptr ? py::str(errors) : py::str("strict"));
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_LookupError)) throw;
    // An encoding that no codec has: the state is wrong, not the call.
    py::raise_from(
        error, PyExc_ValueError,
        "Scorer state: the encoding (item 2) is not a text encoding");
    throw py::error_already_set();
  }
  if (attributes != nullptr) {
    py::handle(self.object)
        .attr("__dict__")
        .attr("update")(py::handle(attributes));
  }
}

// Scorer.__setstate__, as a plain method: pybind11 would make a method of
// that name a constructor, which it skips on an initialised instance without
// looking at the state given.
PyObject* SetState(PyObject* self, PyObject* state) {
  try {
    Restore(ScorerSelf{self}, state);
    Py_RETURN_NONE;
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (py::builtin_exception& error) {
    error.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return nullptr;
}

PyMethodDef set_state_method = {
    "__setstate__", SetState, METH_O,
    "__setstate__(self, state: _State) -> None\n\n"
    "Makes a Scorer made by Scorer.__new__() the one that a state of "
    "__getstate__() describes, as pickle and copy do."};

// The reduction that pickle and copy use for every protocol, 0 to 5: the
// class, made with __new__ (copyreg.__newobj__), and its state.
py::tuple Reduce(ScorerSelf self) {
  py::tuple state = State(self);
  py::object new_object = py::module_::import("copyreg").attr("__newobj__");
  return py::make_tuple(
      new_object, py::make_tuple(py::type::handle_of(py::handle(self.object))),
      state);
}

// pybind11's own base class of every bound class makes no instance of a type
// that derives from no bound class, and says so by throwing from a C slot,
// which ends the process: `Scorer.__base__()`, or a Python class derived from
// that base alone. Its __new__ raises TypeError for such a type instead, and
// is unchanged for every other.
newfunc base_new = nullptr;

PyObject* GuardedBaseNew(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  try {
    if (py::detail::all_type_info(type).empty()) {
      PyErr_Format(PyExc_TypeError,
                   "cannot create '%s' instances: it derives from no class of "
                   "namescore",
                   type->tp_name);
      return nullptr;
    }
    return base_new(type, args, kwargs);
  } catch (const std::exception& failure) {
    PyErr_SetString(PyExc_TypeError, failure.what());
    return nullptr;
  }
}

// Puts GuardedBaseNew in the base's slot and in that of every class below it
// that took the base's own: Python lets `cls.__new__(cls)` through the base
// only while the two slots agree, as pickling and copying need.
void GuardBaseNew(py::handle bound_class) {
  PyTypeObject* base =
      reinterpret_cast<PyTypeObject*>(bound_class.ptr())->tp_base;
  if (base == nullptr || base->tp_new == nullptr ||
      base->tp_new == GuardedBaseNew) {
    return;
  }
  base_new = base->tp_new;
  std::vector<py::object> pending{
      py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(base))};
  while (!pending.empty()) {
    py::object type = std::move(pending.back());
    pending.pop_back();
    auto* slots = reinterpret_cast<PyTypeObject*>(type.ptr());
    if (slots->tp_new == base_new) slots->tp_new = GuardedBaseNew;
    for (py::handle subclass : type.attr("__subclasses__")()) {
      pending.push_back(py::reinterpret_borrow<py::object>(subclass));
    }
  }
}

}  // namespace

PYBIND11_MODULE(_namescore, module) {
  module.doc() =
      "The similarity score of the namescore batch tool: how much of one text "
      "is found again in another, from 0 to 100. Texts are bytes-like "
      "objects, or str encoded with `encoding` (Windows-1251 by default); "
      "both are trimmed of the bytes 0-32 at their ends, as the batch run "
      "does.";
  module.attr("__version__") = namescore_version();
  // help() shows each call's declaration in __init__.pyi (each overload's,
  // in turn) as the first lines of its docstring, up to a blank line, as
  // CPython's builtins do: pybind11's own would name the arguments' C++
  // types, handle and object. The calls of AddPreparedNames and
  // AddPairCalls below are made while this holds.
  py::options options;
  options.disable_function_signatures();
  // A bulk call running on another thread when the interpreter exits stops
  // first (see ExitGate).
  py::module_::import("atexit").attr("register")(py::cpp_function(
      [] { namescore::python::ExitGate::Instance().Close(); }));
  py::module_ os = py::module_::import("os");
  if (py::hasattr(os, "register_at_fork")) {
    os.attr("register_at_fork")(
        py::arg("after_in_child") = py::cpp_function(
            [] { namescore::python::ExitGate::Instance().AfterFork(); }));
  }
  module.def("score", &Score, py::arg("a"), py::arg("b"),
             py::arg("scan_limit") = kDefaultScanLimit,
             py::arg("encoding") = kDefaultEncoding, py::kw_only(),
             py::arg("score_cutoff") = 0, py::arg("encoding_errors") = "strict",
             "score(a: _Text, b: _Text, scan_limit: SupportsIndex = 255, "
             "encoding: str = 'cp1251', *, score_cutoff: _Cutoff = 0, "
             "encoding_errors: _Errors = 'strict') -> int\n\n"
             "The score of `a` (the reference) and `b`; 0 when it is below "
             "score_cutoff (None, or 0 to 100). encoding_errors is 'strict', "
             "'replace' or 'ignore', as for str.encode.");
  module.def("cdist", &Cdist, py::arg("references"), py::arg("names"),
             py::kw_only(), py::arg("scan_limit") = kDefaultScanLimit,
             py::arg("score_cutoff") = 0, py::arg("workers") = 1,
             py::arg("encoding") = kDefaultEncoding,
             py::arg("encoding_errors") = "strict",
             "cdist(references: Iterable[_Text] | Names, names: "
             "Iterable[_Text] | Names, *, scan_limit: SupportsIndex = 255, "
             "score_cutoff: _Cutoff = 0, workers: SupportsIndex = 1, "
             "encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') "
             "-> numpy.typing.NDArray[numpy.uint8]\n\n"
             "The score of every reference against every name, as a numpy "
             "array of uint8 of shape (len(references), len(names)): row r, "
             "column n is score(references[r], names[n], scan_limit, "
             "encoding, score_cutoff=score_cutoff). Scores on `workers` "
             "threads (-1: every core) without holding the GIL; needs numpy.");
  module.def(
      "_interrupt_conversion_at",
      [](long polls) { namescore::python::interrupt_at_poll = polls; },
      py::arg("polls"),
      "_interrupt_conversion_at(polls: int) -> None\n\n"
      "For tests: the polls-th poll for signals of the bulk calls' "
      "conversions from now on finds SIGINT pending, as if it had just "
      "arrived; 0 for none. A call polls every 4096 names, first while it "
      "checks them, then while it converts them for scoring, then while "
      "it lists its results.");
  py::class_<Scorer> scorer(module, "Scorer",
                            "A reference prepared once for scoring many "
                            "names.");
  scorer
      .def(py::init<py::object, py::object, std::string, py::handle>(),
           py::arg("reference"), py::arg("scan_limit") = kDefaultScanLimit,
           py::arg("encoding") = kDefaultEncoding, py::kw_only(),
           py::arg("encoding_errors") = "strict",
           "__init__(self, reference: _Text, scan_limit: SupportsIndex = 255, "
           "encoding: str = 'cp1251', *, encoding_errors: _Errors = 'strict') "
           "-> None\n\n"
           "Prepares `reference` for scoring names against it with "
           "`scan_limit` and `encoding`, as score() takes them.")
      .def(
          "score",
          [](ScorerSelf self, py::object name, py::handle score_cutoff) {
            return Held(self).Score(std::move(name), score_cutoff);
          },
          py::arg("name"), py::kw_only(), py::arg("score_cutoff") = 0,
          "score(self, name: _Text, *, score_cutoff: _Cutoff = 0) -> int\n\n"
          "score(reference, name, scan_limit, encoding, "
          "score_cutoff=score_cutoff) for one name.")
      .def(
          "score_many",
          [](ScorerSelf self, py::handle names, py::handle score_cutoff,
             py::handle workers) {
            return Held(self).ScoreMany(names, score_cutoff, workers);
          },
          py::arg("names"), py::kw_only(), py::arg("score_cutoff") = 0,
          py::arg("workers") = 1,
          "score_many(self, names: Iterable[_Text] | Names, *, score_cutoff: "
          "_Cutoff = 0, workers: SupportsIndex = 1) -> list[int]\n\n"
          "The scores of an iterable of names, as a list, each 0 when below "
          "score_cutoff (0 to 100); scores on `workers` threads (-1: every "
          "core) without holding the GIL.")
      .def(
          "extract",
          [](ScorerSelf self, py::handle names, py::handle limit,
             py::handle score_cutoff, py::handle workers) {
            return Held(self).Extract(names, limit, score_cutoff, workers);
          },
          py::arg("names"), py::kw_only(), py::arg("limit") = 5,
          py::arg("score_cutoff") = 0, py::arg("workers") = 1,
          "extract(self, names: Names, *, limit: SupportsIndex | None = 5, "
          "score_cutoff: _Cutoff = 0, workers: SupportsIndex = 1) -> "
          "list[tuple[str | bytes, int, int]]\n"
          "extract(self, names: Iterable[_Name], *, limit: SupportsIndex | "
          "None = 5, score_cutoff: _Cutoff = 0, workers: SupportsIndex = 1) "
          "-> list[tuple[_Name, int, int]]\n\n"
          "The best `limit` names (None: all) of an iterable whose score is "
          "at least score_cutoff, as a list of (name, score, index), best "
          "score first, equal scores in the order given; the name is the "
          "object given. Scores as score_many.")
      .def(
          "extract_one",
          [](ScorerSelf self, py::handle names, py::handle score_cutoff,
             py::handle workers) {
            return Held(self).ExtractOne(names, score_cutoff, workers);
          },
          py::arg("names"), py::kw_only(), py::arg("score_cutoff") = 0,
          py::arg("workers") = 1,
          "extract_one(self, names: Names, *, score_cutoff: _Cutoff = 0, "
          "workers: SupportsIndex = 1) -> tuple[str | bytes, int, int] | "
          "None\n"
          "extract_one(self, names: Iterable[_Name], *, score_cutoff: "
          "_Cutoff = 0, workers: SupportsIndex = 1) -> tuple[_Name, int, int] "
          "| None\n\n"
          "The best name as extract(names, limit=1, ...) gives it, as one "
          "(name, score, index), or None when none is at least score_cutoff.")
      .def_property_readonly(
          "reference", [](ScorerSelf self) { return Held(self).reference(); },
          "The reference as bytes, as given.")
      .def_property_readonly(
          "scan_limit", [](ScorerSelf self) { return Held(self).scan_limit(); })
      .def_property_readonly(
          "encoding", [](ScorerSelf self) { return Held(self).encoding(); })
      .def_property_readonly(
          "encoding_errors",
          [](ScorerSelf self) { return Held(self).encoding_errors(); })
      .def("__repr__",
           [](ScorerSelf self) {
             if (!Initialised(self)) {
               return py::str("<namescore.Scorer, not initialised>");
             }
             const Scorer& held = Held(self);
             return py::str(
                        "namescore.Scorer({!r}, scan_limit={}, "
                        "encoding={!r})")
                 .format(held.reference(), held.scan_limit(), held.encoding());
           })
      // A Scorer travels (to the workers of a cluster, say) as its
      // reference bytes, scan limit and encoding: made with __new__, then
      // given its state, with every pickle protocol.
      .def("__getstate__", &State,
           "__getstate__(self) -> _State\n\n"
           "The state that __setstate__() restores: the reference bytes, "
           "the scan limit and the encoding, then a subclass instance's "
           "attributes and the error handling when either is not the "
           "default.")
      .def("__reduce__", &Reduce, "__reduce__(self) -> tuple")
      .def(
          "__reduce_ex__",
          [](ScorerSelf self, py::handle) { return Reduce(self); },
          py::arg("protocol"), "__reduce_ex__(self, protocol: int) -> tuple");
  py::object set_state = py::reinterpret_steal<py::object>(PyDescr_NewMethod(
      reinterpret_cast<PyTypeObject*>(scorer.ptr()), &set_state_method));
  if (!set_state) throw py::error_already_set();
  scorer.attr("__setstate__") = set_state;
  // Pickles name the class namescore.Scorer, as they did before the
  // package, and so do the calls.
  scorer.attr("__module__") = "namescore";
  module.attr("score").attr("__module__") = "namescore";
  module.attr("cdist").attr("__module__") = "namescore";
  GuardBaseNew(scorer);
  namescore::python::AddPreparedNames(module);
  namescore::python::AddPairCalls(module);
}
