// The Windows side of the version-resource test: reads the file properties
// and the application manifests of an executable through the calls that
// Windows itself uses for them, and tells on standard output what it found.
//
//   namescore_version_reader <path>
//
// Lines written (numbers in hexadecimal, byte strings as in hex_text.h):
//   fixed <signature> <file version MS> <LS> <product version MS> <LS>
//         <flags mask> <flags> <OS> <type> <subtype>
//   translation <language> <code page>            per translation
//   string <language+code page> <name> <value>    per string that exists
//   manifest <resource id> <bytes>                per RT_MANIFEST resource
//   error <what failed> <GetLastError>            and the exit code 1
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hex_text.h"

namespace {

using namescore::testing_support::ToHex;

// Every name of a version resource's string table that Windows shows.
constexpr const char* kStringNames[] = {
    "Comments",     "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};

int Fail(const char* what) {
  std::printf("error %s %lu\n", what, GetLastError());
  return 1;
}

struct Translation {
  WORD language;
  WORD code_page;
};

bool PrintVersionInfo(const char* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return false;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) return false;

  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", &value, &length) ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::printf(
      "fixed %lX %lX %lX %lX %lX %lX %lX %lX %lX %lX\n", fixed->dwSignature,
      fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
      fixed->dwProductVersionLS, fixed->dwFileFlagsMask, fixed->dwFileFlags,
      fixed->dwFileOS, fixed->dwFileType, fixed->dwFileSubtype);

  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value,
                      &length)) {
    return false;
  }
  const auto* translations = static_cast<const Translation*>(value);
  for (UINT i = 0; i < length / sizeof(Translation); ++i) {
    char block[16];
    std::snprintf(block, sizeof(block), "%04X%04X", translations[i].language,
                  translations[i].code_page);
    std::printf("translation %04X %04X\n", translations[i].language,
                translations[i].code_page);
    for (const char* name : kStringNames) {
      const std::string query =
          std::string("\\StringFileInfo\\") + block + "\\" + name;
      if (!VerQueryValueA(data.data(), query.c_str(), &value, &length)) {
        continue;
      }
      // The length counts the terminating zero, when there is one.
      std::string text(static_cast<const char*>(value), length);
      if (!text.empty() && text.back() == '\0') text.pop_back();
      std::printf("string %s %s %s\n", block, name, ToHex(text).c_str());
    }
  }
  return true;
}

BOOL CALLBACK PrintManifest(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR) {
  if (!IS_INTRESOURCE(name)) {
    std::printf("manifest %s -\n", ToHex(name).c_str());
    return TRUE;
  }
  const unsigned id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
  HRSRC resource = FindResourceA(module, name, type);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = resource ? SizeofResource(module, resource) : 0;
  std::printf(
      "manifest %X %s\n", id,
      ToHex(std::string(static_cast<const char*>(bytes), bytes ? size : 0))
          .c_str());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: namescore_version_reader <path>\n");
    return 2;
  }
  if (!PrintVersionInfo(argv[1])) return Fail("versioninfo");
  HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return Fail("load");
  // No manifest at all is no failure here: the listing is then empty.
  EnumResourceNamesA(module, RT_MANIFEST, PrintManifest, 0);
  FreeLibrary(module);
  std::fflush(stdout);
  return 0;
}
