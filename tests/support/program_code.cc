/*
 * Decides whether an offset points into executable code by reading the program headers straight
 * from the ELF file. The offset is relative to the load address, so that base must be known before
 * any segment can be compared.
 */
#include "support/program_code.h"

#include <elf.h>

#include <cstdint>
#include <cstring>

#include "support/scoped_dir.h"

namespace namescore::testing_support {

bool InProgramCode(const std::string& binary, const std::string& hex_offset) {
  const uint64_t offset = std::stoull(hex_offset, nullptr, 16);
  const std::string image = ScopedDir::ReadFile(binary);
  Elf64_Ehdr header;
  if (offset == 0 || image.size() < sizeof(header)) return false;
  std::memcpy(&header, image.data(), sizeof(header));
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    return false;
  }
  // The load address is that of the first loaded segment's first page.
  bool have_base = false;
  uint64_t base = 0;
  // The first pass finds the base, the second looks for an executable segment around base +
  // offset.
  for (int pass = 0; pass < 2; ++pass) {
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment;
      const std::size_t at = header.e_phoff + i * header.e_phentsize;
      // A header table that runs past the end of the file counts as no match.
      if (at + sizeof(segment) > image.size()) return false;
      std::memcpy(&segment, image.data() + at, sizeof(segment));
      if (segment.p_type != PT_LOAD) continue;
      if (pass == 0) {
        // Rounds down to the alignment: 0x1234 with 0x1000 gives 0x1000.
        if (!have_base) base = segment.p_vaddr & ~(segment.p_align - 1);
        have_base = true;
      } else if ((segment.p_flags & PF_X) != 0 &&
                 base + offset >= segment.p_vaddr &&
                 base + offset < segment.p_vaddr + segment.p_memsz) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace namescore::testing_support
