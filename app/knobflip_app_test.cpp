/*
 * Drives one KnobflipApp per test through its public methods, without run(), and compares the text
 * it prints and the state it keeps. Two tables of rows feed parameterised tests, one for option
 * parsing and one for load errors, while the path tests work inside a temporary folder because
 * resolvePath changes the working directory of the whole process. A call whose printing is checked
 * stands between CaptureStdout and GetCapturedStdout.
 */
#include "app/knobflip_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/named_rows_testing.h"
#include "foundation/platform/system_differences_testing.h"
#include "loader/brx_load_error.h"
#include "loader/brx_model_testing.h"

namespace fs = std::filesystem;

namespace {

// A fresh application object per test, released at the end.
class KnobflipAppTest : public ::testing::Test {
 protected:
  // The destructor of KnobflipApp is protected, so the object is given up through release() and
  // not with delete.
  void TearDown() override { app->release(); }

  // GoogleTest builds a new fixture for each test, so options set by one test do not reach the
  // next.
  KnobflipApp* app = new KnobflipApp();
};

struct OptionCase {
  const char* name;
  std::vector<const char*> arguments;
  // One entry per argument, in the same order: false where processOption leaves it to the caller
  // as a file name.
  std::vector<bool> consumed;
  const char* output;
  bool deleteMode;
  // Stays true until -s clears it, so rows that set nothing expect true here.
  bool overwrite;
  bool verbose;
};

// The application's own constant is in an unnamed namespace and cannot be reached from here, so a
// change of wording has to be made in both places.
const char kBothModes[] = "Warning: -s and -d both specified; ignoring -d.\n";

// With -d then -s, the first sets delete mode and the second prints the warning and clears both
// flags. With -s then -d, overwrite is already false, so -d only prints the warning. Both orders
// therefore end in the same state.
const OptionCase kOptionCases[] = {
    {"Safe", {"-s"}, {true}, "", false, false, false},
    {"Delete", {"-d"}, {true}, "", true, true, false},
    {"Verbose", {"-v"}, {true}, "", false, true, true},
    {"UpperCase", {"-S", "-V"}, {true, true}, "", false, false, true},
    {"UpperCaseDelete", {"-D"}, {true}, "", true, true, false},
    {"SafeAfterDeleteWins", {"-d", "-s"}, {true, true}, kBothModes, false, false, false},
    {"DeleteAfterSafeIgnored", {"-s", "-d"}, {true, true}, kBothModes, false, false, false},
    {"RepeatedOptionsAreQuiet", {"-d", "-d", "-v", "-v"}, {true, true, true, true}, "", true, true, true},
    {"Unknown", {"-x"}, {true}, "Unknown option: -x\n", false, true, false},
    {"LoneDash", {"-"}, {true}, "Unknown option: -\n", false, true, false},
    {"GluedOptionsAreUnknown", {"-sv"}, {true}, "Unknown option: -sv\n", false, true, false},
    {"FileName", {"car.dat"}, {false}, "", false, true, false},
    {"EmptyArgumentIsAFileName", {""}, {false}, "", false, true, false},
    {"EndOfOptions", {"--", "-s", "--", "-x"}, {true, false, false, false}, "", false, true, false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase; without it a failure would show the row as raw bytes.
void PrintTo(const OptionCase& row, std::ostream* out) { *out << row.name; }

class ProcessOptionTest : public KnobflipAppTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(ProcessOptionTest, ConsumesPrintsAndSetsModes) {
  const OptionCase& row = GetParam();
  std::vector<bool> consumed;
  testing::internal::CaptureStdout();
  // One application object takes the whole row, so each argument meets the state left by those
  // before it.
  for (const char* argument : row.arguments) consumed.push_back(app->processOption(argument));
  EXPECT_EQ(row.output, testing::internal::GetCapturedStdout());
  EXPECT_EQ(row.consumed, consumed);
  EXPECT_EQ(row.deleteMode, app->getDeleteMode());
  EXPECT_EQ(row.overwrite, app->getOverwrite());
  EXPECT_EQ(row.verbose, app->getVerbose());
  // Only run() sets this flag; processOption just reads it, even when it returns false for a file
  // name.
  EXPECT_FALSE(app->getFilenameSeen());
}

INSTANTIATE_TEST_SUITE_P(Options, ProcessOptionTest, ::testing::ValuesIn(kOptionCases), RowName());

// -l, in either case, combines with the others and changes none of them.
TEST_F(KnobflipAppTest, ModelFolderOptionCombinesWithTheOthers) {
  testing::internal::CaptureStdout();
  for (const char* argument : {"-l", "-d", "-L", "-v"}) EXPECT_TRUE(app->processOption(argument));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(app->getCopiesInModelFolder());
  EXPECT_TRUE(app->getDeleteMode());
  EXPECT_TRUE(app->getVerbose());
}

// Works in a fresh folder and returns to the start folder afterwards, since resolving a path changes
// the working directory.
class ResolvePathTest : public KnobflipAppTest {
 protected:
  void SetUp() override { temporary.makeFolder("sub/inner"); }

  static std::string workingDirectory() { return fs::current_path().string(); }

  // Resolves PATH into a buffer of SIZE bytes; returns the buffer's text, or "FAILED" when refused.
  std::string resolve(const std::string& path, unsigned size = 1024) {
    // Filled with '#' and not zeros, so the text ends at the terminator that resolvePath wrote.
    // The returned string is built before the buffer is destroyed.
    std::vector<char> buffer(size, '#');
    return app->resolvePath(path.c_str(), buffer.data(), size) ? buffer.data() : "FAILED";
  }

  // Declared before inTemporary, which needs its path when it is built; destruction runs the other
  // way round, so inTemporary goes first.
  TempFolder temporary;
  ScopedWorkingDirectory inTemporary{temporary.path()};
  // The folder as the system names it, with its own separators.
  const std::string folder = fs::path(temporary.path()).make_preferred().string();
};

TEST_F(ResolvePathTest, EntersTheFilesDirectoryAndBuildsTheFullPath) {
  struct Row {
    const char* path;
    const char* directory;  // below the test folder
    // Starts with '/' on every system, because resolvePath turns '\' into '/' and copies the rest
    // from its working copy.
    const char* rest;       // what follows the directory in the full path
  };
  // The split is at the last '/': "./sub//car.dat" enters "./sub//" and keeps "/car.dat". Dots and
  // doubled slashes vanish because the directory is read back from the system after it was
  // entered.
  const Row rows[] = {
      {"sub/car.dat", "/sub", "/car.dat"},
      {"sub\\car.dat", "/sub", "/car.dat"},
      {"sub\\inner/car.dat", "/sub/inner", "/car.dat"},
      {"./sub//car.dat", "/sub", "/car.dat"},
      {"sub/inner/../car.dat", "/sub", "/car.dat"},
      {"sub/", "/sub", "/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // The row before left the process inside a subfolder, from which the next relative path would
    // not be found.
    fs::current_path(folder);
    // The directory as the system reports it, with its own separators.
    const std::string directory = fs::path(folder + row.directory).make_preferred().string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(directory + row.rest, resolve(row.path));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(directory, workingDirectory());
  }
}

TEST_F(ResolvePathTest, NameWithoutDirectoryStaysRelative) {
  EXPECT_EQ("car.dat", resolve("car.dat"));
  EXPECT_EQ(folder, workingDirectory());
}

// A file directly in the root has an empty directory part (on Windows, a drive); the root is
// entered and its separator not doubled.
TEST_F(ResolvePathTest, FileInTheRoot) {
  // Empty where paths have no drive, which makes the first path tried "/car.dat".
  const std::string drive = fs::path(folder).root_name().string();
  const std::string root = fs::path(drive + "/").make_preferred().string();
  EXPECT_EQ(root + "car.dat", resolve(drive + "/car.dat"));
  EXPECT_EQ(root, workingDirectory());
  // Here the rest is a lone '/', and the root already ends in its separator, so nothing is
  // appended.
  EXPECT_EQ(root, resolve(drive + "\\"));
}

TEST_F(ResolvePathTest, MissingDirectoryFails) {
  testing::internal::CaptureStdout();
  EXPECT_EQ("FAILED", resolve("missing\\car.dat"));
  // The message shows the path as it was given, '\' included, since separators are replaced in a
  // copy only.
  EXPECT_EQ("Couldn't find directory for file missing\\car.dat\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(folder, workingDirectory());
}

// The full path must fit with its terminator; a longer one is refused, never cut short.
TEST_F(ResolvePathTest, FullPathMustFitTheBuffer) {
  std::string fullPath = fs::path(folder + "/sub").make_preferred().string() + "/car.dat";
  // For a path of n characters, enterDirectoryOf refuses when n >= size, so n + 1 is the smallest
  // size it accepts.
  unsigned fits = static_cast<unsigned>(fullPath.size() + 1);
  EXPECT_EQ(fullPath, resolve("sub/car.dat", fits));
  testing::internal::CaptureStdout();
  EXPECT_EQ("FAILED", resolve("sub/car.dat", fits - 1));
  EXPECT_EQ("Couldn't find directory for file sub/car.dat\n", testing::internal::GetCapturedStdout());
}

TEST_F(ResolvePathTest, NameMustFitTheBuffer) {
  // The name has 7 characters and must be shorter than the buffer: 7 < 8 passes, 7 < 7 does not.
  EXPECT_EQ("car.dat", resolve("car.dat", 8));
  testing::internal::CaptureStdout();
  EXPECT_EQ("FAILED", resolve("car.dat", 7));
  EXPECT_EQ("Couldn't find directory for file car.dat\n", testing::internal::GetCapturedStdout());
}

// The working directory alone can be too long for the buffer.
TEST_F(ResolvePathTest, WorkingDirectoryMustFitTheBuffer) {
  testing::internal::CaptureStdout();
  // The entered folder's name is 4 characters longer than the start folder's, for "/sub", so it
  // cannot fit in a size only 2 above that length.
  EXPECT_EQ("FAILED", resolve("sub/x", static_cast<unsigned>(folder.size() + 2)));
  EXPECT_EQ("Couldn't find directory for file sub/x\n", testing::internal::GetCapturedStdout());
}

struct LoadErrorCase {
  const char* name;
  BRXErrorType type;
  const char* message;
  const char* filename;
  const char* lineText;
  // A negative number leaves out the "on line" part; 0 is still printed.
  int32_t lineNumber;
  BRXErrorLevel level;
  bool verbose;
  // A string and not a pointer, because some rows join their text from shownPath at run time and
  // the row has to own the result.
  std::string output;
};

// Message and line text each get an indented line of their own, left out when null, so
// NoFileNoMessage ends after the heading line.
const LoadErrorCase kLoadErrorCases[] = {
    {"WarningHiddenWhenQuiet", BRXErrorParse, "Couldn't parse line.", "car.dat", "1 2", 3, LevelWarning,
     false, ""},
    {"WarningShownWhenVerbose", BRXErrorParse, "Couldn't parse line.", "models/car.dat", "1 2", 3,
     LevelWarning, true,
     "Parse error on line 3 in: " + shownPath("models/car.dat") + ":\n    Couldn't parse line.\n    1 2\n"},
    {"ErrorShownWhenQuiet", BRXErrorFileNotFound, "Could not find main model file.", "/tmp/m/car.dat",
     nullptr, -1, LevelError, false,
     "File not found error in: " + shownPath("/tmp/m/car.dat") + ":\n    Could not find main model file.\n"},
    {"LineZeroIsShown", BRXErrorMPD, "x", "a.dat", nullptr, 0, LevelWarning, true,
     "MPD error on line 0 in: a.dat:\n    x\n"},
    {"NoFileNoMessage", BRXErrorGeneral, nullptr, nullptr, nullptr, -1, LevelError, false,
     "General error in: <Unknown file>:\n"},
    {"UnknownType", static_cast<BRXErrorType>(14), "m", "a.dat", "0 x", 7, LevelError, true,
     "Unknown error on line 7 in: a.dat:\n    m\n    0 x\n"},
};

void PrintTo(const LoadErrorCase& row, std::ostream* out) { *out << row.name; }

class PrintLoadErrorTest : public KnobflipAppTest, public ::testing::WithParamInterface<LoadErrorCase> {};

TEST_P(PrintLoadErrorTest, PrintsByLevel) {
  const LoadErrorCase& row = GetParam();
  // The modes have no setter, so verbose is switched on through the option itself.
  if (row.verbose) app->processOption("-v");
  BRXLoadError* error =
      new BRXLoadError(row.type, row.message, row.filename, row.lineText, row.lineNumber, nullptr);
  error->setLevel(row.level);
  testing::internal::CaptureStdout();
  app->printLoadError(error);
  EXPECT_EQ(row.output, testing::internal::GetCapturedStdout());
  // Printing neither keeps nor gives up a reference, so the one made by new is still the test's to
  // release.
  EXPECT_EQ(1, error->getRetainCount());
  error->release();
}

INSTANTIATE_TEST_SUITE_P(LoadErrors, PrintLoadErrorTest, ::testing::ValuesIn(kLoadErrorCases), RowName());

TEST_F(KnobflipAppTest, NullAlertPrintsNothing) {
  testing::internal::CaptureStdout();
  app->printLoadError(nullptr);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

}  // namespace
