// Mission visitors: the guests, prisoners and intruders that missions bring aboard, kept by
// their scripts' ids in three lists that belong to the game (the save game keeps them).
#pragma once

// Frees all three lists (a game's world is flushed).
void visitor_free_all();
