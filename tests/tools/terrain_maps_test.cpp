// The builder's starter terrain step: from the starter sources it writes every map and
// picture, and it refuses each kind of bad item in them with a message that says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "tests/scratch_dir.h"
#include "tools/build_steps.h"
#include "tools/pcx_writer.h"
#include "tools/terrain_data.h"
#include "zve/zve.h"

namespace fs = std::filesystem;

namespace {

// Tests read and copy from this folder but do not write to it. It is also where a spoiled copy is
// restored from between rows.
const fs::path kSource = fs::path(VORK_SOURCE_DIR) / "data";

// Each test works on its own scratch folder: src holds a copy of the sources that edit() and put()
// may spoil, and out receives what the two steps write.
class TerrainMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_scratch_dir("vork_terrainmaps");
    // An empty path must stop the setup here, because dir_ / "src" would then be a relative path
    // and the folders would land in the working directory.
    ASSERT_FALSE(dir_.empty());
    // This makes src as well as src/palettes. fs::copy creates only the target folder itself, not
    // its parents.
    fs::create_directories(dir_ / "src" / "palettes");
    fs::copy(kSource / "zve", dir_ / "src" / "zve");
    fs::copy(kSource / "palettes" / "zve", dir_ / "src" / "palettes" / "zve");
    fs::copy_file(kSource / "palettes" / "default.txt", dir_ / "src" / "palettes" / "default.txt");
    for (const char* name : {"connect.tsv", "models.tsv"}) fs::copy_file(kSource / name, dir_ / "src" / name);
    fs::copy_file(kSource / "objects.tsv", dir_ / "src" / "objects.tsv");
  }
  // This also runs when an assertion ended the test early, so engine globals and open libraries do
  // not reach the next test in the same process.
  void TearDown() override {
    zveResetGlobals();
    MfsCloseAll();
    fs::remove_all(dir_);
  }
  fs::path src(const std::string& name) { return dir_ / "src" / name; }
  // A file that cannot be opened gives an empty string, not a failure; edit() then reports that
  // its row was not found.
  std::string text(const std::string& name) {
    std::ifstream in(src(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void put(const std::string& name, const std::string& t) { std::ofstream(src(name), std::ios::binary | std::ios::trunc) << t; }
  // terrain.tsv with the line that starts with `start` replaced (removed when empty).
  void edit(const std::string& start, const std::string& line) {
    std::istringstream in(text("zve/terrain.tsv"));
    std::string out, l;
    bool found = false;
    while (std::getline(in, l)) {
      // Only the first match is replaced, and rfind with position 0 matches at the start of the
      // line alone. A map's name starts rows in several sections, so callers add the next field:
      // "zsbase\t501" is the row in [maps], "zsbase\tASTBASE" an object of the same map.
      if (!found && l.rfind(start, 0) == 0) {
        found = true;
        if (!line.empty()) out += line + "\n";
        continue;
      }
      out += l + "\n";
    }
    // A row that was not found leaves the table unwritten. The assertion returns from edit() only,
    // so the calling test still runs on, but it is marked as failed.
    ASSERT_TRUE(found) << start;
    put("zve/terrain.tsv", out);
  }
  // Both terrain steps; what they said.
  std::string run(BuildContext* ctx) {
    ctx->source = dir_ / "src";
    ctx->out = dir_ / "out";
    // The bare subscript is there for its side effect: it creates an empty ZVE.RES entry before
    // the steps run.
    ctx->libraries["ZVE.RES"];
    testing::internal::CaptureStderr();
    // The second step runs only if the first succeeded, so a fault found by the first is not
    // followed by the second's messages.
    const bool ok = step_terrain(*ctx) && step_terrain_maps(*ctx);
    const std::string said = testing::internal::GetCapturedStderr();
    // In every run the result and the error count must agree: a step that fails without counting
    // an error, or counts one and still succeeds, is caught here.
    EXPECT_EQ(ok, ctx->errors == 0) << said;
    return said;
  }
  fs::path dir_;
};

TEST_F(TerrainMaps, TheStarterSourcesGiveEveryMapAndPicture) {
  BuildContext ctx;
  const std::string said = run(&ctx);
  ASSERT_EQ(ctx.errors, 0) << said;
  int maps = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "out" / "zve")) {
    EXPECT_EQ(e.path().extension(), ".zve");
    EXPECT_GE(fs::file_size(e.path()), kZveObjectsOffset);
    ++maps;
  }
  EXPECT_EQ(maps, 14 + 16) << "the maps zve.cfg names and the sea maps";
  // The exact total below, 19 + 68 + 6 + 2 + 7 = 102, also catches a stray record that the checks
  // by name would miss.
  std::vector<std::string> names;
  for (const LibraryRecord& r : ctx.libraries["ZVE.RES"]) names.push_back(r.name);
  // A count of exactly 1 fails for a record that is missing and for one that was added twice.
  for (const char* n : {"zve.cfg", "zveobj.cfg", "granite.pcx", "crater.pcx", "pad.pcx", "runway.pcx", "grasstn.pcx",
                        "grassrn.pcx", "grassbn.pcx", "grassln.pcx", "earth.pal", "polar.pal", "proxima.pal"})
    EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
  // 19 textures, 17 transitions of four overlays, 6 palettes, the two configuration files and
  // the 7 ground models.
  EXPECT_EQ(names.size(), 19u + 17 * 4 + 6 + 2 + 7);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ASTBASE.3D"), 1);
  // The engine was left as it was found.
  EXPECT_EQ(g_zve_textures, nullptr);
  EXPECT_EQ(MfsOpenCount(), 0);
}

// A sea map rises to the profile on exactly the sides its code calls land: read with another
// code, its sides are refused.
TEST_F(TerrainMaps, ASeaMapsSidesFollowItsCode) {
  TerrainSpec spec;
  std::string error;
  ASSERT_TRUE(terrain_spec_parse(text("zve/terrain.tsv"), &spec, &error)) << error;
  const auto sea = std::find_if(spec.maps.begin(), spec.maps.end(), [](const TerrainMapSpec& m) { return m.name == "omap_9"; });
  ASSERT_NE(sea, spec.maps.end());
  ASSERT_EQ(sea->coast, 9);
  TerrainMapImage image;
  // The map is made inside the callback, while a zve.cfg holding just an [end] line is in place.
  // The lambda turns success into an empty string and failure into its message.
  const std::string said = terrain_with_tables({{"zve.cfg", {'[', 'e', 'n', 'd', ']', '\n'}}}, [&] {
    return terrain_make_map(spec, *sea, &image, &error) ? std::string() : error;
  });
  ASSERT_EQ(said, "");
  // This is a reference into image, which must outlive it.
  const TerrainMap<uint8_t>& h = image.maps->height;
  // Arguments are column, then row. Cells run from 0 to 254, so 127 is the middle of a side and
  // 254 the last column or row. The tolerance of 1 leaves room for heights being stored as whole
  // bytes.
  EXPECT_NEAR(h.at(127, 0), terrain_edge_profile(127), 1.0) << "land above";
  EXPECT_NEAR(h.at(0, 127), terrain_edge_profile(127), 1.0) << "land left";
  EXPECT_LE(h.at(254, 127), kZveSeaLevel) << "sea right";
  EXPECT_LE(h.at(127, 254), kZveSeaLevel) << "sea below";
  EXPECT_LE(h.at(127, 127), kZveSeaLevel) << "sea within";
  TerrainMapSpec other = *sea;
  // In binary 9 is 1001. Codes 1 and 8 each drop one of its set bits, while 11 (1011) and 13
  // (1101) each add one, so both kinds of mismatch must be refused.
  for (int code : {1, 8, 11, 13}) {
    other.coast = code;
    EXPECT_NE(terrain_height_fault(other, h), "") << code;
  }
  // With the right code back, the same heights pass, so the refusals above came from the code
  // alone.
  other.coast = 9;
  EXPECT_EQ(terrain_height_fault(other, h), "");
}

TEST_F(TerrainMaps, EachCheckRefusesItsBadItem) {
  struct Row {
    const char* what;
    // Nothing is spoiled while the table is built; the loop calls this once the sources are
    // restored.
    std::function<void()> spoil;
    // Part of the expected message. For example, an extended record of 2 cells at 254,10 ends at
    // column 254 + 2 - 1 = 255, one past the last cell.
    const char* said;
  } rows[] = {
      {"a map of a planet type", [&] { edit("terran2\t", ""); }, "map terran2 of [planet] terran has no row in [maps]"},
      {"a zone's map", [&] { edit("zsbase\t501", ""); }, "map zsbase of a zone of [physical_planet] earthp has no row"},
      {"a texture", [&] { edit("loam\t64x64", ""); }, "texture loam of zve.cfg has no row in [textures]"},
      {"an overlay", [&] { edit("sand\t10\t", ""); },
       "the overlays sandtn, rn, bn and ln of [texture] sand have no row in [overlays]"},
      {"a palette", [&] { fs::remove(src("palettes/zve/polar.txt")); },
       "palette polar of [climate] polar has no source palettes/zve/polar.txt"},
      {"an image of another size", [&] { edit("runway\t", "runway\t64x64\trunway\t41"); },
       "texture runway is 64x64, its [texture] size 7 needs 128x128"},
      {"an object in column 255", [&] { edit("terran0\tDHATV", "terran0\tDHATV\t255\t140\t3\t1\t2\t1"); },
       "object DHATV covers cell 255,140, outside cells 0-254"},
      {"a site reaching row 255", [&] { edit("zsbase\tASTBASE", "zsbase\tASTBASE\t120\t254\t1\t1\t0\t0"); },
       "object ASTBASE covers cell 120,255, outside cells 0-254"},
      {"an object of no type", [&] { edit("terran0\tLACE", "terran0\tNOSUCH\t60\t60\t1\t1\t0\t0"); },
       "object of type NOSUCH, which zve.cfg lacks"},
      {"an object of no class",
       [&] {
         std::string classes = text("objects.tsv");
         // The 9 characters are the tab and LACE.3DC. Were they absent, find would give npos and
         // replace would throw, so the row cannot pass on an unspoiled file.
         classes.replace(classes.find("\tLACE.3DC"), 9, "\tLAKE.3DC");
         put("objects.tsv", classes);
       },
       "object LACE has no class of model LACE.3DC in objects.tsv"},
      {"an extended record in column 255", [&] { edit("zsbase\t2048", "zsbase\t2048\t254\t10\t2"); },
       "extended texture runway over cells 254,10 to 255,11 reaches column or row 255"},
      {"edges off the profile", [&] { edit("desert1\t", "desert1\t202\t10\t52\t0"); },
       "map desert1: edge cell"},
      {"a height above 53", [&] { edit("terran3\t", "terran3\t104\t8\t60\t32"); }, "map terran3: height "},
      {"a sea map", [&] { edit("omap_5\t", ""); }, "sea map omap_5, which a sea tile of coast code 5 takes, has no row"},
      {"a sea map of no code", [&] { edit("omap_5\t", "omap_16\t705\t3\t12\t48"); }, "is not omap_0 .. omap_15"},
      {"a sea floor above the sea", [&] { edit("omap_5\t", "omap_5\t705\t3\t16\t48"); }, "high"},
  };
  const std::string tsv = text("zve/terrain.tsv");
  for (const Row& r : rows) {
    put("zve/terrain.tsv", tsv);
    fs::copy_file(kSource / "objects.tsv", src("objects.tsv"), fs::copy_options::overwrite_existing);
    // This brings back a palette that a row removed. The recursive flag is needed even for a flat
    // folder: given another option without it, fs::copy does nothing for a directory.
    fs::copy(kSource / "palettes" / "zve", dir_ / "src" / "palettes" / "zve", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    r.spoil();
    BuildContext ctx;
    const std::string said = run(&ctx);
    // Exactly one error: the bad item is refused once and sets off no further complaints.
    EXPECT_EQ(ctx.errors, 1) << r.what << ": " << said;
    EXPECT_NE(said.find(r.said), std::string::npos) << r.what << ": " << said;
    // A refusal must leave no partial output. The out folder is not cleared between rows, so maps
    // written by one row would fail the later ones too.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "zve")) << r.what;
  }
}

}  // namespace

namespace {

// The planet pictures as the terrain engine opens them: a .PLT of 131,328 bytes with a palette
// of 768, or a 1024 x 512 PCX; anything else is refused with the planet's name.
TEST(PlanetPictures, EachPlanetHasItsPictureAtItsSize) {
  ScratchWorkDir scratch("vork_planetpics");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path ste = scratch.path() / "ste";
  fs::create_directories(ste);
  // Every byte is 100; only the length of these files matters to the checks below.
  auto put = [&](const std::string& name, size_t size) {
    std::ofstream(ste / name, std::ios::binary).write(std::string(size, '\x64').data(), std::streamsize(size));
  };
  auto put_pcx = [&](const std::string& name, int w, int h) {
    PcxPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), 100);
    const std::vector<uint8_t> bytes = pcx_encode(p);
    std::ofstream(ste / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  // Zeroed, so gbmstyle starts at 0, the style that takes a .PLT picture with a separate palette.
  ZvePhysicalPlanet p{};
  std::strcpy(p.name, "earthp");
  std::strcpy(p.gbm, "EARTHTX");
  std::strcpy(p.gbmpal, "EARTH");
  EXPECT_NE(planet_picture_fault(ste, p).find("no picture ste\\EARTHTX.plt"), std::string::npos);
  // One byte short. No palette exists yet either, so the message shows that the picture is checked
  // first. The messages spell the extension in lower case, so the lookup has to accept the
  // capitals used here.
  put("EARTHTX.PLT", 131327);
  EXPECT_NE(planet_picture_fault(ste, p).find("131327 bytes, not 131328"), std::string::npos);
  put("EARTHTX.PLT", 131328);
  // A palette of the wrong length gets the same message as one that is absent.
  put("EARTH.PAL", 767);
  EXPECT_NE(planet_picture_fault(ste, p).find("no palette ste\\EARTH.pal"), std::string::npos);
  put("EARTH.PAL", 768);
  EXPECT_EQ(planet_picture_fault(ste, p), "");
  // Style 1 looks for the PCX instead, although the valid .PLT and palette are still in the
  // folder.
  p.gbmstyle = 1;
  put_pcx("EARTHTX.pcx", 512, 256);
  EXPECT_NE(planet_picture_fault(ste, p).find("is 512 x 256 of version 5, not 1024 x 512"), std::string::npos);
  put_pcx("EARTHTX.pcx", 1024, 512);
  EXPECT_EQ(planet_picture_fault(ste, p), "");
  p.gbmstyle = 2;
  EXPECT_NE(planet_picture_fault(ste, p).find("gbmstyle 2 is not 0 or 1"), std::string::npos);
}

}  // namespace
