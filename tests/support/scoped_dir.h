/*
 * Gives a test a folder of its own and byte-for-byte access to the files in it. The members that
 * take a name go through operator/ to get a path inside the folder, while the static pair works on
 * any path.
 */
#ifndef NAMESCORE_TESTS_SUPPORT_SCOPED_DIR_H_
#define NAMESCORE_TESTS_SUPPORT_SCOPED_DIR_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace namescore::testing_support {

// A fresh temporary folder, removed with everything in it at scope exit.
class ScopedDir {
 public:
  ScopedDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "namescore-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable string.
    path_ = mkdtemp(pattern.data());
  }
  ~ScopedDir() {
    std::error_code ignored;
    // A test may have taken the folder's permissions away, and removal needs them back. Errors are
    // swallowed, as a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedDir(const ScopedDir&) = delete;
  ScopedDir& operator=(const ScopedDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  void Write(const std::string& name, const std::string& bytes) const {
    WriteFile(*this / name, bytes);
  }
  std::string Read(const std::string& name) const {
    return ReadFile(*this / name);
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadFile(const std::string& path) {
    // A missing file reads as an empty string; Exists tells the two apart.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(*this / name);
  }

 private:
  std::string path_;
};

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_SCOPED_DIR_H_
