// The navigation chart's pictures, drawn from the star and planet tables so that the marks
// stand where the chart's hit tests look: the galaxy chart "NAVCHART.PCX" with every star
// system marked and named at its chart position, and one 320 x 240 region chart per system
// (its chart name + ".PCX") with each of its planets marked and named.
#pragma once
#include <span>
#include <string>

struct PlanetInfo;
struct StarInfo;

// The screen-art blocks (tools/screen_art.h) of the galaxy chart and the region charts.
std::string nav_chart_art_text(std::span<const StarInfo> stars, std::span<const PlanetInfo> planets);
