/* A C program whose main returns while another thread is inside a bulk call
 * of the library: the process must end with main's exit status, 7, whatever
 * the call and its threads are doing then.
 * Usage: main_returns_during_call cdist|extract|score_many <threads>.
 * The call is known to run once it has asked its interrupt callback. */
#include <namescore/namescore.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kTexts = 20000, kReferences = 3000, kNames = 2000000 };

static char texts[kTexts][24];
static const char* names[kNames];
static size_t lengths[kNames];
static const char* call;
static unsigned threads;
static atomic_int inside;

static int Inside(void* context) {
  (void)context;
  atomic_store(&inside, 1);
  return 0;
}

/* Each of these takes seconds. */
static void* Call(void* argument) {
  static namescore_match matches[5];
  size_t found = 0;
  (void)argument;
  if (strcmp(call, "cdist") == 0) {
    uint8_t* scores = malloc((size_t)kReferences * kTexts);
    if (scores != NULL) {
      namescore_cdist(names, lengths, kReferences, names, lengths, kTexts, 255,
                      0, threads, Inside, NULL, scores);
    }
  } else {
    namescore_scorer* scorer = namescore_scorer_new("Ivan Petrov", 11, 255);
    int32_t* scores = malloc(sizeof(int32_t) * kNames);
    if (scorer != NULL && scores != NULL && strcmp(call, "extract") == 0) {
      namescore_scorer_extract(scorer, names, lengths, kNames, 0, 5, threads,
                               Inside, NULL, matches, &found);
    } else if (scorer != NULL && scores != NULL) {
      namescore_scorer_score_many_cutoff(scorer, names, lengths, kNames, 0,
                                         threads, Inside, NULL, scores);
    }
  }
  fprintf(stderr, "the call returned before the end of main\n");
  return NULL;
}

int main(int argc, char** argv) {
  pthread_t thread;
  size_t i;
  if (argc != 3) {
    fprintf(stderr, "usage: %s cdist|extract|score_many <threads>\n", argv[0]);
    return 2;
  }
  call = argv[1];
  threads = (unsigned)atoi(argv[2]);
  for (i = 0; i < kTexts; ++i) {
    lengths[i] =
        (size_t)snprintf(texts[i], sizeof texts[i], "Ivan Petrov %zu", i);
  }
  for (i = 0; i < kNames; ++i) {
    names[i] = texts[i % kTexts];
    lengths[i] = lengths[i % kTexts];
  }
  if (pthread_create(&thread, NULL, Call, NULL) != 0) return 3;
  while (!atomic_load(&inside)) sched_yield();
  return 7;
}
