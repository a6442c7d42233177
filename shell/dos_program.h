// DOS programs: a .COM or .EXE that is no host program, run through DOSBox on the same drives.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell_state.h"

namespace shell {

// Whether the file found for a command is a DOS program: a .COM or .EXE that starts neither
// with ELF's signature nor with "#!", execute bit or not ("MZ" or "ZM": an EXE, anything
// else a COM). Never while QUORRA_DOSBOX is "off".
bool IsDosProgram(const ShellState& state, const std::string& hostPath);

// Runs a DOS program in DOSBox with the command tail as written and waits for it: ERRORLEVEL
// becomes its exit code; where it cannot run, a line says why and ERRORLEVEL is 255.
void RunDosProgram(ShellState& state, const std::string& hostPath, std::string_view tail);

}  // namespace shell
