// The pair calls only convert: the names as the other bulk calls read
// them, the search without the GIL, and the pairs that the library holds
// taken out into three numpy arrays, a buffer at a time, so that the
// memory they take is freed as the arrays fill.
#include "pair_calls.h"

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bulk_call.h"
#include "module_arguments.h"
#include "names.h"
#include "namescore/namescore.h"
#include "prepared_names.h"

namespace namescore::python {
namespace {

// The deleter lets a unique_ptr own what a search hands back, so the pairs are freed on every way
// out of Arrays, also when a numpy call throws. A unique_ptr skips its deleter when it holds null,
// so a search that found nothing may leave the pointer null.
struct PairsFree {
  void operator()(namescore_pairs* pairs) const { namescore_pairs_free(pairs); }
};
using HeldPairs = std::unique_ptr<namescore_pairs, PairsFree>;

// The pairs as the tuple (query index, choice index, score) of numpy
// arrays of intp, intp and uint8.
py::tuple Arrays(const py::module_& numpy, HeldPairs pairs) {
  // The count is read once, before the first take, because the arrays need their full size up
  // front. A null handle counts as 0 and gives three empty arrays.
  const size_t count = pairs ? namescore_pairs_left(pairs.get()) : 0;
  // numpy.empty leaves its elements unset, so the loop below has to write all `count` places of
  // each of the three arrays.
  py::object queries = numpy.attr("empty")(count, numpy.attr("intp"));
  py::object choices = numpy.attr("empty")(count, numpy.attr("intp"));
  py::object scores = numpy.attr("empty")(count, numpy.attr("uint8"));
  // With no pairs the views and the buffer are skipped, and a null handle never reaches
  // namescore_pairs_take.
  if (count > 0) {
    const ArrayView query(queries, true);
    const ArrayView choice(choices, true);
    const ArrayView score(scores, true);
    constexpr size_t kTaken = 4096;
    std::unique_ptr<namescore_pair[]> buffer(new namescore_pair[kTaken]);
    // `at` is the place in the arrays and runs on across buffers, while `i` starts again in each.
    // If 10000 pairs come in full buffers, the rounds give 4096, 4096 and 1808, and the third one
    // writes places 8192 to 9999.
    size_t at = 0;
    // A take that gives 0 pairs ends the loop.
    while (size_t given =
               namescore_pairs_take(pairs.get(), buffer.get(), kTaken)) {
      for (size_t i = 0; i < given; ++i, ++at) {
        query.data<Py_ssize_t>()[at] = static_cast<Py_ssize_t>(buffer[i].query);
        choice.data<Py_ssize_t>()[at] = static_cast<Py_ssize_t>(buffer[i].name);
        score.data<uint8_t>()[at] = static_cast<uint8_t>(buffer[i].score);
      }
    }
  }
  return py::make_tuple(queries, choices, scores);
}

// The names of an iterable, converted as the other bulk calls convert them.
struct AllNames {
  // The one call of Next with SIZE_MAX puts no limit on the block, so texts(), lengths() and
  // count() describe the whole iterable at once. The searches read those arrays while they run, so
  // an AllNames has to outlive the call it is passed to.
  AllNames(const Encoder& encoder, py::handle names, const char* what)
      : blocks(encoder, names, what, false) {
    blocks.Next(SIZE_MAX);
  }
  NameBlocks blocks;
};

// The arguments are checked and numpy is fetched before any name is converted, so a bad cutoff or
// worker count fails before the costly work starts.
py::tuple PairsAbove(py::handle queries, py::handle choices,
                     py::handle score_cutoff, py::handle scan_limit,
                     py::handle workers, const std::string& encoding,
                     py::handle encoding_errors) {
  const py::module_ numpy = Numpy("pairs");
  // The cutoff comes before the limit in this signature, but the library takes the limit first.
  // Both are int32_t, so the compiler would not notice if they were swapped in the calls below.
  const int32_t cutoff = ScoreCutoff(score_cutoff);
  const int32_t limit = ScanLimit(scan_limit);
  const unsigned threads = Workers(workers);
  const std::shared_ptr<const Encoder> encoder =
      EncoderFor(encoding, EncodingErrors(encoding_errors));
  namescore_pairs* found = nullptr;
  // One prepared side is enough for this route, since the library call here wants both sides as
  // namescore_names. ListOf supplies the other side, and made_rows and made_columns must stay in
  // scope until the search is over.
  if (PreparedList(queries) != nullptr || PreparedList(choices) != nullptr) {
    HeldList made_rows, made_columns;
    const namescore_names* rows =
        ListOf(*encoder, queries, "queries", threads, &made_rows);
    const namescore_names* columns =
        ListOf(*encoder, choices, "choices", threads, &made_columns);
    // The lambda runs without the GIL, so it may touch only plain pointers and numbers, no Python
    // object. StopForSignal is passed so that a long search can be interrupted.
    RunWithoutGil([&] {
      return namescore_pairs_above_names(rows, columns, limit, cutoff, threads,
                                         StopForSignal, nullptr, &found);
    });
    // The arrays are built only after RunWithoutGil has returned, since they need the GIL.
    // HeldPairs takes over `found` before the first array is allocated.
    return Arrays(numpy, HeldPairs(found));
  }
  // With two plain iterables the texts and lengths go straight to the search, and no
  // namescore_names is built.
  const AllNames rows(*encoder, queries, "queries");
  const AllNames columns(*encoder, choices, "choices");
  RunWithoutGil([&] {
    return namescore_pairs_above(rows.blocks.texts(), rows.blocks.lengths(),
                                 rows.blocks.count(), columns.blocks.texts(),
                                 columns.blocks.lengths(),
                                 columns.blocks.count(), limit, cutoff, threads,
                                 StopForSignal, nullptr, &found);
  });
  return Arrays(numpy, HeldPairs(found));
}

// This takes the same two routes as PairsAbove, but with a single list there is never a second
// side to convert, so no HeldList is needed.
py::tuple Duplicates(py::handle names, py::handle score_cutoff,
                     py::handle scan_limit, py::handle workers,
                     const std::string& encoding, py::handle encoding_errors) {
  const py::module_ numpy = Numpy("duplicates");
  const int32_t cutoff = ScoreCutoff(score_cutoff);
  const int32_t limit = ScanLimit(scan_limit);
  const unsigned threads = Workers(workers);
  const std::shared_ptr<const Encoder> encoder =
      EncoderFor(encoding, EncodingErrors(encoding_errors));
  namescore_pairs* found = nullptr;
  // The pointer belongs to the Python object behind `names`, which the caller keeps alive during
  // the call, so nothing here frees it.
  if (const namescore_names* list = PreparedList(names)) {
    RunWithoutGil([&] {
      return namescore_duplicates_names(list, limit, cutoff, threads,
                                        StopForSignal, nullptr, &found);
    });
    return Arrays(numpy, HeldPairs(found));
  }
  const AllNames list(*encoder, names, "names");
  RunWithoutGil([&] {
    return namescore_duplicates(list.blocks.texts(), list.blocks.lengths(),
                                list.blocks.count(), limit, cutoff, threads,
                                StopForSignal, nullptr, &found);
  });
  return Arrays(numpy, HeldPairs(found));
}

// The labels of the groups of `count` names that the pairs (first[p],
// second[p]) link: arrays of intp that the package has checked to hold no
// negative index.
py::object Groups(py::handle first, py::handle second, py::handle count) {
  // The lower bound of 0 makes the later casts to size_t keep the value.
  const long long names =
      IntegerArgument(count, "count", 0, PY_SSIZE_T_MAX, "at least 0");
  const py::module_ numpy = Numpy("groups");
  py::object labels =
      numpy.attr("empty")(static_cast<size_t>(names), numpy.attr("intp"));
  const size_t pairs = py::len(first);
  // The library gets one `pairs` for both arrays, so a shorter second array would be read past its
  // end.
  if (py::len(second) != pairs) {
    PyErr_SetString(PyExc_ValueError,
                    "the pairs' two arrays of indexes differ in length");
    throw py::error_already_set();
  }
  const ArrayView from(first, false);
  const ArrayView to(second, false);
  const ArrayView out(labels, true);
  // The intp arrays are handed over as size_t without a copy. That needs equal widths, and an
  // index that is not negative has the same bits in both types.
  static_assert(sizeof(Py_ssize_t) == sizeof(size_t));
  // This must pass before either data pointer is used, as the length and item size are what the
  // library relies on when it reads.
  if (!from.Holds(pairs, sizeof(size_t)) || !to.Holds(pairs, sizeof(size_t))) {
    PyErr_SetString(
        PyExc_TypeError,
        "the pairs' indexes must be one-dimensional arrays of intp");
    throw py::error_already_set();
  }
  // The labels are written straight into the numpy array. Indexes run from 0 to count - 1, so with
  // a count of 3 the pair (0, 3) is refused.
  if (namescore_groups(static_cast<size_t>(names), from.data<const size_t>(),
                       to.data<const size_t>(), pairs,
                       out.data<size_t>()) != NAMESCORE_OK) {
    PyErr_Format(PyExc_ValueError,
                 "a pair's index is not below count (%lld), the number of "
                 "names",
                 names);
    throw py::error_already_set();
  }
  return labels;
}

// ValueError unless the two lists of cpdist are equally long.
void RequireEqualLengths(size_t a, size_t b) {
  if (a != b) {
    PyErr_Format(PyExc_ValueError,
                 "a and b must be equally long, not of %zu and %zu names", a,
                 b);
    throw py::error_already_set();
  }
}

// Each row gives exactly one score, so the result array is allocated before the search and the
// library fills it directly, with no pairs to hold or copy.
py::object Cpdist(py::handle a, py::handle b, py::handle scan_limit,
                  py::handle score_cutoff, py::handle workers,
                  const std::string& encoding, py::handle encoding_errors) {
  const py::module_ numpy = Numpy("cpdist");
  const int32_t limit = ScanLimit(scan_limit);
  const int32_t cutoff = ScoreCutoff(score_cutoff);
  const unsigned threads = Workers(workers);
  const std::shared_ptr<const Encoder> encoder =
      EncoderFor(encoding, EncodingErrors(encoding_errors));
  if (PreparedList(a) != nullptr || PreparedList(b) != nullptr) {
    HeldList made_left, made_right;
    const namescore_names* left = ListOf(*encoder, a, "a", threads, &made_left);
    const namescore_names* right =
        ListOf(*encoder, b, "b", threads, &made_right);
    const size_t rows = namescore_names_count(left);
    // The lengths are compared before the array is made, because its size is taken from the left
    // list alone.
    RequireEqualLengths(rows, namescore_names_count(right));
    py::object scores = numpy.attr("empty")(rows, numpy.attr("uint8"));
    // No rows means no work, so the empty array is returned before a view of it is taken.
    if (rows == 0) return scores;
    // The view is made while the GIL is still held. The threads then write through its plain
    // pointer, and no other Python code has the array yet.
    const ArrayView out(scores, true);
    RunWithoutGil([&] {
      return namescore_cpdist_names(left, right, limit, cutoff, threads,
                                    StopForSignal, nullptr,
                                    out.data<uint8_t>());
    });
    return scores;
  }
  const AllNames left(*encoder, a, "a");
  const AllNames right(*encoder, b, "b");
  // Only the left count is passed to namescore_cpdist, so it has to be true of the right side as
  // well.
  RequireEqualLengths(left.blocks.count(), right.blocks.count());
  py::object scores =
      numpy.attr("empty")(left.blocks.count(), numpy.attr("uint8"));
  if (left.blocks.count() == 0) return scores;
  const ArrayView out(scores, true);
  RunWithoutGil([&] {
    return namescore_cpdist(left.blocks.texts(), left.blocks.lengths(),
                            right.blocks.texts(), right.blocks.lengths(),
                            left.blocks.count(), limit, cutoff, threads,
                            StopForSignal, nullptr, out.data<uint8_t>());
  });
  return scores;
}

}  // namespace

// The py::arg names are matched to the C++ parameters by position, so their order must follow each
// function's signature: cutoff before limit for _pairs and _duplicates, limit before cutoff for
// cpdist.
void AddPairCalls(py::module_& module) {
  module.def("_pairs", &PairsAbove, py::arg("queries"), py::arg("choices"),
             py::arg("score_cutoff"), py::arg("scan_limit"), py::arg("workers"),
             py::arg("encoding"), py::arg("encoding_errors"),
             "_pairs(queries, choices, score_cutoff, scan_limit, workers, "
             "encoding, encoding_errors) -> tuple\n\n"
             "The pairs above the cutoff as (query, choice, score) arrays; "
             "namescore.pairs shapes its arguments.");
  module.def("_duplicates", &Duplicates, py::arg("names"),
             py::arg("score_cutoff"), py::arg("scan_limit"), py::arg("workers"),
             py::arg("encoding"), py::arg("encoding_errors"),
             "_duplicates(names, score_cutoff, scan_limit, workers, encoding, "
             "encoding_errors) -> tuple\n\n"
             "The pairs i < j of one list above the cutoff as (query, choice, "
             "score) arrays; namescore.duplicates shapes its arguments.");
  module.def("_groups", &Groups, py::arg("first"), py::arg("second"),
             py::arg("count"),
             "_groups(first, second, count) -> numpy.ndarray\n\n"
             "The group labels of `count` names linked by the pairs; "
             "namescore.groups shapes its arguments.");
  // Everything after `b` is keyword-only. The docstring repeats the defaults as text, so a change
  // to kDefaultScanLimit or kDefaultEncoding has to be made there too.
  module.def("cpdist", &Cpdist, py::arg("a"), py::arg("b"), py::kw_only(),
             py::arg("scan_limit") = kDefaultScanLimit,
             py::arg("score_cutoff") = 0, py::arg("workers") = 1,
             py::arg("encoding") = kDefaultEncoding,
             py::arg("encoding_errors") = "strict",
             "cpdist(a: Iterable[_Text | None] | Names, "
             "b: Iterable[_Text | None] | Names, *, "
             "scan_limit: SupportsIndex = 255, score_cutoff: _Cutoff = 0, "
             "workers: SupportsIndex = 1, encoding: str = 'cp1251', "
             "encoding_errors: _Errors = 'strict') -> "
             "numpy.typing.NDArray[numpy.uint8]\n\n"
             "The score of a[i] against b[i] for every row i, as a numpy array "
             "of uint8: score(a[i], b[i], scan_limit, encoding, "
             "score_cutoff=score_cutoff). The two must be equally long "
             "(ValueError); either may be Names. Scores on `workers` threads "
             "(-1: every core) without holding the GIL; needs numpy.");
  // The function then presents itself as part of namescore, not of the extension module that
  // defines it.
  module.attr("cpdist").attr("__module__") = "namescore";
}

}  // namespace namescore::python
