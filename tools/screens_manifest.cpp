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
    // The corner screen menu's strips, plain and highlighted, and the options panel.
    {K::kPicture, "imenu0.pcx"}, {K::kPicture, "imenu1.pcx"}, {K::kPicture, "imenu2.pcx"},
    {K::kPicture, "imenu3.pcx"}, {K::kPicture, "imenu4.pcx"}, {K::kPicture, "imenu5.pcx"},
    {K::kPicture, "imenu6.pcx"}, {K::kPicture, "imenu7.pcx"}, {K::kPicture, "con-on.pcx"},
    // What the halves of the walk's videos lead to.
    {K::kPicture, "dockx0.pcx"}, {K::kPicture, "dockx1.pcx"}, {K::kPicture, "dockx2.pcx"}, {K::kPicture, "dockx3.pcx"},
    {K::kPicture, "dock00.pcx"}, {K::kPicture, "dock01.pcx"}, {K::kPicture, "dock02.pcx"}, {K::kPicture, "dock03.pcx"},
    {K::kPicture, "dock10.pcx"}, {K::kPicture, "dock11.pcx"}, {K::kPicture, "dock12.pcx"}, {K::kPicture, "dock13.pcx"},
    {K::kPicture, "dock20.pcx"}, {K::kPicture, "dock21.pcx"}, {K::kPicture, "dock22.pcx"}, {K::kPicture, "dock23.pcx"},
    {K::kPicture, "dock30.pcx"}, {K::kPicture, "dock31.pcx"}, {K::kPicture, "dock32.pcx"}, {K::kPicture, "dock33.pcx"},
    // The walk through the ship and the way into the options.
    {K::kVideo, "menutran.smk"}, {K::kVideo, "bay00.smk"}, {K::kVideo, "bay01.smk"}, {K::kVideo, "bay02.smk"},
    {K::kVideo, "bay03.smk"}, {K::kVideo, "bay20.smk"}, {K::kVideo, "bay21.smk"}, {K::kVideo, "bay22.smk"},
    {K::kVideo, "bay23.smk"}, {K::kVideo, "bay30.smk"}, {K::kVideo, "bay31.smk"}, {K::kVideo, "bay32.smk"},
    {K::kVideo, "bay33.smk"}, {K::kVideo, "room0.smk"}, {K::kVideo, "room1.smk"}, {K::kVideo, "room2.smk"},
    {K::kVideo, "room3.smk"}, {K::kVideo, "loctran0.smk"}, {K::kVideo, "loctran1.smk"}, {K::kVideo, "loctran2.smk"},
    {K::kVideo, "loctran3.smk"},
    // The crew roster's tabs, plain and highlighted, and the frame of its pages.
    {K::kPicture, "ros00.pcx"}, {K::kPicture, "ros01.pcx"}, {K::kPicture, "ros10.pcx"}, {K::kPicture, "ros11.pcx"},
    {K::kPicture, "ros20.pcx"}, {K::kPicture, "ros21.pcx"}, {K::kPicture, "ros30.pcx"}, {K::kPicture, "ros31.pcx"},
    {K::kPicture, "ros40.pcx"}, {K::kPicture, "ros41.pcx"}, {K::kPicture, "ros50.pcx"}, {K::kPicture, "ros51.pcx"},
    {K::kPicture, "ros60.pcx"}, {K::kPicture, "ros61.pcx"}, {K::kPicture, "ros70.pcx"}, {K::kPicture, "ros71.pcx"},
    {K::kPicture, "ros80.pcx"}, {K::kPicture, "ros81.pcx"},
    {K::kPicture, "ros-on.pcx"},
    // The ship systems: the hub, the power page and its slider, the engineering page, its kind,
    // number and back buttons, the plan outlines and the repair panels' order buttons (the part
    // images are checked against their plans by the builder).
    {K::kPicture, "lx-on.pcx"}, {K::kPicture, "lx-pow.pcx"}, {K::kPicture, "slider01.pcx"}, {K::kPicture, "slider02.pcx"},
    {K::kPicture, "lx-cra.pcx"}, {K::kPicture, "lx-eng.pcx"}, {K::kPicture, "lx-but.pcx"}, {K::kPicture, "lx-cra4.pcx"},
    {K::kPicture, "lx-cra01.pcx"}, {K::kPicture, "lx-cra11.pcx"}, {K::kPicture, "lx-cra21.pcx"}, {K::kPicture, "lx-cra31.pcx"},
    {K::kPicture, "lx-cra0.pcx"}, {K::kPicture, "lx-cra1.pcx"}, {K::kPicture, "lx-cra2.pcx"}, {K::kPicture, "lx-cra3.pcx"},
    {K::kPicture, "lxcbut00.pcx"}, {K::kPicture, "lxcbut01.pcx"}, {K::kPicture, "lxcbut10.pcx"}, {K::kPicture, "lxcbut11.pcx"},
    {K::kPicture, "lxcbut20.pcx"}, {K::kPicture, "lxcbut21.pcx"}, {K::kPicture, "lxcbut30.pcx"}, {K::kPicture, "lxcbut31.pcx"},
    {K::kPicture, "lxcbut40.pcx"}, {K::kPicture, "lxcbut41.pcx"},
    // The cargo page, its category buttons (and the trading screen's personnel), the jettison
    // dialog's buttons and the storage bars.
    {K::kPicture, "lx-car.pcx"},
    {K::kPicture, "lxbut10.pcx"}, {K::kPicture, "lxbut11.pcx"}, {K::kPicture, "lxbut20.pcx"}, {K::kPicture, "lxbut21.pcx"},
    {K::kPicture, "lxbut30.pcx"}, {K::kPicture, "lxbut31.pcx"}, {K::kPicture, "lxbut40.pcx"}, {K::kPicture, "lxbut41.pcx"},
    {K::kPicture, "lxbut50.pcx"}, {K::kPicture, "lxbut51.pcx"}, {K::kPicture, "lxbut60.pcx"}, {K::kPicture, "lxbut61.pcx"},
    {K::kPicture, "lxbut70.pcx"}, {K::kPicture, "lxbut71.pcx"}, {K::kPicture, "lxbut80.pcx"}, {K::kPicture, "lxbut81.pcx"},
    {K::kPicture, "lxrb0.pcx"}, {K::kPicture, "lxrb1.pcx"}, {K::kPicture, "lxrb2.pcx"}, {K::kPicture, "lxrb3.pcx"},
    {K::kPicture, "slider05.pcx"}, {K::kPicture, "slider06.pcx"},
    // The tactical hub, its crew list and medical bay, and the four treatments' buttons.
    {K::kPicture, "tac-on.pcx"}, {K::kPicture, "tac-cre.pcx"}, {K::kPicture, "tac-med.pcx"},
    {K::kPicture, "tmb00.pcx"}, {K::kPicture, "tmb01.pcx"}, {K::kPicture, "tmb10.pcx"}, {K::kPicture, "tmb11.pcx"},
    {K::kPicture, "tmb20.pcx"}, {K::kPicture, "tmb21.pcx"}, {K::kPicture, "tmb30.pcx"}, {K::kPicture, "tmb31.pcx"},
    // The loading bay, its strip and the ordnance pictures.
    {K::kPicture, "tac-loa.pcx"}, {K::kPicture, "tlob0.pcx"}, {K::kPicture, "tlob1.pcx"}, {K::kPicture, "tlob2.pcx"},
    {K::kPicture, "tlob3.pcx"}, {K::kPicture, "tlob4.pcx"}, {K::kPicture, "tlob5.pcx"}, {K::kPicture, "tlob6.pcx"},
    {K::kPicture, "weapons.pcx"},
    // Its crew, cargo and drone pages: a shuttle's vehicle selectors and the unload-all and
    // jettison-all buttons.
    {K::kPicture, "tlobu00.pcx"}, {K::kPicture, "tlobu01.pcx"}, {K::kPicture, "tlobu10.pcx"}, {K::kPicture, "tlobu11.pcx"},
    {K::kPicture, "tlobu20.pcx"}, {K::kPicture, "tlobu21.pcx"}, {K::kPicture, "tlobu30.pcx"}, {K::kPicture, "tlobu31.pcx"},
    {K::kPicture, "tlobu40.pcx"}, {K::kPicture, "tlobu41.pcx"}, {K::kPicture, "tlobd00.pcx"}, {K::kPicture, "tlobd01.pcx"},
    {K::kPicture, "tlobd10.pcx"}, {K::kPicture, "tlobd11.pcx"}, {K::kPicture, "tlobd20.pcx"}, {K::kPicture, "tlobd21.pcx"},
    {K::kPicture, "tlobd30.pcx"}, {K::kPicture, "tlobd31.pcx"}, {K::kPicture, "tlobd40.pcx"}, {K::kPicture, "tlobd41.pcx"},
    {K::kPicture, "uldall0.pcx"}, {K::kPicture, "uldall1.pcx"}, {K::kPicture, "jetall0.pcx"}, {K::kPicture, "jetall1.pcx"},
    // Launch control, its craft strip and the combat pilots' portraits.
    {K::kPicture, "tac-lau.pcx"}, {K::kPicture, "lamenu0.pcx"}, {K::kPicture, "lamenu1.pcx"}, {K::kPicture, "pilots.pcx"},
    // The commlink: the log, statistics and clear pages, and fleet command's message form.
    {K::kPicture, "com-log.pcx"}, {K::kPicture, "com-sta.pcx"}, {K::kPicture, "com-clr.pcx"},
    {K::kPicture, "com-dead.pcx"},
    // The mission selection: the list's frame, and the description's with CONTINUE and BACK.
    {K::kPicture, "mis-back.pcx"}, {K::kPicture, "mis-on.pcx"},
    // The commander roster and the save screen: overlays, slot and bottom buttons, dialogs.
    {K::kPicture, "srs0.pcx"}, {K::kPicture, "srs1.pcx"}, {K::kPicture, "srs3.pcx"},
    {K::kPicture, "blnkbut0.pcx"}, {K::kPicture, "blnkbut1.pcx"}, {K::kPicture, "blnkbut2.pcx"},
    {K::kPicture, "blnkbut3.pcx"}, {K::kPicture, "blnkbut4.pcx"},
    {K::kPicture, "srb00.pcx"}, {K::kPicture, "srb01.pcx"}, {K::kPicture, "srb10.pcx"}, {K::kPicture, "srb11.pcx"},
    {K::kPicture, "srb20.pcx"}, {K::kPicture, "srb21.pcx"}, {K::kPicture, "srb30.pcx"}, {K::kPicture, "srb31.pcx"},
    {K::kPicture, "ros-ng.pcx"}, {K::kPicture, "ros-sa.pcx"},
    // The trading screen's tabs, row buttons and customs notice.
    {K::kPicture, "tra-trad.pcx"}, {K::kPicture, "tra-info.pcx"}, {K::kPicture, "tcbut00.pcx"}, {K::kPicture, "tcbut01.pcx"},
    {K::kPicture, "tcbut10.pcx"}, {K::kPicture, "tcbut11.pcx"}, {K::kPicture, "tcbut20.pcx"}, {K::kPicture, "tcbut21.pcx"},
    {K::kPicture, "iibox.pcx"},
    // The navigation chart: the galaxy and the region charts of the starter star systems.
    {K::kPicture, "NAVCHART.PCX"},
    {K::kPicture, "SYS00.PCX"}, {K::kPicture, "SYS01.PCX"}, {K::kPicture, "SYS02.PCX"}, {K::kPicture, "SYS03.PCX"},
    {K::kPicture, "SYS04.PCX"}, {K::kPicture, "SYS05.PCX"}, {K::kPicture, "SYS06.PCX"}, {K::kPicture, "SYS07.PCX"},
    {K::kPicture, "SYS08.PCX"}, {K::kPicture, "SYS09.PCX"}, {K::kPicture, "SYS10.PCX"}, {K::kPicture, "SYS11.PCX"},
    {K::kPicture, "SYS12.PCX"}, {K::kPicture, "SYS13.PCX"}, {K::kPicture, "SYS14.PCX"}, {K::kPicture, "SYS15.PCX"},
    {K::kPicture, "SYS16.PCX"}, {K::kPicture, "SYS17.PCX"}, {K::kPicture, "SYS18.PCX"}, {K::kPicture, "SYS19.PCX"},
    {K::kPicture, "SYS20.PCX"}, {K::kPicture, "SYS21.PCX"}, {K::kPicture, "SYS22.PCX"}, {K::kPicture, "SYS23.PCX"},
    {K::kPicture, "SYS24.PCX"},
};

}  // namespace

std::span<const ScreenAsset> screen_assets() { return kAssets; }
