// Whole-run fuzzing: the input becomes a small model tree in a scratch folder, and the tool runs on
// it as a user would, correcting, then in safe mode, then deleting its copies; all of that once as it
// is, once with -m, which corrects the "0 FILE" sections of MPD files too, once with -a and -m, with
// which a section named stud2.dat is a stud as well, and once with -l, the sub-files then in the
// library, whose copies go into the model's folder and never into the library. Whatever the bytes,
// the originals stay as they were, no temporary or partial file is left, no rewritten line gets a
// number that is not finite, safe mode changes no copy, delete mode takes every copy away again, and
// every model is freed.
//
// The input is split at its first two NUL bytes into the text of main.ldr, a.dat and b.dat. Each file
// then ends with fixed references, so the tree always holds a mirroring reference, a cycle between
// the two sub-files and studs at every level; the fuzzer's lines come before them.
//
// Built with -DKNOBFLIP_FUZZ=ON (clang); `.ci/fuzz knobflip_run_fuzzer` runs it from the seeds in
// fuzz/seeds/knobflip_run_fuzzer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/knobflip_app.h"
#include "foundation/alert_center.h"
#include "foundation/ascii_case.h"
#include "loader/brx_model.h"

namespace fs = std::filesystem;

namespace {

struct Original {
  const char* name;
  const char* stem;
  const char* tail;
};

const Original kOriginals[] = {
    {"main.ldr", "main", "\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 a.dat\n1 4 10 0 20 1 0 0 0 1 0 0 0 -1 stud.dat\n"},
    {"a.dat", "a", "\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"},
    {"b.dat", "b", "\n1 16 0 0 0 1 0 0 0 -1 0 0 0 1 a.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"},
};

std::string gWork;
std::string gStud;
std::string gParts;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) fail("cannot write " + path.string());
}

// The lines of TEXT as the loader keeps them: split at line feeds, trailing carriage returns and
// line feeds dropped.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A rewritten line gets no number the C library could not read back: no "nan", no "inf".
bool addsNonFinite(const std::string& written, const std::string& original) {
  const std::string rewritten = lowerAscii(written);
  const std::string read = lowerAscii(original);
  for (const char* word : {"nan", "inf"}) {
    if (rewritten.find(word) != std::string::npos && read.find(word) == std::string::npos) return true;
  }
  return false;
}

bool isModelLine(const std::string& line) {
  int type = 0;
  return std::sscanf(line.c_str(), "%d", &type) == 1 && type == 1;
}

// A copy keeps every line of its original in place; only reference lines may differ. With -m
// (SECTIONS) the corrected sections of an MPD file may follow them, each beginning with "0 FILE".
void checkCopy(const std::string& copyName, const std::string& original, bool sections) {
  const std::vector<std::string> expected = linesOf(original);
  const std::vector<std::string> written = linesOf(readFile(gWork + "/" + copyName));
  const bool appended = sections && written.size() > expected.size();
  if (written.size() != expected.size() && !appended) {
    fail(copyName + " has " + std::to_string(written.size()) + " lines, its original " +
         std::to_string(expected.size()));
  }
  if (appended && written[expected.size()].compare(0, 7, "0 FILE ") != 0) {
    fail(copyName + " appends lines that begin no section");
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (written[i] == expected[i]) continue;
    if (!isModelLine(expected[i]))
      fail(copyName + " changed line " + std::to_string(i + 1) + ", which is no reference");
    if (addsNonFinite(written[i], expected[i])) fail(copyName + " wrote " + written[i]);
  }
}

// Every file in the folder is an original, unchanged, or a copy of one; returns the copies.
// Checks the work folder after STEP: it holds INWORK, the originals written there, as they were,
// and whole copies of ORIGINALS; returns the copies.
std::map<std::string, std::string> checkFolder(const std::map<std::string, std::string>& originals,
                                               const std::map<std::string, std::string>& inWork,
                                               const char* step, bool sections) {
  std::map<std::string, std::string> copies;
  std::size_t originalsSeen = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(gWork)) {
    const std::string name = entry.path().filename().string();
    auto original = inWork.find(name);
    if (original != inWork.end()) {
      ++originalsSeen;
      if (readFile(entry.path()) != original->second)
        fail(std::string(step) + " changed the original " + name);
      continue;
    }
    bool isCopy = false;
    for (const Original& file : kOriginals) {
      const std::string stem = file.stem;
      if (name == stem + ".kfs" || name == stem + ".kf2") {
        checkCopy(name, originals.at(file.name), sections);
        isCopy = true;
      }
    }
    if (!isCopy) fail(std::string(step) + " left " + name);
    copies[name] = readFile(entry.path());
  }
  if (originalsSeen != inWork.size()) fail(std::string(step) + " removed an original");
  if (readFile(gStud) != "0 Stud\n") fail(std::string(step) + " changed the library's stud");
  return copies;
}

void runTool(const std::vector<const char*>& arguments) {
  if (chdir(gWork.c_str()) != 0) fail("cannot enter " + gWork);
  std::vector<const char*> argv{"knobflip"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  KnobflipApp* app = new KnobflipApp();
  app->run(static_cast<int>(argv.size()), argv.data());
  app->release();
  // The application registered itself with the alert center; a fresh center forgets it.
  AlertCenter::releaseInstance();
  if (BRXModel::getModelCount() != 0) fail("models left alive after a run");
}

// Whether the input names a file with a copy's extension.
bool mentionsCopies(const uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 3 <= size; ++i) {
    if (data[i] == '.' && (data[i + 1] | 0x20) == 'k' && (data[i + 2] | 0x20) == 'f') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed TMPDIR (such as /dev/shm) makes the many small writes much cheaper.
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                        "/knobflip-run-fuzz-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) fail("no scratch folder");
  const std::string scratch = pattern;
  gWork = scratch + "/work";
  fs::create_directories(gWork);
  fs::create_directories(scratch + "/ldraw/parts");
  fs::create_directories(scratch + "/ldraw/p");
  gStud = scratch + "/ldraw/p/stud.dat";
  gParts = scratch + "/ldraw/parts";
  writeFile(gStud, "0 Stud\n");
  setenv("LDRAWDIR", (scratch + "/ldraw").c_str(), 1);
  static const std::string removed = scratch;
  std::atexit([] {
    std::error_code error;
    fs::remove_all(removed, error);
  });
  // The tool's messages would only slow the fuzzer down.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) fail("no /dev/null");
  return 0;
}

namespace {

// Checks that the library's parts folder holds the sub-files of ORIGINALS, as they were, and
// nothing else.
void checkLibrary(const std::map<std::string, std::string>& originals, const char* step) {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(gParts)) {
    const std::string name = entry.path().filename().string();
    const auto original = originals.find(name);
    if (original == originals.end() || name == kOriginals[0].name)
      fail(std::string(step) + " wrote " + name + " into the library");
    if (readFile(entry.path()) != original->second)
      fail(std::string(step) + " changed the library's " + name);
    ++count;
  }
  if (count != originals.size() - 1) fail(std::string(step) + " removed a file of the library");
}

// Writes the originals afresh, then corrects, keeps and deletes their copies with OPTIONS before the
// file name, checking the folder after each step. With -l the sub-files go into the library.
void runSteps(const std::map<std::string, std::string>& originals, bool treeMayGrow,
              const std::vector<const char*>& options) {
  for (const char* folder : {gWork.c_str(), gParts.c_str()}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  }
  const bool inLibrary = !options.empty() && std::strcmp(options.front(), "-l") == 0;
  std::map<std::string, std::string> inWork;
  for (const auto& [name, text] : originals) {
    const bool sub = name != kOriginals[0].name;
    writeFile((inLibrary && sub ? gParts : gWork) + "/" + name, text);
    if (!inLibrary || !sub) inWork.emplace(name, text);
  }
  const bool sections = !options.empty() && !inLibrary;
  const auto check = [&](const char* step) {
    std::map<std::string, std::string> found = checkFolder(originals, inWork, step, sections);
    if (inLibrary) checkLibrary(originals, step);
    return found;
  };
  const auto withOptions = [&options](std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), options.begin(), options.end());
    return arguments;
  };
  runTool(withOptions({"main.ldr"}));
  const std::map<std::string, std::string> written = check("a run");
  runTool(withOptions({"-s", "main.ldr"}));
  const std::map<std::string, std::string> kept = check("safe mode");
  for (const auto& [name, text] : written) {
    auto found = kept.find(name);
    if (found == kept.end() || found->second != text) fail("safe mode changed " + name);
  }
  if (kept.size() != written.size() && !treeMayGrow) fail("safe mode wrote a copy a run did not");
  runTool(withOptions({"-d", "main.ldr"}));
  const std::map<std::string, std::string> left = check("delete mode");
  if (!left.empty() && !treeMayGrow) fail("delete mode left " + left.begin()->first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::map<std::string, std::string> originals;
  const char* text = reinterpret_cast<const char*>(data);
  const char* end = text + size;
  for (const Original& file : kOriginals) {
    const char* stop =
        static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(end - text)));
    if (stop == nullptr) stop = end;
    originals[file.name] = std::string(text, stop) + file.tail;
    text = stop == end ? end : stop + 1;
  }
  // Once a copy exists, a reference to its name loads it as one more original, and the tree grows.
  const bool treeMayGrow = mentionsCopies(data, size);
  runSteps(originals, treeMayGrow, {});
  runSteps(originals, treeMayGrow, {"-m"});
  runSteps(originals, treeMayGrow, {"-a", "-m"});
  runSteps(originals, treeMayGrow, {"-l"});
  return 0;
}
