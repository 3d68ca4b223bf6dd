/*
 * Pins down which bytes are stripped from the ends and which stay, using explicit lengths where
 * the text holds NUL bytes.
 */
#include "similarity/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace namescore {
namespace {

TEST(TrimTest, RemovesBytesUpTo32AtBothEndsOnly) {
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim(std::string("\0\x01\x1F \x20", 5)), "");
  EXPECT_EQ(Trim("  John  Smith\t"), "John  Smith");
  EXPECT_EQ(Trim(std::string("\0a\0b\0", 5)), std::string("a\0b", 3));
  // Bytes from 128 up are never removed.
  EXPECT_EQ(Trim("\xA0x\xFF"), "\xA0x\xFF");
  // Byte 33 is the lowest value kept.
  EXPECT_EQ(Trim("!"), "!");
}

}  // namespace
}  // namespace namescore
