// The C interface: the trimming every caller scores with, in front of the
// Scorer. Nothing here throws, so no exception can cross into a C caller.
#include "namescore/namescore.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>

#include "matching/bulk.h"
#include "matching/cutoff_scorer.h"
#include "matching/found_pairs.h"
#include "matching/groups.h"
#include "matching/pair_search.h"
#include "matching/prepared_names.h"
#include "matching/streaming_best.h"
#include "similarity/similarity.h"
#include "similarity/trim.h"

// The handle owns its CutoffScorer by value, so one delete releases both. C callers hold just a
// pointer to it, and the functions below follow that pointer without a null check.
struct namescore_scorer {
  namescore::matching::CutoffScorer scorer;
};

// PreparedNames::Make delivers its result through a unique_ptr, so the handle holds one instead of
// the list itself. The calls below dereference `names` unchecked, so a handle may reach a caller
// only after Make has succeeded.
struct namescore_names {
  std::unique_ptr<namescore::matching::PreparedNames> names;
};

// Holds the result of one finished search. Taking pairs changes `found`, so the handle is read
// through once and then freed.
struct namescore_pairs {
  namescore::matching::FoundPairs found;
};

// Keeps its state between calls: namescore_best_add feeds it batch after batch, and the matches
// are read out when wanted.
struct namescore_best {
  namescore::matching::StreamingBest best;
};

namespace {

using namescore::matching::Status;

// With length 0 the pointer is ignored, so a caller may pass null for an empty text. Otherwise the
// view covers exactly `length` bytes of the caller's memory: nothing is copied, and a NUL inside
// the text does not end it.
std::string_view Text(const char* bytes, size_t length) {
  return length == 0 ? std::string_view() : std::string_view(bytes, length);
}

// Bundles the pointers without reading through them, so null arrays with a count of 0 get this far
// unharmed. The caller's arrays must outlive the call that receives the list.
namescore::matching::NameList Names(const char* const* names,
                                    const size_t* lens, size_t count) {
  return namescore::matching::NameList{names, lens, count};
}

// Gathers the three trailing arguments that the bulk calls share. They are passed on unchanged,
// including a thread count of 0 and a null interrupt, so their meaning is settled in the matching
// code and not here.
namescore::matching::BulkRun RunOf(unsigned threads,
                                   namescore_interrupt interrupt,
                                   void* context) {
  namescore::matching::BulkRun run;
  run.threads = threads;
  run.interrupt = namescore::matching::Interrupt{interrupt, context};
  return run;
}

// The bulk calls return a Status by casting it to int, so each number must equal its C code.
// Renumbering one side alone stops the build here. NAMESCORE_ERROR_INDEX has no line because it is
// returned directly, by namescore_groups and namescore_cpdist_names.
static_assert(static_cast<int>(Status::kOk) == NAMESCORE_OK);
static_assert(static_cast<int>(Status::kMemory) == NAMESCORE_ERROR_MEMORY);
static_assert(static_cast<int>(Status::kThreads) == NAMESCORE_ERROR_THREADS);
static_assert(static_cast<int>(Status::kInterrupted) == NAMESCORE_INTERRUPTED);

// The pairs are handed out by copying their bytes: the two types have one
// layout.
using namescore::matching::Pair;
// Equal sizes keep the step from one array element to the next the same, and equal offsets keep
// each field in its place. namescore_pairs_take casts the caller's array on the strength of these
// four checks.
static_assert(sizeof(Pair) == sizeof(namescore_pair));
static_assert(offsetof(Pair, query) == offsetof(namescore_pair, query));
static_assert(offsetof(Pair, name) == offsetof(namescore_pair, name));
static_assert(offsetof(Pair, score) == offsetof(namescore_pair, score));

// A search into a new namescore_pairs, given to *pairs only when it found
// them all.
template <typename Search>
int SearchInto(namescore_pairs** pairs, Search search) {
  *pairs = nullptr;
  // *pairs is null by now, so both error returns leave the caller with a null handle, which
  // namescore_pairs_free accepts.
  namescore_pairs* found = new (std::nothrow) namescore_pairs;
  if (found == nullptr) return NAMESCORE_ERROR_MEMORY;
  // The search writes straight into the handle's own member, so handing over the result later
  // means passing on one pointer.
  const Status status = search(&found->found);
  if (status != Status::kOk) {
    // A stopped or failed search may have found some pairs already. They go with the handle, so a
    // caller cannot mistake a partial result for a full one.
    delete found;
    return static_cast<int>(status);
  }
  *pairs = found;
  return NAMESCORE_OK;
}

}  // namespace

extern "C" {

// Trims both texts itself, because SimilarityScore is given them ready to score. The scorer calls
// below pass their texts on untrimmed and leave that step to the matching code.
int32_t namescore_score(const char* a, size_t a_len, const char* b,
                        size_t b_len, int32_t scan_limit) {
  return namescore::SimilarityScore(namescore::Trim(Text(a, a_len)),
                                    namescore::Trim(Text(b, b_len)),
                                    scan_limit);
}

namescore_scorer* namescore_scorer_new(const char* reference, size_t len,
                                       int32_t scan_limit) {
  // If the allocation fails, the nothrow form gives null and no CutoffScorer is constructed, so
  // the caller must test the result before using it.
  return new (std::nothrow) namescore_scorer{
      namescore::matching::CutoffScorer(Text(reference, len), scan_limit)};
}

int32_t namescore_scorer_score(const namescore_scorer* scorer, const char* name,
                               size_t len) {
  return scorer->scorer.Score(Text(name, len));
}

// Scores on the calling thread, one name after another, with no cutoff and no way to stop early.
// scores[i] belongs to names[i], and exactly `count` entries are written. With a count of 0 none
// of the arrays is touched, so they may be null.
void namescore_scorer_score_many(const namescore_scorer* scorer,
                                 const char* const* names, const size_t* lens,
                                 size_t count, int32_t* scores) {
  for (size_t i = 0; i < count; ++i) {
    scores[i] = scorer->scorer.Score(Text(names[i], lens[i]));
  }
}

int32_t namescore_scorer_score_cutoff(const namescore_scorer* scorer,
                                      const char* name, size_t len,
                                      int32_t score_cutoff) {
  return scorer->scorer.ScoreCutoff(Text(name, len), score_cutoff);
}

// Gives the score when it reaches `score_cutoff` and 0 otherwise: a score of 62 comes back as 62
// at a cutoff of 62 and as 0 at 63. A 0 therefore does not tell a low score from a real 0. No
// handle is needed.
int32_t namescore_score_cutoff(const char* a, size_t a_len, const char* b,
                               size_t b_len, int32_t scan_limit,
                               int32_t score_cutoff) {
  return namescore::matching::ScoreCutoff(Text(a, a_len), Text(b, b_len),
                                          scan_limit, score_cutoff);
}

// Here the return value is a status and the results go to `scores`, one for each name in array
// order, with the cutoff applied as in namescore_scorer_score_cutoff.
int namescore_scorer_score_many_cutoff(const namescore_scorer* scorer,
                                       const char* const* names,
                                       const size_t* lens, size_t count,
                                       int32_t score_cutoff, unsigned threads,
                                       namescore_interrupt interrupt,
                                       void* context, int32_t* scores) {
  return static_cast<int>(namescore::matching::ScoreMany(
      scorer->scorer, Names(names, lens, count), score_cutoff,
      RunOf(threads, interrupt, context), scores));
}

// Writes at most `limit` matches, best first, and puts their number in *found. WriterInto wraps
// the caller's array, so the same matching code can fill the C struct. `matches` needs room for
// `limit` entries, or for `count` if that is smaller.
int namescore_scorer_extract(const namescore_scorer* scorer,
                             const char* const* names, const size_t* lens,
                             size_t count, int32_t score_cutoff, size_t limit,
                             unsigned threads, namescore_interrupt interrupt,
                             void* context, namescore_match* matches,
                             size_t* found) {
  return static_cast<int>(namescore::matching::Extract(
      scorer->scorer, Names(names, lens, count), score_cutoff, limit,
      RunOf(threads, interrupt, context),
      namescore::matching::WriterInto(matches), found));
}

// Fills `scores` row by row, one row for each reference, so the cell for reference r and name n is
// r * name_count + n. With 2 references and 3 names the buffer takes 6 bytes, and reference 1 with
// name 2 lands at index 5.
int namescore_cdist(const char* const* references, const size_t* reference_lens,
                    size_t reference_count, const char* const* names,
                    const size_t* name_lens, size_t name_count,
                    int32_t scan_limit, int32_t score_cutoff, unsigned threads,
                    namescore_interrupt interrupt, void* context,
                    uint8_t* scores) {
  return static_cast<int>(namescore::matching::Matrix(
      Names(references, reference_lens, reference_count),
      Names(names, name_lens, name_count), scan_limit, score_cutoff,
      RunOf(threads, interrupt, context), scores));
}

// Since 1.2.

int namescore_names_new(const char* const* names, const size_t* lens,
                        size_t count, unsigned threads,
                        namescore_interrupt interrupt, void* context,
                        namescore_names** list) {
  // Held by a unique_ptr until the names are prepared, so the handle is freed on the way out if
  // Make does not succeed.
  std::unique_ptr<namescore_names> made(new (std::nothrow) namescore_names);
  if (made == nullptr) return NAMESCORE_ERROR_MEMORY;
  const Status status = namescore::matching::PreparedNames::Make(
      Names(names, lens, count), RunOf(threads, interrupt, context),
      &made->names);
  // *list is written on success alone. This differs from the pair searches, which set their output
  // to null first: after a failure here the caller's variable still has its old value, so it must
  // not be taken for a new list.
  if (status == Status::kOk) *list = made.release();
  return static_cast<int>(status);
}

size_t namescore_names_count(const namescore_names* list) {
  return list->names->count();
}

// Returns the bytes without copying them, so the caller must not free the pointer. The length
// comes through *len because a name may contain NUL bytes. `index` must be below
// namescore_names_count.
const char* namescore_names_get(const namescore_names* list, size_t index,
                                size_t* len) {
  const std::string_view name = (*list->names)[index];
  *len = name.size();
  return name.data();
}

// Deleting the handle also destroys the prepared names it owns. Null is accepted, as in the other
// free calls, because delete ignores it.
void namescore_names_free(namescore_names* list) { delete list; }

// Takes the list as const, so one prepared list can serve many scorers and calls. It still belongs
// to the caller and is not freed here.
int namescore_scorer_score_many_names(const namescore_scorer* scorer,
                                      const namescore_names* names,
                                      int32_t score_cutoff, unsigned threads,
                                      namescore_interrupt interrupt,
                                      void* context, int32_t* scores) {
  return static_cast<int>(namescore::matching::ScoreMany(
      scorer->scorer, *names->names, score_cutoff,
      RunOf(threads, interrupt, context), scores));
}

int namescore_scorer_extract_names(const namescore_scorer* scorer,
                                   const namescore_names* names,
                                   int32_t score_cutoff, size_t limit,
                                   unsigned threads,
                                   namescore_interrupt interrupt, void* context,
                                   namescore_match* matches, size_t* found) {
  return static_cast<int>(namescore::matching::Extract(
      scorer->scorer, *names->names, score_cutoff, limit,
      RunOf(threads, interrupt, context),
      namescore::matching::WriterInto(matches), found));
}

// The row layout is that of namescore_cdist, with the row length taken from the count of `names`,
// so `scores` needs the product of the two counts in bytes.
int namescore_cdist_names(const namescore_names* references,
                          const namescore_names* names, int32_t scan_limit,
                          int32_t score_cutoff, unsigned threads,
                          namescore_interrupt interrupt, void* context,
                          uint8_t* scores) {
  return static_cast<int>(namescore::matching::Matrix(
      *references->names, *names->names, scan_limit, score_cutoff,
      RunOf(threads, interrupt, context), scores));
}

int namescore_pairs_above(const char* const* queries, const size_t* query_lens,
                          size_t query_count, const char* const* names,
                          const size_t* name_lens, size_t name_count,
                          int32_t scan_limit, int32_t score_cutoff,
                          unsigned threads, namescore_interrupt interrupt,
                          void* context, namescore_pairs** pairs) {
  // The lambda captures the arguments by reference. That works because SearchInto calls it before
  // returning and does not keep it.
  return SearchInto(pairs, [&](namescore::matching::FoundPairs* found) {
    return namescore::matching::PairsAbove(
        Names(queries, query_lens, query_count),
        Names(names, name_lens, name_count), scan_limit, score_cutoff,
        RunOf(threads, interrupt, context), found);
  });
}

// Compares a list with itself. Each pair appears once, with `query` as the smaller index, ordered
// by query and then by name: three names give at most (0,1), (0,2) and (1,2).
int namescore_duplicates(const char* const* names, const size_t* lens,
                         size_t count, int32_t scan_limit, int32_t score_cutoff,
                         unsigned threads, namescore_interrupt interrupt,
                         void* context, namescore_pairs** pairs) {
  return SearchInto(pairs, [&](namescore::matching::FoundPairs* found) {
    return namescore::matching::Duplicates(
        Names(names, lens, count), scan_limit, score_cutoff,
        RunOf(threads, interrupt, context), found);
  });
}

size_t namescore_pairs_left(const namescore_pairs* pairs) {
  return pairs->found.left();
}

// Moves up to `room` pairs to `out` and returns how many were given. Pairs once taken are not
// given again, so a caller can loop with a small buffer until the result is 0.
size_t namescore_pairs_take(namescore_pairs* pairs, namescore_pair* out,
                            size_t room) {
  return pairs->found.Drain(reinterpret_cast<Pair*>(out), room);
}

void namescore_pairs_free(namescore_pairs* pairs) { delete pairs; }

// Groups answers with a bool and not a Status, so its result is mapped by hand. It takes no thread
// count or interrupt and runs to its end once called.
int namescore_groups(size_t name_count, const size_t* first,
                     const size_t* second, size_t pair_count, size_t* labels) {
  return namescore::matching::Groups(name_count, first, second, pair_count,
                                     labels)
             ? NAMESCORE_OK
             : NAMESCORE_ERROR_INDEX;
}

// Compares a[i] with b[i] only, so 200 rows need 200 bytes where namescore_cdist would need
// 40,000. The single `count` covers both lists, so their lengths cannot disagree.
int namescore_cpdist(const char* const* a, const size_t* a_lens,
                     const char* const* b, const size_t* b_lens, size_t count,
                     int32_t scan_limit, int32_t score_cutoff, unsigned threads,
                     namescore_interrupt interrupt, void* context,
                     uint8_t* scores) {
  return static_cast<int>(namescore::matching::RowWise(
      Names(a, a_lens, count), Names(b, b_lens, count), scan_limit,
      score_cutoff, RunOf(threads, interrupt, context), scores));
}

int namescore_pairs_above_names(const namescore_names* queries,
                                const namescore_names* names,
                                int32_t scan_limit, int32_t score_cutoff,
                                unsigned threads, namescore_interrupt interrupt,
                                void* context, namescore_pairs** pairs) {
  return SearchInto(pairs, [&](namescore::matching::FoundPairs* found) {
    return namescore::matching::PairsAbove(
        *queries->names, *names->names, scan_limit, score_cutoff,
        RunOf(threads, interrupt, context), found);
  });
}

int namescore_duplicates_names(const namescore_names* names, int32_t scan_limit,
                               int32_t score_cutoff, unsigned threads,
                               namescore_interrupt interrupt, void* context,
                               namescore_pairs** pairs) {
  return SearchInto(pairs, [&](namescore::matching::FoundPairs* found) {
    return namescore::matching::Duplicates(
        *names->names, scan_limit, score_cutoff,
        RunOf(threads, interrupt, context), found);
  });
}

int namescore_cpdist_names(const namescore_names* a, const namescore_names* b,
                           int32_t scan_limit, int32_t score_cutoff,
                           unsigned threads, namescore_interrupt interrupt,
                           void* context, uint8_t* scores) {
  // Each prepared list brings its own count, so the two can differ. This is checked before any
  // scoring, and on a mismatch `scores` is left untouched.
  if (a->names->count() != b->names->count()) return NAMESCORE_ERROR_INDEX;
  return static_cast<int>(namescore::matching::RowWise(
      *a->names, *b->names, scan_limit, score_cutoff,
      RunOf(threads, interrupt, context), scores));
}

// The limit is fixed here for the life of the handle, which is why namescore_best_add takes none.
// Null means that the handle could not be allocated.
namescore_best* namescore_best_new(size_t limit) {
  return new (std::nothrow)
      namescore_best{namescore::matching::StreamingBest(limit)};
}

int namescore_best_add(namescore_best* best, const namescore_scorer* scorer,
                       const char* const* names, const size_t* lens,
                       size_t count, int32_t score_cutoff, unsigned threads,
                       namescore_interrupt interrupt, void* context) {
  return static_cast<int>(
      best->best.Add(scorer->scorer, Names(names, lens, count), score_cutoff,
                     RunOf(threads, interrupt, context)));
}

// Tells the caller how much room namescore_best_matches needs. Ask again after each further batch,
// since the number can change.
size_t namescore_best_count(const namescore_best* best) {
  return best->best.count();
}

void namescore_best_matches(const namescore_best* best,
                            namescore_match* matches) {
  // Uses the same writer as the extract calls, so a match is converted to its C form in one way.
  // `matches` must have room for namescore_best_count entries. The handle is only read, so more
  // batches can be added afterwards.
  const namescore::matching::MatchWriter writer =
      namescore::matching::WriterInto(matches);
  for (size_t i = 0; i < best->best.count(); ++i) {
    writer.write(writer.out, i, best->best.matches()[i]);
  }
}

void namescore_best_free(namescore_best* best) { delete best; }

void namescore_scorer_free(namescore_scorer* scorer) { delete scorer; }

const char* namescore_version(void) { return NAMESCORE_VERSION_STRING; }

}  // extern "C"
