/* A program that uses the installed namescore library: scores each line of
 * standard input (LF ends a line, CR is dropped) against the reference given
 * as its first argument, with the scan limit given as its second, and
 * prints one score per line. Every score is taken three ways (the one-shot
 * call, a scorer, a scorer over the whole list), which must agree; the bulk
 * calls of 1.1 (the list with a cutoff on every core, the best three names,
 * the reference's row of a matrix) must agree with them too, and so must
 * those of 1.2 (the pairs above a cutoff, the duplicates and their groups,
 * the rows against the reference, the best three taken two names at a
 * time).
 * `consumer --version` prints the library's version, and fails when the
 * version macros of the header it was built with tell another one. */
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
