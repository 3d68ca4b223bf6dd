/* A program built the way Microsoft's tools build one, against
 * namescore.lib alone: clang in MSVC mode, freestanding (no C run-time
 * library), linked by lld-link, Microsoft's linker's stand-in, with its
 * defaults (for 32-bit x86, /SAFESEH). Its exit code is 0 when the DLL's
 * scores of the example's names are those of examples/results.txt and the
 * interrupt callback, __cdecl, was asked; the entry point's return value
 * ends the process. */
#include <namescore/namescore.h>

static int NAMESCORE_CALL count_asks(void* context) {
  ++*(int*)context;
  return 0;
}

int start(void) {
  const char* names[4] = {"Ivan Petrov", "ivan petrof", "Petrov Ivan",
                          "Anna Smith"};
  const size_t lengths[4] = {11, 11, 11, 10};
  const int32_t expected[4] = {93, 91, 78, 14};
  int32_t scores[4] = {0, 0, 0, 0};
  int asked = 0;
  int i;
  namescore_scorer* scorer = namescore_scorer_new("Ivan Petrov", 11, 10);
  if (scorer == NULL) return 1;
  if (namescore_scorer_score_many_cutoff(scorer, names, lengths, 4, 0, 2,
                                         count_asks, &asked,
                                         scores) != NAMESCORE_OK) {
    return 2;
  }
  namescore_scorer_free(scorer);
  for (i = 0; i < 4; ++i) {
    if (scores[i] != expected[i] ||
        namescore_score("Ivan Petrov", 11, names[i], lengths[i], 10) !=
            expected[i]) {
      return 3;
    }
  }
  return asked >= 1 ? 0 : 4;
}
