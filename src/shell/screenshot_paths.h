#pragma once
// Where the scripts of `cove exec` and `cove run --script` may write pictures
// (Engine.Screenshot): below the current directory, or below a directory named on the
// command line (a --script-arg, a script's argument, --data...). A script is content, and
// content must not steer a write into /etc or up out of the folders its user chose.
#include <string>

namespace shell {

// Keeps every word of the command line (or the value of an --option=value) that names an
// existing directory, in place of those of an earlier call.
void NoteCommandLineDirectories(int argc, char** argv);

// Empty when `path` lies below one of those directories (symbolic links followed), else why not.
std::string ScreenshotPathProblem(const std::string& path);

}  // namespace shell
