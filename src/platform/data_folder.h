#pragma once
// Where the game finds its data: a source build where it always looked, an installed game beside
// its program (the Windows zip) or in the shared-data folder (the Linux package).

#include <string>

namespace ms {

/// The folder of the running program with a trailing separator, "" when unknown.
std::string programFolder();

/// The folder of the scene files. With a source tree (sourceDir not empty): scenes/ in the
/// working folder, then the source tree's. Then beside the program (programDir/scenes, the
/// Windows zip) and in the shared-data folder beside the program's folder
/// (programDir/../share/mainspring/scenes: /usr/games/ gives /usr/share/mainspring/scenes).
/// The first that holds a list.json wins; none: "scenes" (whose error then names it).
std::string findScenesFolder(const std::string& programDir, const std::string& sourceDir);

/// The folder of the fonts shipped beside the program (the Windows zip), with a trailing
/// separator; it may not exist.
std::string bundledFontsFolder();

}  // namespace ms
