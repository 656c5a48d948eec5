// Language texts: every text the game shows comes from a language file of
// "TOKEN text" records, looked up by translate. A token no file defines is shown as
// itself. Texts are data: print them through "%s", never as a format.
#pragma once
#include <cstdio>
#include <string>

constexpr int kLanguageCount = 10;
constexpr int kLanguageRecordMax = 1023;  // longer lines go on as the next record

// The tokens the program translates by name. A file that defines none of them is no language
// file and is refused like a missing one; a file that lacks some loads, and says so.
inline constexpr const char* kProgramTokens[] = {
    // The tactical map: its title, the palette's captions and the interceptors' flight profiles.
    "TACOPS_TACLINK_LOCAL", "TACOPS_EXIT", "TACOPS_BRIDGE", "TACOPS_SPACE", "TACOPS_ZOOM_OUT", "TACOPS_ZOOM_IN",
    "TACOPS_ZOOM_FULL", "TACOPS_CAM_OFF", "TACOPS_CAM_ON", "TACOPS_UPDATE", "TACOPS_HOLD", "TACOPS_TARGET",
    "TACOPS_GRID", "TACOPS_TRANS", "TACOPS_DEPLOY", "TACOPS_EVAC", "TRAILS", "TACOPS_LAUNCH", "TACOPS_WAYPOINT",
    "TACOPS_ADD", "TACOPS_PLACE", "TACOPS_DEL", "HUD_STRIKE", "HUD_INTERCEPT", "HUD_PATROL", "HUD_SAD",
    "HUD_ESCORT", "HUD_CAP", "HUD_SEAD", "HUD_DEF",
    // The map's readout and hover list.
    "TACOPS_TRACKING", "TACOPS_ZOOM_TO", "TACOPS_MORE_NOT_SHOWN",
    "DHFLIGHT_LANG_LIST", "DHFLIGHT_LANG_SET", "DHFLIGHT_MFS_ERR1", "DHFLIGHT_MFS_ERR2",
    "DYNAMIC_CLASS_ERR1", "DYNAMIC_CLASS_ERR2", "ERROR_LOADING",     "SCRIPT_BAD_GROUP",
    "SCRIPT_REGION_STATIC_ERR",
    // The mission scripts: a medal awarded, and a mission's texts file missing; a scenario
    // step's career-log heading and its new-orders announcement; a scenario's end.
    "SCRIPT_AWARD", "SCRIPT_BAD_ACM", "SCRIPT_LOG_HQ", "DHV24", "SCRIPT_SCENARIO_DONE",
    // The flight frame loop's texts and officers' reports.
    "MAINLOOP_TOW_ARRIVE1", "MAINLOOP_TOW_ARRIVE2", "MAINLOOP_PILOTS_DEAD", "MAINLOOP_PILOT_DEAD",
    "MAINLOOP_COPILOT_DEAD", "MAINLOOP_PILOT_LF", "MAINLOOP_COPILOT_LF", "DHV86WTO", "DHV86VTO",
    "DHV86ZTO", "DHV87BTO", "DHV87NTO", "DHV87STO", "DHV96PCE", "DHV97ACE", "DHV97BCE", "DHV97CCE",
    // The world's launches, jumps and tows: the pilots' radio calls and the officer's report.
    "PILOT_DETECT_INCOMING", "PILOT_MISSILE_LAUNCH", "PILOT_TARGET_JUMPING", "PILOT_JUMPING",
    "DHV88ITO",
    // The flight view's refusals.
    "DRAW_ALL_PILOT_DEAD", "DRAW_ALL_COPILOT_DEAD",
    // Hits and destruction: the reports, and the pilots' radio calls.
    "DESTROYED", "BY", "DYNAMIC_UNDER_ATTACK", "PILOT_KILL", "PILOT_BAILOUT", "PILOT_CRITICAL_SYSTEMS",
    // Capture of an object by another.
    "CAPTURED", "CAPTURED_BY",
    // The captions and heading line of the side, rear and external views.
    "COCKPIT_LEFT_VIEW", "COCKPIT_RIGHT_VIEW", "COCKPIT_REAR_VIEW", "COCKPIT_VIEW_LOCKED",
    "COCKPIT_VIEW_FLOATING", "COCKPIT_VIEW_STATIC", "COCKPIT_VIEW_TACTICAL", "COCKPIT_VIEW_ITACTICAL",
    "COCKPIT_VIEW_OF", "COCKPIT_VIEW_TARGET", "HEADING", "REGION", "ALTITUDE",
    // The flight instruments: the ladder's pole rungs, the steering line, the lock states.
    "HUD_PL_UP", "HUD_PL_DOWN", "HUD_FPP", "HUD_ML_SCAN", "HUD_ML_TRACK", "HUD_ML_LOCK", "HUD_ML_JAM",
    "HUD_NO_WEAPONS",
    // The radar scope, the designators and the right display.
    "PILOT_LOCK", "DHV83CCM", "HUD_FORE_TURRET", "HUD_MID_TURRET", "HUD_AFT_TURRET", "HUD_NO_WAY1", "HUD_NO_WAY2",
    "HUD_W_WAYPOINT", "HUD_W_OF", "HUD_W_NEXT", "HUD_W_PRIOR", "HUD_W_UPCOMING", "HUD_W_JUMP", "HUD_W_DEST",
    "HUD_P_STATUS", "HUD_P_REGION", "HUD_P_PLANET1", "HUD_P_PLANET2", "HUD_P_DATE", "HUD_P_TIME", "HUD_P_PROGRAM",
    "HUD_P_NORMAL", "HUD_P_SILENT", "HUD_P_TARGET", "HUD_P_JUMPS", "HUD_L_QUAD", "HUD_L_SECTOR", "HUD_L_REGION",
    "HUD_L_DATE", "HUD_L_TIME", "HUD_L_NORTH", "HUD_L_SOUTH", "HUD_L_WEST", "HUD_L_EAST",
    // The left display.
    "HUD_AUTO", "HUD_AVAILABLE", "HUD_BRIG", "HUD_CAPTURE", "HUD_CAPTURE_RNG", "HUD_CARGO_MANIFEST", "HUD_COMMIT",
    "HUD_DEPLOYED", "HUD_DESTROYED", "HUD_DESTRUCT", "HUD_ESCAPED", "HUD_ESCAPE_POD", "HUD_MC_BURN", "HUD_MC_RANGE",
    "HUD_MC_SPEED", "HUD_MEDIBAY", "HUD_NONE", "HUD_NO_TARGET", "HUD_ON_STATION", "HUD_SCANNING", "HUD_SLOTS_EMPTY1",
    "HUD_SLOTS_EMPTY2", "HUD_STATUS", "HUD_TRANSPORTER",
    // The AI's update, order and action levels: the pilots' radio calls, the tractor lock and its
    // questions.
    "PILOT_MISSED", "PILOT_TARGET_BREAK", "PILOT_TARGET_FLEE", "DHV88HTO", "DYNAMIC_RECOVER?",
    "DYNAMIC_TRANSFER_CARGO?", "PILOT_RTB1",
    // Launches from bays, cargo loading and the pilots' threat calls.
    "DYN_AI_LAUNCH", "AT", "DYN_AI_EMPTY", "DYN_AI_FULL", "DYN_AI_LOADED", "PILOT_SEARCHING", "PILOT_ONE_HOSTILE",
    "PILOT_MULTIPLE_HOSTILES",
    // Arrival, planetfall and the waypoint tasks: leaving a region, the orders prompt, the
    // pilots' planetfall call.
    "DYN_TAC_LEFT", "DYN_TAC_ORDERS?", "PILOT_PLANETFALL",
    // The command keys: questions, notices, the officers' reports and the helm's throttle reports.
    "MAINLOOP_QUIT?", "MAINLOOP_PAUSED", "MAINLOOP_AUTO_OR_MAN?", "MAINLOOP_RETURN_TO_SPACE?",
    "TRANSIT_RTS_TOO_LOW", "MAINLOOP_TRACTOR_FAIL", "MAINLOOP_COM_WHO?", "MAINLOOP_COM_NOTHING",
    "MAINLOOP_CLOAK_AND_TRACTOR", "MAINLOOP_CREW_SHOWN", "MAINLOOP_CREW_HIDDEN", "MAINLOOP_EVAC_IN_PROGRESS",
    "MAINLOOP_PERSPECT_ON", "MAINLOOP_PERSPECT_BLEND", "MAINLOOP_PERSPECT_OFF", "MAINLOOP_NO_ACM",
    "MAINLOOP_ACM_UNRESOLVED", "DHV81AFO", "DHV81BFO", "DHV82MNO", "DHV86STO", "DHV87PTO", "DHV88BTO",
    "DHV88CTO", "DHV88DTO",
    // The actions of the keys: the tow service, refusals, and the reports of the jump, shields,
    // cloak and weapons.
    "MAINLOOP_TOW_REQUEST", "MAINLOOP_TOW_DISPATCH", "MAINLOOP_TOW_NONE1", "MAINLOOP_TOW_NONE2",
    "MAINLOOP_TOW_IN_TRANSIT", "MAINLOOP_TOW_BUSY1", "MAINLOOP_TOW_BUSY2", "MAINLOOP_TOW_BUSY3",
    "MAINLOOP_NO_CLOAK_POWER", "MAINLOOP_TRACTOR_DAMAGED", "MAINLOOP_CANNOT_JUMP", "DHV81DFO", "DHV81FFO",
    "DHV81GFO", "DHV81HFO", "DHV81IFO", "DHV82ENO", "DHV87CTO", "DHV87DTO", "DHV87FTO", "DHV87GTO",
    "DHV87HTO", "DHV87MTO",
    // The message window's abandon-ship countdown and its unpowered state.
    "PEOPLE_CTRL_E_CANCEL", "PEOPLE_ABANDON_SHIP", "MALFUNCTION",
    // The restart: a world that cannot be built, and the test model's name.
    "RESTART_BADSAVE1", "RESTART_BADSAVE2", "RESTART_SHIPNAME",
    // Jumps between regions, launches and recoveries: the arrival and refusal texts, the
    // officers' reports and the pilots' radio call.
    "TRANSIT_STILL_IN_OLD_REGION", "TRANSIT_QUAD_PREFIX", "TRANSIT_QUAD_POSTFIX", "TRANSIT_IN_NULLSPACE1",
    "TRANSIT_IN_NULLSPACE2", "TRANSIT_NO_OFFSTATION", "TRANSIT_RE_OFFSTATION", "TRANSIT_MISSING_HSD",
    "TRANSIT_HSD_NOT_SET", "TRANSIT_LAUNCH_NOT_READY", "TRANSIT_DOCK_FAILED", "TRANSIT_HOLD_PATTERN",
    "TRANSIT_RECOVERY_FAILED", "TRANSIT_ATV_SPACE_DEPLOY", "TRANSIT_ATV1_RET", "TRANSIT_ATV2_RET",
    "TRANSIT_ATV3_RET", "TRANSIT_ATV4_RET", "PILOT_SPACEBOUND", "DHV82CNO", "DHV82JNO", "DHV82KNO", "DHV82PNO",
    "DHV83KCM", "DHV89QCO", "DHV92AMO", "DHV98XRE", "DHV98YRE",
    // Proximity warnings, the docking range and the helm's orbit reports.
    "TRANSIT_NEAR_TO_PLANET", "TRANSIT_NEAR_TO_MOON", "TRANSIT_NEAR_TO_JUMPGATE", "TRANSIT_NEAR_TO_FLUXFIELD",
    "TRANSIT_NEAR_TO_WORMHOLE", "TRANSIT_CLOSE_TO_PLANET", "TRANSIT_CLOSE_TO_JUMPGATE", "TRANSIT_CLOSE_TO_FLUXFIELD",
    "TRANSIT_CLOSE_TO_WORMHOLE", "TRANSIT_DOCK_RANGE_EXCEEDED", "DHV81LFO", "DHV81MFO",
    // Docking, capture and delivery, and the shuttles' vehicles, drones and their cargo.
    "TRANSIT_GHQ_DOCK_DH", "TRANSIT_GHQ_DOCK_OTHER", "TRANSIT_CAPTURE?", "TRANSIT_DELIVER?",
    "TRANSIT_INVALID_DOCK_TARGET", "TRANSIT_ATV_DOCK_CONFLICT", "TRANSIT_ATV_DISTANT", "TRANSIT_NOT_ON_BOARD",
    "TRANSIT_DRONE_SPACE_DEPLOY", "TRANSIT_MISSING_DRONE", "TRANSIT_DRONE_DEPLOY1", "TRANSIT_DRONE_DEPLOY2",
    "TRANSIT_DRONE", "TRANSIT_DRONE_DEPLOYED", "TRANSIT_DRONE_DESTROYED", "TRANSIT_DRONE_OFFLINE",
    "TRANSIT_DRONE_DOCK_CONFLICT", "TRANSIT_DRONE_DISTANT", "TRANSIT_RETRIEVED_DRONE", "TRANSIT_RETRIEVED_ATV",
    "TRANSIT_DRONE_CARGO_LOADED", "DHV81KFO",
    // The navigator's course reports.
    "DHV82ANO", "DHV82BNO",
    // Names and titles: races, castes, posts, ranks, persons by kind, shots and places.
    "INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE", "INFO_R_KAN", "INFO_R_MAN",
    "INFO_R_ZEL", "INFO_R_VAL", "INFO_R_FAL", "INFO_R_ZER", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_AST",
    "INFO_R_MAX", "INFO_U_MIL", "INFO_U_EXP", "INFO_U_COL", "INFO_U_SCI", "INFO_U_EAR", "INFO_U_POL",
    "INFO_U_RAI", "INFO_U_INS", "INFO_U_ASS", "INFO_U_DIP", "INFO_U_MER", "INFO_U_PAR", "INFO_U_HAC",
    "INFO_U_TRA", "INFO_U_CRI", "INFO_U_COM", "INFO_U_JOU", "INFO_U_WOR", "INFO_U_TOU", "INFO_U_HAZ",
    "INFO_U_HARMLESS", "INFO_U_AGGRESSIVE", "INFO_U_ANYCASTE", "INFO_MOTHER", "INFO_CE", "INFO_FO",
    "INFO_COMMS", "INFO_NO", "INFO_COMBAT", "INFO_MO", "INFO_RE", "INFO_TO", "INFO_RANK_COMMANDER",
    "INFO_RANK_FLEET_COMMANDER", "INFO_RANK_STRATEGIC_COMMANDER", "INFO_RANK_TACOPS_COMMANDER",
    "INFO_RANK_SUPREME_COMMANDER", "INFO_RANK_CIVILIAN", "INFO_SE", "INFO_FE", "INFO_MEDIC", "INFO_MARINE",
    "INFO_PRISONER", "INFO_INTRUDER", "INFO_EXTERNAL", "INFO_LASER", "INFO_DEBRIS_FIELD",
    // Probes, launchable items, the local time and the waypoint actions.
    "INFO_PS_NON", "INFO_PS_RDY", "INFO_PS_NAV", "INFO_PS_ORB", "INFO_PS_DEF", "INFO_PROBE", "INFO_SPLR",
    "INFO_SPMR", "INFO_SPSR", "INFO_PLR", "INFO_PMR", "INFO_PSR", "INFO_NONE", "INFO_NO_PLANET", "INFO_LOCAL",
    "INFO_W_PROCEED", "INFO_W_WAIT", "INFO_WI_STRIKE", "INFO_WI_INTERCEPT", "INFO_WI_CAP", "INFO_WI_SAD",
    "INFO_WI_SEAD", "INFO_WI_ESCORT", "INFO_WI_PATROL", "INFO_WI_REPEAT", "INFO_WS_DEL_CARGO",
    "INFO_WS_DEL_TEAM", "INFO_WS_DEL_DRN", "INFO_WS_DEL_ATV", "INFO_WS_COL_CARGO", "INFO_WS_COL_TEAM",
    "INFO_WS_COL_DRN1", "INFO_WS_COL_DRN2", "INFO_WS_COL_DRN3", "INFO_WS_COL_DRN4", "INFO_WS_COL_ATV1",
    "INFO_WS_COL_ATV2", "INFO_WS_COL_ATV3", "INFO_WS_COL_ATV4", "INFO_WT_SAR", "INFO_WT_RESUPPLY",
    "INFO_WT_REFUEL", "INFO_WT_REPAIR", "INFO_WT_EXTRACT", "INFO_WT_COVERT", "INFO_WP_SHUTDOWN",
    "INFO_WP_SILENT", "INFO_WP_TACTICAL", "INFO_WP_RESEARCH", "INFO_WP_DETACH", "INFO_WP_ORBIT",
    "INFO_WP_DESTRUCT", "INFO_W_LAND",
    // The in-flight menus: the hyperspace destination chooser's titles, MAIN and its SYSTEMS
    // and MISSION menus (title and lines).
    "MENU_HSD_QUADRANT", "MENU_HSD_SYSTEM", "MENU_HSD_LOCALE", "MENU_MAIN", "MENU_SYSTEMS", "MENU_MISSION",
    // ORDERS FOR, its craft and missile choosers and the launched craft's orders.
    "MENU_GEN_ORDERS_FOR", "MENU_GEN_ZOOM_BACK", "MENU_GEN_CARRIERS", "MENU_GEN_CRUISERS",
    "MENU_GEN_FIGHTERS", "MENU_GEN_TRANSPORTS", "MENU_GEN_SHUTTLES", "MENU_GEN_MISSILES", "MENU_GEN_FLYTO",
    "MENU_GEN_JUMP_AT", "MENU_GEN_ESCORT", "MENU_GEN_DEFENDDH", "MENU_GEN_DEFEND", "MENU_GEN_ATTACK",
    "MENU_GEN_SAD", "MENU_GEN_CAP", "MENU_GEN_SEAD", "MENU_GEN_PATROL", "MENU_GEN_MINELAY",
    "MENU_GEN_MINESWEEP", "MENU_GEN_TOW", "MENU_GEN_DELIVER_TO", "MENU_GEN_CARGOSWEEP", "MENU_GEN_COLLECT",
    "MENU_GEN_RESUPPLY", "MENU_GEN_HALT", "MENU_GEN_RTB", "MENU_GEN_ORDERS", "MENU_SELECT_MISSILE",
    "MENU_SELECT_CRAFT", "MENU_TAC_IC", "MENU_GEN_INTERCEPTORS", "MENU_GEN_OBSERVE", "MENU_GEN_OPTIONS",
    "MENU_GEN_ALL_ICS",
    // The display, scan and view menus, and the ship settings and commlink menus.
    "MENU_NID", "MENU_NAV_TARGETS", "MENU_PROBE_SELECT", "MENU_TACSCAN", "MENU_CVD", "MENU_CVD_SHIP",
    "MENU_CVD_PERSON_CLASS", "MENU_OFFICER", "MENU_PILOT", "MENU_SHIELD_SET", "MENU_THRUST_SET", "MENU_IOD_SET",
    "MENU_PTA_SET", "MENU_COM_DELAY", "MENU_COMMLINK",
    // The target choosers and their contact categories, and the probe menu.
    "MENU_TARGETS", "MENU_TAC_TARGETS", "MENU_TC_PLANET", "MENU_TC_MOON", "MENU_TC_NAVIGATION",
    "MENU_TC_HAZARD", "MENU_TC_FRIENDLY", "MENU_TC_ENEMY", "MENU_TC_DISABLED", "MENU_TC_THREAT",
    "MENU_TC_TRACTOR", "MENU_TC_FATAL", "MENU_TC_SOS", "MENU_TC_OTHER", "MENU_GEN_CARGO", "MENU_GEN_OBJECTS",
    "MENU_GEN_PROBE", "MENU_GEN_IN", "MENU_GEN_LAUNCH", "MENU_GEN_NORMAL", "MENU_GEN_SILENT", "MENU_GEN_DETACH",
    "MENU_VIEW_PROBE_R", "MENU_VIEW_LOCAL_R", "MENU_DETACH_CONFIRM",
    // The command craft menu's groups and the capital ship's orders; the interceptor menu, its
    // orders and the radio gag.
    "MENU_GEN_SWITCH_TO", "MENU_TAC2_DH_ORDERS", "MENU_DH_ORDERS", "MENU_GEN_TARGET",
    "MENU_GEN_GAG", "MENU_GEN_UNGAG", "MENU_GEN_RESUME_WAY",
    // The crew, away-team and deployed-team menus.
    "MENU_GEN_CREW", "MENU_GEN_SHUTTLE", "MENU_GEN_ATV", "MENU_GEN_AWAYTEAM", "MENU_GEN_DEPLOYEDTEAMS",
    "MENU_GEN_TRANSFERTO", "MENU_GEN_DEPLOY", "MENU_TEAM_DEPLOYNEW",
    // The shuttle and vehicle menus: commands, orders, cargo, vehicle and drone options.
    "MENU_GEN_DRONE", "MENU_GEN_EXTRACT", "MENU_GEN_DRIVE_TO", "MENU_SC_DEPLOY", "MENU_SC_EXTRACT",
    "MENU_ATV_OPTIONS", "MENU_DRONE_OPTIONS", "MENU_TARGET_DRONE", "MENU_SHOW_CARGO"};

// "ENGLISH.LNG" for 0 (and any index outside 1..9), "GERMAN.LNG" for 1, ...
const char* language_file_name(int index);
// Loads the file of the index from the working directory over the texts already
// loaded: its tokens replace earlier texts, earlier tokens it lacks stay. A file that
// cannot be opened or is refused ends the program with "Cannot load %s", a line saying why,
// and exit code -1.
void load_language(int index);
// The same without ending the program: false when the file cannot be opened or defines none of
// the program's tokens, with the line that says why in *fault (the texts stay as they were).
// A file that lacks some of them is loaded and says which, once per file and run: in the window
// until a key when their token names would show, on the console when texts loaded before stand in.
bool language_try_load(int index, std::string* fault);
// Reads one language file from a stream into the texts; the number of records read.
int language_load_stream(FILE* f);
// The text of a token, or the token pointer itself when no loaded file defines it.
// Valid until the next load.
const char* translate(const char* token);
// Forgets every text.
void language_clear();
// Tree steps the last translate took (for the developer check and tests).
int language_last_depth();
