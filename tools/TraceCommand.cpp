/*
 * Registers the trace command through a namespace-scope object whose handler passes the arguments
 * and standard streams to RunTrace and returns its status.
 */
#include <iostream>

#include "tools/CommandRegistry.h"
#include "tools/TraceRunner.h"

namespace lyrabell::cli {
namespace {
const CommandRegistrar kTrace("trace", "trace SONG [--do SCRIPT]  playback events as JSON Lines",
                              [](const std::vector<std::string>& args) {
                                  return RunTrace(args, std::cout, std::cerr);
                              });
}  // namespace
}  // namespace lyrabell::cli
