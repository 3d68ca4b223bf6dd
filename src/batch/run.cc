/*
 * Reads a settings file that names a list, then scores each record of that list against one
 * reference and writes id, name and score to a result file. The two phases share their data
 * through RunState, so the settings must be read first. Opens, reads, writes and closes are each
 * followed by IoCheck before the next step relies on them. Failures travel up as exceptions to
 * RunProgram, which reports them or passes them on to the platform.
 */
#include "batch/run.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "batch/command_line.h"
#include "failure/error_report.h"
#include "failure/exception.h"
#include "failure/io_check.h"
#include "failure/memory.h"
#include "similarity/scorer.h"
#include "similarity/trim.h"

namespace namescore {
namespace {

constexpr int kDirectoryArgument = 1;
constexpr int kSettingsArgument = 2;
constexpr int kResultArgument = 3;

// The environment decides how wide a character is, so a quote or blank byte inside a wider
// character is not taken for syntax.
std::string Argument(Env& env, std::string_view raw, int index) {
  return CommandLineArgument(raw, index,
                             [&env](std::string_view text, std::size_t pos) {
                               return env.NextCharacter(text, pos);
                             });
}

// Plain joining: nothing trimmed, checked or normalised.
std::string JoinPath(std::string_view directory, std::string_view name,
                     std::string_view extension = {}) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size() + extension.size());
  path.append(directory).append("\\").append(name).append(extension);
  return path;
}

void SettingsPhase(Env& env, RunState& state) {
  const std::string raw = env.RawCommandLine();
  state.in_file.Bind(JoinPath(Argument(env, raw, kDirectoryArgument),
                              Argument(env, raw, kSettingsArgument)));
  state.in_file.OpenForReading();
  IoCheck();
  // The order of the lines is fixed: with people, a reference and 255, the list phase opens
  // people.txt and scans with limit 255.
  state.in_file.ReadLine(&state.list_name);
  IoCheck();
  state.in_file.ReadLine(&state.reference);
  IoCheck();
  state.scan_limit = state.in_file.ReadInteger();
  IoCheck();
  // The list phase binds this same in_file to another path.
  state.in_file.Close();
  IoCheck();
}

void ListPhase(Env& env, RunState& state) {
  const std::string raw = env.RawCommandLine();
  const std::string directory = Argument(env, raw, kDirectoryArgument);
  state.in_file.Bind(JoinPath(directory, state.list_name, ".txt"));
  state.in_file.OpenForReading();
  IoCheck();
  state.out_file.Bind(JoinPath(directory, Argument(env, raw, kResultArgument)));
  state.out_file.CreateForWriting();
  IoCheck();

  // The reference is prepared once for every record of the list.
  const Scorer scorer(Trim(state.reference), state.scan_limit);
  for (;;) {
    const bool at_end = state.in_file.AtEnd();
    IoCheck();
    if (at_end) break;
    // Reading into the strings of the state reuses their capacity, so the loop stops allocating
    // once they have held the longest line.
    state.in_file.ReadLine(&state.record_id);
    IoCheck();
    state.in_file.ReadLine(&state.record_name);
    IoCheck();
    state.out_file.WriteLine(state.record_id);
    IoCheck();
    state.out_file.WriteLine(state.record_name);
    IoCheck();
    // Only the scorer sees the trimmed name; the result file gets the name as it was read.
    const int32_t score = scorer.Score(Trim(state.record_name));
    state.out_file.WriteInteger(score);
    IoCheck();
  }

  state.out_file.Close();
  IoCheck();
  state.in_file.Close();
  IoCheck();
}

// Replaces a list-phase failure with a plain Exception that names the
// record: the caught message, then three blanks, name="<RecordName>".
// This is the handler's one raise point.
[[noreturn]] __attribute__((noinline)) void RaiseWithRecordName(
    const std::string& message, const std::string& record_name) {
  constexpr std::string_view kSuffixHead = "   name=\"";
  std::string text;
  text.reserve(message.size() + kSuffixHead.size() + record_name.size() + 1);
  text.append(message).append(kSuffixHead).append(record_name).append("\"");
  Raise(new Exception(std::move(text)));
}

}  // namespace

void RunBatch(Env& env, RunState& state) {
  SettingsPhase(env, state);
  try {
    ListPhase(env, state);
  } catch (Exception* raw_failure) {
    // Owns the caught exception while its message is copied into the new one, and frees it as the
    // new raise unwinds. The record name is still empty if no record was read.
    const FailurePtr failure(raw_failure);
    RaiseWithRecordName(failure->message(), state.record_name);
  } catch (const std::bad_alloc&) {
    RaiseWithRecordName(PreMadeOutOfMemory()->message(), state.record_name);
  } catch (const std::length_error&) {
    // A text that cannot grow any further has run out of memory too.
    RaiseWithRecordName(PreMadeOutOfMemory()->message(), state.record_name);
  }
}

int RunProgram(Env& env) {
  FailurePtr failure;
  try {
    RunState state(&env);
    RunBatch(env, state);
    return 0;
  } catch (Exception* raw_failure) {
    failure.reset(raw_failure);
  } catch (const std::bad_alloc&) {
    failure.reset(PreMadeOutOfMemory());
  } catch (const std::length_error&) {
    failure.reset(PreMadeOutOfMemory());
  }
  // Ownership must be released here, or unwinding would delete the exception while it is in
  // flight. RunState is already destroyed by now.
  if (env.LeaveFailureToPlatform()) throw failure.release();
  ShowErrorReport(env, *failure);
  return 1;
}

}  // namespace namescore
