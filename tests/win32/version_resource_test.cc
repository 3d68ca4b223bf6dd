// The file properties and the application manifest of namescore.exe, read
// back under Wine by the version reader (version_reader.cc) through
// GetFileVersionInfoA, VerQueryValueA and the resource calls.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win32/hex_text.h"
#include "win32/wine_session.h"

namespace namescore::testing_support {
namespace {

// Holds one reader run taken apart. The vectors keep the order of the lines, so comparing them
// checks order as well, while a repeated key in a map would overwrite the earlier value.
struct VersionReading {
  std::vector<std::string> fixed;                // the numbers, in hexadecimal
  std::vector<std::string> translations;         // "<language> <code page>"
  std::map<std::string, std::string> strings;    // "<block>/<name>" -> value
  std::map<std::string, std::string> manifests;  // resource id -> bytes
  std::string output;
};

// Runs the reader in the session and sorts its lines by their first word. The checks in here are
// not fatal, so a failed run still returns what was parsed and the caller's comparison fails too,
// showing the output.
VersionReading ReadVersion() {
  WineSession& session = WineSession::Get();
  const ProgramResult run =
      session.Run({NAMESCORE_WINE, session.version_reader(),
                   WineSession::WindowsPath(session.program())});
  VersionReading reading;
  reading.output = run.standard_output + run.standard_error;
  EXPECT_EQ(run.exit_code, 0) << reading.output;
  std::istringstream lines(run.standard_output);
  std::string line;
  while (std::getline(lines, line)) {
    // getline stops at the line feed, so a carriage return written by the Windows program stays on
    // the line and would end up in the failure messages.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "fixed") {
      for (std::string number; words >> number;) {
        reading.fixed.push_back(number);
      }
    } else if (key == "translation") {
      std::string language, code_page;
      words >> language >> code_page;
      reading.translations.push_back(language + " " + code_page);
    } else if (key == "string") {
      std::string block, name, hex, value;
      words >> block >> name >> hex;
      // Values travel in hexadecimal because the stream splits at blanks: "The namescore
      // developers" as plain text would be cut after its first word.
      EXPECT_TRUE(FromHex(hex, &value)) << line;
      // The block is language and code page joined, which gives keys such as
      // "040904B0/ProductName".
      reading.strings[block + "/" + name] = value;
    } else if (key == "manifest") {
      std::string id, hex, bytes;
      words >> id >> hex;
      EXPECT_TRUE(FromHex(hex, &bytes)) << line;
      reading.manifests[id] = bytes;
    } else {
      // The reader's own "error" line lands here too, so its cause shows up in the test's output.
      ADD_FAILURE() << "unexpected line: " << line;
    }
  }
  return reading;
}

// Writes a number as the reader's %lX does, in upper case without leading zeros or a prefix, so
// the two can be compared as text.
std::string Hex(unsigned long value) {
  std::ostringstream out;
  out << std::uppercase << std::hex << value;
  return out.str();
}

TEST(VersionResourceTest, EveryFieldNamesThisRelease) {
  const VersionReading reading = ReadVersion();
  // Two 16-bit numbers share each 32-bit word. Version 1.2.3 gives 0x10002 here and 0x30000 below,
  // read back as "10002" and "30000".
  const unsigned long version_ms =
      (NAMESCORE_VERSION_MAJOR << 16) | NAMESCORE_VERSION_MINOR;
  // The low half, the fourth number of the version, stays 0. The manifest test expects the same
  // number as the ".0" after the version.
  const unsigned long version_ls = NAMESCORE_VERSION_PATCH << 16;
  const std::vector<std::string> fixed = {"FEEF04BD",  // the signature
                                          Hex(version_ms),
                                          Hex(version_ls),  // file version
                                          Hex(version_ms),
                                          Hex(version_ls),  // product version
                                          "3F",     // VS_FFI_FILEFLAGSMASK
                                          "0",      // a release: no flags
                                          "40004",  // VOS_NT_WINDOWS32
                                          "1",      // VFT_APP
                                          "0"};
  EXPECT_EQ(reading.fixed, fixed) << reading.output;
  // U.S. English, Unicode.
  EXPECT_EQ(reading.translations, std::vector<std::string>{"0409 04B0"})
      << reading.output;
  const std::string version = NAMESCORE_VERSION;
  // Whole maps are compared, so an additional string, such as a Comments entry, fails the test
  // just as a missing one does.
  const std::map<std::string, std::string> strings = {
      {"040904B0/CompanyName", "The namescore developers"},
      {"040904B0/FileDescription",
       "namescore: scores names against a reference text"},
      {"040904B0/FileVersion", version},
      {"040904B0/InternalName", "namescore"},
      {"040904B0/LegalCopyright",
       "Copyright (c) 2026 The namescore developers. MIT License."},
      {"040904B0/OriginalFilename", "namescore.exe"},
      {"040904B0/ProductName", "namescore"},
      {"040904B0/ProductVersion", version},
  };
  EXPECT_EQ(reading.strings, strings) << reading.output;
}

TEST(VersionResourceTest, ManifestRunsAsInvokerOnWindows7To11Only) {
  const VersionReading reading = ReadVersion();
  // One manifest, the one that Windows reads when it starts a process.
  ASSERT_EQ(reading.manifests.size(), 1u) << reading.output;
  // This has to be fatal, because at("1") below would throw on a missing key.
  ASSERT_EQ(reading.manifests.count("1"), 1u) << reading.output;
  const std::string& manifest = reading.manifests.at("1");
  for (const std::string& expected : {
           std::string("<requestedExecutionLevel level=\"asInvoker\" "
                       "uiAccess=\"false\"/>"),
           "version=\"" + std::string(NAMESCORE_VERSION) + ".0\"",
           std::string("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),  // 7
           std::string("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),  // 8
           std::string("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),  // 8.1
           std::string("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),  // 10, 11
       }) {
    // The manifest is searched as plain text, so even a different spacing or attribute order
    // inside an expected piece counts as missing.
    EXPECT_NE(manifest.find(expected), std::string::npos)
        << expected << " missing in\n"
        << manifest;
  }
  // The ANSI code page and the path rules stay those of the system.
  for (const char* unwanted : {"activeCodePage", "longPathAware"}) {
    EXPECT_EQ(manifest.find(unwanted), std::string::npos) << unwanted << " in\n"
                                                          << manifest;
  }
}

}  // namespace
}  // namespace namescore::testing_support
