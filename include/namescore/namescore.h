/* namescore: the similarity score of the namescore batch tool, for other
 * programs.
 *
 * The score says how much of one text is found again in another, as an
 * integer from 0 to 100. Texts are byte strings of any length; every byte
 * value, the zero byte included, is an ordinary character, and no character
 * set is converted. Case is ignored for A-Z and for the Windows-1251 capitals
 * 0xC0-0xDF. Each function scores exactly as the batch run does: both texts
 * are first trimmed of the bytes 0-32 at their start and their end, and only
 * the first 255 bytes of what is left count. The first text (the reference)
 * is scanned when both are equally long, so the order of the two matters.
 *
 * Preconditions, which the caller must keep (breaking them is undefined):
 * a pointer may be NULL only together with a length of 0, and an array
 * pointer only together with a count of 0; a length is the number of
 * readable bytes behind its pointer; `count` names and lengths are readable
 * and `count` scores writable in namescore_scorer_score_many and
 * namescore_scorer_score_many_cutoff; the sizes of the other bulk calls are
 * given with them; a scorer, a list (namescore_names), a namescore_pairs or
 * a namescore_best is one that the library made and that is not yet freed
 * (the calls that free them alone also take NULL); no array an output of a
 * call is written to overlaps its inputs.
 *
 * Failures: namescore_scorer_new and namescore_best_new return NULL when
 * memory is exhausted. The bulk calls (since 1.1) return NAMESCORE_OK, or
 * an error code when their working memory or a thread could not be had or
 * when the interrupt callback asked them to stop; namescore_groups, when an
 * index is out of range. Nothing else can fail: every other call that
 * scores returns a score from 0 to 100 for any texts, any scan limit (a
 * scan limit of 0 or less scores 0) and any cutoff. No function reads the
 * locale or the environment, prints anything or throws.
 *
 * Threads: every function may be called from any number of threads at once;
 * a scorer may be used by several threads at once, and must not be used
 * while or after it is freed; a namescore_pairs or a namescore_best is used
 * by one thread at a time. A bulk call runs on the calling thread and,
 * when asked for more than one thread, on threads of its own that have all
 * ended when it returns. The interrupt callback must return; on Linux it may
 * instead end the calling thread with pthread_exit: the call then stops and
 * joins its threads and frees its memory as the thread unwinds, and does not
 * return. It must not leave the call any other way (longjmp). On Linux a
 * process may end while a bulk call runs on another thread (main returns,
 * or exit is called): it ends with its own exit status, as the library runs
 * nothing at exit; the call's threads end with the process, and its outputs
 * are left incomplete.
 *
 * Stability: this interface keeps its names, types and meanings for every
 * release with the same major version (the SONAME libnamescore.so.1 for
 * version 1), and a score never changes within a major version. Symbols are
 * versioned: the calls of 1.0 under NAMESCORE_1, each later minor version's
 * new calls under a node of their own (NAMESCORE_1.1, NAMESCORE_1.2); a
 * minor version only adds functions. <namescore/version.h>, included here,
 * gives the header's version as macros (NAMESCORE_VERSION_MAJOR, _MINOR,
 * _PATCH, _STRING and NAMESCORE_VERSION_NUMBER, major * 10000 + minor * 100 +
 * patch).
 *
 * Windows: the functions are those of namescore.dll (declared
 * __declspec(dllimport)); define NAMESCORE_STATIC before including this
 * header to link the static library libnamescore.a instead. Every function,
 * and the interrupt callback, uses the C calling convention, __cdecl, which
 * 32-bit x86 code must call it with. Names are bytes, as elsewhere:
 * Windows-1251 text for the Cyrillic case. */
#ifndef NAMESCORE_NAMESCORE_H_
#define NAMESCORE_NAMESCORE_H_

#include <namescore/version.h>
#include <stddef.h>
#include <stdint.h>

/* NAMESCORE_API and NAMESCORE_CALL mark every function: empty but on
 * Windows. NAMESCORE_BUILDING_LIBRARY is the library's own build. */
#if defined(_WIN32)
#if defined(NAMESCORE_STATIC) || defined(NAMESCORE_BUILDING_LIBRARY)
#define NAMESCORE_API
#else
#define NAMESCORE_API __declspec(dllimport)
#endif
#define NAMESCORE_CALL __cdecl
#else
#define NAMESCORE_API
#define NAMESCORE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The score of text `a` (the reference) and text `b`, scanning chunks from
 * within the first `scan_limit` bytes of the longer text. */
NAMESCORE_API int32_t NAMESCORE_CALL namescore_score(const char* a,
                                                     size_t a_len,
                                                     const char* b,
                                                     size_t b_len,
                                                     int32_t scan_limit);

/* A reference prepared once for scoring many names; opaque. */
typedef struct namescore_scorer namescore_scorer;

/* A scorer for `reference` (copied: the caller's bytes may change or go
 * right after the call) and `scan_limit`, or NULL when memory is exhausted.
 * Free it with namescore_scorer_free. */
NAMESCORE_API namescore_scorer* NAMESCORE_CALL
namescore_scorer_new(const char* reference, size_t len, int32_t scan_limit);

/* Exactly namescore_score(reference, len, name, name_len, scan_limit) for
 * the scorer's reference and scan limit; allocates nothing. */
NAMESCORE_API int32_t NAMESCORE_CALL namescore_scorer_score(
    const namescore_scorer* scorer, const char* name, size_t len);

/* scores[i] = namescore_scorer_score(scorer, names[i], lens[i]) for every i
 * below `count`; allocates nothing. */
NAMESCORE_API void NAMESCORE_CALL namescore_scorer_score_many(
    const namescore_scorer* scorer, const char* const* names,
    const size_t* lens, size_t count, int32_t* scores);

/* Since 1.1. The score of `name` when it is at least `score_cutoff`, else 0:
 * exactly namescore_scorer_score thresholded, but decided without the full
 * score wherever a cheap bound shows it cannot reach the cutoff. A cutoff of
 * 0 or less gives the plain score, one above 100 always 0. Allocates
 * nothing. */
NAMESCORE_API int32_t NAMESCORE_CALL
namescore_scorer_score_cutoff(const namescore_scorer* scorer, const char* name,
                              size_t len, int32_t score_cutoff);

/* Since 1.1. namescore_score(a, a_len, b, b_len, scan_limit) when it is at
 * least `score_cutoff`, else 0, as namescore_scorer_score_cutoff. */
NAMESCORE_API int32_t NAMESCORE_CALL
namescore_score_cutoff(const char* a, size_t a_len, const char* b, size_t b_len,
                       int32_t scan_limit, int32_t score_cutoff);

/* Since 1.1: the results of the bulk calls. On any result but NAMESCORE_OK
 * the outputs hold nothing to rely on; after NAMESCORE_ERROR_MEMORY and
 * NAMESCORE_ERROR_THREADS nothing has been written to them but *found. */
#define NAMESCORE_OK 0
/* The call's working memory could not be had. */
#define NAMESCORE_ERROR_MEMORY 1
/* A thread could not be started. */
#define NAMESCORE_ERROR_THREADS 2
/* The interrupt callback asked to stop. */
#define NAMESCORE_INTERRUPTED 3

/* Since 1.1. Called by the calling thread only, between blocks of work of a
 * bulk call (often enough that a long call stops within a fraction of a
 * second; at least once when there is any work); a non-zero return stops the
 * call, which then returns NAMESCORE_INTERRUPTED. May be NULL: never stop. */
typedef int(NAMESCORE_CALL* namescore_interrupt)(void* context);

/* Since 1.1. One match of namescore_scorer_extract. */
typedef struct namescore_match {
  size_t index; /* of the name in the array */
  int32_t score;
} namescore_match;

/* Since 1.1. scores[i] = namescore_scorer_score_cutoff(scorer, names[i],
 * lens[i], score_cutoff) for every i below `count`, on `threads` threads
 * (0: every core the process may use); the same scores for every thread
 * count. `context` is passed to `interrupt` and to nothing else. */
NAMESCORE_API int NAMESCORE_CALL namescore_scorer_score_many_cutoff(
    const namescore_scorer* scorer, const char* const* names,
    const size_t* lens, size_t count, int32_t score_cutoff, unsigned threads,
    namescore_interrupt interrupt, void* context, int32_t* scores);

/* Since 1.1. The best `limit` names of the array: those whose score
 * (namescore_scorer_score) is at least `score_cutoff` (a cutoff of 0 or less:
 * every name qualifies; above 100: none), best score first, equal scores in
 * array order, written to matches[0 .. *found - 1]; *found = how many, at
 * most `limit` and at most `count`. `matches` has room for the smaller of
 * `limit` and `count`. Threads and interrupt as for
 * namescore_scorer_score_many_cutoff; the same matches for every thread
 * count. On an error *found is 0. */
NAMESCORE_API int NAMESCORE_CALL namescore_scorer_extract(
    const namescore_scorer* scorer, const char* const* names,
    const size_t* lens, size_t count, int32_t score_cutoff, size_t limit,
    unsigned threads, namescore_interrupt interrupt, void* context,
    namescore_match* matches, size_t* found);

/* Since 1.1. The matrix of every reference against every name, row-major,
 * one byte a score: scores[r * name_count + n] =
 * namescore_score_cutoff(references[r], reference_lens[r], names[n],
 * name_lens[n], scan_limit, score_cutoff) for every r below reference_count
 * and n below name_count; `scores` has room for reference_count * name_count
 * bytes. Threads and interrupt as for namescore_scorer_score_many_cutoff;
 * the same scores for every thread count. */
NAMESCORE_API int NAMESCORE_CALL
namescore_cdist(const char* const* references, const size_t* reference_lens,
                size_t reference_count, const char* const* names,
                const size_t* name_lens, size_t name_count, int32_t scan_limit,
                int32_t score_cutoff, unsigned threads,
                namescore_interrupt interrupt, void* context, uint8_t* scores);

/* Since 1.2. A list of names prepared once for many searches; opaque. It
 * holds a copy of each name and, per name, what decides without reading the
 * name whether its score can reach a cutoff (about 29 bytes a name besides
 * the names' own bytes), for any reference and scan limit. Immutable: any
 * number of threads may use one list at once. */
typedef struct namescore_names namescore_names;

/* Since 1.2. Makes the list of names[0 .. count - 1] (copied: the caller's
 * bytes may change or go right after the call) on `threads` threads (0:
 * every core the process may use). NAMESCORE_OK and *list, to be freed
 * with namescore_names_free; or NAMESCORE_ERROR_MEMORY,
 * NAMESCORE_ERROR_THREADS or NAMESCORE_INTERRUPTED (the interrupt as for
 * the bulk calls) and *list untouched. */
NAMESCORE_API int NAMESCORE_CALL
namescore_names_new(const char* const* names, const size_t* lens, size_t count,
                    unsigned threads, namescore_interrupt interrupt,
                    void* context, namescore_names** list);

/* Since 1.2. How many names the list holds. */
NAMESCORE_API size_t NAMESCORE_CALL
namescore_names_count(const namescore_names* list);

/* Since 1.2. Name `index` (below the count) exactly as it was given: its
 * bytes, never NULL, valid until the list is freed, and *len its length. */
NAMESCORE_API const char* NAMESCORE_CALL
namescore_names_get(const namescore_names* list, size_t index, size_t* len);

/* Since 1.2. Frees a list made by namescore_names_new; NULL is ignored. */
NAMESCORE_API void NAMESCORE_CALL namescore_names_free(namescore_names* list);

/* Since 1.2. namescore_scorer_score_many_cutoff over the names of a list:
 * the same scores, in the list's order, `scores` with room for its count.
 * Most names are passed over without being read. */
NAMESCORE_API int NAMESCORE_CALL namescore_scorer_score_many_names(
    const namescore_scorer* scorer, const namescore_names* names,
    int32_t score_cutoff, unsigned threads, namescore_interrupt interrupt,
    void* context, int32_t* scores);

/* Since 1.2. namescore_scorer_extract over the names of a list: the same
 * matches, their indices those of the list; `matches` has room for the
 * smaller of `limit` and the list's count. */
NAMESCORE_API int NAMESCORE_CALL namescore_scorer_extract_names(
    const namescore_scorer* scorer, const namescore_names* names,
    int32_t score_cutoff, size_t limit, unsigned threads,
    namescore_interrupt interrupt, void* context, namescore_match* matches,
    size_t* found);

/* Since 1.2. namescore_cdist of every name of `references` against every
 * name of `names`, both lists: the same matrix, row-major, `scores` with
 * room for the product of their counts. */
NAMESCORE_API int NAMESCORE_CALL namescore_cdist_names(
    const namescore_names* references, const namescore_names* names,
    int32_t scan_limit, int32_t score_cutoff, unsigned threads,
    namescore_interrupt interrupt, void* context, uint8_t* scores);

/* Since 1.2: pairs above a cutoff, duplicates, groups, row-wise scores and
 * the best matches of a list given a block at a time. */

/* Since 1.2. An index is not below the count of names it indexes. */
#define NAMESCORE_ERROR_INDEX 4

/* Since 1.2. One pair of namescore_pairs_above or namescore_duplicates: the
 * index of the query (the reference) and of the name, and their score. */
typedef struct namescore_pair {
  size_t query;
  size_t name;
  int32_t score;
} namescore_pair;

/* Since 1.2. The pairs that a call found, held by the library until the
 * caller has taken them; opaque. */
typedef struct namescore_pairs namescore_pairs;

/* Since 1.2. Every pair (q, n) of a query and a name whose score
 * namescore_score_cutoff(queries[q], query_lens[q], names[n], name_lens[n],
 * scan_limit, score_cutoff) reaches the cutoff (a cutoff below 1 counts as
 * 1: no pair of score 0; above 100: none), in the order of q, then n, into
 * a new *pairs that the caller takes them from (namescore_pairs_take) and
 * frees (namescore_pairs_free). No matrix is made: the memory grows with
 * the pairs found, about 24 bytes each. Threads and interrupt as for
 * namescore_scorer_score_many_cutoff; the same pairs for every thread
 * count. On an error *pairs is NULL. */
NAMESCORE_API int NAMESCORE_CALL namescore_pairs_above(
    const char* const* queries, const size_t* query_lens, size_t query_count,
    const char* const* names, const size_t* name_lens, size_t name_count,
    int32_t scan_limit, int32_t score_cutoff, unsigned threads,
    namescore_interrupt interrupt, void* context, namescore_pairs** pairs);

/* Since 1.2. The duplicates within one list: every pair (i, j) with i < j
 * whose score with names[i] as the reference (query = i, name = j) reaches
 * the cutoff, each unordered pair scored once, in the order of i, then j;
 * otherwise as namescore_pairs_above. The reference is scanned when the two
 * names are equally long, so that the score of such a pair can depend on
 * which comes first: the earlier name is the reference, as a caller that
 * scores the list against itself keeps the pairs above the diagonal. */
NAMESCORE_API int NAMESCORE_CALL namescore_duplicates(
    const char* const* names, const size_t* lens, size_t count,
    int32_t scan_limit, int32_t score_cutoff, unsigned threads,
    namescore_interrupt interrupt, void* context, namescore_pairs** pairs);

/* Since 1.2. How many pairs are yet to be taken from `pairs`. */
NAMESCORE_API size_t NAMESCORE_CALL
namescore_pairs_left(const namescore_pairs* pairs);

/* Since 1.2. Copies the next pairs in order, at most `room` of them, to
 * out[0 ..], frees the memory they took, and returns how many (0 once
 * every pair has been taken). Allocates nothing. */
NAMESCORE_API size_t NAMESCORE_CALL namescore_pairs_take(namescore_pairs* pairs,
                                                         namescore_pair* out,
                                                         size_t room);

/* Since 1.2. Frees the pairs and what is left of them; NULL is ignored. */
NAMESCORE_API void NAMESCORE_CALL namescore_pairs_free(namescore_pairs* pairs);

/* Since 1.2. The groups that pairs link (the connected components of a
 * graph whose edges are the pairs (first[p], second[p]), in any order):
 * labels[i] = the smallest index of the names in the group of name i, for
 * every i below name_count; a name of no pair is a group of its own, with
 * its own index. With the pairs of namescore_duplicates it tells which
 * names are the same. NAMESCORE_OK, or NAMESCORE_ERROR_INDEX when an index
 * is not below name_count, and then `labels` holds nothing to rely on.
 * Allocates nothing. */
NAMESCORE_API int NAMESCORE_CALL namescore_groups(size_t name_count,
                                                  const size_t* first,
                                                  const size_t* second,
                                                  size_t pair_count,
                                                  size_t* labels);

/* Since 1.2. Row by row: scores[i] = namescore_score_cutoff(a[i],
 * a_lens[i], b[i], b_lens[i], scan_limit, score_cutoff) for every i below
 * `count`, one byte a score. Threads and interrupt as for
 * namescore_scorer_score_many_cutoff; the same scores for every thread
 * count. */
NAMESCORE_API int NAMESCORE_CALL
namescore_cpdist(const char* const* a, const size_t* a_lens,
                 const char* const* b, const size_t* b_lens, size_t count,
                 int32_t scan_limit, int32_t score_cutoff, unsigned threads,
                 namescore_interrupt interrupt, void* context, uint8_t* scores);

/* Since 1.2. namescore_pairs_above of two lists prepared once: the same
 * pairs, their indices those of the lists. Most pairs are passed over
 * without reading the name, so that one list searched again and again
 * costs a fraction of the plain call. */
NAMESCORE_API int NAMESCORE_CALL namescore_pairs_above_names(
    const namescore_names* queries, const namescore_names* names,
    int32_t scan_limit, int32_t score_cutoff, unsigned threads,
    namescore_interrupt interrupt, void* context, namescore_pairs** pairs);

/* Since 1.2. namescore_duplicates within a list prepared once: the same
 * pairs, most of them passed over without reading the name. */
NAMESCORE_API int NAMESCORE_CALL namescore_duplicates_names(
    const namescore_names* names, int32_t scan_limit, int32_t score_cutoff,
    unsigned threads, namescore_interrupt interrupt, void* context,
    namescore_pairs** pairs);

/* Since 1.2. namescore_cpdist of two lists prepared once, row i pairing
 * name i of `a` with name i of `b`: the same scores, `scores` with room for
 * the lists' count. Lists of different counts give NAMESCORE_ERROR_INDEX
 * and no score. */
NAMESCORE_API int NAMESCORE_CALL namescore_cpdist_names(
    const namescore_names* a, const namescore_names* b, int32_t scan_limit,
    int32_t score_cutoff, unsigned threads, namescore_interrupt interrupt,
    void* context, uint8_t* scores);

/* Since 1.2. The best matches of a list given a block at a time: only the
 * best `limit` of the names added so far are held, never every name or
 * score; opaque. */
typedef struct namescore_best namescore_best;

/* Since 1.2. An empty namescore_best that keeps at most `limit` matches, or
 * NULL when memory is exhausted. Free it with namescore_best_free. */
NAMESCORE_API namescore_best* NAMESCORE_CALL namescore_best_new(size_t limit);

/* Since 1.2. Scores the next `count` names of the list with `scorer` (the
 * first has the index of the count of names added before) and keeps the
 * best `limit` of every name added so far, as namescore_scorer_extract
 * would for the whole list: score at least `score_cutoff`, best score
 * first, equal scores in list order. Once `limit` matches are held, a name
 * must beat the worst of them, which spares most of the scoring. Threads
 * and interrupt as for namescore_scorer_score_many_cutoff; the same matches
 * for every thread count and every split of the list into blocks. On an
 * error nothing changes: the names count as not added. */
NAMESCORE_API int NAMESCORE_CALL
namescore_best_add(namescore_best* best, const namescore_scorer* scorer,
                   const char* const* names, const size_t* lens, size_t count,
                   int32_t score_cutoff, unsigned threads,
                   namescore_interrupt interrupt, void* context);

/* Since 1.2. How many matches `best` holds: at most its limit. */
NAMESCORE_API size_t NAMESCORE_CALL
namescore_best_count(const namescore_best* best);

/* Since 1.2. The matches held, best first, to matches[0 ..
 * namescore_best_count(best) - 1]. Allocates nothing. */
NAMESCORE_API void NAMESCORE_CALL
namescore_best_matches(const namescore_best* best, namescore_match* matches);

/* Since 1.2. Frees `best`; NULL is ignored. */
NAMESCORE_API void NAMESCORE_CALL namescore_best_free(namescore_best* best);

/* Frees a scorer made by namescore_scorer_new; NULL is ignored. */
NAMESCORE_API void NAMESCORE_CALL
namescore_scorer_free(namescore_scorer* scorer);

/* The library's version, "major.minor.patch"; a static string. */
NAMESCORE_API const char* NAMESCORE_CALL namescore_version(void);

#ifdef __cplusplus
}
#endif

#endif /* NAMESCORE_NAMESCORE_H_ */
