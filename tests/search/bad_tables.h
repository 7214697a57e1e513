// Damaged copies of the Debian 3-men table files, in the ways that made the
// tablebase library crash when it probed them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace egtb_test {

constexpr const char* TABLES_CP4 = "/usr/share/gaviotatb/gtb4";

struct BAD_KIND {
  const char* szName;
  std::string (*pfnMake)(const std::string& good);
};

inline void PrintTo(const BAD_KIND& k, std::ostream* os) { *os << k.szName; }

inline std::string RandomBytes(std::size_t uCount, unsigned uSeed) {
  std::mt19937 random(uSeed);
  std::string bytes(uCount, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

inline const BAD_KIND g_BadKinds[] = {
    {"Empty", [](const std::string&) { return std::string(); }},
    {"RandomBytes", [](const std::string& good) { return RandomBytes(good.size(), 1); }},
    {"GarbledHeader", [](const std::string& good) { return RandomBytes(64, 2) + good.substr(64); }},
    // The block offsets still fit the file: only the library's own probe
    // shows that the file is bad.
    {"GarbledHeaderWord", [](const std::string& good) {
       std::string bad = good;
       bad[32] = '\xff';
       bad[33] = '\xff';
       return bad;
     }},
};

// Makes the folder with bad copies of the scheme-4 tables of the materials
// in bad ("kqk", ...) and good copies of those in good.
inline void MakeTableFolder(const std::filesystem::path& folder, const BAD_KIND& kind,
                            const std::vector<std::string>& bad, const std::vector<std::string>& good) {
  std::filesystem::create_directories(folder);
  for (const std::string& m : bad) {
    const std::string file = m + ".gtb.cp4";
    const std::string bytes = kind.pfnMake(ReadWholeFile(std::filesystem::path(TABLES_CP4) / file));
    if (std::FILE* f = std::fopen((folder / file).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  for (const std::string& m : good) {
    const std::string file = m + ".gtb.cp4";
    std::filesystem::copy_file(std::filesystem::path(TABLES_CP4) / file, folder / file);
  }
}

}  // namespace egtb_test
