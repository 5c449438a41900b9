/*
 * Looks up the first argument in a registry of commands, runs the match with the remaining
 * arguments and returns its result as the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tools/CommandRegistry.h"

namespace lyrabell::cli {
// The map is created on first use, so static initialisers can add commands before main starts.
std::map<std::string, CommandInfo>& Commands() {
    static std::map<std::string, CommandInfo> commands;
    return commands;
}
}  // namespace lyrabell::cli

namespace {
int Usage(FILE* to) {
    std::fprintf(to, "usage: lyrabell-cli COMMAND [ARGS]\ncommands:\n");
    for (const auto& [name, info] : lyrabell::cli::Commands())
        std::fprintf(to, "  %s\n", info.usage.c_str());
    // Requested help succeeds; usage shown for a missing command gives 2.
    return to == stdout ? 0 : 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(stderr);
    std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") return Usage(stdout);
    auto& commands = lyrabell::cli::Commands();
    auto it = commands.find(name);
    if (it == commands.end()) {
        std::fprintf(stderr, "lyrabell-cli: unknown command '%s'\n", name.c_str());
        return 2;
    }
    return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
