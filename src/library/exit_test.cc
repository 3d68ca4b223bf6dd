// How a bulk call ends with the thread or the process that runs it: the
// interrupt callback may end the calling thread (pthread_exit), and the
// call's own threads are stopped and joined on the way; a process whose
// main returns while a call runs on another thread ends with main's status.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "namescore/namescore.h"

namespace {

// The threads of this process.
int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

struct Names {
  Names() {
    for (int i = 0; i < 20000; ++i)
      texts.push_back("Ivan Petrov " + std::to_string(i));
    for (const std::string& text : texts) {
      pointers.push_back(text.data());
      lengths.push_back(text.size());
    }
  }
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  std::vector<size_t> lengths;
};

struct EndingCall {
  const Names* names;
  unsigned threads;
  int asked = 0;
};

// Ends the calling thread the third time it is asked.
int EndThreadOnThirdAsk(void* context) {
  auto* call = static_cast<EndingCall*>(context);
  if (++call->asked == 3) pthread_exit(nullptr);
  return 0;
}

void* RunEndingCall(void* argument) {
  auto* call = static_cast<EndingCall*>(argument);
  const Names& names = *call->names;
  std::vector<uint8_t> scores(200 * names.texts.size());
  namescore_cdist(names.pointers.data(), names.lengths.data(), 200,
                  names.pointers.data(), names.lengths.data(),
                  names.texts.size(), 255, 0, call->threads,
                  EndThreadOnThirdAsk, call, scores.data());
  std::fprintf(stderr, "the call returned\n");
  return nullptr;
}

// In a child: the callback ends the calling thread; once that thread is
// joined, no thread of the call is left. Exits 0 when so.
void EndTheCallingThread(unsigned threads) {
  const Names names;
  const int before = ThreadCount();
  EndingCall call{&names, threads};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, RunEndingCall, &call) != 0) std::exit(3);
  pthread_join(thread, nullptr);
  std::exit(call.asked == 3 && ThreadCount() == before ? 0 : 1);
}

TEST(ExitTest, TheCallbackMayEndTheCallingThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned threads : {1u, 2u, 8u}) {
    EXPECT_EXIT(EndTheCallingThread(threads), ::testing::ExitedWithCode(0),
                "^$")
        << threads << " threads";
  }
}

TEST(ExitTest, MainMayReturnWhileACallRuns) {
  for (const char* call : {"cdist", "extract", "score_many"}) {
    for (const char* threads : {"1", "2", "8"}) {
      const std::string command = std::string(NAMESCORE_MAIN_RETURNS_PROGRAM) +
                                  " " + call + " " + threads + " 2>&1";
      FILE* child = popen(command.c_str(), "r");
      ASSERT_NE(child, nullptr);
      std::string output;
      char buffer[256];
      while (size_t read = std::fread(buffer, 1, sizeof buffer, child)) {
        output.append(buffer, read);
      }
      const int status = pclose(child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7)
          << call << " on " << threads << " threads: status " << status;
      EXPECT_EQ(output, "") << call << " on " << threads << " threads";
    }
  }
}

}  // namespace
