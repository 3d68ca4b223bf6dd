#ifndef NAMESCORE_BENCH_BOUND_AGREEMENT_H_
#define NAMESCORE_BENCH_BOUND_AGREEMENT_H_

namespace namescore::bench {

// Checks, on `pairs` random and generated pairs shared among `threads`
// threads, that the score bound is at least the literal score and that
// every cutoff score is the literal score thresholded, through a prepared
// reference, through the one-call form and through a prepared name list
// (half the pairs on each vector path). Prints the first pair that
// disagrees and ends the process with exit code 1; returns when all agree.
void VerifyBoundAgreement(long pairs, unsigned threads);

}  // namespace namescore::bench

#endif  // NAMESCORE_BENCH_BOUND_AGREEMENT_H_
