/* A program that uses the installed namescore library: scores each line of
 * standard input (LF ends a line, CR is dropped) against the reference given
 * as its first argument, with the scan limit given as its second, and
 * prints one score per line. Every score is taken three ways (the one-shot
 * call, a scorer, a scorer over the whole list), which must agree; the bulk
 * calls of 1.1 (the list with a cutoff on every core, the best three names,
 * the reference's row of a matrix) must agree with them too, and so must
 * those of 1.2 on a list of the names prepared once, and the other calls
 * of 1.2 (the pairs above a cutoff, the duplicates and their groups, the
 * rows against the reference, the best three taken two names at a time).
 * `consumer --version` prints the library's version, and fails when the
 * version macros of the header it was built with tell another one.
 *
 * Three more modes read the reference as the first line of standard input
 * and the names as the lines after it, so that every byte comes through:
 *   consumer --bulk <threads> <scan limit>   prints what each bulk call
 *       gives on that many threads, for comparison with other builds;
 *   consumer --interrupt <scan limit>        checks that an interrupt
 *       callback stops each bulk call on 1, 2 and 8 threads;
 *   consumer --memory <scan limit>           checks that a call whose
 *       working memory cannot be had says so and writes nothing.
 * Each of the last two prints one line when all is as documented and names
 * what is not on standard error, with exit code 1. */
#include <namescore/namescore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct lines {
  char** texts;
  size_t* lengths;
  size_t count;
};

static void* grown(void* block, size_t size) {
  void* bigger = realloc(block, size);
  if (bigger == NULL) {
    fputs("consumer: out of memory\n", stderr);
    exit(2);
  }
  return bigger;
}

static void add_line(struct lines* lines, const char* text, size_t length) {
  char* copy = (char*)grown(NULL, length + 1);
  memcpy(copy, text, length);
  lines->texts =
      (char**)grown(lines->texts, (lines->count + 1) * sizeof(char*));
  lines->lengths =
      (size_t*)grown(lines->lengths, (lines->count + 1) * sizeof(size_t));
  lines->texts[lines->count] = copy;
  lines->lengths[lines->count] = length;
  ++lines->count;
}

static struct lines read_lines(FILE* in) {
  struct lines lines = {NULL, NULL, 0};
  char* line = NULL;
  size_t length = 0;
  size_t capacity = 0;
  int c;
  int pending = 0;
  while ((c = getc(in)) != EOF) {
    pending = 1;
    if (c == '\n') {
      add_line(&lines, line, length);
      length = 0;
      pending = 0;
    } else if (c != '\r') {
      if (length == capacity) {
        capacity = capacity * 2 + 64;
        line = (char*)grown(line, capacity);
      }
      line[length++] = (char)c;
    }
  }
  if (pending) add_line(&lines, line, length);
  free(line);
  return lines;
}

/* Whether the bulk calls give what the scores of the whole list say; names
 * on standard error what does not. */
static int bulk_calls_agree(const namescore_scorer* scorer,
                            const char* reference, int32_t scan_limit,
                            const struct lines* names, const int32_t* scores) {
  const char* const* texts = (const char* const*)names->texts;
  int32_t* cut = (int32_t*)grown(NULL, (names->count + 1) * sizeof(int32_t));
  uint8_t* row = (uint8_t*)grown(NULL, names->count + 1);
  size_t reference_length = strlen(reference);
  namescore_match best[3];
  size_t found = 99;
  size_t wanted = names->count < 3 ? names->count : 3;
  size_t i;
  size_t m;
  int agree = 1;
  if (namescore_scorer_score_many_cutoff(scorer, texts, names->lengths,
                                         names->count, 50, 0, NULL, NULL,
                                         cut) != NAMESCORE_OK ||
      namescore_scorer_extract(scorer, texts, names->lengths, names->count, 0,
                               3, 0, NULL, NULL, best,
                               &found) != NAMESCORE_OK ||
      namescore_cdist(&reference, &reference_length, 1, texts, names->lengths,
                      names->count, scan_limit, 0, 0, NULL, NULL,
                      row) != NAMESCORE_OK) {
    fputs("consumer: a bulk call failed\n", stderr);
    agree = 0;
  } else {
    for (i = 0; i < names->count; ++i) {
      if (cut[i] != (scores[i] >= 50 ? scores[i] : 0) || row[i] != scores[i]) {
        fprintf(stderr, "consumer: line %lu: cutoff %ld, matrix %d\n",
                (unsigned long)(i + 1), (long)cut[i], (int)row[i]);
        agree = 0;
      }
    }
    if (found != wanted) agree = 0;
    /* Each match beats every name after it in the list order of equals and
     * is beaten by none that is left out. */
    for (m = 0; agree && m < found; ++m) {
      if (best[m].index >= names->count ||
          best[m].score != scores[best[m].index]) {
        agree = 0;
        break;
      }
      for (i = 0; i < names->count; ++i) {
        size_t k;
        int taken = 0;
        for (k = 0; k <= m; ++k) taken |= best[k].index == i;
        if (!taken && (scores[i] > best[m].score ||
                       (scores[i] == best[m].score && i < best[m].index))) {
          agree = 0;
        }
      }
    }
    if (!agree) fputs("consumer: the best three are not the best\n", stderr);
  }
  free(cut);
  free(row);
  return agree;
}

/* Whether the calls of 1.2 on a prepared list give what the 1.1 calls give
 * on the plain list; names on standard error what does not. */
static int prepared_calls_agree(const namescore_scorer* scorer,
                                const char* reference, int32_t scan_limit,
                                const struct lines* names) {
  const char* const* texts = (const char* const*)names->texts;
  size_t count = names->count;
  int32_t* plain = (int32_t*)grown(NULL, (count + 1) * sizeof(int32_t));
  int32_t* prepared = (int32_t*)grown(NULL, (count + 1) * sizeof(int32_t));
  uint8_t* plain_row = (uint8_t*)grown(NULL, count + 1);
  uint8_t* prepared_row = (uint8_t*)grown(NULL, count + 1);
  size_t reference_length = strlen(reference);
  namescore_names* list = NULL;
  namescore_names* references = NULL;
  namescore_match plain_best[3];
  namescore_match prepared_best[3];
  size_t plain_found = 0;
  size_t prepared_found = 0;
  size_t i;
  int agree = 1;
  if (namescore_names_new(texts, names->lengths, count, 0, NULL, NULL, &list) !=
          NAMESCORE_OK ||
      namescore_names_new(&reference, &reference_length, 1, 1, NULL, NULL,
                          &references) != NAMESCORE_OK ||
      namescore_scorer_score_many_cutoff(scorer, texts, names->lengths, count,
                                         80, 1, NULL, NULL,
                                         plain) != NAMESCORE_OK ||
      namescore_scorer_score_many_names(scorer, list, 80, 0, NULL, NULL,
                                        prepared) != NAMESCORE_OK ||
      namescore_scorer_extract(scorer, texts, names->lengths, count, 60, 3, 1,
                               NULL, NULL, plain_best,
                               &plain_found) != NAMESCORE_OK ||
      namescore_scorer_extract_names(scorer, list, 60, 3, 0, NULL, NULL,
                                     prepared_best,
                                     &prepared_found) != NAMESCORE_OK ||
      namescore_cdist(&reference, &reference_length, 1, texts, names->lengths,
                      count, scan_limit, 80, 1, NULL, NULL,
                      plain_row) != NAMESCORE_OK ||
      namescore_cdist_names(references, list, scan_limit, 80, 0, NULL, NULL,
                            prepared_row) != NAMESCORE_OK) {
    fputs("consumer: a call on a prepared list failed\n", stderr);
    agree = 0;
  } else {
    if (namescore_names_count(list) != count) agree = 0;
    for (i = 0; i < count; ++i) {
      size_t length = 0;
      const char* name = namescore_names_get(list, i, &length);
      if (length != names->lengths[i] ||
          memcmp(name, names->texts[i], length) != 0 ||
          plain[i] != prepared[i] || plain_row[i] != prepared_row[i]) {
        fprintf(stderr, "consumer: line %lu differs on the prepared list\n",
                (unsigned long)(i + 1));
        agree = 0;
      }
    }
    if (plain_found != prepared_found) agree = 0;
    for (i = 0; agree && i < plain_found; ++i) {
      if (plain_best[i].index != prepared_best[i].index ||
          plain_best[i].score != prepared_best[i].score) {
        agree = 0;
      }
    }
    if (!agree) fputs("consumer: the prepared list's results differ\n", stderr);
  }
  namescore_names_free(list);
  namescore_names_free(references);
  namescore_names_free(NULL);
  free(plain);
  free(prepared);
  free(plain_row);
  free(prepared_row);
  return agree;
}

/* Whether the pair and row calls on prepared lists give what the plain
 * calls gave: the duplicates (first[p], second[p]) above 50 of the names,
 * and the reference's scores. */
static int prepared_pairs_agree(const char* reference, int32_t scan_limit,
                                const struct lines* names,
                                const int32_t* scores, const size_t* first,
                                const size_t* second, size_t found) {
  const char* const* texts = (const char* const*)names->texts;
  size_t count = names->count;
  size_t reference_length = strlen(reference);
  namescore_names* list = NULL;
  namescore_names* query = NULL;
  namescore_names* same = NULL;
  namescore_pairs* pairs = NULL;
  namescore_pair taken;
  uint8_t* rows = (uint8_t*)grown(NULL, count + 1);
  const char** repeated =
      (const char**)grown(NULL, (count + 1) * sizeof(char*));
  size_t* repeated_lengths = (size_t*)grown(NULL, (count + 1) * sizeof(size_t));
  size_t i;
  size_t p = 0;
  int agree = 1;
  for (i = 0; i < count; ++i) {
    repeated[i] = reference;
    repeated_lengths[i] = reference_length;
  }
  if (namescore_names_new(texts, names->lengths, count, 0, NULL, NULL, &list) !=
          NAMESCORE_OK ||
      namescore_names_new(&reference, &reference_length, 1, 1, NULL, NULL,
                          &query) != NAMESCORE_OK ||
      namescore_names_new(repeated, repeated_lengths, count, 1, NULL, NULL,
                          &same) != NAMESCORE_OK) {
    agree = 0;
  }
  if (agree && namescore_duplicates_names(list, scan_limit, 50, 2, NULL, NULL,
                                          &pairs) == NAMESCORE_OK) {
    while (namescore_pairs_take(pairs, &taken, 1) == 1) {
      if (p >= found || taken.query != first[p] || taken.name != second[p]) {
        agree = 0;
      }
      ++p;
    }
    if (p != found) agree = 0;
    namescore_pairs_free(pairs);
  } else {
    agree = 0;
  }
  if (agree && namescore_pairs_above_names(query, list, scan_limit, 50, 0, NULL,
                                           NULL, &pairs) == NAMESCORE_OK) {
    for (i = 0; i < count; ++i) {
      if (scores[i] < 50) continue;
      if (namescore_pairs_take(pairs, &taken, 1) != 1 || taken.name != i ||
          taken.score != scores[i]) {
        agree = 0;
      }
    }
    if (namescore_pairs_left(pairs) != 0) agree = 0;
    namescore_pairs_free(pairs);
  } else {
    agree = 0;
  }
  if (agree && namescore_cpdist_names(same, list, scan_limit, 0, 0, NULL, NULL,
                                      rows) == NAMESCORE_OK) {
    for (i = 0; i < count; ++i) {
      if (rows[i] != scores[i]) agree = 0;
    }
  } else {
    agree = 0;
  }
  if (!agree) {
    fputs("consumer: the pairs and rows of prepared lists differ\n", stderr);
  }
  namescore_names_free(same);
  namescore_names_free(query);
  namescore_names_free(list);
  free(repeated);
  free(repeated_lengths);
  free(rows);
  return agree;
}

/* Whether the calls of 1.2 give what the scores of the whole list say;
 * names on standard error what does not. */
static int calls_of_1_2_agree(const namescore_scorer* scorer,
                              const char* reference, int32_t scan_limit,
                              const struct lines* names,
                              const int32_t* scores) {
  const char* const* texts = (const char* const*)names->texts;
  size_t count = names->count;
  size_t reference_length = strlen(reference);
  namescore_pairs* pairs = NULL;
  namescore_pair taken[2];
  const char** references =
      (const char**)grown(NULL, (count + 1) * sizeof(char*));
  size_t* reference_lengths =
      (size_t*)grown(NULL, (count + 1) * sizeof(size_t));
  size_t* first = (size_t*)grown(NULL, (count * count + 1) * sizeof(size_t));
  size_t* second = (size_t*)grown(NULL, (count * count + 1) * sizeof(size_t));
  size_t* labels = (size_t*)grown(NULL, (count + 1) * sizeof(size_t));
  uint8_t* rows = (uint8_t*)grown(NULL, count + 1);
  namescore_match held[3];
  namescore_match whole[3];
  size_t found = 0;
  size_t expected = 0;
  size_t given;
  size_t i;
  size_t j;
  size_t p;
  int agree = 1;
  namescore_best* best = namescore_best_new(3);
  for (i = 0; i < count; ++i) {
    references[i] = reference;
    reference_lengths[i] = reference_length;
  }
  /* The pairs of the reference above 50: those of its scores, in order. */
  if (namescore_pairs_above(&reference, &reference_length, 1, texts,
                            names->lengths, count, scan_limit, 50, 0, NULL,
                            NULL, &pairs) != NAMESCORE_OK) {
    agree = 0;
  } else {
    for (i = 0; i < count && agree; ++i) {
      if (scores[i] < 50) continue;
      given = namescore_pairs_take(pairs, taken, 1);
      if (given != 1 || taken[0].query != 0 || taken[0].name != i ||
          taken[0].score != scores[i]) {
        agree = 0;
      }
    }
    if (namescore_pairs_left(pairs) != 0 ||
        namescore_pairs_take(pairs, taken, 2) != 0) {
      agree = 0;
    }
    namescore_pairs_free(pairs);
  }
  if (!agree)
    fputs("consumer: the pairs are not the scores above 50\n", stderr);
  /* The duplicates above 50: each pair once, earlier name first. */
  if (agree &&
      namescore_duplicates(texts, names->lengths, count, scan_limit, 50, 2,
                           NULL, NULL, &pairs) != NAMESCORE_OK) {
    agree = 0;
  } else if (agree) {
    for (i = 0; i < count; ++i) {
      for (j = i + 1; j < count; ++j) {
        expected +=
            namescore_score_cutoff(texts[i], names->lengths[i], texts[j],
                                   names->lengths[j], scan_limit, 50) != 0;
      }
    }
    while ((given = namescore_pairs_take(pairs, taken, 2)) > 0) {
      for (p = 0; p < given; ++p) {
        if (taken[p].query >= taken[p].name || taken[p].name >= count ||
            (found > 0 && (taken[p].query < first[found - 1] ||
                           (taken[p].query == first[found - 1] &&
                            taken[p].name <= second[found - 1]))) ||
            taken[p].score !=
                namescore_score_cutoff(
                    texts[taken[p].query], names->lengths[taken[p].query],
                    texts[taken[p].name], names->lengths[taken[p].name],
                    scan_limit, 50)) {
          agree = 0;
        }
        first[found] = taken[p].query;
        second[found] = taken[p].name;
        ++found;
      }
    }
    namescore_pairs_free(pairs);
    if (found != expected) agree = 0;
    if (!agree) fputs("consumer: the duplicates are not the pairs\n", stderr);
  }
  /* Their groups: linked names share the smallest index of the group. */
  if (agree) {
    if (namescore_groups(count, first, second, found, labels) != NAMESCORE_OK ||
        (count > 0 && namescore_groups(count, first, &count, 1, labels) !=
                          NAMESCORE_ERROR_INDEX) ||
        namescore_groups(count, first, second, found, labels) != NAMESCORE_OK) {
      agree = 0;
    }
    for (p = 0; p < found; ++p) {
      if (labels[first[p]] != labels[second[p]]) agree = 0;
    }
    for (i = 0; i < count; ++i) {
      if (labels[i] > i || labels[labels[i]] != labels[i]) agree = 0;
    }
    if (!agree) fputs("consumer: the groups do not hold the pairs\n", stderr);
  }
  if (agree && !prepared_pairs_agree(reference, scan_limit, names, scores,
                                     first, second, found)) {
    agree = 0;
  }
  /* The reference against each name, row by row. */
  if (namescore_cpdist(references, reference_lengths, texts, names->lengths,
                       count, scan_limit, 0, 0, NULL, NULL,
                       rows) != NAMESCORE_OK) {
    agree = 0;
  } else {
    for (i = 0; i < count; ++i) {
      if (rows[i] != scores[i]) agree = 0;
    }
  }
  if (!agree) fputs("consumer: the rows are not the scores\n", stderr);
  /* The best three, two names at a time, as of the whole list at once. */
  if (best == NULL ||
      namescore_scorer_extract(scorer, texts, names->lengths, count, 0, 3, 1,
                               NULL, NULL, whole, &found) != NAMESCORE_OK) {
    agree = 0;
  } else {
    for (i = 0; i < count && agree; i += 2) {
      if (namescore_best_add(best, scorer, texts + i, names->lengths + i,
                             count - i < 2 ? count - i : 2, 0, 1, NULL,
                             NULL) != NAMESCORE_OK) {
        agree = 0;
      }
    }
    if (agree && namescore_best_count(best) != found) agree = 0;
    if (agree) {
      namescore_best_matches(best, held);
      for (i = 0; i < found; ++i) {
        if (held[i].index != whole[i].index ||
            held[i].score != whole[i].score) {
          agree = 0;
        }
      }
    }
    if (!agree)
      fputs("consumer: the best by blocks are not the best\n", stderr);
  }
  namescore_best_free(best);
  free(references);
  free(reference_lengths);
  free(first);
  free(second);
  free(labels);
  free(rows);
  return agree;
}

/* The lines of standard input after the first, which goes to *reference. */
static struct lines read_reference_and_names(struct lines* reference) {
  struct lines all = read_lines(stdin);
  struct lines names = all;
  reference->texts = all.texts;
  reference->lengths = all.lengths;
  reference->count = all.count > 0 ? 1 : 0;
  if (all.count == 0) add_line(reference, "", 0);
  names.texts = all.texts + reference->count;
  names.lengths = all.lengths + reference->count;
  names.count = all.count - reference->count;
  return names;
}

static const unsigned kThreadCounts[] = {1, 2, 8};

/* Prints what every bulk call gives for the names on `threads` threads. */
static int print_bulk_calls(const char* reference, size_t reference_length,
                            int32_t scan_limit, const struct lines* names,
                            unsigned threads) {
  static const int32_t kCutoffs[] = {0, 50, 90};
  static const struct {
    int32_t cutoff;
    size_t limit;
  } kExtracts[] = {/* a limit of (size_t)-1, every name, prints as 0 */
                   {0, 1},
                   {0, 10},
                   {80, 10},
                   {0, (size_t)-1},
                   {101, 5}};
  const char* const* texts = (const char* const*)names->texts;
  const char* references[3];
  size_t reference_lengths[3];
  size_t count = names->count;
  size_t rows = 1;
  int32_t* scores = (int32_t*)grown(NULL, (count + 1) * sizeof(int32_t));
  namescore_match* best =
      (namescore_match*)grown(NULL, (count + 1) * sizeof(namescore_match));
  uint8_t* matrix = (uint8_t*)grown(NULL, 3 * count + 1);
  namescore_scorer* scorer =
      namescore_scorer_new(reference, reference_length, scan_limit);
  size_t i;
  size_t k;
  int status = 0;
  if (scorer == NULL) return 1;
  references[0] = reference;
  reference_lengths[0] = reference_length;
  for (; rows < 3 && rows <= count; ++rows) {
    references[rows] = texts[rows - 1];
    reference_lengths[rows] = names->lengths[rows - 1];
  }
  for (k = 0; k < sizeof(kCutoffs) / sizeof(kCutoffs[0]); ++k) {
    status |= namescore_scorer_score_many_cutoff(scorer, texts, names->lengths,
                                                 count, kCutoffs[k], threads,
                                                 NULL, NULL, scores);
    printf("score_many_cutoff %ld\n", (long)kCutoffs[k]);
    for (i = 0; i < count; ++i) printf("%ld\n", (long)scores[i]);
  }
  for (k = 0; k < sizeof(kExtracts) / sizeof(kExtracts[0]); ++k) {
    size_t found = 99;
    status |= namescore_scorer_extract(scorer, texts, names->lengths, count,
                                       kExtracts[k].cutoff, kExtracts[k].limit,
                                       threads, NULL, NULL, best, &found);
    printf("extract %ld %lu: %lu\n", (long)kExtracts[k].cutoff,
           kExtracts[k].limit == (size_t)-1 ? 0ul
                                            : (unsigned long)kExtracts[k].limit,
           (unsigned long)found);
    for (i = 0; i < found; ++i) {
      printf("%lu %ld\n", (unsigned long)best[i].index, (long)best[i].score);
    }
  }
  for (k = 0; k < 2; ++k) {
    const int32_t cutoff = k == 0 ? 0 : 60;
    status |= namescore_cdist(references, reference_lengths, rows, texts,
                              names->lengths, count, scan_limit, cutoff,
                              threads, NULL, NULL, matrix);
    printf("cdist %ld\n", (long)cutoff);
    for (i = 0; i < rows * count; ++i) printf("%d\n", (int)matrix[i]);
  }
  namescore_scorer_free(scorer);
  free(scores);
  free(best);
  free(matrix);
  return status != 0;
}

/* An interrupt callback that asks to stop at its `stop_at`-th call (never
 * for 0) and counts its calls. */
struct interrupt_count {
  unsigned stop_at;
  unsigned asked;
};

static int NAMESCORE_CALL interrupt_at(void* context) {
  struct interrupt_count* count = (struct interrupt_count*)context;
  ++count->asked;
  return count->stop_at != 0 && count->asked >= count->stop_at;
}

/* Runs bulk call `call` (0 score_many_cutoff, 1 extract, 2 cdist) over the
 * names on `threads` threads with `interrupt`, and returns its result;
 * *found is extract's. */
static int bulk_call(int call, const namescore_scorer* scorer,
                     const char* reference, size_t reference_length,
                     int32_t scan_limit, const struct lines* names,
                     unsigned threads, namescore_interrupt interrupt,
                     void* context, int32_t* scores, namescore_match* best,
                     size_t* found) {
  const char* const* texts = (const char* const*)names->texts;
  switch (call) {
    case 0:
      return namescore_scorer_score_many_cutoff(scorer, texts, names->lengths,
                                                names->count, 0, threads,
                                                interrupt, context, scores);
    case 1:
      return namescore_scorer_extract(scorer, texts, names->lengths,
                                      names->count, 0, names->count, threads,
                                      interrupt, context, best, found);
    default:
      return namescore_cdist(&reference, &reference_length, 1, texts,
                             names->lengths, names->count, scan_limit, 0,
                             threads, interrupt, context, (uint8_t*)scores);
  }
}

static const char* const kCallNames[] = {"namescore_scorer_score_many_cutoff",
                                         "namescore_scorer_extract",
                                         "namescore_cdist"};

/* Whether each bulk call on 1, 2 and 8 threads is stopped by a callback
 * that asks to stop at its first call, and on one thread over 10^4 names
 * (many blocks of work) at its third, and is not by one that never does
 * (which is asked at least once). */
static int interrupts_stop(const char* reference, size_t reference_length,
                           int32_t scan_limit, const struct lines* names) {
  namescore_scorer* scorer =
      namescore_scorer_new(reference, reference_length, scan_limit);
  int32_t* scores = (int32_t*)grown(NULL, (names->count + 1) * sizeof(int32_t));
  namescore_match* best = (namescore_match*)grown(
      NULL, (names->count + 1) * sizeof(namescore_match));
  int ok = scorer != NULL;
  int call;
  size_t t;
  unsigned stop_at;
  for (call = 0; ok && call < 3; ++call) {
    for (t = 0; t < sizeof(kThreadCounts) / sizeof(kThreadCounts[0]); ++t) {
      for (stop_at = 0; stop_at <= 3; ++stop_at) {
        struct interrupt_count count;
        size_t found = 99;
        int expected = stop_at == 0 ? NAMESCORE_OK : NAMESCORE_INTERRUPTED;
        int result;
        if (stop_at == 2 ||
            (stop_at == 3 && (kThreadCounts[t] != 1 || names->count < 10000))) {
          continue;
        }
        count.stop_at = stop_at;
        count.asked = 0;
        result = bulk_call(call, scorer, reference, reference_length,
                           scan_limit, names, kThreadCounts[t], interrupt_at,
                           &count, scores, best, &found);
        if (result != expected || count.asked < (stop_at ? stop_at : 1) ||
            (call == 1 && result != NAMESCORE_OK && found != 0)) {
          fprintf(stderr,
                  "consumer: %s on %u threads, stopped at call %u: result %d, "
                  "asked %u times, found %lu\n",
                  kCallNames[call], kThreadCounts[t], stop_at, result,
                  count.asked, (unsigned long)found);
          ok = 0;
        }
      }
    }
  }
  namescore_scorer_free(scorer);
  free(scores);
  free(best);
  return ok;
}

/* Whether namescore_scorer_extract, asked for the best of more names than
 * the process has room for the matches of (1.5 GiB on 32-bit, 4 TiB on
 * 64-bit), returns NAMESCORE_ERROR_MEMORY on 1, 2 and 8 threads, sets
 * *found to 0 and writes no match; then that it works on the real names.
 * The call takes its working memory before it reads a name, so only the
 * names given are read. */
static int memory_failures_tell(const char* reference, size_t reference_length,
                                int32_t scan_limit, const struct lines* names) {
  const size_t huge = sizeof(size_t) == 8 ? (size_t)1 << 38 : (size_t)3 << 26;
  namescore_scorer* scorer =
      namescore_scorer_new(reference, reference_length, scan_limit);
  namescore_match best[4];
  int ok = scorer != NULL;
  size_t t;
  size_t i;
  for (t = 0; ok && t < sizeof(kThreadCounts) / sizeof(kThreadCounts[0]); ++t) {
    size_t found = 99;
    int untouched = 1;
    int result;
    memset(best, 0xA5, sizeof(best));
    result = namescore_scorer_extract(
        scorer, (const char* const*)names->texts, names->lengths, huge, 0, huge,
        kThreadCounts[t], NULL, NULL, best, &found);
    for (i = 0; i < sizeof(best); ++i) {
      untouched &= ((unsigned char*)best)[i] == 0xA5;
    }
    if (result != NAMESCORE_ERROR_MEMORY || found != 0 || !untouched) {
      fprintf(stderr,
              "consumer: namescore_scorer_extract of %lu names on %u threads: "
              "result %d, found %lu, matches %s\n",
              (unsigned long)huge, kThreadCounts[t], result,
              (unsigned long)found, untouched ? "untouched" : "written");
      ok = 0;
    }
    if (namescore_scorer_extract(scorer, (const char* const*)names->texts,
                                 names->lengths, names->count, 0, 4,
                                 kThreadCounts[t], NULL, NULL, best,
                                 &found) != NAMESCORE_OK) {
      fputs("consumer: namescore_scorer_extract failed after\n", stderr);
      ok = 0;
    }
  }
  namescore_scorer_free(scorer);
  return ok;
}

/* The modes that read the reference from standard input. */
static int run_mode(int argc, char** argv) {
  struct lines reference;
  struct lines names;
  const char* mode = argv[1];
  const int bulk = strcmp(mode, "--bulk") == 0;
  int32_t scan_limit;
  int ok;
  if (argc != (bulk ? 4 : 3)) {
    fputs(
        "usage: consumer --bulk <threads> <scan limit> < reference and names\n"
        "       consumer --interrupt|--memory <scan limit> < reference and "
        "names\n",
        stderr);
    return 2;
  }
  scan_limit = (int32_t)strtol(argv[argc - 1], NULL, 10);
  names = read_reference_and_names(&reference);
  if (bulk) {
    return print_bulk_calls(reference.texts[0], reference.lengths[0],
                            scan_limit, &names,
                            (unsigned)strtoul(argv[2], NULL, 10));
  }
  if (strcmp(mode, "--interrupt") == 0) {
    ok = interrupts_stop(reference.texts[0], reference.lengths[0], scan_limit,
                         &names);
  } else {
    ok = memory_failures_tell(reference.texts[0], reference.lengths[0],
                              scan_limit, &names);
  }
  if (ok) printf("%s: as documented\n", mode + 2);
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  struct lines names;
  namescore_scorer* scorer;
  int32_t* scores;
  size_t i;
  int status = 0;
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    char macros[64];
    sprintf(macros, "%d.%d.%d", NAMESCORE_VERSION_MAJOR,
            NAMESCORE_VERSION_MINOR, NAMESCORE_VERSION_PATCH);
    puts(namescore_version());
    if (strcmp(macros, namescore_version()) != 0 ||
        strcmp(NAMESCORE_VERSION_STRING, namescore_version()) != 0 ||
        NAMESCORE_VERSION_NUMBER != NAMESCORE_VERSION_MAJOR * 10000 +
                                        NAMESCORE_VERSION_MINOR * 100 +
                                        NAMESCORE_VERSION_PATCH) {
      fprintf(stderr,
              "consumer: the header's version macros tell %s (%s, %d)\n",
              macros, NAMESCORE_VERSION_STRING, NAMESCORE_VERSION_NUMBER);
      return 1;
    }
    return 0;
  }
  if (argc >= 2 &&
      (strcmp(argv[1], "--bulk") == 0 || strcmp(argv[1], "--interrupt") == 0 ||
       strcmp(argv[1], "--memory") == 0)) {
    return run_mode(argc, argv);
  }
  if (argc != 3) {
    fputs("usage: consumer <reference> <scan limit> < names\n", stderr);
    return 2;
  }
  names = read_lines(stdin);
  scorer = namescore_scorer_new(argv[1], strlen(argv[1]),
                                (int32_t)strtol(argv[2], NULL, 10));
  scores = (int32_t*)grown(NULL, (names.count + 1) * sizeof(int32_t));
  if (scorer == NULL) {
    fputs("consumer: out of memory\n", stderr);
    return 2;
  }
  namescore_scorer_score_many(scorer, (const char* const*)names.texts,
                              names.lengths, names.count, scores);
  for (i = 0; i < names.count; ++i) {
    int32_t once =
        namescore_score(argv[1], strlen(argv[1]), names.texts[i],
                        names.lengths[i], (int32_t)strtol(argv[2], NULL, 10));
    int32_t prepared =
        namescore_scorer_score(scorer, names.texts[i], names.lengths[i]);
    if (once != scores[i] || prepared != scores[i]) {
      fprintf(stderr, "consumer: line %lu scores %ld, %ld and %ld\n",
              (unsigned long)(i + 1), (long)once, (long)prepared,
              (long)scores[i]);
      status = 1;
    }
    printf("%ld\n", (long)scores[i]);
  }
  if (!bulk_calls_agree(scorer, argv[1], (int32_t)strtol(argv[2], NULL, 10),
                        &names, scores) ||
      !prepared_calls_agree(scorer, argv[1], (int32_t)strtol(argv[2], NULL, 10),
                            &names) ||
      !calls_of_1_2_agree(scorer, argv[1], (int32_t)strtol(argv[2], NULL, 10),
                          &names, scores)) {
    status = 1;
  }
  namescore_scorer_free(scorer);
  free(scores);
  for (i = 0; i < names.count; ++i) free(names.texts[i]);
  free(names.texts);
  free(names.lengths);
  return status;
}
