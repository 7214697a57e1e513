// What the weight tests share: the weights as one flat list, the DNA text,
// file bytes, and a fixture that puts the weights back and gives each test
// its own scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "eval/dna.h"

namespace dna_test {

namespace fs = std::filesystem;

inline std::vector<INT> CurrentWeights() {
  std::vector<INT> weights;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    weights.insert(weights.end(), entry.pWeights, entry.pWeights + entry.uCount);
  }
  return weights;
}

inline void SetWeights(const std::vector<INT>& weights) {
  ASSERT_EQ(weights.size(), DNA_WEIGHT_COUNT);
  std::size_t i = 0;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    for (ULONG u = 0; u < entry.uCount; ++u) entry.pWeights[u] = weights[i++];
  }
}

// The DNA text of the current weights as a string ("" when there is none).
inline std::string DnaText() {
  char* sz = EvalDnaToString();
  std::string text = sz ? sz : "";
  std::free(sz);
  return text;
}

inline std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saves the weights before each test and puts them back afterwards, and
// gives each test its own scratch directory.
class WeightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = CurrentWeights();
    char szTemplate[] = "/tmp/vantrel-dna-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_dir = szTemplate;
  }
  void TearDown() override {
    SetWeights(m_saved);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  std::string PathOf(const char* szName) const { return (m_dir / szName).string(); }

  std::vector<INT> m_saved;
  fs::path m_dir;
};

}  // namespace dna_test
