// tavry-mcp: a read-only Model Context Protocol server over standard input and output that
// answers AI apps from what the Vellicor app publishes.

#include "mcp/McpServer.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main() {
    // A client that closes its end must not kill the server with a signal: the failed write
    // ends the loop and the server exits with status 0 like at the end of its input.
    std::signal(SIGPIPE, SIG_IGN);
    vellicor::McpServer server;
    server.serve(stdin, STDOUT_FILENO);
    return 0;
}
