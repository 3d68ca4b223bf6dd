/*
 * Builds inputs for tests of the bulk calls, works out the score to compare theirs with, and
 * replaces global nothrow allocation operators so that a test can make one fail. The replacements
 * share one atomic countdown with the tests: each call, from whatever thread, takes one step of
 * it. A negative value leaves allocation alone.
 */
#include "matching/bulk_test_support.h"

#include <gtest/gtest.h>

#include <new>
#include <random>

#include "similarity/trim.h"
#include "support/literal_similarity.h"

namespace namescore::matching::test_support {

std::atomic<long> nothrow_allocations_left{-1};

namespace {

bool NothrowAllocationFails() {
  long left = nothrow_allocations_left.load();
  // A failed exchange reloads left, so two threads never take the same step. Starting at 2, calls
  // see 2, 1 and 0: the third fails and leaves -1, so later ones succeed until the counter is set
  // again.
  while (left >= 0 &&
         !nothrow_allocations_left.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

}  // namespace

Names::Names(std::vector<std::string> all) : texts(std::move(all)) {
  for (const std::string& text : texts) {
    // An empty text goes in as a null pointer with length 0. The other pointers lead into texts,
    // which must not change afterwards; a copied Names would still point into the original's
    // strings.
    bytes.push_back(text.empty() ? nullptr : text.data());
    lengths.push_back(text.size());
  }
}

std::vector<std::string> GeneratedNames(std::size_t count, unsigned seed) {
  static const char* const kParts[] = {
      "ivan", "petrov",           "Ivanov", "petr", "iv",
      "an",   "\xC8\xE2\xE0\xED", "o",      " ",    "ivan petrov"};
  std::mt19937 random(seed);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    // Zero to three parts, so about a quarter of the names get none. Taking remainders of mt19937,
    // whose sequence the standard fixes, gives the same names for a seed on every library.
    const std::size_t parts = random() % 4;
    for (std::size_t p = 0; p < parts; ++p) name += kParts[random() % 10];
    if (random() % 50 == 0) name = std::string(260, 'a') + name;
    names.push_back(name);
  }
  return names;
}

int32_t Expected(const std::string& reference, const std::string& name,
                 int32_t scan_limit, int32_t cutoff) {
  const int32_t score = testing_support::LiteralSimilarityScore(
      std::string(Trim(reference)), std::string(Trim(name)), scan_limit);
  return score >= cutoff ? score : 0;
}

BulkRun Threads(unsigned threads) {
  BulkRun run;
  run.threads = threads;
  return run;
}

std::unique_ptr<PreparedNames> Prepared(const Names& names) {
  std::unique_ptr<PreparedNames> made;
  // EXPECT_EQ notes the failure and goes on, as ASSERT_EQ cannot be used in a function that
  // returns a value.
  EXPECT_EQ(PreparedNames::Make(names.List(), Threads(2), &made), Status::kOk);
  return made;
}

}  // namespace namescore::matching::test_support

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (namescore::matching::test_support::NothrowAllocationFails())
    return nullptr;
  // Forwarding to the throwing form keeps one source of memory for both. The catch is needed
  // because an exception leaving a noexcept function ends the process.
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (namescore::matching::test_support::NothrowAllocationFails())
    return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align,
                     const std::nothrow_t&) noexcept {
  if (namescore::matching::test_support::NothrowAllocationFails())
    return nullptr;
  try {
    return ::operator new[](size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
