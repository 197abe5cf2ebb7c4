// The layers under the game cannot see its names and are not read.
const char* camera = "timen";
