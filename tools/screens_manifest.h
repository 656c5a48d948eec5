// Every picture, font and video the ship screens open, where the data set keeps it: pictures
// and fonts are records of library 1 (fonts also files of the folder pics\), videos files of
// the folder anim\. The builder refuses a data set that lacks one; screens add theirs here.
#pragma once
#include <span>

enum class ScreenAssetKind { kPicture, kFont, kVideo };

struct ScreenAsset {
  ScreenAssetKind kind;
  const char* name;
};

std::span<const ScreenAsset> screen_assets();
// Library 1's file in the starter data set, where the pictures are.
constexpr const char* kScreenPictureLibrary = "DH3LIB1A.RES";
