// `deckhand serve`: the local peers on loopback. Serves the update tree (a folder of static
// files) until the process is interrupted or terminated.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/Command.h"
#include "devserver/DevServer.h"

namespace dh::app {
namespace {

int RunServe(std::vector<std::string> args) {
    CLI::App cli{"Serve a content folder over HTTP on loopback"};
    std::string root;
    std::string host = "127.0.0.1";
    int port = 0;
    cli.add_option("--root", root, "folder to serve")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--port", port, "port to listen on (0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--host", host, "address to listen on");
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    // Block the stop signals before the server starts its threads, so that they inherit the
    // mask and this thread alone receives them in sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::DevServer server;
    server.ServeFolder("/", root);
    const int bound = server.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "deckhand serve: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("serving %s on http://%s:%d/\n", root.c_str(), host.c_str(), bound);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}

const CommandRegistration registration{
    {"serve", "serve a content folder over HTTP on loopback (--root DIR [--port N])", RunServe}};

}  // namespace
}  // namespace dh::app
