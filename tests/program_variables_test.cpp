// The program as it ships reads no variable of the environment that only
// tests would set. Every variable of the program's own is named RUOTA_...,
// and the name of each one it reads is a string in the program file; the
// one there may be is RUOTA_SWEEP_PACE, a user's option (sweep_pace.h).
// What `strings` would show, read here from the file's bytes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Every run of RUOTA_ followed by capitals, digits and underscores.
std::set<std::string> OwnNames(const std::vector<char>& bytes) {
  static const std::string kPrefix = "RUOTA_";
  std::set<std::string> names;
  const std::string text(bytes.begin(), bytes.end());
  for (size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at + 1)) {
    size_t end = at + kPrefix.size();
    while (end < text.size() &&
           ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= '0' && text[end] <= '9') || text[end] == '_')) {
      ++end;
    }
    names.insert(text.substr(at, end - at));
  }
  return names;
}

TEST(ProgramFile, NamesNoVariableOfOursButTheSweepsPace) {
  std::ifstream file(RUOTA_PROGRAM, std::ios::binary);
  ASSERT_TRUE(file) << RUOTA_PROGRAM;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 100000u);
  EXPECT_EQ(OwnNames(bytes), std::set<std::string>{"RUOTA_SWEEP_PACE"});
}

// The reading finds a name wherever it lies among other bytes.
TEST(ProgramFile, ANameAmongOtherBytesIsFound) {
  const std::string text = std::string("\0\x7f", 2) + "RUOTA_SOME_SWITCH" + std::string(1, '\0') + "xRUOTA_A1=";
  EXPECT_EQ(OwnNames(std::vector<char>(text.begin(), text.end())),
            (std::set<std::string>{"RUOTA_SOME_SWITCH", "RUOTA_A1"}));
}

}  // namespace
