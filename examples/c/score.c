/* examples/c/score.c */
#include <namescore/namescore.h>
#include <stdio.h>
#include <string.h>

/* Prepares one scorer for the reference and reuses it for every name, printing each score. */
int main(void) {
  const char *reference = "Ivan Petrov";
  const char *names[] = {"Ivan Petrov", "ivan petrof", "Petrov Ivan"};
  namescore_scorer *scorer =
      namescore_scorer_new(reference, strlen(reference), 10);
  if (scorer == NULL) return 1;
  /* The bound 3 must match the number of entries in names. */
  for (size_t i = 0; i < 3; ++i)
    printf("%d %s\n",
           (int)namescore_scorer_score(scorer, names[i], strlen(names[i])),
           names[i]);
  namescore_scorer_free(scorer);
  return 0;
}
