// Corrected copies as a program written elsewhere reads them: LeoCAD opens a model and its corrected
// copy and exports each as a mesh, once with plain studs (stud style 0) and once with a logo on every
// stud (stud style 3, the logo as geometry). The plain meshes must be the same: LeoCAD draws a
// placeholder or nothing for a file it cannot find, and says nothing. Each stud's logo, what the logo
// style adds to the plain mesh, must read the right way round in the copy, and read mirrored in the
// original wherever the original's tree mirrors the stud.
//
// Skipped where LeoCAD or xvfb-run is missing, unless KNOBFLIP_REQUIRE_LEOCAD is set: then that fails.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/child_process_testing.h"
#include "e2e/corrected_tree_checker_testing.h"
#include "e2e/end_to_end_testing.h"
#include "e2e/wavefront_mesh_testing.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = KNOBFLIP_SOURCE_DIR;
const fs::path kCorpus = fs::path(KNOBFLIP_SHARED_DIR) / "corpus";
const fs::path kArchive = fs::path(KNOBFLIP_SHARED_DIR) / "ldraw-complete.tar.xz";

// The export writes each coordinate rounded to 0.01 LDU: two meshes are the same when their
// coordinates agree within 1e-3 LDU before that rounding, within one step of it after.
const double kSameGeometry = 0.01 + 1e-3;
// A logo is compared with the logo of a plain stud brought to the stud's place: both rounded, each
// corner off by up to 0.005 LDU along each axis, which a rotation spreads to 0.0087. The mirror
// image of a logo moves its corners by tenths of a LDU and more.
const double kSameLogo = 0.02;

const char* const kLogoStuds[] = {"stud.dat", "stud2.dat"};

bool onPath(const std::string& program) {
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<Triangle> allTriangles(const std::vector<MeshPiece>& pieces) {
  std::vector<Triangle> triangles;
  for (const MeshPiece& piece : pieces)
    triangles.insert(triangles.end(), piece.triangles.begin(), piece.triangles.end());
  return triangles;
}

// What the logo export LOGOS adds to the plain export PLAIN of the same model, piece by piece.
std::vector<Triangle> logosOf(const std::vector<MeshPiece>& logos, const std::vector<MeshPiece>& plain) {
  EXPECT_EQ(plain.size(), logos.size()) << "the stud styles give different pieces";
  if (plain.size() != logos.size())
    return trianglesBeyond(allTriangles(logos), allTriangles(plain), kSameGeometry);
  std::vector<Triangle> added;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    const std::vector<Triangle> beyond =
        trianglesBeyond(logos[k].triangles, plain[k].triangles, kSameGeometry);
    added.insert(added.end(), beyond.begin(), beyond.end());
  }
  return added;
}

std::string shown(const Point& point) {
  std::ostringstream text;
  text << "(" << point[0] << ", " << point[1] << ", " << point[2] << ")";
  return text.str();
}

// The triangles of a plain stud's logo, LOGO, placed by TRANSFORM, mirrored through the stud's own
// XY plane first where MIRRORED.
std::vector<Triangle> placed(const std::vector<Triangle>& logo, const std::vector<double>& transform,
                             bool mirrored) {
  std::vector<Triangle> triangles;
  for (const Triangle& local : logo) {
    Triangle world;
    for (int corner = 0; corner < 3; ++corner) {
      const Point p = {local[corner][0], local[corner][1], mirrored ? -local[corner][2] : local[corner][2]};
      for (int row = 0; row < 3; ++row) {
        world[corner][row] = transform[9 + row];
        for (int k = 0; k < 3; ++k) world[corner][row] += transform[3 * row + k] * p[k];
      }
    }
    triangles.push_back(world);
  }
  return triangles;
}

// How the stud logos of one export read.
struct LogoReading {
  int right = 0;
  int mirrored = 0;
  std::vector<std::string> unread;
  std::size_t unexplained = 0;
};

class LeoCadTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (onPath("leocad") && onPath("xvfb-run")) return;
    if (std::getenv("KNOBFLIP_REQUIRE_LEOCAD") != nullptr) {
      FAIL() << "LeoCAD or xvfb-run is not installed, and KNOBFLIP_REQUIRE_LEOCAD asks for the check";
    }
    GTEST_SKIP() << "LeoCAD or xvfb-run is not installed: the check by LeoCAD is skipped";
  }

  // The pieces of MODEL (a path below the work folder) as LeoCAD exports them with the library
  // LIBRARY and the stud style STYLE. Each run has a display of its own: xvfb-run looks for a free
  // one from a number of this process's, and tries again where another run took it first.
  std::vector<MeshPiece> Export(const std::string& model, const std::string& library, int style) {
    const std::string output =
        Path("exports/" + fs::path(model).filename().string() + "." + std::to_string(style) + ".obj");
    fs::create_directories(Path("exports"));
    fs::create_directories(Path("../leocad-home"));
    const std::vector<std::string> environment = {"PATH=" + std::string(std::getenv("PATH")),
                                                  "HOME=" + Path("../leocad-home")};
    ChildResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int display = 100 + static_cast<int>((getpid() * 7 + attempt * 131) % 2000);
      // timeout ends the whole run, Xvfb and LeoCAD with it, within the minute after which runChild
      // would end only the first of them.
      result = runChild(
          "/usr/bin/env",
          {"timeout", "-k", "5", "50", "xvfb-run", "-a", "-n", std::to_string(display), "leocad", "-l",
           library, "-ss", std::to_string(style), "-obj", output, fs::path(model).filename().string()},
          fs::path(Path(model)).parent_path().string(), environment);
      if (result.exitCode == 0 || (result.out + result.err).find("Xvfb failed to start") == std::string::npos)
        break;
    }
    EXPECT_EQ(0, result.exitCode) << result.out << result.err;
    std::vector<MeshPiece> pieces = readWavefrontPieces(output);
    EXPECT_FALSE(pieces.empty()) << "no mesh of " << model << ":\n" << result.out << result.err;
    return pieces;
  }

  // The logo that LeoCAD draws on a plain stud NAME of LIBRARY: what its logo style adds to the
  // stud's plain mesh. LeoCAD shows a model of a primitive alone only in a dialog, which waits: the
  // stud goes into a part of its own in the library.
  std::vector<Triangle> PlainLogo(const std::string& name, const std::string& library) {
    const std::string part = "knobflip-plain-" + name;
    std::ofstream(fs::path(library) / "parts" / part)
        << "0 Plain " << name << "\n0 Name: " << part << "\n0 !LDRAW_ORG Part\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 "
        << name << "\n";
    const std::string model = "plain-studs/" + name + ".ldr";
    Write(model, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + part + "\n");
    std::vector<Triangle> logo = logosOf(Export(model, library, 3), Export(model, library, 0));
    // Without a logo that its mirror image changes, the check could not tell the two apart.
    TriangleBag bag(kSameLogo);
    for (const Triangle& triangle : logo) bag.add(triangle);
    EXPECT_FALSE(bag.takeAll(placed(logo, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, true)))
        << "the logo of " << name << " reads the same mirrored";
    return logo;
  }

  // How the logos that LOGOS adds to PLAIN read at the studs of PLACEMENTS: whether each logo is
  // the plain stud's logo brought to the stud's place by a rotation (it reads right), or its mirror
  // image (it reads mirrored), or neither. Logos of studs whose names COUNTED leaves out are taken
  // either way round and not tallied; what no stud's logo explains is counted as unexplained.
  LogoReading ReadLogos(const std::vector<MeshPiece>& logos, const std::vector<MeshPiece>& plain,
                        const std::vector<CorrectedTreeChecker::Placement>& placements,
                        const std::map<std::string, std::vector<Triangle>>& plainLogos,
                        const std::set<std::string>& counted) {
    TriangleBag bag(kSameLogo);
    for (const Triangle& triangle : logosOf(logos, plain)) bag.add(triangle);
    LogoReading reading;
    for (const CorrectedTreeChecker::Placement& placement : placements) {
      const std::vector<Triangle>& logo = plainLogos.at(placement.name);
      // In the frame of a rotation: the placing itself, or where it mirrors, the placing after a flip
      // of the stud's own Z axis, which the stud's shape does not see.
      if (bag.takeAll(placed(logo, placement.transform, placement.mirrored))) {
        reading.right += counted.count(placement.name);
      } else if (bag.takeAll(placed(logo, placement.transform, !placement.mirrored))) {
        reading.mirrored += counted.count(placement.name);
      } else if (counted.count(placement.name) != 0) {
        const std::vector<double>& t = placement.transform;
        reading.unread.push_back(placement.name + " at " + shown({t[9], t[10], t[11]}));
      }
    }
    reading.unexplained = bag.size();
    return reading;
  }

  // Checks the copy CORRECTED of ORIGINAL (both below the work folder, in one folder) in the library
  // LIBRARY as LeoCAD reads them. Hollow studs (stud2.dat) count only where HOLLOW_STUDS says that the
  // copy was made to correct them too.
  void ExpectLeoCadReadsCorrected(const std::string& original, const std::string& corrected,
                                  const std::string& library, bool hollowStuds) {
    const std::string folder = fs::path(Path(original)).parent_path().string();
    CorrectedTreeChecker tree(folder, library);
    const auto placements =
        tree.placements(fs::path(original).filename().string(),
                        std::set<std::string>(std::begin(kLogoStuds), std::end(kLogoStuds)));
    std::map<std::string, std::vector<Triangle>> plainLogos;
    std::set<std::string> counted = {"stud.dat"};
    if (hollowStuds) counted.insert("stud2.dat");
    int mirroredStuds = 0;
    int countedStuds = 0;
    for (const CorrectedTreeChecker::Placement& placement : placements) {
      if (plainLogos.count(placement.name) == 0)
        plainLogos[placement.name] = PlainLogo(placement.name, library);
      if (counted.count(placement.name) == 0) continue;
      ++countedStuds;
      mirroredStuds += placement.mirrored;
    }

    const std::vector<MeshPiece> plainBefore = Export(original, library, 0);
    const std::vector<MeshPiece> plainAfter = Export(corrected, library, 0);
    ASSERT_EQ(plainBefore.size(), plainAfter.size()) << "the copy has other pieces";
    for (std::size_t k = 0; k < plainBefore.size(); ++k) {
      SCOPED_TRACE(plainBefore[k].name);
      EXPECT_EQ(plainBefore[k].material, plainAfter[k].material);
      std::vector<Triangle> lost =
          trianglesBeyond(plainBefore[k].triangles, plainAfter[k].triangles, kSameGeometry);
      std::vector<Triangle> gained =
          trianglesBeyond(plainAfter[k].triangles, plainBefore[k].triangles, kSameGeometry);
      takeOutQuadsSplitOtherwise(&lost, &gained, kSameGeometry);
      EXPECT_TRUE(lost.empty()) << lost.size() << " triangles missing in the copy, one at "
                                << shown(lost.front()[0]);
      EXPECT_TRUE(gained.empty()) << gained.size() << " triangles added in the copy, one at "
                                  << shown(gained.front()[0]);
    }

    const LogoReading before =
        ReadLogos(Export(original, library, 3), plainBefore, placements, plainLogos, counted);
    const LogoReading after =
        ReadLogos(Export(corrected, library, 3), plainAfter, placements, plainLogos, counted);
    std::cout << original << ": " << countedStuds << " stud logos, " << mirroredStuds
              << " of them mirrored by the tree; "
              << "LeoCAD draws " << before.mirrored << " mirrored in the original, " << after.mirrored
              << " in the copy\n";
    EXPECT_EQ(countedStuds - mirroredStuds, before.right);
    EXPECT_EQ(mirroredStuds, before.mirrored);
    EXPECT_EQ(countedStuds, after.right);
    EXPECT_EQ(0, after.mirrored);
    for (const LogoReading* reading : {&before, &after}) {
      for (const std::string& stud : reading->unread)
        ADD_FAILURE() << "no logo LeoCAD draws reads as a stud's at " << stud;
      EXPECT_EQ(0u, reading->unexplained) << "triangles that the logos add at no stud";
    }
  }
};

TEST_F(LeoCadTest, ReadsTheShippedExampleAndItsCopyAlikeWithTheMirroredLogosRight) {
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "examples")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || extension == ".kfs" || extension == ".kf2") continue;
    const fs::path target = Path(fs::relative(entry.path(), kSource).generic_string());
    fs::create_directories(target.parent_path());
    fs::copy_file(entry.path(), target);
  }
  SetEnv("LDRAWDIR", "examples/library");
  EXPECT_EQ("File created or updated: examples/mirror.kfs.\n", Run({"examples/mirror.ldr"}));
  ExpectLeoCadReadsCorrected("examples/mirror.ldr", "examples/mirror.kfs", Path("examples/library"), false);
}

// Real models placed through a mirror, corrected with the complete library; the options they are
// corrected with, "-a" among them, say which studs count.
TEST_F(LeoCadTest, ReadsCorpusModelsThroughAMirrorAndTheirCopiesAlikeWithTheMirroredLogosRight) {
  if (!fs::exists(kArchive) || !fs::exists(kCorpus))
    GTEST_SKIP() << "no corpus or complete library in " << KNOBFLIP_SHARED_DIR;
  const std::string library = Path("ldraw");
  fs::create_directories(library);
  ASSERT_EQ(0, std::system(("tar -xJf '" + kArchive.string() + "' -C '" + library + "'").c_str()));
  SetEnv("LDRAWDIR", library);
  const struct {
    const char* model;
    std::vector<std::string> options;
  } cases[] = {
      {"07-ldview-truck.ldr", {}},
      {"56-sisl-tractor.mpd", {"-m"}},
      {"07-ldview-truck.ldr", {"-a"}},
      {"56-sisl-tractor.mpd", {"-m", "-a"}},
  };
  for (const auto& [model, options] : cases) {
    const bool hollowStuds = std::find(options.begin(), options.end(), "-a") != options.end();
    SCOPED_TRACE(std::string(model) + (hollowStuds ? " with -a" : ""));
    const std::string folder = fs::path(model).stem().string() + (hollowStuds ? "-a" : "");
    MakeFolder(folder);
    fs::copy_file(kCorpus / model, Path(folder + "/" + model));
    Write(folder + "/mirror.ldr", std::string("1 16 0 0 0 -1 0 0 0 1 0 0 0 1 ") + model + "\n");
    std::vector<std::string> arguments = options;
    arguments.push_back("mirror.ldr");
    const std::vector<std::string> output = linesOf(RunIn(folder, arguments));
    EXPECT_EQ("File created or updated: mirror.kfs.", output.empty() ? "" : output.back());
    ExpectLeoCadReadsCorrected(folder + "/mirror.ldr", folder + "/mirror.kfs", library, hollowStuds);
  }
}

}  // namespace
