/*
 * Compares a corrected model with its original line by line, and lists where models of given names
 * are placed. Names become paths on disk, load splits each file into its own model and its
 * sections, and modelOf ties a reference line to one of these. walk descends both trees in step,
 * carrying the transform whose determinant tells what shows mirrored, and collects which file is a
 * copy of which; checkCopy then compares the lines outside the files' own models. Loaded files,
 * folder listings and lookups stay cached as long as the checker lives, so later changes on disk
 * go unnoticed.
 */
#include "e2e/corrected_tree_checker_testing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A comment line as meta-commands are read: blanks at both ends dropped, tabs made blanks, runs of
// blanks made one.
std::string normalized(const std::string& line) {
  // A blank is added only after a non-blank, which drops leading blanks and shortens runs:
  // "0\tFILE  a b " gives "0 FILE a b".
  std::string text;
  for (char c : line) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
    text += c;
  }
  // Runs are already one blank long, so one pop is enough.
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string lowerOf(std::string text) {
  for (char& c : text) c = lower(c);
  return text;
}

// The key by which a reference finds a section.
std::string keyOf(const std::string& name) {
  // Letter case, the kind of slash and the length of blank runs make no difference: "S\Sub.LDR"
  // and "s/sub.ldr" share a key.
  std::string key;
  for (char c : name) {
    if (isBlank(c)) {
      if (key.empty() || key.back() != ' ') key += ' ';
    } else {
      key += c == '\\' ? '/' : lower(c);
    }
  }
  return key;
}

bool sectionNameOf(const std::string& line, std::string* name) {
  const std::string text = normalized(line);
  // The normalized text has no blank at its end, so a bare "0 FILE" without a name fails the
  // comparison. The word FILE must be in capitals.
  if (text.compare(0, 7, "0 FILE ") != 0 || text.size() <= 7) return false;
  *name = text.substr(7);
  return true;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
// returned.
std::string lastComponentOf(const std::string& name) { return name.substr(name.find_last_of("/\\") + 1); }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A 3x3 part row by row, then the translation: a b c d e f g h i x y z.
using Transform = std::vector<double>;

const Transform kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The transform that applies inner first, then outer. The inner translation passes through the
// outer 3x3 part: an outer one mirroring X at x = 10 takes an inner x of 5 to 10 - 5 = 5.
Transform times(const Transform& outer, const Transform& inner) {
  Transform result(12, 0.0);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      for (int k = 0; k < 3; ++k) result[3 * row + column] += outer[3 * row + k] * inner[3 * k + column];
    }
    result[9 + row] = outer[9 + row];
    for (int k = 0; k < 3; ++k) result[9 + row] += outer[3 * row + k] * inner[9 + k];
  }
  return result;
}

// Of the 3x3 part only; the translation has no say. A negative value means mirrored, and two
// nested mirrorings cancel, as the determinants multiply.
double determinant(const Transform& t) {
  return t[0] * (t[4] * t[8] - t[5] * t[7]) - t[1] * (t[3] * t[8] - t[5] * t[6]) +
         t[2] * (t[3] * t[7] - t[4] * t[6]);
}

// The allowance is 1e-5 around zero and grows with the value, about 0.01 at 1000, because a
// rewritten number may differ from its original in the last digits.
bool near(double is, double expected) { return std::abs(is - expected) <= 1e-5 * (1 + std::abs(expected)); }

// NAME with the extension of its last path component replaced by the copy extension, or appended.
std::string copyNameOf(const std::string& name, bool mirrored) {
  // Searching backwards stops at the first separator, so a dot in a folder name is no extension:
  // "dir.v2\sub" gets ".kf2" appended, while "sub.dat" becomes "sub.kf2".
  std::size_t kept = name.size();
  for (std::size_t i = name.size(); i-- > 0 && name[i] != '/' && name[i] != '\\';) {
    if (name[i] == '.') {
      kept = i;
      break;
    }
  }
  return name.substr(0, kept) + (mirrored ? ".kf2" : ".kfs");
}

}  // namespace

// A run of lines in a file, from begin up to but not including end. It points back to its File
// without owning it, and lives inside that File.
struct CorrectedTreeChecker::Model {
  const File* file;
  std::size_t begin;
  std::size_t end;
  bool stud;
  // The path, or the path, "#" and the section key. walk and place recognize a model they have met
  // by this text.
  std::string id;
  // The last component of the file's or the section's name, in lower case.
  std::string leaf;
};

// A loaded file. Its own model and its sections hold pointers to it, so it must stay where load
// created it.
struct CorrectedTreeChecker::File {
  std::string path;
  std::vector<std::string> lines;
  // Set once a "0 FILE" line is met; firstKey means something only then.
  bool mpd = false;
  std::string firstKey;
  Model own;
  std::map<std::string, std::unique_ptr<Model>> sections;
};

// A reference line: the text before its name, the name, the text after it, and its numbers.
struct CorrectedTreeChecker::Reference {
  std::string before;
  std::string name;
  std::string after;
  // Kept as text; walk compares colours by value, so 0x2A and 42 are equal.
  std::string colour;
  Transform placing;
};

CorrectedTreeChecker::CorrectedTreeChecker(const std::string& topFolder, const std::string& library,
                                           bool hollowStuds)
    : topFolder(topFolder), library(library), hollowStuds(hollowStuds) {}

// Defined here because destroying the owned File and Model objects needs their complete types.
CorrectedTreeChecker::~CorrectedTreeChecker() = default;

// Tries the top folder first, then p, parts and models in the library, and returns an empty string
// if none has a regular file of that name. Misses are cached as well as hits.
std::string CorrectedTreeChecker::findOnDisk(const std::string& name) {
  std::string relative = name;
  for (char& c : relative) c = c == '\\' ? '/' : c;
  const auto known = found.find(relative);
  if (known != found.end()) return known->second;
  const fs::path asGiven(relative);
  std::vector<fs::path> candidates;
  candidates.push_back(asGiven.is_absolute() ? asGiven : fs::path(topFolder) / asGiven);
  for (const char* folder : {"p", "parts", "models"}) candidates.push_back(fs::path(library) / folder / asGiven);
  std::string result;
  for (const fs::path& candidate : candidates) {
    // Each component as on disk, letter case ignored.
    fs::path path = candidate.root_path();
    bool present = true;
    for (const fs::path& part : candidate.relative_path()) {
      // Folder listings do not contain "." and "..", so these are taken over without a look-up.
      if (part == "." || part == "..") {
        path /= part;
        continue;
      }
      // Matching each component against a listing gives the same result on file systems that heed
      // letter case and on those that do not.
      const std::map<std::string, std::vector<std::string>>& entries = listing(path.string());
      const auto entry = entries.find(lowerOf(part.string()));
      present = entry != entries.end();
      if (!present) break;
      // The name as written, where the folder holds it, else the first that differs only in case.
      const std::vector<std::string>& names = entry->second;
      path /= std::find(names.begin(), names.end(), part.string()) != names.end() ? part.string() : names.front();
    }
    std::error_code error;
    if (present && fs::is_regular_file(path, error)) {
      // Normalizing gives a file reached as "s/../sub.dat" or "sub.dat" one path, and so one entry
      // in load's cache.
      result = path.lexically_normal().string();
      break;
    }
  }
  found[relative] = result;
  return result;
}

// Maps each name in lower case to the spellings found, as a folder may hold several that differ
// only in case. A folder that cannot be opened gives an empty map, which is cached too.
const std::map<std::string, std::vector<std::string>>& CorrectedTreeChecker::listing(const std::string& folder) {
  const auto known = listings.find(folder);
  if (known != listings.end()) return known->second;
  std::map<std::string, std::vector<std::string>>& entries = listings[folder];
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    entries[lowerOf(name)].push_back(name);
  }
  return entries;
}

// Reads a file once and returns the same object for the same path from then on; the checker keeps
// ownership. For kOriginal-like text of four lines with "0 FILE" at indexes 0 and 2, the own model
// covers 0 up to 2 and the section 3 up to 4.
CorrectedTreeChecker::File* CorrectedTreeChecker::load(const std::string& path) {
  std::unique_ptr<File>& slot = files[path];
  if (slot) return slot.get();
  slot = std::make_unique<File>();
  File* file = slot.get();
  file->path = path;
  read.insert(path);
  std::ifstream stream(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // Carriage returns before the line end are dropped. A last line without a line end still counts,
  // and a final line end adds no empty line.
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::size_t kept = end;
    while (kept > start && bytes[kept - 1] == '\r') --kept;
    file->lines.push_back(bytes.substr(start, kept - start));
    start = end + 1;
  }
  // Covers the whole file until a second section mark cuts it short. It starts at index 0, so a "0
  // FILE" line at the top is part of it and gets compared.
  file->own = {file, 0, file->lines.size(), isStudName(path), path, lastComponentOf(lowerOf(path))};
  Model* open = nullptr;
  for (std::size_t i = 0; i < file->lines.size(); ++i) {
    std::string name;
    const bool starts = sectionNameOf(file->lines[i], &name);
    // "0 NOFILE" means something only after a "0 FILE"; before that it is an ordinary line.
    const bool ends = file->mpd && normalized(file->lines[i]) == "0 NOFILE";
    if (!starts && !ends) continue;
    if (open != nullptr) open->end = i;
    open = nullptr;
    // The first section is the file's own model, so it gets no entry in sections, only its key.
    if (!file->mpd) {
      file->mpd = true;
      file->firstKey = keyOf(name);
      continue;
    }
    if (file->own.end == file->lines.size()) file->own.end = i;
    // The first section of a name wins. The lines of a repeated one belong to no model, since open
    // stays null.
    if (starts && keyOf(name) != file->firstKey && file->sections.count(keyOf(name)) == 0) {
      // Begins after the "0 FILE" line, unlike the own model, so a section's header is not among
      // the lines walk compares.
      auto section = std::make_unique<Model>(
          Model{file, i + 1, file->lines.size(), isStudName(name), path + "#" + keyOf(name),
                lastComponentOf(keyOf(name))});
      open = section.get();
      file->sections[keyOf(name)] = std::move(section);
    }
  }
  return file;
}

// For stud.dat the end of the name decides, whatever comes before it; for stud2.dat the whole last
// component must match.
bool CorrectedTreeChecker::isStudName(const std::string& name) const {
  return endsWith(name, "stud.dat") || (hollowStuds && lastComponentOf(name) == "stud2.dat");
}

// Sections of the referring file come before files on disk, its first section before the others.
// Returns null if the name is found nowhere.
CorrectedTreeChecker::Model* CorrectedTreeChecker::resolve(const File* in, const std::string& name) {
  const std::string key = keyOf(name);
  // Casting const away is allowed, as load creates each File as a non-const object.
  if (in->mpd && key == in->firstKey) return &const_cast<File*>(in)->own;
  if (const auto found = in->sections.find(key); found != in->sections.end()) return found->second.get();
  const std::string path = findOnDisk(name);
  return path.empty() ? nullptr : &load(path)->own;
}

CorrectedTreeChecker::Model* CorrectedTreeChecker::modelOf(const std::string& line, const File* in,
                                                            Reference* reference) {
  // "1", the colour, twelve numbers, then the name.
  std::size_t at = 0;
  std::vector<std::string> fields;
  while (fields.size() < 14) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (start == at) return nullptr;
    fields.push_back(line.substr(start, at - start));
  }
  if (fields[0] != "1") return nullptr;
  while (at < line.size() && isBlank(line[at])) ++at;
  std::size_t wordEnd = at;
  while (wordEnd < line.size() && !isBlank(line[wordEnd])) ++wordEnd;
  if (wordEnd == at) return nullptr;
  std::size_t lineEnd = line.size();
  while (lineEnd > wordEnd && isBlank(line[lineEnd - 1])) --lineEnd;
  reference->colour = fields[1];
  reference->placing.assign(12, 0.0);
  // The line gives x y z a b c d e f g h i.
  for (int k = 0; k < 12; ++k) reference->placing[(k + 9) % 12] = std::strtod(fields[2 + k].c_str(), nullptr);
  reference->before = line.substr(0, at);
  std::size_t nameEnd = wordEnd;
  Model* model = resolve(in, line.substr(at, wordEnd - at));
  // The first word is tried alone, then all the rest of the line, so a name with blanks such as
  // "my part.dat" is found if "my" is not.
  if (model == nullptr && lineEnd > wordEnd) {
    model = resolve(in, line.substr(at, lineEnd - at));
    if (model != nullptr) nameEnd = lineEnd;
  }
  reference->name = line.substr(at, nameEnd - at);
  reference->after = line.substr(nameEnd);
  return model;
}

// Returns one line for each problem, or an empty string. walk has to run first, because it fills
// the copies that checkCopy goes through. Walked pairs and the stud count carry over to later
// calls on the same checker.
std::string CorrectedTreeChecker::check(const std::string& original, const std::string& corrected) {
  std::string problems;
  const std::string originalPath = findOnDisk(original);
  const std::string correctedPath = findOnDisk(corrected);
  if (originalPath.empty() || correctedPath.empty()) return "no file " + original + " or " + corrected + "\n";
  walk(&load(originalPath)->own, &load(correctedPath)->own, kIdentity, &problems);
  for (const auto& [from, to] : copies) checkCopy(from, to, &problems);
  return problems;
}

void CorrectedTreeChecker::walk(Model* original, Model* corrected, const Transform& transform,
                                std::string* problems) {
  const std::string pair = original->id + "|" + corrected->id;
  // The chain stops models that contain themselves. A pair is walked at most once for each sign,
  // since only the sign of the transform affects the verdict; a mirrored stud is therefore counted
  // per line, not per placing.
  if (onChain.count(pair) != 0 || !walked.insert(pair + (determinant(transform) < 0 ? "|-" : "|+")).second) return;
  onChain.insert(pair);
  // Only whole files are paired here; sections are compared as part of the file that holds them.
  if (corrected->file != original->file && corrected == &corrected->file->own) {
    copies.insert({original->file, corrected->file});
  }
  const std::size_t count = original->end - original->begin;
  if (corrected->end - corrected->begin != count) {
    *problems += corrected->id + ": " + std::to_string(corrected->end - corrected->begin) + " lines in place of " +
                 std::to_string(count) + "\n";
  }
  for (std::size_t k = 0; k < count && k < corrected->end - corrected->begin; ++k) {
    const std::string& was = original->file->lines[original->begin + k];
    const std::string& is = corrected->file->lines[corrected->begin + k];
    const std::string where = corrected->file->path + ":" + std::to_string(corrected->begin + k + 1) + ": ";
    Reference before;
    Reference after;
    Model* sub = modelOf(was, original->file, &before);
    // Covers comments, drawing lines and references that find nothing in the original: all must be
    // copied as they were.
    if (sub == nullptr) {
      if (is != was) *problems += where + "changed: " + is + "\n";
      continue;
    }
    const Transform accumulated = times(transform, before.placing);
    const bool mirroredBefore = determinant(accumulated) < 0;
    // Resolved within the corrected file, so that sections appended there are found.
    Model* correctedSub = modelOf(is, corrected->file, &after);
    if (correctedSub == nullptr) {
      *problems += where + "finds nothing: " + is + "\n";
      continue;
    }
    const Transform correctedAccumulated = times(transform, after.placing);
    if (sub->stud) {
      mirrored += mirroredBefore;
      // The corrected stud must end up unmirrored under the same parents, which keep their placing
      // when redirected.
      if (!correctedSub->stud || determinant(correctedAccumulated) < 0) {
        *problems += where + "stud shows mirrored: " + is + "\n";
      }
      if (!mirroredBefore) {
        if (is != was) *problems += where + "changed: " + is + "\n";
        continue;
      }
      // The third column negated, nothing else changed.
      bool flipped = after.name == before.name &&
                     std::strtol(after.colour.c_str(), nullptr, 0) == std::strtol(before.colour.c_str(), nullptr, 0);
      // Indexes 2, 5 and 8 are the third column and change sign; the other matrix numbers and the
      // translation must stay.
      for (int k = 0; k < 12; ++k) {
        flipped = flipped && near(after.placing[k], k < 9 && k % 3 == 2 ? -before.placing[k] : before.placing[k]);
      }
      if (!flipped) *problems += where + "not flipped: " + is + "\n";
      continue;
    }
    // An unchanged line is accepted here even if a correction was due, because the descent below
    // then reports the stud that still shows mirrored. A changed one may differ in its name only,
    // .kf2 under a mirrored transform and .kfs otherwise.
    if (is != was && (after.before != before.before || after.after != before.after ||
                      after.name != copyNameOf(before.name, mirroredBefore))) {
      *problems += where + "redirected badly: " + is + "\n";
    }
    walk(sub, correctedSub, accumulated, problems);
  }
  onChain.erase(pair);
}

void CorrectedTreeChecker::checkCopy(const File* original, const File* copy, std::string* problems) {
  const std::size_t count = original->lines.size();
  // Returning here keeps the loop below from indexing past the end of the copy.
  if (copy->lines.size() < count) {
    *problems += copy->path + ": shorter than " + original->path + "\n";
    return;
  }
  // The lines of the original's sections stand as they were; only sections follow them.
  for (std::size_t i = original->own.end; i < count; ++i) {
    if (copy->lines[i] != original->lines[i]) {
      *problems += copy->path + ":" + std::to_string(i + 1) + ": changed outside the file's own model\n";
    }
  }
  std::string name;
  // Looks only at the first appended line; the sections themselves are judged in walk, when a
  // reference leads to them.
  if (copy->lines.size() > count && !sectionNameOf(copy->lines[count], &name)) {
    *problems += copy->path + ":" + std::to_string(count + 1) + ": appended lines begin no section\n";
  }
}

// Lists each placing of a model whose leaf is in names, which must be in lower case as leaf is. An
// unknown top gives an empty list.
std::vector<CorrectedTreeChecker::Placement> CorrectedTreeChecker::placements(const std::string& top,
                                                                             const std::set<std::string>& names) {
  // Hides the member of the same name, which is the cache of findOnDisk.
  std::vector<Placement> found;
  const std::string path = findOnDisk(top);
  if (!path.empty()) place(&load(path)->own, kIdentity, names, &found);
  return found;
}

void CorrectedTreeChecker::place(Model* model, const Transform& transform, const std::set<std::string>& names,
                                 std::vector<Placement>* found) {
  // Guards only against a model within itself. Unlike walk, it visits a model again for each
  // placing, so a part referenced twice is listed twice.
  if (!onChain.insert(model->id).second) return;
  for (std::size_t k = model->begin; k < model->end; ++k) {
    Reference reference;
    Model* sub = modelOf(model->file->lines[k], model->file, &reference);
    if (sub == nullptr) continue;
    const Transform accumulated = times(transform, reference.placing);
    // A match is recorded with its full transform and not entered, so names nested inside it are
    // not listed.
    if (names.count(sub->leaf) != 0) {
      found->push_back({sub->leaf, accumulated, determinant(accumulated) < 0});
    } else {
      place(sub, accumulated, names, found);
    }
  }
  onChain.erase(model->id);
}
