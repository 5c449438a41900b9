#pragma once
// Subcommands of lyrabell-cli. Each command's file registers itself with a static
// CommandRegistrar; main() dispatches on the first argument.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lyrabell::cli {

// Receives the arguments after the command name; answers the exit status.
using Command = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
    Command run;
    std::string usage;  // one line, shown by "lyrabell-cli help"
};

std::map<std::string, CommandInfo>& Commands();

struct CommandRegistrar {
    CommandRegistrar(const std::string& name, std::string usage, Command run) {
        Commands()[name] = CommandInfo{std::move(run), std::move(usage)};
    }
};

}  // namespace lyrabell::cli
