#pragma once
// Runs one tool subcommand the way main() does, on a bare CLI app.
#include <CLI/CLI.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// `add` registers the subcommand; `args` follow "tolvane". The exit status
// of the run, or CLI11's own for a command line it refused.
inline int runTool(const std::function<void(CLI::App&, int&)>& add, std::vector<std::string> args,
                   std::ostream& out, std::ostream& err) {
    CLI::App app("tolvane");
    int exitCode = -1;
    add(app, exitCode);
    args.insert(args.begin(), "tolvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err);
    }
    return exitCode;
}

}  // namespace testing_support
