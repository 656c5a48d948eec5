// The loading bay of the tactical hub: the capital ship's launcher, probe and mine slots and the
// interceptors' hardpoints filled from the stores and emptied back into them, and the offer to
// replace a lost craft from the stores.
#pragma once
#include <cstdint>

class PlayerShip;
struct ScreenImage;

// Carriers, as the craft areas number them.
constexpr int kLoadShip = 0;
constexpr int kLoadInterceptor = 1;
constexpr int kLoadShuttle = 2;
constexpr int kLoadAtv = 3;
constexpr int kLoadTransporter = 4;
constexpr int kLoadDrone = 5;

// Slot groups of the capital ship (an interceptor has weapons only).
constexpr int kGroupWeapons = 0;
constexpr int kGroupProbes = 1;
constexpr int kGroupMines = 2;

struct OrdnanceRange {
  int16_t first;
  int16_t last;
};
// The items the list of a carrier's group offers.
OrdnanceRange ordnance_range(int kind, int group);
// 20 launcher slots of the capital ship's weapons, else 10.
int ordnance_slot_count(int kind, int group);
// A slot's item; 9999 for an empty slot, a slot outside the target, and a recorded code that is
// not of the group's list (such a code is never unloaded).
uint16_t ordnance_slot_item(const PlayerShip& ship, int kind, int craft, int group, int slot);
// Loads one of the item into the first empty slot: the slot, or -1 when there is no empty slot,
// no stock or the item is not of the list.
int load_ordnance(PlayerShip& ship, int kind, int craft, int group, int16_t item);
// Puts the slot's item back into the stores: false when the slot is empty, holds a deployed
// probe or the stores cannot take the item (the slot then keeps it).
bool unload_ordnance(PlayerShip& ship, int kind, int craft, int group, int slot);

// What the page of a lost or absent craft shows instead of the page.
struct ReplacementOffer {
  char first[80];
  const char* second;  // null: no second line
  bool button;         // the replacement can be made
  bool centred;        // the not-on-board line, centred lower down
};
// False when the craft's page opens as usual (the capital ship and the transporter always).
bool replacement_offer(PlayerShip& ship, int kind, int craft, ReplacementOffer* offer);
// Takes the replacement from the stores and readies the craft; false when no offer stands.
bool replace_craft(PlayerShip& ship, int kind, int craft);


// ---- Crew seats ------------------------------------------------------------------------------

constexpr int kMaxSeats = 20;
constexpr uint8_t kEmptySeat = 255;
// The post that seats a person in the carrier (transporter, shuttle or ATV), else -1.
int carrier_post(int kind, int craft);
// 10 for the transporter, 20 for a shuttle, 4 for an ATV, else 0.
int carrier_seats(int kind);
// The carrier's seats filled with the roster slots that hold its post, in slot order; persons
// beyond the seat count are left out. The seat count.
int build_seat_list(const PlayerShip& ship, int kind, int craft, uint8_t (&seats)[kMaxSeats]);
bool person_can_board(const PlayerShip& ship, int slot);
// Gives the person the carrier's post: the seat taken, or -1 when the carrier is away or
// unusable, no seat is free, the person cannot board or is already seated here.
int seat_person(PlayerShip& ship, int kind, int craft, int slot);
// Sends the seated person back on station; false when the carrier is away or unusable.
bool unseat_person(PlayerShip& ship, int kind, int craft, int slot);

// ---- Carrier cargo ---------------------------------------------------------------------------

constexpr uint16_t kVehicleSpace = 750;  // the free cargo a shuttle needs to take a first vehicle
int carrier_capacity(int kind);
int carrier_cargo(const PlayerShip& ship, int kind, int craft, int item);
int carrier_free_space(const PlayerShip& ship, int kind, int craft);
bool carrier_has_cargo(const PlayerShip& ship, int kind, int craft);
// One unit from the stores into the carrier (n = 1) or back (n = -1). True when it moved;
// *message is then null, else the refusal to show (null: a silent one).
bool move_cargo_unit(PlayerShip& ship, int kind, int craft, int item, int n, const char** message);
// Everything the carrier holds into the stores while it fits; the message to show.
const char* unload_all_cargo(PlayerShip& ship, int kind, int craft);

// ---- A shuttle's vehicles and the drones ------------------------------------------------------

// The selector entry of the shuttle's ATV (drone false) or drone: 0 none, else its number + 1.
// A destroyed vehicle is dropped from the shuttle here.
int shuttle_vehicle_entry(PlayerShip& ship, int shuttle, bool drone);
// Chooses entry 0 (unload) or 1-4 for the shuttle; the message to show, or empty.
void choose_shuttle_vehicle(PlayerShip& ship, int shuttle, bool drone, int entry, char* message, int size);
// The shuttle carrying the drone (or ATV), else -1.
int vehicle_carrier(const PlayerShip& ship, int number, bool drone);
// A drone's minerals into the stores, slot by slot while they fit: false when any stayed.
bool drone_unload_all(PlayerShip& ship, int drone);
void drone_jettison_all(PlayerShip& ship, int drone);

// ---- Shared by the bay's pages ---------------------------------------------------------------

// The carrier the strip has chosen.
int loading_bay_kind();
int loading_bay_craft();
// Whether the hotspot's call is a press, not a hover.
bool loading_bay_pressed();
// The top-left corner of slot cell i (0-19) without the page's offset.
void loading_slot_cell(int i, int* x, int* y);
// The empty-slot picture at a cell, with "<AVAILABLE>" when asked.
void draw_empty_cell(int top, int x, bool available);
// The replacement or absence lines of the craft; true when they replaced the page.
bool show_replacement_or_absence(int kind, int craft, int page);

void open_crew_page();
void open_cargo_page(int category, bool reset);
void open_drone_page(int drone);
void draw_storage_levels_with_carrier(bool partial, int highlighted_item);
// The pictures of the crew, cargo and drone pages: loaded with the bay, freed after it.
void load_carrier_pages(int library);
void free_carrier_pages();
// The unload-all or jettison-all button, active or not.
const ScreenImage* loading_button_image(bool jettison, bool active);
// A drone selector entry's picture (0 none, 1-4 the drones).
const ScreenImage* drone_entry_image(int entry, bool active);
