/* Times namescore_scorer_score_many over a list of names, for comparing
 * builds of the library (the Linux one, the DLLs under Wine) on the same
 * machine: score_many_timing <scan limit> <rounds> < reference and names
 * (line 1 the reference, each later line a name). Prints the fastest and
 * the median round in nanoseconds per name, and a checksum of the scores
 * that every build must share. */
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200809L
#endif
#include <namescore/namescore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <time.h>
#endif

/* Seconds since some fixed moment. */
static double now(void) {
#if defined(_WIN32)
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return (double)count.QuadPart / (double)frequency.QuadPart;
#else
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (double)time.tv_sec + (double)time.tv_nsec * 1e-9;
#endif
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  char* text;
  size_t size = 0;
  size_t capacity = 1 << 20;
  size_t read;
  size_t count = 0;
  size_t i;
  size_t start;
  const char** names;
  size_t* lengths;
  int32_t* scores;
  double* times;
  uint32_t checksum = 0;
  namescore_scorer* scorer;
  int rounds;
  int round;
  if (argc != 3) {
    fputs("usage: score_many_timing <scan limit> <rounds> < names\n", stderr);
    return 2;
  }
  rounds = atoi(argv[2]);
  text = (char*)malloc(capacity);
  while (text != NULL &&
         (read = fread(text + size, 1, capacity - size, stdin)) > 0) {
    size += read;
    if (size == capacity) text = (char*)realloc(text, capacity *= 2);
  }
  if (text == NULL || rounds < 1) return 2;
  for (i = 0; i < size; ++i) count += text[i] == '\n';
  names = (const char**)malloc((count + 1) * sizeof(*names));
  lengths = (size_t*)malloc((count + 1) * sizeof(*lengths));
  scores = (int32_t*)malloc((count + 1) * sizeof(*scores));
  times = (double*)malloc((size_t)rounds * sizeof(*times));
  if (names == NULL || lengths == NULL || scores == NULL || times == NULL) {
    return 2;
  }
  count = 0;
  for (i = start = 0; i < size; ++i) {
    if (text[i] == '\n') {
      names[count] = text + start;
      lengths[count++] = i - start;
      start = i + 1;
    }
  }
  if (count == 0) return 2;
  scorer = namescore_scorer_new(names[0], lengths[0],
                                (int32_t)strtol(argv[1], NULL, 10));
  if (scorer == NULL) return 2;
  for (round = 0; round < rounds; ++round) {
    const double begin = now();
    namescore_scorer_score_many(scorer, names + 1, lengths + 1, count - 1,
                                scores);
    times[round] = (now() - begin) * 1e9 / (double)(count - 1);
  }
  for (i = 0; i + 1 < count; ++i)
    checksum = checksum * 31u + (uint32_t)scores[i];
  qsort(times, (size_t)rounds, sizeof(*times), by_value);
  printf("%.2f %.2f %lu\n", times[0], times[rounds / 2],
         (unsigned long)checksum);
  namescore_scorer_free(scorer);
  return 0;
}
