// The process entry of the game: the system takes over with AppController.
#include "shell/GameMain.h"

int main(int argc, char* argv[]) { return orvane::shell::gameMain(argc, argv); }
