// The command interpreter: "quorra /C line" runs one command line; "quorra" alone boots the
// user's drive and offers the prompt.
#pragma once

namespace shell {

int Main(int argc, char** argv);

}  // namespace shell
