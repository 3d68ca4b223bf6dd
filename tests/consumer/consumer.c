/* A program that uses the installed namescore library: scores each line of
 * standard input (LF ends a line, CR is dropped) against the reference given
 * as its first argument, with the scan limit given as its second, and
 * prints one score per line. Every score is taken three ways (the one-shot
 * call, a scorer, a scorer over the whole list), which must agree; the bulk
 * calls of 1.1 (the list with a cutoff on every core, the best three names,
 * the reference's row of a matrix) must agree with them too, and so must
 * those of 1.2 on a list of the names prepared once.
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
      !prepared_calls_agree(scorer, argv[1], (int32_t)strtol(argv[2], NULL, 10),
                            &names)) {
    status = 1;
  }
  namescore_scorer_free(scorer);
  free(scores);
  for (i = 0; i < names.count; ++i) free(names.texts[i]);
  free(names.texts);
  free(names.lengths);
  return status;
}
