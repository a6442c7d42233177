// quorra, the command interpreter.
#include "shell/shell.h"

int main(int argc, char** argv) { return shell::Main(argc, argv); }
