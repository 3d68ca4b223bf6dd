/* examples/c/extract.c */
#include <namescore/namescore.h>
#include <stdio.h>
#include <string.h>

/* Picks at most two of four names that reach the cutoff of 80 against one reference, and prints
   each score and name. */
int main(void) {
  const char *names[] = {"Ivan Petrov", "ivan petrof", "Petrov Ivan",
                         "Anna Smith"};
  size_t lens[4];
  for (size_t i = 0; i < 4; ++i) lens[i] = strlen(names[i]);
  namescore_scorer *scorer = namescore_scorer_new("Ivan Petrov", 11, 10);
  if (scorer == NULL) return 1;
  namescore_match best[2];
  size_t found = 0;
  int result = namescore_scorer_extract(scorer, names, lens, 4, 80, 2, 0,
                                        NULL, NULL, best, &found);
  /* Freed before the result check, so the failure return doesn't leak it; the loop below needs
     only best and names. */
  namescore_scorer_free(scorer);
  if (result != NAMESCORE_OK) return 1;
  for (size_t i = 0; i < found; ++i)
    printf("%d %s\n", (int)best[i].score, names[best[i].index]);
  return 0;
}
