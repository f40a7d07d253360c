/*
 * Runs the tool end to end and checks standard output, standard error and the exit code. The
 * command line tests feed it options and file names in various orders, mostly with files in
 * folders that do not exist, so the result depends on argument handling alone. The path tests
 * build real folders first and check which arguments are refused, and that one file's folder does
 * not affect how the next is found.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "app/end_to_end_testing.h"

namespace {

// Compared character by character with the tool's output, so any change to the usage text has to
// be made here as well.
const char kUsage[] =
    "Knobflip v0.1\n\n"
    "Usage:\n"
    "    Knobflip [options] filename [filename2, filename3, ...]\n\n"
    "Options:\n"
    "    -d   Delete .kfs and .kf2 files created by a previous run of Knobflip\n"
    "         for the specified filename or filenames.  (Cannot be used with -s.)\n"
    "    -s   Safe mode.  Do not overwrite existing .kfs and .kf2 files.  If you\n"
    "         have run the file before, this will probably produce no new output.\n"
    "         (Cannot be used with -d.)\n"
    "    -v   Give verbose error and status messages.  Error messages will include\n"
    "         errors that don't effect the functionality of Knobflip, but\n"
    "         might prevent both the original file and the .kfs file from rendering\n"
    "         correctly.\n"
    "    --   No more options follow.  Use this as the final option to process a\n"
    "         file with a filename that begins with '-'.\n\n"
    "Multiple options must be separated by spaces.\n"
    "Filenames cannot include wildcard characters (such as '*' and '?').\n"
    "If you don't have an ldraw.ini file that specifies your LDraw directory, set\n"
    "the LDRAWDIR environment variable to contain the full path to your LDraw\n"
    "directory.\n";

const char kBothModes[] = "Warning: -s and -d both specified; ignoring -d.\n";

// A file argument whose directory does not exist gives the same output at every stage of the tool,
// which keeps these tests about the command line alone.
std::string notFound(const std::string& argument) {
  // The argument is echoed unchanged, with its own separators, so callers pass exactly what they
  // typed on the command line.
  return "Couldn't find directory for file " + argument + "\n";
}

using CommandLineTest = EndToEndTest;

// Having no file to process is not a failure: the usage goes to standard output and the exit code
// stays 0.
TEST_F(CommandLineTest, NoArgumentsPrintsTheUsage) {
  EXPECT_EQ(kUsage, Run({}));
  EXPECT_EQ("", Stderr());
  EXPECT_EQ(0, ExitCode());
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string output;
  int exitCode;
};

// Without a file name the usage follows whatever the options printed. Arguments take effect from
// left to right, so the message for none/a.dat precedes the refusals of the options after it. A
// refusal names the option in lower case, which is why "-S" is reported as "-s"; an unknown option
// is reported the same way before and after a file name.
const CommandLineCase kCases[] = {
    {"OnlyOptions", {"-s", "-v"}, kUsage, 0},
    {"OnlyEndOfOptions", {"--"}, kUsage, 0},
    {"UnknownOption", {"-x"}, std::string("Unknown option: -x\n") + kUsage, 0},
    {"UnknownOptionsInOrder", {"-q", "-", "-sv"},
     std::string("Unknown option: -q\nUnknown option: -\nUnknown option: -sv\n") + kUsage, 0},
    {"DeleteThenSafe", {"-d", "-s"}, kBothModes + std::string(kUsage), 0},
    {"SafeThenDelete", {"-s", "-d"}, kBothModes + std::string(kUsage), 0},
    {"UpperCaseOptions", {"-S", "-D", "-V"}, kBothModes + std::string(kUsage), 0},
    {"RefusedAfterFilename",
     {"none/a.dat", "-s", "-d", "-v", "-S"},
     notFound("none/a.dat") + "Error: -s specified after a filename; ignoring.\n" +
         "Error: -d specified after a filename; ignoring.\n" + "Error: -v specified after a filename; ignoring.\n" +
         "Error: -s specified after a filename; ignoring.\n",
     1},
    {"UnknownAfterFilename", {"none/a.dat", "-x"}, notFound("none/a.dat") + "Unknown option: -x\n", 1},
    {"EndOfOptionsAfterFilename",
     {"none/a.dat", "--", "-v", "--"},
     notFound("none/a.dat"), 1},
    {"DashFileAfterEndOfOptions", {"--", "-none/x.dat"}, notFound("-none/x.dat"), 1},
    {"EveryArgumentAfterEndOfOptionsIsAFile",
     {"-v", "--", "-s", "none/a.dat", "--", "-x/b.dat"},
     notFound("none/a.dat") + notFound("-x/b.dat"), 1},
};

class CommandLineTableTest : public EndToEndTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTableTest, PrintsAndExits) {
  const CommandLineCase& row = GetParam();
  EXPECT_EQ(row.output, Run(row.arguments));
  // Warnings and refusals belong to standard output too, so standard error stays empty in every
  // row.
  EXPECT_EQ("", Stderr());
  EXPECT_EQ(row.exitCode, ExitCode());
}

// GoogleTest builds the test names from these row names, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

using PathTest = EndToEndTest;

TEST_F(PathTest, MissingDirectoryIsReportedAsGiven) {
  MakeFolder("sub");
  // Two failing arguments give two messages: the first failure does not end the run.
  EXPECT_EQ(notFound("missing\\car.dat") + notFound("sub/missing/car.dat"),
            Run({"missing\\car.dat", "sub/missing/car.dat"}));
  EXPECT_EQ(1, ExitCode());
}

// Every '\' is read as '/', so a path typed with backslashes enters the same folder.
TEST_F(PathTest, BackslashesSeparateFolders) {
  // A line of type 0 is a comment or meta command in LDraw files, so the model has no studs to
  // correct and the run stays silent.
  Write("sub/inner/car.dat", "0 car\n");
  EXPECT_EQ("", Run({"sub\\inner\\car.dat", "sub\\inner/car.dat"}));
  EXPECT_EQ(0, ExitCode());
}

TEST_F(PathTest, PathsThatDoNotFitAreRefused) {
  MakeFolder("sub");
  // The folder "sub" exists, so the second argument can only fail because of its length.
  const std::string longName(1100, 'x');
  EXPECT_EQ(notFound(longName) + notFound("sub/" + longName), Run({longName, "sub/" + longName}));
  EXPECT_EQ(1, ExitCode());
}

// The argument is short, but the folder it enters is not: the full path would not fit.
TEST_F(PathTest, FullPathThatDoesNotFitIsRefused) {
  std::string deep = "d";
  // Adds five names of 200 characters, each with a separator, for 1 + 5 * 201 = 1006 characters
  // below the test folder. Splitting them up keeps each name within the usual limit of 255 bytes.
  for (int i = 0; i < 5; ++i) deep += "/" + std::string(200, 'a' + i);
  MakeFolder(deep);
  // The link keeps the argument short, while the system reports the working directory by its real,
  // long path.
  std::filesystem::create_directory_symlink(Path(deep), Path("link"));
  EXPECT_EQ(notFound("link/car.dat"), Run({"link/car.dat"}));
  EXPECT_EQ(1, ExitCode());
}

TEST_F(PathTest, FileInTheRoot) {
  EXPECT_EQ("", Run({"/car.dat"}));
  EXPECT_EQ(0, ExitCode());
}

// Each file is resolved from the folder the tool was started in, whatever the file before entered.
TEST_F(PathTest, WorkingDirectoryIsRestoredAfterEachFile) {
  MakeFolder("start/one");
  MakeFolder("start/two");
  MakeFolder("elsewhere");
  // If the tool stayed in start/one after the first file, "two/b.dat" would be looked for in
  // start/one/two and reported. Only the third argument names a missing folder, and those after it
  // must still resolve from "start".
  EXPECT_EQ(notFound("one/missing/a.dat"),
            RunIn("start", {"one/a.dat", "two/b.dat", "one/missing/a.dat", "two/c.dat", "../elsewhere/d.dat",
                            "one\\e.dat"}));
  EXPECT_EQ(1, ExitCode());
}

}  // namespace
