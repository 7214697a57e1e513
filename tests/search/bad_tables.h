// Bad table files in the ways that made the tablebase library crash or
// hang: damaged copies of the Debian 3-men table files, and entries of a
// table's name that are no regular file.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  // Makes the bad entry at file; good is the good file's contents.
  void (*pfnMake)(const std::filesystem::path& file, const std::string& good);
};

inline void PrintTo(const BAD_KIND& k, std::ostream* os) { *os << k.szName; }

inline std::string RandomBytes(std::size_t uCount, unsigned uSeed) {
  std::mt19937 random(uSeed);
  std::string bytes(uCount, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

inline const BAD_KIND g_BadKinds[] = {
    {"Empty", [](const std::filesystem::path& file, const std::string&) { WriteBytes(file, ""); }},
    {"RandomBytes",
     [](const std::filesystem::path& file, const std::string& good) { WriteBytes(file, RandomBytes(good.size(), 1)); }},
    {"GarbledHeader",
     [](const std::filesystem::path& file, const std::string& good) {
       WriteBytes(file, RandomBytes(64, 2) + good.substr(64));
     }},
    // The block offsets still fit the file: only the library's own probe
    // shows that the file is bad.
    {"GarbledHeaderWord",
     [](const std::filesystem::path& file, const std::string& good) {
       std::string bad = good;
       bad[32] = '\xff';
       bad[33] = '\xff';
       WriteBytes(file, bad);
     }},
    // Not regular files: the library crashes reading a directory or an
    // endless device, and blocks opening a FIFO without a writer.
    {"Directory", [](const std::filesystem::path& file, const std::string&) { std::filesystem::create_directory(file); }},
    {"Fifo", [](const std::filesystem::path& file, const std::string&) { mkfifo(file.c_str(), 0666); }},
    {"LinkToDevZero",
     [](const std::filesystem::path& file, const std::string&) { std::filesystem::create_symlink("/dev/zero", file); }},
    {"LinkToDirectory",
     [](const std::filesystem::path& file, const std::string&) { std::filesystem::create_directory_symlink(".", file); }},
    {"DanglingLink",
     [](const std::filesystem::path& file, const std::string&) { std::filesystem::create_symlink("missing", file); }},
};

// Makes the folder with bad copies of the scheme-4 tables of the materials
// in bad ("kqk", ...) and good copies of those in good.
inline void MakeTableFolder(const std::filesystem::path& folder, const BAD_KIND& kind,
                            const std::vector<std::string>& bad, const std::vector<std::string>& good) {
  std::filesystem::create_directories(folder);
  for (const std::string& m : bad) {
    const std::string file = m + ".gtb.cp4";
    kind.pfnMake(folder / file, ReadWholeFile(std::filesystem::path(TABLES_CP4) / file));
  }
  for (const std::string& m : good) {
    const std::string file = m + ".gtb.cp4";
    std::filesystem::copy_file(std::filesystem::path(TABLES_CP4) / file, folder / file);
  }
}

// Points TMPDIR somewhere else while it lives; an engine started meanwhile
// inherits it.
class TmpdirOverride {
 public:
  explicit TmpdirOverride(const std::string& dir) {
    if (const char* sz = std::getenv("TMPDIR")) m_old = sz;
    m_fHadOld = std::getenv("TMPDIR") != nullptr;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpdirOverride() {
    if (m_fHadOld) {
      setenv("TMPDIR", m_old.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TmpdirOverride(const TmpdirOverride&) = delete;
  TmpdirOverride& operator=(const TmpdirOverride&) = delete;

 private:
  std::string m_old;
  bool m_fHadOld = false;
};

// The names in a folder, sorted.
inline std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace egtb_test
