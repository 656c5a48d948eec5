// The builder's terrain step: the starter zve.cfg and its include go into ZVE.RES after the
// engine has read them, each surface region's empty object file, and what the later terrain
// code cannot use is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "tests/scratch_dir.h"
#include "tests/zve/zve_fixture.h"
#include "tools/build_steps.h"
#include "zve/zvepof.h"

namespace fs = std::filesystem;

namespace {

// Runs the builder's terrain step on a scratch source tree and checks the records, files and
// messages it leaves. SetUp lays out the tables, a test adds the zve files or changes connect.tsv,
// and run then points a context at the tree and returns what the step wrote to stderr. The starter
// test goes on to read the stored configuration back into the engine's globals, while the other
// tests spoil one input at a time and look for the matching message.
class TerrainData : public ZveTest {
 protected:
  void SetUp() override {
    ZveTest::SetUp();
    dir_ = make_scratch_dir("vork_zvedata");
    // With an empty dir_ the paths below would be relative and land in the working directory; a
    // fatal failure here also keeps the test body from running.
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ / "src" / "zve");
    // The step checks the configuration against both tables: surface regions come from
    // connect.tsv, ground models from models.tsv.
    for (const char* name : {"connect.tsv", "models.tsv"})
      fs::copy_file(fs::path(VORK_SOURCE_DIR) / "data" / name, dir_ / "src" / name);
  }
  void TearDown() override {
    ZveTest::TearDown();
    fs::remove_all(dir_);
  }
  void put(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // step reads it. Truncating drops the text of the row before.
    std::ofstream(dir_ / "src" / "zve" / name, std::ios::binary | std::ios::trunc) << text;
  }
  // The step's result and what it said.
  std::string run(BuildContext* ctx) {
    // Takes a fresh context: the check below ties the step's result to an error count that starts
    // at zero.
    ctx->source = dir_ / "src";
    ctx->out = dir_ / "out";
    // Nothing between the two capture calls may return early, or stderr would stay captured for
    // the next run.
    testing::internal::CaptureStderr();
    const bool ok = step_terrain(*ctx);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, ctx->errors == 0) << said;
    return said;
  }
  // The root of this test's own tree: src holds the input, out what the step writes.
  fs::path dir_;
};

TEST_F(TerrainData, TheStarterConfigurationGoesIntoItsLibrary) {
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(VORK_SOURCE_DIR) / "data" / "zve"))
    fs::copy_file(e.path(), dir_ / "src" / "zve" / e.path().filename());
  BuildContext ctx;
  const std::string said = run(&ctx);
  // Stops here on a refusal, since a refused configuration leaves no records to index.
  ASSERT_EQ(ctx.errors, 0) << said;
  const std::vector<LibraryRecord>& records = ctx.libraries["ZVE.RES"];
  // The two files, then a ground model per [object].
  ASSERT_EQ(records.size(), 9u);
  // The order matters: the main file comes first and its include second, and the read further down
  // takes them by these positions. The seven models fill places 2 to 8.
  EXPECT_EQ(records[0].name, "zve.cfg");
  EXPECT_EQ(records[1].name, "zveobj.cfg");
  EXPECT_EQ(records[2].name, "LACE.3D");
  EXPECT_EQ(records[8].name, "DHPROBE.3D");
  // Each surface region's planet gets its empty, closed object file.
  for (const char* name : {"earthp", "marsp", "proximap"}) {
    std::ifstream in(dir_ / "out" / "pof" / (std::string(name) + ".pof"), std::ios::binary);
    const std::vector<uint8_t> pof{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file is exactly one header long, so no object follows it; the size is settled before the
    // reader takes a header from it.
    ASSERT_EQ(pof.size(), kZvePofHeaderBytes) << name;
    ByteReader r(pof);
    ZvePofHeader h;
    read_zve_pof_header(r, h);
    EXPECT_EQ(h.magic, kZvePofMagic);
    EXPECT_EQ(h.closed, 1u);
    EXPECT_EQ(h.next_id, 1u);
    EXPECT_STREQ(h.planet, name);
  }
  // The engine left nothing behind.
  EXPECT_EQ(g_zve_planets, nullptr);
  // These two checks have to come before read_cfg, which fills the globals again. They also show
  // that what is found afterwards was read from the records and not left over from the step.
  EXPECT_EQ(MfsOpenCount(), 0);

  // What the game's planets and objects rely on.
  MfsSetLimits(256, 0);
  // Reads the stored bytes rather than the source files, with the second record handed over to
  // serve the include.
  read_cfg(std::string(records[0].data.begin(), records[0].data.end()), {records[1]});
  struct Type {
    const char* name;
    // The map counts 4 and 1 are squares, as the step demands of every planet type.
    int climates, maps;
  } types[] = {{"terran", 3, 4}, {"desert", 2, 4}, {"barren", 1, 1}};
  for (const Type& t : types) {
    const ZvePlanetType* p = zveFindPlanet(t.name);
    ASSERT_NE(p, nullptr) << t.name;
    EXPECT_EQ(p->climate_count, t.climates) << t.name;
    EXPECT_EQ(p->map_count, t.maps) << t.name;
  }
  for (const char* name : {"earthp", "marsp", "proximap"}) EXPECT_NE(zveFindPhysicalPlanet(name), nullptr);
  ASSERT_NE(zveFindPhysicalPlanet("default"), nullptr);
  EXPECT_EQ(zveFindPhysicalPlanet("default")->size, 1);
  const ZvePhysicalPlanet* earth = zveFindPhysicalPlanet("earthp");
  // Fatal, because the next check indexes the second zone.
  ASSERT_EQ(earth->mzone_count, 4);
  EXPECT_STREQ(earth->mzones[1].name, "zsbase");
  EXPECT_EQ(earth->regions->caste, -1);
  for (int c = 0; c < kZveClassCount; ++c) EXPECT_EQ(g_zve_class_counts[c], 1) << g_zve_class_words[c];
  EXPECT_NE(zveGetForeignValue("tactical_map", "base_zone="), nullptr);
  for (int i = 0; i < g_zve_texture_count; ++i) {
    const ZveTextureDesc& t = g_zve_textures[i];
    // Size 6 holds below id 2048 and 7 from there on; the larger kind is the runway, which spreads
    // over 2 x 2 cells.
    EXPECT_EQ(t.size, t.id >= 2048 ? 7 : 6) << t.name;
    // Overlay pictures are looked up as this prefix plus tn, rn, bn or ln, so a base texture with
    // id 0 needs one to be drawn over its neighbours.
    if (!t.id) {
      EXPECT_NE(t.transition[0], 0) << t.name;
    }
  }
}

// Three surface planets of one type, one climate and one map: what connect.tsv needs.
const char kPlanets[] =
    "[climate]\ntype=c\nplanet=t\npalette=p\nrock=r\nsoil=s\nvegetation=v\nwater=w\n"
    "[physical_planet]\nname=earthp\ntype=t\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n"
    "[physical_planet]\nname=marsp\ntype=t\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n";
// Kept apart from kPlanets so that a row can leave it out and strand the surface region proximap
// without a planet.
const char kProxima[] =
    "[physical_planet]\nname=proximap\ntype=t\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n";
// The type a wiped surface takes.
const char kBarren[] =
    "[planet]\ntype=barren\nclimate=b\nmap=m\n"
    "[climate]\ntype=b\nplanet=barren\npalette=p\nrock=r\nsoil=s\nvegetation=v\nwater=w\n";
// The climate and map lines must directly follow the open [planet] section they belong to; kBarren
// opens sections of its own and so comes last.
std::string planet(const std::string& climates, const std::string& maps, bool barren = true) {
  return "[planet]\ntype=t\n" + climates + maps + (barren ? kBarren : "");
}
// kPlanets with text after earthp's size line.
std::string earthp_with(const std::string& text) {
  std::string planets = kPlanets;
  // The name is part of the search text because marsp has the same type and size lines. An added
  // size= line comes after size=1 and is the one that counts, as the 672 row shows.
  const std::string size = "name=earthp\ntype=t\nsize=1\n";
  return planets.replace(planets.find(size), size.size(), size + text);
}

TEST_F(TerrainData, WhatTheTerrainCannotUseIsRefused) {
  // Seven climates leave a remainder of 2 in 1020000. Three maps form no square, and 25 do, 5 x 5,
  // but exceed 16.
  std::string climates7, maps3, maps25;
  for (int i = 0; i < 7; ++i) climates7 += "climate=c\n";
  for (int i = 0; i < 3; ++i) maps3 += "map=m\n";
  for (int i = 0; i < 25; ++i) maps25 += "map=m\n";
  // This text is 49 lines long, which is why the overlong line added to it is reported as
  // zve.cfg:50. That line stands after [end], so the length check covers the text beyond it too.
  const std::string ok = planet("climate=c\n", "map=m\n") + kPlanets + kProxima + "[end]\n";
  // Limits are tried from both sides where it matters: size 671 is taken and 672 refused. A planet
  // of size 1 has only tile 0,0, so a zone on 1,0 is off it.
  struct Row {
    std::string cfg;
    const char* said;  // "" when it is taken
  } rows[] = {
      {ok, ""},
      {planet("climate=c\n", "map=m\nmap=m\nmap=m\nmap=m\n") + kPlanets + kProxima, ""},
      // 1,020,000 is no multiple of 7.
      {planet(climates7, "map=m\n") + kPlanets + kProxima,
       "[physical_planet] earthp: half width 1020000 (size 1 x 1020000) is not a multiple of the "
       "7 climates of t"},
      {planet("climate=c\n", maps3) + kPlanets + kProxima, "[planet] t: 3 maps, not a square of at most 16"},
      {planet("climate=c\n", maps25) + kPlanets + kProxima, "[planet] t: 25 maps, not a square of at most 16"},
      {planet("climate=c\n", "map=m\n") + kPlanets,
       "surface region proximap of connect.tsv has no [physical_planet] proximap"},
      {planet("climate=k\n", "map=m\n") + kPlanets + kProxima, "[planet] t: no [climate] k of planet t"},
      {"[planet]\ntype=t\n", "ReadPlanet(): required cfg entry missing"},
      {ok + "; " + std::string(80, '-') + "\n", "zve.cfg:50: a line longer than 80 characters"},
      // What the tactical map lays out: the barren type, planets that fit its world units, zones
      // and regions on their planet's tiles.
      {planet("climate=c\n", "map=m\n", false) + kPlanets + kProxima, "no [planet] barren for a wiped surface"},
      {planet("climate=c\n", "map=m\n") + kProxima + earthp_with("size=672\n"),
       "[physical_planet] earthp: size 672 is not 1..671 tiles"},
      {planet("climate=c\n", "map=m\n") + kProxima + earthp_with("size=671\n"), ""},
      {planet("climate=c\n", "map=m\n") + kProxima + earthp_with("mzone=m,1,0\n"),
       "[physical_planet] earthp: mzone=m on tile 1,0 off the planet"},
      {planet("climate=c\n", "map=m\n") + kProxima + earthp_with("region=0,0,0,-1,1,1,1,1,1\n"),
       "[physical_planet] earthp: region=0,0,0,-1 is no tile rectangle on the planet"},
      // Ground models: an object without a group in models.tsv, extents= that are not its model's.
      {planet("climate=c\n", "map=m\n") + kPlanets + kProxima + "[object]\ntype_id=1\ntype=NOSUCH\nclass=static\ntechlev=1\nextents=0 1 0 1 0 1 1 1 1\n[end]\n",
       "[object] NOSUCH: models.tsv has no model NOSUCH.3DC"},
      {planet("climate=c\n", "map=m\n") + kPlanets + kProxima + "[object]\ntype_id=1\ntype=LACE\nclass=static\ntechlev=1\nextents=-65536 65536 0 65536 0 65536 65536 65536 65536\n[end]\n",
       "[object] LACE: extents= word 7 is 65536, its model's 131072"},
  };
  // The rows share one scratch tree, but each gets a new context, so errors and records do not
  // carry over.
  for (const Row& r : rows) {
    put("zve.cfg", r.cfg);
    BuildContext ctx;
    const std::string said = run(&ctx);
    if (!*r.said) {
      EXPECT_EQ(ctx.errors, 0) << said;
      continue;
    }
    // One bad entry gives one error, not a string of follow-up messages.
    EXPECT_EQ(ctx.errors, 1) << r.said;
    EXPECT_NE(said.find(r.said), std::string::npos) << said;
    // A refusal keeps even the configuration files themselves out of the library.
    EXPECT_TRUE(ctx.libraries["ZVE.RES"].empty()) << r.said;
  }
}

// A surface region's fourth name becomes an object file's name: it must be a physical planet.
TEST_F(TerrainData, ASurfaceRegionsFourthNameIsItsPhysicalPlanet) {
  // Starts from the complete starter data, so the changed row of connect.tsv is the only thing
  // wrong.
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(VORK_SOURCE_DIR) / "data" / "zve"))
    fs::copy_file(e.path(), dir_ / "src" / "zve" / e.path().filename());
  std::ifstream in(dir_ / "src" / "connect.tsv", std::ios::binary);
  const std::string connect{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The closing tab makes the match cover the whole fourth name, and the rest of the row stays as
  // it was.
  const std::string row = "MARSP\tSOL\t-\tmarsp\t";
  ASSERT_NE(connect.find(row), std::string::npos);
  // A dash in the table reads as an empty name. The path form would lead to marsp as a file name
  // and MARSP differs only in case, yet both are refused: the name has to match exactly.
  struct Row {
    const char* fourth;
    const char* shown;
  } rows[] = {{"-", ""}, {"mars", "mars"}, {"default/../marsp", "default/../marsp"}, {"MARSP", "MARSP"}};
  for (const auto& [fourth, shown] : rows) {
    std::string changed = connect;
    changed.replace(changed.find(row), row.size(), std::string("MARSP\tSOL\t-\t") + fourth + "\t");
    std::ofstream(dir_ / "src" / "connect.tsv", std::ios::binary | std::ios::trunc) << changed;
    BuildContext ctx;
    const std::string said = run(&ctx);
    EXPECT_EQ(ctx.errors, 1) << fourth;
    EXPECT_NE(said.find(std::string("surface region marsp of connect.tsv: its fourth name \"") + shown +
                        "\" is no [physical_planet]"),
              std::string::npos)
        << said;
    // The planets with good rows get no object file either, so the names are checked before the
    // directory is made.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "pof")) << fourth;
  }
}

}  // namespace
