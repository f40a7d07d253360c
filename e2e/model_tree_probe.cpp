// Loads real models the way the tool does and tells the real-data tests what it found. A program of
// its own, started like the tool, because the loader settles its library directory once per process:
//   model_tree_probe files LIBRARY TOP...  the files of the trees of TOP..., relative to LIBRARY, one a line
//   model_tree_probe studs NAME...         "NAME: studs S, mirrored M" for each NAME
// The library is the one LDRAWDIR names; names are taken from the working folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "app/stud_reference.h"
#include "foundation/mat4.h"
#include "loader/brx_model_line.h"
#include "loader/brx_root_model.h"

namespace fs = std::filesystem;

namespace {

void printFilesOfTrees(const char* library, char** tops, int count) {
  std::set<std::string> files;
  for (int i = 0; i < count; ++i) {
    BRXRootModel* root = new BRXRootModel();
    root->load(tops[i]);
    TypedObjectArray<BRXModel>* models = root->getTreeModels();
    for (uint32_t j = 0; j < models->getCount(); ++j) {
      files.insert(
          fs::path(models->objectAtIndex(j)->getFilename()).lexically_relative(library).generic_string());
    }
    root->release();
  }
  for (const std::string& file : files) std::printf("%s\n", file.c_str());
}

// Counts the stud references of MODEL's tree under TRANSFORM, and those that show mirrored, once for
// each way a model is used.
void countStuds(BRXModel* model, const Mat4& transform, std::set<std::pair<BRXModel*, bool>>* seen,
                int* studs, int* mirrored) {
  if (!seen->insert({model, determinant3(transform) < 0}).second) return;
  const BRXLines lines = model->getLines();
  for (uint32_t i = 0; i < lines.getCount(); ++i) {
    BRXModelLine* reference = loadedReference(lines.getObject(i));
    if (reference == nullptr) continue;
    Mat4 accumulated;
    multiplyMatrix(transform, reference->getMatrix(), accumulated);
    if (isStud(reference->getModel(), false)) {
      ++*studs;
      if (determinant3(accumulated) < 0) ++*mirrored;
    } else {
      countStuds(reference->getModel(), accumulated, seen, studs, mirrored);
    }
  }
}

void printStudReport(char** names, int count) {
  for (int i = 0; i < count; ++i) {
    BRXRootModel* root = new BRXRootModel();
    const bool loaded = root->load(names[i]);
    std::set<std::pair<BRXModel*, bool>> seen;
    int studs = 0;
    int mirrored = 0;
    if (loaded) countStuds(root, identityMatrix(), &seen, &studs, &mirrored);
    root->release();
    std::printf("%s: studs %d, mirrored %d\n", names[i], studs, mirrored);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "files") == 0) {
    printFilesOfTrees(argv[2], argv + 3, argc - 3);
  } else if (argc >= 2 && std::strcmp(argv[1], "studs") == 0) {
    printStudReport(argv + 2, argc - 2);
  } else {
    std::fprintf(stderr, "usage: %s files LIBRARY TOP... | studs NAME...\n", argv[0]);
    return 2;
  }
  return 0;
}
