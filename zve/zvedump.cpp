// The tables of zve.cfg written to the console, block by block.
#include <string>

#include "i32/console.h"
#include "zve/zvecfg.h"

namespace {

// Writes each configuration table to the console as a titled block: physical planets, planet
// types, climates, textures, objects, then the foreign entries. zveDumpConfig only reads the
// global tables, so it shows what the second parsing pass left in them; with a count of 0 just the
// title appears. Fixed arrays are walked by their own counts, regions and foreign lines as linked
// lists up to the null end.
const std::string kBlockRule(64, '=');
const std::string kEntryRule(64, '-');

// Adds no newline after the title, so each caller's text has to end with one.
void block(const char* title) { i_printf("%s\n%s", kBlockRule.c_str(), title); }
void entry_end() { i_printf("%s\n", kEntryRule.c_str()); }

}  // namespace

void zveDumpConfig() {
  block("Physical Planets defined in zve.cfg\n");
  for (int i = 0; i < g_zve_physical_planet_count; ++i) {
    const ZvePhysicalPlanet& p = g_zve_physical_planets[i];
    // The cast matches the unsigned argument that %x expects; flags of kZveNoAutogen and
    // kZveFloatingObjects together print as 0x00000021.
    i_printf("Name:<%s>  Type:<%s> Flags:<0x%08x>\n", p.name, p.type, unsigned(p.flags));
    i_printf("Size:<%d> Techlev:<%d> Deflev:<%d> Fog:<%d> GBM:<%s> dh_race:<%d>\n", p.size,
             p.techlev, p.deflev, p.fog, p.gbm, p.dh_race);
    for (int z = 0; z < p.mzone_count; ++z)
      i_printf("Mzone:<%s>  x:<%d>  y:<%d>\n", p.mzones[z].name, p.mzones[z].x, p.mzones[z].y);
    for (const ZveRegion* r = p.regions; r; r = r->next)
      i_printf("region: x1:<%d> y1:<%d> x2:<%d> y2:<%d>\n\t dh_race:<%d> dh_caste:<%d> "
               "dh_skill:<%d> techlev:<%d> deflev:<%d>\n",
               r->x1, r->y1, r->x2, r->y2, r->race, r->caste, r->skill, r->techlev, r->deflev);
    entry_end();
  }
  block("Planet Types defined in zve.cfg\n");
  for (int i = 0; i < g_zve_planet_count; ++i) {
    const ZvePlanetType& t = g_zve_planets[i];
    i_printf("Type:<%s>\n", t.type);
    i_printf("Defined Climates: ");
    for (int c = 0; c < t.climate_count; ++c) i_printf("<%s>", t.climates[c]);
    i_printf("\nDefined Heightmaps: ");
    // Position in this row, counted from 0, is the number zveSetEnvironmentMap takes.
    for (int m = 0; m < t.map_count; ++m) i_printf("<%s>", t.maps[m]);
    i_printf("\n");
    entry_end();
  }
  block("Climate Types defined in zve.cfg\n");
  for (int i = 0; i < g_zve_climate_count; ++i) {
    const ZveClimate& c = g_zve_climates[i];
    i_printf("Type:<%s>  Planet:<%s>  Palette:<%s>\n", c.type, c.planet, c.palette);
    i_printf("Base Textures:\nRock:<%s> Soil:<%s> Vegetation:<%s> Water:<%s>\n", c.rock, c.soil,
             c.vegetation, c.water);
    entry_end();
  }
  block("Textures defined in zve.cfg\n");
  for (int i = 0; i < g_zve_texture_count; ++i) {
    const ZveTextureDesc& t = g_zve_textures[i];
    i_printf("Name:<%s> Transition:<%s> Size:<%d> Scale:<%d>\n", t.name, t.transition, t.size,
             t.scale);
    for (int p = 0; p < t.pair_count; ++p) i_printf("Base:<%d> Mapto:<%d>\n", t.base[p], t.mapto[p]);
    entry_end();
  }
  block("Objects defined in zve.cfg\n");
  for (int i = 0; i < g_zve_object_count; ++i) {
    const ZveObjectDesc& o = g_zve_objects[i];
    // Extents are 16.16 fixed point, hence the division: 0x18000 prints as 1.5000.
    i_printf("Type_id:<%d> Type:<%s> Class:<%s>\nextX:<%.4f> extY:<%.4f> extZ:<%.4f> "
             "Altitude:<%d>\n",
             o.type_id, o.type, o.object_class, o.extents[kZveExtX] / 65536.0,
             o.extents[kZveExtY] / 65536.0, o.extents[kZveExtZ] / 65536.0, o.altitude);
    i_printf("Techlev:<%d> Site:<%d> dh_class:<%d> dh_race:<%d> dh_caste:<%d> dh_skill:<%d>\n",
             o.techlev, o.site_tx, o.dh_class, o.dh_race, o.dh_caste, o.dh_skill);
    entry_end();
  }
  // Writes its rule itself instead of calling block(), because this title carries a count to
  // format.
  i_printf("%s\nForeign Entries defined in zve.cfg: %d\n", kBlockRule.c_str(), g_zve_foreign_count);
  for (int i = 0; i < g_zve_foreign_count; ++i) {
    i_printf("Entity:<%s>\n", g_zve_foreign[i].name);
    // The line's text is passed as an argument, not as the format, so a percent sign in the file
    // prints as it stands.
    for (const ZveForeignLine* l = g_zve_foreign[i].lines; l; l = l->next)
      i_printf("String: %s\n", l->text);
    entry_end();
  }
}
