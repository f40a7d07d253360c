#include <map>
#include <string>

#include "e2e/end_to_end_testing.h"
#include "foundation/named_rows_testing.h"
#include "loader/model_text_testing.h"

namespace {

// Names are UTF-8 on every system: in arguments, in the environment, in the working directory and
// in the references inside model files. Each row names the model's folder (the library is inside
// it) and a part in letters of one script.
struct NamedFolderCase {
  const char* name;
  std::string folder;
  std::string part;
};

const NamedFolderCase kNamedFolderCases[] = {
    {"Chinese", "模型车", "砖块"},
    {"Cyrillic", "Модель", "кирпич"},
    {"Latin1", "Modèle", "brïck"},
};

void PrintTo(const NamedFolderCase& row, std::ostream* out) { *out << row.name; }

class NonAsciiNameTest : public EndToEndTest, public ::testing::WithParamInterface<NamedFolderCase> {
 protected:
  // FOLDER/car.ldr mirrors FOLDER/<part>-wall.ldr, which places the library part <part>.dat with its stud.
  void SetUp() override {
    EndToEndTest::SetUp();
    const NamedFolderCase& row = GetParam();
    Write(row.folder + "/lib/p/stud.dat", "0 Stud\n");
    Write(row.folder + "/lib/parts/" + row.part + ".dat", referenceTo("stud.dat"));
    Write(row.folder + "/car.ldr", referenceTo(row.part + "-wall.ldr", kMirrorX));
    Write(row.folder + "/" + row.part + "-wall.ldr", referenceTo(row.part + ".dat"));
    SetEnv("LDRAWDIR", Path(row.folder + "/lib"));
  }

  Tree ExpectedCopies() const {
    const NamedFolderCase& row = GetParam();
    return {{row.folder + "/car.kfs", referenceTo(row.part + "-wall.kf2", kMirrorX)},
            {row.folder + "/" + row.part + "-wall.kf2", referenceTo(row.part + ".kf2")},
            {row.folder + "/lib/parts/" + row.part + ".kf2", "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 stud.dat\n"}};
  }
};

TEST_P(NonAsciiNameTest, ModelInTheFolderIsCorrectedAndItsCopiesDeleted) {
  const NamedFolderCase& row = GetParam();
  EXPECT_EQ("File created or updated: " + row.folder + "/car.kfs.\n", Run({row.folder + "/car.ldr"}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(ExpectedCopies(), Copies());

  // Started inside the folder, with a name in plain letters.
  EXPECT_EQ("File created or updated: car.kfs.\n", RunIn(row.folder, {"car.ldr"}));
  EXPECT_EQ(ExpectedCopies(), Copies());

  // A sub-file found beside the model is named as the reference names it.
  EXPECT_EQ("Deleting file " + Path(row.folder + "/lib/parts/" + row.part + ".kf2") + "\nDeleting file " +
                row.part + "-wall.kf2\nDeleting file " + Path(row.folder + "/car.kfs") +
                "\nDeleted 3 files.\n",
            Run({"-d", "-v", Path(row.folder + "/car.ldr")}));
  EXPECT_EQ(0, ExitCode());
  EXPECT_EQ(Tree(), Copies());
}

// A part that is missing is named in the report as the reference spells it.
TEST_P(NonAsciiNameTest, MissingPartIsNamedInItsLetters) {
  const NamedFolderCase& row = GetParam();
  Write(row.folder + "/car.ldr", referenceTo(row.part + "-gone.dat"));
  EXPECT_EQ("File not found error on line 1 in: " + Path(row.folder + "/car.ldr") +
                ":\n    Error loading submodel " + row.part + "-gone.dat\n    " +
                referenceTo(row.part + "-gone.dat") + "No changes needed for " + row.folder + "/car.ldr.\n",
            Run({"-v", row.folder + "/car.ldr"}));
}

INSTANTIATE_TEST_SUITE_P(Scripts, NonAsciiNameTest, ::testing::ValuesIn(kNamedFolderCases), RowName());

}  // namespace
