// tavry: prints what the Vellicor app last published, as tables or JSON, once or live.

#include "cli/CliMain.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = vellicor::cliMain(args);
    std::fflush(stdout);
    return status;
}
