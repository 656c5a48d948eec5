#include "screens_manifest.h"

namespace {

using K = ScreenAssetKind;

const ScreenAsset kAssets[] = {
    // The arrows: up, down, left, right, each greyed (0) and active (1).
    {K::kPicture, "ar00.pcx"}, {K::kPicture, "ar01.pcx"}, {K::kPicture, "ar10.pcx"}, {K::kPicture, "ar11.pcx"},
    {K::kPicture, "ar20.pcx"}, {K::kPicture, "ar21.pcx"}, {K::kPicture, "ar30.pcx"}, {K::kPicture, "ar31.pcx"},
    // The places: space, headquarters, starstation, starbase, the options room.
    {K::kPicture, "locbak0.pcx"}, {K::kPicture, "locbak1.pcx"}, {K::kPicture, "locbak2.pcx"},
    {K::kPicture, "locbak3.pcx"}, {K::kPicture, "locbak4.pcx"},
    // The default face, the headings' and the display titles'.
    {K::kFont, "small11.fgf"}, {K::kFont, "cognac10.fgf"}, {K::kFont, "crystl14.fgf"},
    // The corner logos.
    {K::kVideo, "gclogo.smk"}, {K::kVideo, "clogo.smk"},
};

}  // namespace

std::span<const ScreenAsset> screen_assets() { return kAssets; }
