// The states the game marks for the scripted input's waits (host/scripted_input.h), each named
// once: the game and the screens mark them by these names, and the tests wait on the same, so
// that a misspelt state is a name the compiler does not know rather than a wait that times out.
// The names are the game's: the host only notes marks and knows none of them.
// A state is marked when it is shown and takes input. No state's text holds another's, but for
// the strip's in its entries'.
#pragma once
#include <string>

// The word every state's text begins with: a wait on it takes the next state, whichever.
inline constexpr char kStateWord[] = "state ";
// The logo, which a key ends (after 3 s it ends by itself).
inline constexpr char kStateLogo[] = "state logo";
// The main menu.
inline constexpr char kStateMenu[] = "state menu";
// A ship screen's loop, marked again after each press whose answer leaves the screen taking
// input: the new commander's roster, load game, save game, missions, the crew roster, the walk,
// the chart, options, trading, inspection, commlink, systems, power, cargo, engineering,
// tactical, crew (tactical's crew lists), launch, the loading bay, the medical bay.
inline constexpr char kStateScreenCommanders[] = "state screen commanders";
inline constexpr char kStateScreenLoadGame[] = "state screen load game";
inline constexpr char kStateScreenSaveGame[] = "state screen save game";
inline constexpr char kStateScreenMissions[] = "state screen missions";
inline constexpr char kStateScreenRoster[] = "state screen roster";
inline constexpr char kStateScreenWalk[] = "state screen walk";
inline constexpr char kStateScreenChart[] = "state screen chart";
inline constexpr char kStateScreenOptions[] = "state screen options";
inline constexpr char kStateScreenTrading[] = "state screen trading";
inline constexpr char kStateScreenInspection[] = "state screen inspection";
inline constexpr char kStateScreenCommlink[] = "state screen commlink";
inline constexpr char kStateScreenSystems[] = "state screen systems";
inline constexpr char kStateScreenPower[] = "state screen power";
inline constexpr char kStateScreenCargo[] = "state screen cargo";
inline constexpr char kStateScreenEngineering[] = "state screen engineering";
inline constexpr char kStateScreenTactical[] = "state screen tactical";
inline constexpr char kStateScreenCrew[] = "state screen crew";
inline constexpr char kStateScreenLaunch[] = "state screen launch";
inline constexpr char kStateScreenLoadingBay[] = "state screen loading bay";
inline constexpr char kStateScreenMedical[] = "state screen medical";
// The new commander's dialog asks for the names.
inline constexpr char kStateNaming[] = "state naming";
// The save screen's dialog asks for the saved game's name.
inline constexpr char kStateGameName[] = "state game name";
// The roster asks before a press deletes or overwrites a commander's files or a saved game.
inline constexpr char kStateRosterQuestion[] = "state roster question";
// A strip (the screen menu in the corner, a page strip) unrolled; state_strip_entry its entry n
// (from 0) lit under the pointer.
inline constexpr char kStateStrip[] = "state strip";
inline std::string state_strip_entry(int entry) { return std::string(kStateStrip) + " entry " + std::to_string(entry); }
// The crew roster or tactical's crew lists drew the page chosen on their page strip.
inline constexpr char kStateRosterPage[] = "state roster page";
// The walk's area n (0 the left half) lit under the pointer.
inline std::string state_walk_area(int area) { return "state walk area " + std::to_string(area); }
// Flight takes command keys: after a launch, a load, a ship screen or the tactical map,
// whenever it takes them again.
inline constexpr char kStateFlight[] = "state flight";
// The tactical map is shown and takes the keys first (Esc, its zoom, F1-F9), flight the rest.
inline constexpr char kStateTacticalMap[] = "state tactical map";
// A minute of the game's clock has passed in flight.
inline constexpr char kStateGameMinute[] = "state game minute";
// The message window has opened a message in full: its text follows.
inline std::string state_message(const std::string& text) { return "state message " + text; }
// A question in the message window waits for its answer.
inline constexpr char kStateQuestion[] = "state question";
// A damaged save game's format error is shown until a key.
inline constexpr char kStateFormatError[] = "state format error";
// A refusal the program ends with is shown until a key.
inline constexpr char kStateRefusal[] = "state refusal";
// A save that could not be written is told until a key.
inline constexpr char kStateSaveFailed[] = "state save failed";
// An empty world save, or one of another version, set aside is told until a key.
inline constexpr char kStateSaveSetAside[] = "state save set aside";
// A language file that lacks texts the program uses is told until a key.
inline constexpr char kStateTextsMissing[] = "state texts missing";
// Sound samples start-up found missing or damaged are told until a key.
inline constexpr char kStateSoundsDamaged[] = "state sounds damaged";
// A save whose files are written but not all put in place is told until a key.
inline constexpr char kStateSaveWaiting[] = "state save waiting";
// Settings that could not be written are told until a key.
inline constexpr char kStateSettingsNotSaved[] = "state settings not saved";
// A career log that could not be written is told until a key, once a run.
inline constexpr char kStateLogNotWritten[] = "state log not written";
// A folder the game writes in (the run folder, the home) that cannot be locked is told until a
// key at the start: a second game on it is not stopped.
inline constexpr char kStateLockFailed[] = "state lock failed";

// Marks that are no state, noted as flight draws (often, and not written out with the states),
// for waits on what a frame shows. The scope shows the player's target's name over it,
// undisturbed by a jolt or jamming: kMarkScopeTarget and the name (mark_scope_target); or, as
// undisturbed, no target.
inline constexpr char kMarkScopeTarget[] = "mark scope target ";
inline std::string mark_scope_target(const std::string& name) { return kMarkScopeTarget + name; }
inline constexpr char kMarkScopeNoTarget[] = "mark scope no target";
// A key took a target for the player (",", ".", M, ...): kMarkTargetTaken and its name.
inline constexpr char kMarkTargetTaken[] = "mark target taken ";
inline std::string mark_target_taken(const std::string& name) { return kMarkTargetTaken + name; }
// The player's target got its designator in the view (kMarkDesignatorShown), or its pointer at
// the view's edge (kMarkPointerShown), and the square drawn, its left, top, right and bottom
// (mark_shown). A wait for kMarkShown takes either.
inline constexpr char kMarkShown[] = "mark shown ";
inline constexpr char kMarkDesignatorShown[] = "mark shown designator ";
inline constexpr char kMarkPointerShown[] = "mark shown pointer ";
inline std::string mark_shown(const char* mark, int x0, int y0, int x1, int y1) {
  return mark + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1);
}
inline constexpr const char* kMarks[] = {kMarkScopeTarget, kMarkScopeNoTarget, kMarkTargetTaken, kMarkDesignatorShown,
                                         kMarkPointerShown};

// Every state without a variable part, for the tests of the names.
inline constexpr const char* kStates[] = {
    kStateLogo,           kStateMenu,          kStateScreenCommanders, kStateScreenLoadGame,
    kStateScreenSaveGame, kStateScreenMissions, kStateScreenRoster,    kStateScreenWalk,
    kStateScreenChart,    kStateScreenOptions, kStateScreenTrading,    kStateScreenInspection,
    kStateScreenCommlink, kStateScreenSystems, kStateScreenPower,      kStateScreenCargo,
    kStateScreenEngineering, kStateScreenTactical, kStateScreenCrew,   kStateScreenLaunch,
    kStateScreenLoadingBay, kStateScreenMedical, kStateNaming,         kStateGameName,
    kStateRosterQuestion, kStateStrip,         kStateRosterPage,       kStateFlight,
    kStateTacticalMap,    kStateGameMinute,    kStateQuestion,         kStateFormatError,
    kStateRefusal,        kStateSaveFailed,    kStateSaveSetAside,     kStateTextsMissing,
    kStateSoundsDamaged,  kStateSaveWaiting,   kStateSettingsNotSaved, kStateLogNotWritten,
    kStateLockFailed,
};
