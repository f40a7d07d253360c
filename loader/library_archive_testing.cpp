/*
 * Streams a tar archive out of xz one entry at a time, so that tests can visit its files without
 * unpacking them to disk.
 */
#include "loader/library_archive_testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/platform/system_differences_testing.h"

std::string completeLibraryArchive() {
  // It is unpacked by xz through the shell, which Windows does not have.
  if (kOnWindows) return "";
  const std::string archive = std::string(KNOBFLIP_SHARED_DIR) + "/ldraw-complete.tar.xz";
  std::FILE* probe = std::fopen(archive.c_str(), "rb");
  if (probe == nullptr) return "";
  std::fclose(probe);
  return archive;
}

bool forEachFileOfArchive(const std::string& archive,
                          const std::function<void(const std::string& name, const std::string& contents)>& visit) {
  std::FILE* stream = popen(("xz -dc '" + archive + "'").c_str(), "r");
  if (stream == nullptr) return false;
  const std::size_t kBlock = 512;
  char header[kBlock];
  std::string contents;
  bool ended = false;
  while (!ended && std::fread(header, 1, kBlock, stream) == kBlock) {
    ended = header[0] == '\0';
    const std::size_t size = std::strtoull(std::string(header + 124, 12).c_str(), nullptr, 8);
    // Tar pads file data to whole 512-byte blocks: for a size of 700 this reads 1024 bytes, which
    // leaves the stream at the next header, and the later resize cuts back to 700.
    contents.resize((size + kBlock - 1) / kBlock * kBlock);
    if (std::fread(&contents[0], 1, contents.size(), stream) != contents.size()) break;
    contents.resize(size);
    const char type = header[156];
    // A name that fills all 100 bytes of its field has no terminator, hence strnlen.
    if (!ended && (type == '0' || type == '\0')) visit(std::string(header, strnlen(header, 100)), contents);
  }
  // A stream that stops before the end block leaves ended false, so a false result can follow
  // visits already made.
  return pclose(stream) == 0 && ended;
}
