// Every step of the data builder; the list that runs them is in tools/app/vorkdata.cpp.
#pragma once
#include "builder.h"
#include "zve/zvecfg.h"

// The six resource libraries that start-up opens for language 0 (first step).
bool step_declare_libraries(BuildContext& ctx);
// The language files: data/lang/<language>/*.txt becomes <LANGUAGE>.LNG.
bool step_language_files(BuildContext& ctx);
// The palettes: data/palettes/<name>.txt becomes ste/<NAME>.PAL.
bool step_palettes(BuildContext& ctx);
// The sound samples: data/sounds/*.txt become WAV records of library 5.
bool step_sounds(BuildContext& ctx);
// Library 4: objects.dat, connect.dat (from data/objects.tsv, data/connect.tsv), sintab,
// objclass.dat (data/classes.tsv) and the group files (data/models.tsv).
bool step_world_data(BuildContext& ctx);
// The ship screens' fonts: data/fonts/<name>.txt becomes <name>.fgf in library 1 and pics/.
bool step_fonts(BuildContext& ctx);
// The eight IDX databases from data/idx/ into library 1.
bool step_idx_databases(BuildContext& ctx);
// The roles the game gives rows of the tables by number (tools/data_roles.h).
bool step_check_roles(BuildContext& ctx);
// Library 1: the logo "zqlogo.pcx" and the main menu "mmenu.pcx".
bool step_pictures(BuildContext& ctx);
// The ship screens' pictures (library 1) and videos (anim\) from data/screens/, and the
// check that every asset of the screens' manifest is there.
bool step_screen_art(BuildContext& ctx);
// Library 3: the cockpit pictures, drawn from data/cockpits/ in the game palette, each checked
// against the windows its displays need (tools/cockpit_art.h).
bool step_cockpit_art(BuildContext& ctx);
// The fonts of data/fonts/ for the screen-art kit's labels; false (and a failure) on a bad one.
struct ScreenArt;
bool screen_art_load_fonts(BuildContext& ctx, ScreenArt* art);
// Library 2: the frames of the 41 animations (data/animations.tsv) as .CAF records.
bool step_animations(BuildContext& ctx);
// Library 3: the model textures and the damage grid (data/textures.tsv) as PCX records.
bool step_textures(BuildContext& ctx);
// Library 3: the faces the message window shows (data/portraits.tsv) as PCX records.
bool step_portraits(BuildContext& ctx);
// ZVE.RES: the terrain engine's zve.cfg and the files it includes (data/zve/), read by the
// engine's own parser and checked against the surface regions of connect.tsv; and for each
// surface region's physical planet (its fourth name) an empty, closed object file pof/<planet>.pof.
bool step_terrain(BuildContext& ctx);
// The starter terrain (tools/terrain_data.h): the maps zve.cfg names as zve/<map>.zve files,
// and the textures, transition overlays and climate palettes of ZVE.RES.
bool step_terrain_maps(BuildContext& ctx);
// The backdrops (data/backdrops.tsv): planet surfaces and cloud layers in ste\, the nebula
// panoramas and the shield flash frames in library 3.
bool step_backdrops(BuildContext& ctx);
// The pictures of the physical planets of zve.cfg, as the backdrops step wrote them: each one
// there, at the size the terrain engine reads.
bool step_planet_pictures(BuildContext& ctx);
// The fault of one planet's picture in the data set's ste folder, or "".
std::string planet_picture_fault(const std::filesystem::path& ste, const ZvePhysicalPlanet& planet);
// The missions (data/missions/vorkSSMM.txt): their texts files VORKSSMM.DAT in library 4 and
// the voices the texts name in library 5.
bool step_missions(BuildContext& ctx);
// The scenario descriptions (data/scenarios/vork<NN>00.txt): VORK<NN>00.DES in library 1 for
// each scenario a mission file plays, the arena's excepted.
bool step_scenarios(BuildContext& ctx);
// Writes every declared library with its records (last step).
bool step_write_libraries(BuildContext& ctx);
