// zve.cfg: every key of every section read into its record, the line rules, includes, the
// lookups, and each refusal with its message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/zve/zve_fixture.h"

namespace {

using ZveCfg = ZveTest;

// Every key once, with the edge cases of the line rules.
const char kFixture[] =
    "; a comment line: [planet] counts for nothing\n"
    "[planet]\n"
    "type=rocky ; note\n"
    "climate=cold\n"
    "climate=hot\n"
    "map=m0\n"
    "map=m1\n"
    "map=m2\n"
    "map=m3\n"
    "\n"
    "[physical_planet]\n"
    "region=0,0,3,3,default,default,default,default,default,VALLEY\n"
    "name=alpha\n"
    "type=rocky\n"
    "flags=no_autogen\n"
    "flags=floating_objects\n"
    "dh_race=5\n"
    "techlev=7\n"
    "deflev=9\n"
    "region=4,4,7,7,default,2,default,default,default\n"
    "region=1,2,3,4,6,7,8,9,10,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n"
    "size=4\n"
    "seed=77\n"
    "fog=3\n"
    "gbm=alphagbm\n"
    "gbmpal=alphapal\n"
    "gbmstyle=1\n"
    "mzone=crater,2,3\n"
    "mzone=zsbase,1,1\n"
    "[physical_planet]\n"
    "name=beta\n"
    "type=rocky\n"
    "size=2\n"
    "seed=1\n"
    "fog=0\n"
    "techlev=1\n"
    "deflev=2\n"
    "[climate]\n"
    "site=12,34\n"
    "type=cold\n"
    "planet=rocky\n"
    "palette=icy\n"
    "rock=r1\n"
    "soil=s1\n"
    "vegetation=v1\n"
    "water=w1\n"
    "[climate]\n"
    "type=hot\n"
    "planet=rocky\n"
    "palette=warm\n"
    "rock=r2\n"
    "soil=s2\n"
    "vegetation=v2\n"
    "water=w2\n"
    "[texture]\n"
    "id=1030\n"
    "size=7\n"
    "scale=2\n"
    "name=GRASS\n"
    "transition=gr\n"
    "base=32\n"
    "mapto=green\n"
    "mapto=red\n"
    "base=48\n"
    "mapto=blue\t\n"
    "mapto=purple\n"
    "[texture]\n"
    "name=plain\n"
    "base=0\n"
    "mapto=grey\n"
    "[object]\n"
    "type_id=7\n"
    "type=TANK\n"
    "dh_class=3\n"
    "class=dynamic\n"
    "techlev=2\n"
    "altitude=5\n"
    "dh_race=1\n"
    "dh_caste=2\n"
    "dh_skill=3\n"
    "tag_colour=red\n"
    "flags=no_autogen\n"
    "flags=ioo\n"
    "tcoords=1,2,3,4,\\\n"
    "  5,6  \n"
    "site_tx=1024\n"
    "extents=1 2 3 4 5 6 65536 131072 196608\n"
    "[object]\n"
    "type=JEEP\n"
    "class=dynamic\n"
    "dh_class=4\n"
    "techlev=1\n"
    "[sounds]\n"
    "volume=5 \n"
    "a line without an equals sign\n"
    "music=on = yes\n"
    "[end]\n"
    "[planet]\n"
    "type=after_the_end\n";

// Widening to long long gives every integer field one decimal form: a field stored in a byte-sized
// type would otherwise be appended to a string as a character.
std::string str(long long v) { return std::to_string(v); }

// One read of kFixture fills the tables, then each expectation is compared as text, so that fields
// of different types fit one table of rows.
TEST_F(ZveCfg, EveryKeyLandsInItsField) {
  // This has to come before the read, because the message about the incomplete object entry is
  // written while zve.cfg is being parsed.
  capture_log();
  read_cfg(kFixture);
  // The counts are asserted because the references below index these arrays. One planet type shows
  // two line rules at once: "[planet]" inside the comment line opens no section, and the entry
  // after [end] is not read.
  ASSERT_EQ(g_zve_planet_count, 1);
  ASSERT_EQ(g_zve_physical_planet_count, 2);
  ASSERT_EQ(g_zve_climate_count, 2);
  ASSERT_EQ(g_zve_texture_count, 2);
  ASSERT_EQ(g_zve_object_count, 2);
  // [sounds] is none of the known sections, so its lines are kept as text under the section's
  // name.
  ASSERT_EQ(g_zve_foreign_count, 1);
  const ZvePlanetType& t = g_zve_planets[0];
  const ZvePhysicalPlanet& a = g_zve_physical_planets[0];
  const ZvePhysicalPlanet& b = g_zve_physical_planets[1];
  // Checked before the list is walked: with fewer than three regions the dereferences of next
  // below would go through a null pointer.
  ASSERT_EQ(a.region_count, 3);
  // The regions form a linked list in file order. This first one stands above even name= in its
  // section, so the keys of a section may come in any order.
  const ZveRegion& r0 = *a.regions;
  // Its line is 4,4,7,7,default,2,default,default,default. By then dh_race=5, techlev=7 and
  // deflev=9 have been read, so race, techlev and deflev take 5, 7 and 9. The given caste 2 stays,
  // the default skill is -1, and with no tenth field the name is empty.
  const ZveRegion& r1 = *r0.next;
  // The name has 36 characters, 26 letters and 10 digits. The first 32 are kept, up to "012345". A
  // region name is thus cut, where the names in the refusal test below end the program when they
  // are too long.
  const ZveRegion& r2 = *r1.next;
  const ZveClimate& cold = g_zve_climates[0];
  const ZveClimate& hot = g_zve_climates[1];
  // A mapto= line completes a pair and moves on to the next slot. The lines base 32, green, red,
  // base 48, blue with its tab, purple therefore make four pairs, which is also the most a texture
  // may have.
  const ZveTextureDesc& grass = g_zve_textures[0];
  const ZveTextureDesc& plain = g_zve_textures[1];
  // This entry covers the optional keys. Its two flags= lines add up to 3, and its tcoords= list
  // of six numbers, continued by a backslash onto a second line, becomes three x,y points.
  const ZveObjectDesc& tank = g_zve_objects[0];
  // This entry leaves out type_id=, extents= and the other optional keys, so its fields show the
  // defaults. A missing site_tx= reads as -1, not 0.
  const ZveObjectDesc& jeep = g_zve_objects[1];
  // The list holds two lines, volume and music. The line without an equals sign is dropped, so
  // line->next is the music entry and its next is null.
  const ZveForeignLine* line = g_zve_foreign[0].lines;

  // Each row names what it checks, and the name is printed on a mismatch. Several fields are often
  // run together in one string: "3123 5 2" is dh_class 3, race 1, caste 2, skill 3, then altitude
  // 5 and techlev 2.
  struct Row {
    const char* what;
    // The flags rows hold the words of separate flags= lines ORed together: no_autogen with
    // floating_objects is 0x21 for a planet, and no_autogen with ioo is 3 for an object.
    std::string got, expected;
  } rows[] = {
      {"planet type, cut at the comment and its blank", t.type, "rocky"},
      {"climates", str(t.climate_count) + t.climates[0] + t.climates[1], "2coldhot"},
      {"maps", str(t.map_count) + t.maps[0] + t.maps[3], "4m0m3"},
      {"name, type", std::string(a.name) + "/" + a.type, "alpha/rocky"},
      {"flag words ORed", str(a.flags), str(0x21)},
      {"size seed fog techlev deflev dh_race",
       str(a.size) + " " + str(a.seed) + " " + str(a.fog) + " " + str(a.techlev) + " " +
           str(a.deflev) + " " + str(a.dh_race),
       "4 77 3 7 9 5"},
      {"gbm, gbmpal, gbmstyle", std::string(a.gbm) + "/" + a.gbmpal + "/" + str(a.gbmstyle),
       "alphagbm/alphapal/1"},
      {"mzones", str(a.mzone_count) + a.mzones[0].name + str(a.mzones[0].x) + str(a.mzones[0].y) +
                     a.mzones[1].name,
       "2crater23zsbase"},
      // Before dh_race=, techlev= and deflev=: their "default" is 0.
      {"region before the keys",
       str(r0.x1) + str(r0.y1) + str(r0.x2) + str(r0.y2) + " " + str(r0.race) + " " +
           str(r0.caste) + " " + str(r0.skill) + " " + str(r0.techlev) + " " + str(r0.deflev) +
           " " + r0.name,
       "0033 0 -1 -1 0 0 VALLEY"},
      {"region after the keys",
       str(r1.x1) + str(r1.y2) + " " + str(r1.race) + " " + str(r1.caste) + " " + str(r1.skill) +
           " " + str(r1.techlev) + " " + str(r1.deflev) + " <" + r1.name + ">",
       "47 5 2 -1 7 9 <>"},
      {"region of numbers, its name cut to 32",
       str(r2.race) + str(r2.caste) + str(r2.skill) + str(r2.techlev) + str(r2.deflev) + " " +
           r2.name,
       "678910 ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
      {"regions end", r2.next ? "more" : "end", "end"},
      {"no gbm= gives default twice", std::string(b.gbm) + "/" + b.gbmpal, "default/default"},
      {"physical planet defaults", str(b.flags) + str(b.dh_race) + str(b.gbmstyle) +
                                       str(b.region_count) + str(b.mzone_count),
       "00000"},
      {"climate names", std::string(cold.type) + "/" + cold.planet + "/" + cold.palette,
       "cold/rocky/icy"},
      {"base textures", std::string(cold.rock) + cold.soil + cold.vegetation + cold.water,
       "r1s1v1w1"},
      {"site textures", str(cold.site_texture_1) + "," + str(cold.site_texture_2), "12,34"},
      {"no site=", str(hot.site_texture_1) + "," + str(hot.site_texture_2), "0,0"},
      {"texture name lower-cased, transition", std::string(grass.name) + "/" + grass.transition,
       "grass/gr"},
      {"id size scale", str(grass.id) + " " + str(grass.size) + " " + str(grass.scale),
       "1030 7 2"},
      // green 160; a mapto= without its base= has base 0; a tab after the word keeps it from
      // matching, as any other word: 0.
      {"pairs", str(grass.pair_count) + ": " + str(grass.base[0]) + ">" + str(grass.mapto[0]) +
                    " " + str(grass.base[1]) + ">" + str(grass.mapto[1]) + " " +
                    str(grass.base[2]) + ">" + str(grass.mapto[2]) + " " + str(grass.base[3]) +
                    ">" + str(grass.mapto[3]),
       "4: 32>160 0>64 48>0 0>0"},
      {"texture defaults", str(plain.id) + " " + str(plain.size) + " " + str(plain.scale) + " <" +
                               plain.transition + "> " + str(plain.mapto[0]),
       "0 6 1 <> 32"},
      {"type_id, type (type_id= sets no type)", str(tank.type_id) + " " + tank.type, "7 TANK"},
      {"class after dh_class", tank.object_class, "dynamic"},
      {"dh_ fields, altitude, techlev",
       str(tank.dh_class) + str(tank.dh_race) + str(tank.dh_caste) + str(tank.dh_skill) + " " +
           str(tank.altitude) + " " + str(tank.techlev),
       "3123 5 2"},
      {"tag colour, flags, site", std::string(tank.tag_colour) + " " + str(tank.flags) + " " +
                                      str(tank.site_tx),
       "red 3 1024"},
      {"tcoords over two lines",
       str(tank.ioo_count) + ": " + str(tank.ioo_x[0]) + str(tank.ioo_y[0]) + str(tank.ioo_x[1]) +
           str(tank.ioo_y[1]) + str(tank.ioo_x[2]) + str(tank.ioo_y[2]),
       "3: 123456"},
      {"extents", str(tank.extents[0]) + str(tank.extents[5]) + " " + str(tank.extents[kZveExtX]) +
                      " " + str(tank.extents[kZveExtZ]),
       "16 65536 196608"},
      // dh_class= after class= sets the class word: the last line wins.
      {"class before dh_class", jeep.object_class, "4"},
      {"object defaults", str(jeep.site_tx) + " " + str(jeep.flags) + " " + str(jeep.altitude) +
                              " " + str(jeep.extents[kZveExtX]) + str(jeep.extents[kZveExtY]) +
                              str(jeep.extents[kZveExtZ]) + " <" + jeep.tag_colour + ">",
       "-1 0 0 000 <>"},
      {"foreign name", g_zve_foreign[0].name, "sounds"},
      {"foreign lines, trimmed, those without = left out",
       std::string(line->text) + "|" + line->next->text + "|" + (line->next->next ? "more" : ""),
       "volume=5|music=on = yes|"},
  };
  // The rows are expectations, not assertions, so one run reports all the fields that differ.
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;

  // An object without some of its keys is still kept, with defaults, and only a log line tells of
  // it. A missing techlev= is different: it ends the program, as the refusal test shows.
  EXPECT_NE(zve_log_text().find("$CFG$  readobject() \"JEEP\" mandatory entry missing\n"),
            std::string::npos)
      << zve_log_text();
  // The complete entry must not be logged, or the message would say nothing about which object
  // lacks a key.
  EXPECT_EQ(zve_log_text().find("\"TANK\" mandatory"), std::string::npos);
}

// The lookups return pointers into the tables themselves, so the addresses are compared and not
// just the contents. A miss is a null pointer.
TEST_F(ZveCfg, LookupsMatchNamesExactly) {
  read_cfg(kFixture);
  EXPECT_EQ(zveFindPlanet("rocky"), &g_zve_planets[0]);
  // Names are compared with case: the entry is "rocky".
  EXPECT_EQ(zveFindPlanet("Rocky"), nullptr);
  EXPECT_EQ(zveFindPhysicalPlanet("beta"), &g_zve_physical_planets[1]);
  EXPECT_EQ(zveFindPhysicalPlanet("gamma"), nullptr);
  EXPECT_EQ(zveFindClimate("hot", "rocky"), &g_zve_climates[1]);
  EXPECT_EQ(zveFindClimate("hot", "sandy"), nullptr);  // both must match
  EXPECT_EQ(zveFindObject("JEEP"), &g_zve_objects[1]);
  EXPECT_EQ(zveFindObjectById(7), &g_zve_objects[0]);
  EXPECT_EQ(zveFindObjectById(8), nullptr);
  // The value is the text after the first equals sign, so later ones belong to it: "music=on =
  // yes" gives "on = yes".
  EXPECT_STREQ(zveGetForeignValue("sounds", "music"), "on = yes");
  // The key may also be given with its equals sign, with the same result as without.
  EXPECT_STREQ(zveGetForeignValue("sounds", "volume="), "5");
  EXPECT_EQ(zveGetForeignValue("sounds", "tempo"), nullptr);
  // The section name must match in full; "sound" is only the start of "sounds".
  EXPECT_EQ(zveGetForeignValue("sound", "volume"), nullptr);

  // A planet turned barren: the entry of its name takes the whole record.
  ZvePhysicalPlanet changed = g_zve_physical_planets[1];
  // The edits are made on a copy, so the table changes only through the call below.
  std::strcpy(changed.type, "barren");
  changed.fog = 40;
  // The return value is 1 when an entry of that name was found and overwritten, 0 when there is
  // none. The neighbouring entry must stay as it was.
  EXPECT_EQ(zveReplacePhysicalPlanet(&changed), 1);
  EXPECT_STREQ(g_zve_physical_planets[1].type, "barren");
  EXPECT_EQ(g_zve_physical_planets[1].fog, 40);
  EXPECT_STREQ(g_zve_physical_planets[0].type, "rocky");
  // The name picks the entry to overwrite. With one that is not in the table the call reports 0
  // and adds nothing.
  std::strcpy(changed.name, "gamma");
  EXPECT_EQ(zveReplacePhysicalPlanet(&changed), 0);
  // Here source and destination are the same record. A replacement that cleared the entry before
  // copying would wipe its own source; the three regions still counted show that it does not.
  EXPECT_EQ(zveReplacePhysicalPlanet(&g_zve_physical_planets[0]), 1);  // onto itself
  EXPECT_EQ(g_zve_physical_planets[0].region_count, 3);
}

// The smallest complete [planet] entry. It has no [end], so a file made of it alone finishes at
// the end of the file.
const char kPlanet[] = "[planet]\ntype=p\nclimate=c\nmap=m\n";

// The planet count tells which parts of the main and included files were read, and the first type
// tells in what order.
TEST_F(ZveCfg, IncludesAreReadInPlaceOneLevelDeep) {
  struct Row {
    const char* what;
    // In the first row the main file gives a, the include gives b, and the main file then gives p:
    // three planets. The [end] in more.cfg ends only the include, so its later entry x is left
    // out. "file=more" finds more.cfg, the extension being added when there is none.
    std::string main;
    std::vector<LibraryRecord> more;
    int planets;
    const char* first_type;
  } rows[] = {
      {"read in place, then on after it",
       "[planet]\ntype=a\nclimate=c\nmap=m\n[include]\nfile=more\n" + std::string(kPlanet) +
           "[end]\n",
       {record("more.cfg", "[planet]\ntype=b\nclimate=c\nmap=m\n[end]\n[planet]\ntype=x\n")},
       3, "a"},
      // Its end of file ends the whole pass: what follows the include is not read.
      {"an include without [end]",
       "[include]\nfile=more.cfg\n[planet]\ntype=late\nclimate=c\nmap=m\n[end]\n",
       {record("more.cfg", kPlanet)}, 1, "p"},
      {".ini names are taken as they are", "[include]\ninc=look.ini \n[end]\n",
       {record("look.ini", kPlanet)}, 1, "p"},
  };
  for (const Row& r : rows) {
    // Each row needs empty tables, or the planets of the row before would be counted with its own.
    reset();
    read_cfg(r.main, r.more);
    EXPECT_EQ(g_zve_planet_count, r.planets) << r.what;
    // With no planets read there may be no array to look into; the count above has then already
    // failed.
    if (g_zve_planet_count) {
      EXPECT_STREQ(g_zve_planets[0].type, r.first_type) << r.what;
    }
    // Every memory file is closed again.
    for (const K3dMemFile& f : g_zve_mem_files) EXPECT_EQ(f.slot, nullptr) << r.what;
  }
}

// The library and the disk hold different planets, "p" and "fromdisk", so the type that ends up in
// the table tells which source was read.
TEST_F(ZveCfg, WithUseMfsZeroTheFilesComeFromTheWorkingDirectory) {
  ScratchWorkDir dir("vork_zvecfg");
  ASSERT_FALSE(dir.path().empty());
  std::FILE* f = std::fopen("zve.cfg", "w");
  std::fputs("[include]\nfile=disk\n[end]\n", f);
  std::fclose(f);
  f = std::fopen("disk.cfg", "w");
  // The lines end in CR LF to show that the carriage return does not end up in the values.
  std::fputs("[planet]\r\ntype=fromdisk\r\nclimate=c\r\nmap=m\r\n[end]\r\n", f);
  std::fclose(f);
  // The variable has to be set before the first read, since that is when the source is chosen.
  setenv("USE_MFS", "0", 1);
  capture_log();
  use_library({record("zve.cfg", kPlanet)});  // not read: the disk decides
  zveReadConfig();
  ASSERT_EQ(g_zve_planet_count, 1);
  EXPECT_STREQ(g_zve_planets[0].type, "fromdisk");  // a CR LF line reads as LF
  // The whole log is compared, so this also shows that reading from disk logs nothing about a link
  // into the library.
  EXPECT_EQ(zve_log_text(), "$MFS$  .cfg files will be read from disk\n");
  // The choice holds for the process, whatever the variable says later.
  unsetenv("USE_MFS");
  // The tables are emptied so that the second read has to fill them again. The library is still
  // open: if the unset variable were looked at now, the type would come out as "p".
  zveFreeTables();
  zveReadConfig();
  EXPECT_STREQ(g_zve_planets[0].type, "fromdisk");
}

// The dump goes to standard output, which is captured only around the call. The extents come out
// as 16.16 fixed point: 65536, 131072 and 196608 print as 1.0000, 2.0000 and 3.0000.
TEST_F(ZveCfg, DumpWritesEveryTable) {
  read_cfg(kFixture);
  testing::internal::CaptureStdout();
  zveDumpConfig();
  const std::string out = testing::internal::GetCapturedStdout();
  // Each piece is searched for from the start of the output, so the order of the tables is not
  // checked, only the text within a piece.
  for (const char* expected :
       {"Physical Planets defined in zve.cfg\n", "Name:<alpha>  Type:<rocky> Flags:<0x00000021>\n",
        "Size:<4> Techlev:<7> Deflev:<9> Fog:<3> GBM:<alphagbm> dh_race:<5>\n",
        "Mzone:<zsbase>  x:<1>  y:<1>\n",
        "region: x1:<4> y1:<4> x2:<7> y2:<7>\n\t dh_race:<5> dh_caste:<2> dh_skill:<-1> "
        "techlev:<7> deflev:<9>\n",
        "Type:<rocky>\nDefined Climates: <cold><hot>\nDefined Heightmaps: <m0><m1><m2><m3>\n",
        "Type:<cold>  Planet:<rocky>  Palette:<icy>\n",
        "Base Textures:\nRock:<r1> Soil:<s1> Vegetation:<v1> Water:<w1>\n",
        "Name:<grass> Transition:<gr> Size:<7> Scale:<2>\n", "Base:<32> Mapto:<160>\n",
        "Type_id:<7> Type:<TANK> Class:<dynamic>\nextX:<1.0000> extY:<2.0000> extZ:<3.0000> "
        "Altitude:<5>\n",
        "Techlev:<2> Site:<1024> dh_class:<3> dh_race:<1> dh_caste:<2> dh_skill:<3>\n",
        "Foreign Entries defined in zve.cfg: 1\n", "Entity:<sounds>\n", "String: music=on = yes\n"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

// ---- Refusals: each ends the program through the engine's fatal exit ----------------------

std::string lines(const char* head, const char* line, int count, const char* tail) {
  // Repeats one line between a head and a tail, to go just past a limit: nine climate= lines where
  // eight are allowed, 33 map= lines where 32 are, 65 mzone= lines where 64 are.
  std::string s = head;
  for (int i = 0; i < count; ++i) s += line;
  return s + tail;
}

// The limits are tested with the smallest input that breaks them: 17 characters for a planet type
// of at most 16, nine for an object type of at most 8, 32 for a tag colour of at most 31.
TEST_F(ZveCfg, EachRefusalEndsTheProgramWithItsMessage) {
  // Has the required keys except fog=. Followed by [end] it is refused as incomplete; with fog=1
  // added, a gbm= without gbmpal= is what gets refused.
  const std::string pp = "[physical_planet]\nname=n\ntype=t\nsize=1\nseed=1\ntechlev=1\ndeflev=1\n";
  // Has only the name, so that a row can add base= and mapto= lines in the number it needs.
  const std::string tex = "[texture]\nname=t\n";
  // Has type, class and techlev, so the rows built on it are refused for the line they add and not
  // for a missing required key.
  const std::string obj = "[object]\ntype=T\nclass=static\ntechlev=1\n";
  // 257 pairs, two to a line.
  std::string many = obj + "tcoords=";
  // The backslash at the end of each line continues the value, so the 257 pairs belong to a single
  // tcoords= entry.
  for (int i = 0; i < 257; ++i) many += "1,1,\\\n";
  // The empty line ends the continued value; without it the last backslash would have nothing to
  // join.
  many += "\n";
  struct Row {
    std::string cfg;
    // Records put into the library beside zve.cfg; the nested include needs both a.cfg and b.cfg
    // to exist, so that the nesting is what is refused and not a missing file.
    std::vector<LibraryRecord> more;
    const char* message;
  } rows[] = {
      {"[planet]\ntype=p\nclimate=c\n[end]\n", {}, "ReadPlanet(): required cfg entry missing"},
      // Ended by the end of the file, the entry is checked all the same.
      {"[planet]\ntype=p\nmap=m\n", {}, "ReadPlanet(): required cfg entry missing"},
      {pp + "[end]\n", {}, "ReadPPlanet(): required cfg entry missing"},
      {pp + "fog=1\ngbm=g\n", {}, "ReadPPlanet(): required cfg entry missing (gbmpal)"},
      {"[climate]\ntype=c\nplanet=p\npalette=x\nrock=r\nsoil=s\nvegetation=v\n", {},
       "ReadClimate(): required cfg entry missing"},
      {tex + "base=1\n", {}, "ReadTexture(): required cfg entry missing"},
      {"[object]\ntype=T\nclass=static\n", {}, "ReadObject(): required cfg entry missing"},
      {pp + "fog=1\nflags=no_autogen ioo\n", {},
       "ReadPPlanet(): [physical_planet] flags= has an unknown flag word: no_autogen ioo"},
      {lines("[planet]\ntype=p\nmap=m\n", "climate=c\n", 9, ""), {},
       "ReadPlanet(): [planet] climate= more than 8 climates"},
      {lines("[planet]\ntype=p\nclimate=c\n", "map=m\n", 33, ""), {},
       "ReadPlanet(): [planet] map= more than 32 maps"},
      {lines(pp.c_str(), "mzone=z,1,1\n", 65, ""), {},
       "ReadPPlanet(): [physical_planet] mzone= more than 64 zones"},
      {lines(tex.c_str(), "base=1\nmapto=red\n", 4, "base=2\n"), {},
       "ReadTexture(): [texture] base= more than 4 base/mapto pairs"},
      {lines(tex.c_str(), "mapto=red\n", 5, ""), {},
       "ReadTexture(): [texture] mapto= more than 4 base/mapto pairs"},
      {"[planet]\ntype=abcdefghijklmnopq\n", {},
       "ReadPlanet(): [planet] type= is longer than 16 characters"},
      {"[object]\ntype=ABCDEFGHI\n", {}, "zveReadObject(): [object] type= is longer than 8 characters"},
      {obj + "tag_colour=" + std::string(32, 'r') + "\n", {},
       "zveReadObject(): [object] tag_colour= is longer than 31 characters"},
      {"[climate]\nrock=granite01\n", {}, "ReadClimate(): [climate] rock= is longer than 8 characters"},
      {pp + "region=0,0,1,1,1,1,1,1\n", {},
       "ReadPPlanet(): [physical_planet] region= has fewer than nine fields"},
      {pp + "mzone=crater,1\n", {}, "ReadPPlanet(): [physical_planet] mzone= is not name,x,y"},
      {"[climate]\nsite=5\n", {}, "ReadClimate(): [climate] site= has no second texture"},
      {obj + "tcoords=1,2,3\n", {}, "zveReadObject(): odd number of ioo_coords is invalid"},
      {obj + "tcoords=1,\\\n", {}, "zveReadObject(): odd number of ioo_coords is invalid"},
      {many, {}, "zveReadObject(): too many ioo_coords"},
      {"[include]\n", {}, "Invalid [include] directive"},
      {"[include]\nno name here\n", {}, "Invalid [include] directive"},
      {"[include]\nfile=gone\n", {}, "MFSfopen(): could not get MFS link to: gone.cfg"},
      {"[include]\nfile=a\n[end]\n",
       {record("a.cfg", "[include]\nfile=b\n[end]\n"), record("b.cfg", kPlanet)},
       "zveParseCfg1(): [include] inside an included file"},
  };
  for (const Row& r : rows) {
    // The read runs in a child process that ends with exit code 1, so the tables of this process
    // stay untouched and no reset is needed between rows.
    EXPECT_EXIT(read_cfg(r.cfg, r.more), ::testing::ExitedWithCode(1), fatal_pattern(r.message))
        << r.message << "\n" << r.cfg;
  }
}

TEST_F(ZveCfg, AMissingConfigurationEndsTheProgram) {
  // From the library: the record's name in the message; from disk: the engine's own.
  EXPECT_EXIT(
      {
        use_library({record("other.cfg", kPlanet)});
        zveReadConfig();
      },
      ::testing::ExitedWithCode(1), fatal_pattern("MFSfopen(): could not get MFS link to: zve.cfg"));
  ScratchWorkDir dir("vork_zvecfg");
  ASSERT_FALSE(dir.path().empty());
  // The scratch folder holds no zve.cfg yet. The variable is set inside the statement, so it
  // changes only the child's environment and is set again for the next case.
  EXPECT_EXIT(
      {
        setenv("USE_MFS", "0", 1);
        zveReadConfig();
      },
      ::testing::ExitedWithCode(1), fatal_pattern("zveConfigure: failed to open configuration file"));
  // Now zve.cfg opens and the file it includes does not, which gives a message of its own,
  // different from that for a missing main file.
  std::FILE* f = std::fopen("zve.cfg", "w");
  std::fputs("[include]\nfile=gone\n", f);
  std::fclose(f);
  EXPECT_EXIT(
      {
        setenv("USE_MFS", "0", 1);
        zveReadConfig();
      },
      ::testing::ExitedWithCode(1), fatal_pattern("zveParseCfg1(): Cannot open included file"));
}

}  // namespace
